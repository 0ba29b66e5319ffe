#include "tinyeditor.h"

#include <zembra/menubar.h>
#include <zembra/shortcuteditor.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QSettings>

namespace {

constexpr int kMaxRecent = 4;
constexpr int kZoomStep = 10; // percent
constexpr int kMinZoom = 50;
constexpr int kMaxZoom = 300;

} // namespace

TinyEditor::TinyEditor(QWidget *parent) : QMainWindow(parent)
{
    m_editor = new QPlainTextEdit(this);
    setCentralWidget(m_editor);
    m_basePointSize = m_editor->font().pointSizeF();

    // The bar draws in the application's font; it owns every action it hands out.
    m_menu = new zembra::MenuBar(this);

    QAction *file = m_menu->addMenu(tr("&File"));
    connect(m_menu->addItem(file, QIcon::fromTheme(QStringLiteral("document-open")), tr("&Open..."),
                            QKeySequence::Open, QStringLiteral("open")),
            &QAction::triggered, this, &TinyEditor::open);
    connect(m_menu->addItem(file, QIcon::fromTheme(QStringLiteral("document-save")), tr("&Save..."),
                            QKeySequence::Save, QStringLiteral("save")),
            &QAction::triggered, this, &TinyEditor::save);
    // Disabled, and an ordinary item, until a file is opened: then it heads the entries.
    m_recent = m_menu->add(file, {.key = QStringLiteral("recent"), .text = tr("Recent &Files"),
                                  .enabled = false});
    m_clearRecent = m_menu->add(file, {.key = QStringLiteral("clearRecent"),
                                       .text = tr("&Clear Recent Files"), .enabled = false});
    connect(m_clearRecent, &QAction::triggered, this, &TinyEditor::clearRecent);
    m_menu->addSeparator(file);
    // Ctrl+Q where the desktop has a key for quitting; Windows has none.
    connect(m_menu->addItem(file, QIcon::fromTheme(QStringLiteral("application-exit")), tr("&Quit"),
                            QKeySequence::Quit, QStringLiteral("quit")),
            &QAction::triggered, qApp, &QApplication::quit);

    QAction *edit = m_menu->addMenu(tr("&Edit"));
    connect(m_menu->addItem(edit, tr("Cu&t"), QKeySequence::Cut, QStringLiteral("cut")), &QAction::triggered, m_editor,
            &QPlainTextEdit::cut);
    connect(m_menu->addItem(edit, tr("&Copy"), QKeySequence::Copy, QStringLiteral("copy")), &QAction::triggered, m_editor,
            &QPlainTextEdit::copy);
    connect(m_menu->addItem(edit, tr("&Paste"), QKeySequence::Paste, QStringLiteral("paste")), &QAction::triggered,
            m_editor, &QPlainTextEdit::paste);
    m_menu->addSeparator(edit);
    connect(m_menu->addItem(edit, tr("Select &All"), QKeySequence::SelectAll,
                            QStringLiteral("selectAll")), &QAction::triggered,
            m_editor, &QPlainTextEdit::selectAll);

    QAction *view = m_menu->addMenu(tr("&View"));
    QAction *wordWrap = m_menu->addCheckItem(view, tr("&Word Wrap"), true, {}, QStringLiteral("wordWrap"));
    connect(wordWrap, &QAction::toggled, this, [this](bool on) {
        m_editor->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    });
    m_menu->addSeparator(view);
    // Ctrl++ as the menu shows it; a keyboard whose "+" needs Shift sends Ctrl+Shift++,
    // which chooses it too. Ctrl+= is the same key unshifted.
    QAction *zoomIn = m_menu->add(view, {.key = QStringLiteral("zoomIn"), .text = tr("Zoom &In"),
                                         .shortcuts = {QKeySequence(Qt::CTRL | Qt::Key_Plus),
                                                       QKeySequence(Qt::CTRL | Qt::Key_Equal)}});
    connect(zoomIn, &QAction::triggered, this, [this] { zoomBy(1); });
    QAction *zoomOut = m_menu->addItem(view, tr("Zoom &Out"), QKeySequence(Qt::CTRL | Qt::Key_Minus),
                                       QStringLiteral("zoomOut"));
    connect(zoomOut, &QAction::triggered, this, [this] { zoomBy(-1); });
    QAction *reset = m_menu->addItem(view, tr("&Reset Zoom"), QKeySequence(Qt::CTRL | Qt::Key_0),
                                     QStringLiteral("resetZoom"));
    connect(reset, &QAction::triggered, this, [this] { zoomBy(0); });

    QAction *settings = m_menu->addMenu(tr("&Settings"));
    connect(m_menu->addItem(settings, tr("Configure &Shortcuts..."), {},
                            QStringLiteral("configureShortcuts")),
            &QAction::triggered, this, &TinyEditor::configureShortcuts);

    // The user's shortcuts, once every item has the program's own: those are the defaults.
    // A stale or damaged entry is skipped with a warning on stderr; the rest applies.
    QSettings stored;
    m_menu->restoreShortcuts(stored);

    showTitle();
}

