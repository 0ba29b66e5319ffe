#include "tinyeditor.h"

#include <zembra/menubar.h>
#include <zembra/shortcuteditor.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QSettings>
#include <QTextDocument>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>

namespace {

constexpr int kMaxRecent = 4;
constexpr int kZoomStep = 10; // percent
constexpr int kMinZoom = 50;
constexpr int kMaxZoom = 300;

// One step of the text area's own history on the window's undo stack. The document did
// the step before it is pushed, and undoes and redoes it itself when the text area asks:
// the stack then only moves its index (TinyEditor::followDocument()), and the step does
// nothing while `following` is set. Otherwise it sets `following` while the document
// moves, so the document's signals do not move the stack a second time.
class TextStep : public QUndoCommand {
public:
    TextStep(QTextDocument *document, bool *following) : m_document(document), m_following(following) {}
    void undo() override { move(&QTextDocument::undo); }
    void redo() override { move(&QTextDocument::redo); }

private:
    void move(void (QTextDocument::*step)())
    {
        if (*m_following)
            return;
        *m_following = true;
        (m_document->*step)();
        *m_following = false;
    }

    QTextDocument *m_document;
    bool *m_following;
};

} // namespace

TinyEditor::TinyEditor(QWidget *parent) : QMainWindow(parent)
{
    m_editor = new QPlainTextEdit(this);
    setCentralWidget(m_editor);
    m_basePointSize = m_editor->font().pointSizeF();

    // The bar draws in the application's font; it owns every action it hands out. The
    // text box keeps its own editing keys (Ctrl+C, Ctrl+V, Ctrl+A, ...), Qt's rule and the
    // bar's default: the Edit items do the same, and their shortcuts act elsewhere.
    m_menu = new zembra::MenuBar(this);
    m_menu->setEditingKeyRule(zembra::EditingKeyRule::WidgetKeeps);

    QAction *file = m_menu->addMenu(tr("&File"));
    QAction *openItem = m_menu->addItem(file, QIcon::fromTheme(QStringLiteral("document-open")),
                                        tr("&Open..."), QKeySequence::Open, QStringLiteral("open"));
    // The search finds an item by the words of its status tip too.
    openItem->setStatusTip(tr("Open a text file"));
    connect(openItem, &QAction::triggered, this, &TinyEditor::open);
    connect(m_menu->addItem(file, QIcon::fromTheme(QStringLiteral("document-save")), tr("&Save..."),
                            QKeySequence::Save, QStringLiteral("save")),
            &QAction::triggered, this, &TinyEditor::save);
    // A submenu from the start, filled each time it opens (the search popup opens it too);
    // disabled while there is nothing to list.
    m_recent = m_menu->addMenu(file, tr("Recent &Files"), QStringLiteral("recent"));
    m_recent->setEnabled(false);
    connect(m_recent->menu(), &QMenu::aboutToShow, this, &TinyEditor::fillRecent);
    m_clearRecent = m_menu->add(file, {.key = QStringLiteral("clearRecent"),
                                       .text = tr("&Clear Recent Files"), .enabled = false});
    connect(m_clearRecent, &QAction::triggered, this, &TinyEditor::clearRecent);
    m_menu->addSeparator(file);
    // Ctrl+Q where the desktop has a key for quitting; Windows has none.
    connect(m_menu->addItem(file, QIcon::fromTheme(QStringLiteral("application-exit")), tr("&Quit"),
                            QKeySequence::Quit, QStringLiteral("quit")),
            &QAction::triggered, qApp, &QApplication::quit);

    QAction *edit = m_menu->addMenu(tr("&Edit"));
    // Undo and Redo are the undo stack's own actions, enabled while it can undo or redo; the
    // bar adopts them and leaves them the stack's. The stack follows the text area's history.
    m_undoStack = new QUndoStack(this);
    QAction *undo = m_undoStack->createUndoAction(this, tr("&Undo"));
    undo->setShortcuts(QKeySequence::Undo);
    m_menu->addAction(edit, undo, QStringLiteral("undo"));
    QAction *redo = m_undoStack->createRedoAction(this, tr("&Redo"));
    redo->setShortcuts(QKeySequence::Redo);
    m_menu->addAction(edit, redo, QStringLiteral("redo"));
    m_menu->addSeparator(edit);
    QTextDocument *document = m_editor->document();
    connect(document, &QTextDocument::undoCommandAdded, this, &TinyEditor::followDocument);
    connect(document, &QTextDocument::contentsChanged, this, &TinyEditor::followDocument);
    connect(document, &QTextDocument::undoAvailable, this, &TinyEditor::followDocument);
    connect(document, &QTextDocument::redoAvailable, this, &TinyEditor::followDocument);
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
    // Radio items: an exclusive group, which menus, the search and screen readers show as
    // such. The level the zoom is on is checked; none between levels.
    QAction *levels = m_menu->addMenu(view, tr("Zoom &Level"), QStringLiteral("zoomLevel"));
    m_zoomLevels = new QActionGroup(this);
    for (const int percent : {50, 100, 150, 200}) {
        QAction *level = m_menu->add(levels, {.text = tr("%1%").arg(percent),
                                              .checked = percent == m_zoom, .group = m_zoomLevels});
        level->setData(percent);
        connect(level, &QAction::triggered, this, [this, percent] { zoomTo(percent); });
    }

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

void TinyEditor::followDocument()
{
    // The document's history is the truth: the text area undoes and redoes by its own keys
    // and context menu, and setPlainText() clears it. Its redo step count is not reliable
    // in Qt 6.4, so only the undo steps and whether it can redo are read.
    if (m_following)
        return;
    QTextDocument *document = m_editor->document();
    const int undoSteps = document->availableUndoSteps();
    const bool canRedo = document->isRedoAvailable();
    if (undoSteps == m_undoStack->index() && canRedo == m_undoStack->canRedo())
        return;
    m_following = true;
    if (!canRedo && undoSteps == m_undoStack->index() + 1) {
        // A new step: the steps that could be redone are gone.
        m_undoStack->push(new TextStep(document, &m_following));
    } else if (undoSteps <= m_undoStack->count() && canRedo == (undoSteps < m_undoStack->count())) {
        // The text area undid or redid by itself.
        m_undoStack->setIndex(undoSteps);
    } else {
        // A history cleared or out of step: the stack starts again from the document's.
        m_undoStack->clear();
        for (int i = 0; i < undoSteps; ++i)
            m_undoStack->push(new TextStep(document, &m_following));
    }
    m_following = false;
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
    // Newest first, each file once, at most kMaxRecent. The menu is made from this list
    // when it opens.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    m_recentFiles.removeAll(absolute);
    m_recentFiles.prepend(absolute);
    while (m_recentFiles.size() > kMaxRecent)
        m_recentFiles.removeLast();
    m_recent->setEnabled(true);
    m_clearRecent->setEnabled(true);
}

void TinyEditor::clearRecent()
{
    m_recentFiles.clear();
    fillRecent();
    m_recent->setEnabled(false);
    m_clearRecent->setEnabled(false);
}

void TinyEditor::fillRecent()
{
    // The entries of the last opening go; the submenu stays, empty or not.
    for (QAction *entry : m_recent->menu()->actions())
        m_menu->remove(entry);
    for (const QString &absolute : std::as_const(m_recentFiles)) {
        QAction *entry = m_menu->add(m_recent, {.text = QFileInfo(absolute).fileName().replace(
                                                    QStringLiteral("&"), QStringLiteral("&&"))});
        entry->setData(absolute);
        entry->setStatusTip(absolute);
        // Opening changes the list only; the menu follows when it opens next.
        connect(entry, &QAction::triggered, this, [this, absolute] { openFile(absolute); });
    }
}

void TinyEditor::zoomBy(int steps)
{
    zoomTo(steps == 0 ? 100 : std::clamp(m_zoom + steps * kZoomStep, kMinZoom, kMaxZoom));
}

void TinyEditor::zoomTo(int percent)
{
    m_zoom = percent;
    for (QAction *level : m_zoomLevels->actions())
        level->setChecked(level->data().toInt() == m_zoom);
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
