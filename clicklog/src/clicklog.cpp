#include "clicklog/clicklog.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>

#include <algorithm>

namespace clicklog {

qsizetype cutPosition(const QString &text, qsizetype keep, qsizetype limit)
{
    Q_ASSERT(keep >= 2 && keep <= limit);
    if (text.size() <= keep)
        return text.size();
    // A line end whose "\n" sits at keep - 1 or later leaves the box ending with a whole line.
    const qsizetype lineEnd = text.indexOf(QLatin1String("\r\n"), keep - 2);
    if (lineEnd >= 0 && lineEnd + 2 <= limit)
        return lineEnd + 2;
    qsizetype cut = keep;
    const QChar before = text.at(cut - 1);
    const QChar after = text.at(cut);
    if ((before == u'\r' && after == u'\n') || (before.isHighSurrogate() && after.isLowSurrogate()))
        ++cut;
    return cut;
}

ClickLog::ClickLog(QLineEdit &box, QObject *parent) : QObject(parent), m_box(box)
{
    m_box.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&m_box, &QWidget::customContextMenuRequested, this, &ClickLog::showContextMenu);
    // The Menu key opens it through Qt; Shift+F10 is the other key desktops use for it,
    // which Qt leaves to the program.
    auto *keyboard = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), &m_box);
    keyboard->setContext(Qt::WidgetShortcut);
    connect(keyboard, &QShortcut::activated, this,
            [this] {
                showContextMenu(m_box.inputMethodQuery(Qt::ImCursorRectangle).toRect().center());
            });
}

ClickLog::~ClickLog() = default;

void ClickLog::prepend(const QString &line)
{
    QString text = line + m_box.text();
    // The newest line stays whole in the box, however long it is.
    const qsizetype keep = std::max(kKeep, line.size());
    const qsizetype limit = std::max(kMoveAt, keep);
    if (text.size() > limit) {
        const qsizetype cut = cutPosition(text, keep, limit);
        if (cut < text.size()) {
            m_movedOut.push_back(text.mid(cut));
            m_movedOutSize += m_movedOut.back().size();
            text.truncate(cut);
        }
    }
    m_box.setText(text);
    // setText leaves the caret at the end, which would scroll the oldest entry into view.
    m_box.setCursorPosition(0);
}

QString ClickLog::wholeText() const
{
    QString whole;
    whole.reserve(size());
    whole += m_box.text();
    for (auto chunk = m_movedOut.rbegin(); chunk != m_movedOut.rend(); ++chunk)
        whole += *chunk;
    return whole;
}

qsizetype ClickLog::size() const
{
    return m_box.text().size() + m_movedOutSize;
}

void ClickLog::copyWholeLog() const
{
    QGuiApplication::clipboard()->setText(wholeText());
}

void ClickLog::showContextMenu(const QPoint &position)
{
    // The box's own entries copy only what the box holds; this one copies the whole log.
    QMenu *menu = m_box.createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    QAction *copyWhole = menu->addAction(tr("Copy &Whole Log"));
    copyWhole->setObjectName(QStringLiteral("copyWholeLog"));
    connect(copyWhole, &QAction::triggered, this, &ClickLog::copyWholeLog);
    menu->popup(m_box.mapToGlobal(position));
}

} // namespace clicklog