void TinyEditor::configureShortcuts()
{
    zembra::ShortcutsDialog dialog(*m_menu, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QSettings stored;
    if (!m_menu->saveShortcuts(stored))
        QMessageBox::warning(this, tr("tinyeditor"),
                             tr("Cannot save the shortcuts to \"%1\". They stay until tinyeditor "
                                "ends; check that the file and its folder can be written.")
                                 .arg(stored.fileName()));
}

bool TinyEditor::openFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(this, tr("tinyeditor"),
                             tr("Cannot open \"%1\": %2.").arg(path, file.errorString()));
        return false;
    }
    m_editor->setPlainText(QString::fromUtf8(file.readAll()));
    m_fileName = path;
    addRecent(path);
    showTitle();
    return true;
}

QStringList TinyEditor::recentFiles() const
{
    QStringList files;
    if (const QMenu *entries = m_recent->menu())
        for (const QAction *entry : entries->actions())
            files << entry->data().toString();
    return files;
}

void TinyEditor::open()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open"));
    if (!path.isEmpty())
        openFile(path);
}

void TinyEditor::save()
{
    QString path = m_fileName;
    if (path.isEmpty())
        path = QFileDialog::getSaveFileName(this, tr("Save"));
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_editor->toPlainText().toUtf8()) < 0 ||
        !file.commit()) {
        QMessageBox::warning(this, tr("tinyeditor"),
                             tr("Cannot save \"%1\": %2.").arg(path, file.errorString()));
        return;
    }
    m_fileName = path;
    addRecent(path);
    showTitle();
}

void TinyEditor::addRecent(const QString &path)
{
    // Newest first, each file once, at most kMaxRecent: the entries are added and removed
    // while the program runs, and the head turns into a submenu and back.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QList<QAction *> entries = m_recent->menu() ? m_recent->menu()->actions() : QList<QAction *>();
    for (QAction *entry : std::as_const(entries))
        if (entry->data().toString() == absolute)
            m_menu->remove(entry);
    entries = m_recent->menu() ? m_recent->menu()->actions() : QList<QAction *>();
    while (entries.size() >= kMaxRecent)
        m_menu->remove(entries.takeLast());

    const zembra::ItemOptions item{.text = QFileInfo(absolute).fileName().replace(QStringLiteral("&"), QStringLiteral("&&"))};
    QAction *entry = entries.isEmpty() ? m_menu->add(m_recent, item)
                                       : m_menu->insert(entries.first(), item);
    entry->setData(absolute);
    entry->setToolTip(absolute);
    connect(entry, &QAction::triggered, this, [this, absolute] { openFile(absolute); });
    m_recent->setEnabled(true);
    m_clearRecent->setEnabled(true);
}

void TinyEditor::clearRecent()
{
    if (QMenu *entries = m_recent->menu())
        for (QAction *entry : entries->actions())
            m_menu->remove(entry);
    m_recent->setEnabled(false);
    m_clearRecent->setEnabled(false);
}

void TinyEditor::zoomBy(int steps)
{
    m_zoom = steps == 0 ? 100 : std::clamp(m_zoom + steps * kZoomStep, kMinZoom, kMaxZoom);
    QFont font = m_editor->font();
    font.setPointSizeF(m_basePointSize * m_zoom / 100.0);
    m_editor->setFont(font);
    showTitle();
}

void TinyEditor::showTitle()
{
    QString title = m_fileName.isEmpty() ? tr("tinyeditor")
                                         : tr("%1 - tinyeditor").arg(QFileInfo(m_fileName).fileName());
    if (m_zoom != 100)
        title += tr(" (zoom %1%)").arg(m_zoom);
    setWindowTitle(title);
}
