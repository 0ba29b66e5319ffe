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
    // A line end whose "\n" sits at keep - 1 or later leaves the box ending with a whole
    // line. Only the first `limit` characters are searched, however long the text.
    const qsizetype lineEnd = QStringView(text).left(limit).indexOf(u"\r\n", keep - 2);
    if (lineEnd >= 0)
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

    // A paste may put any amount of text into the box. Whatever is too long for the box
    // moves out right after the edit is handled, before the box is painted, so neither
    // the paint nor the next choice has to deal with it.
    connect(&m_box, &QLineEdit::textEdited, this, [this] {
        if (m_shortenPending || m_box.text().size() <= kEditLimit)
            return;
        m_shortenPending = true;
        // Queued: the box is still inside its own edit; its paint is posted at a lower
        // priority, so this runs first.
        QMetaObject::invokeMethod(this, &ClickLog::shortenEditedBox, Qt::QueuedConnection);
    });
}

ClickLog::~ClickLog() = default;

void ClickLog::prepend(const QString &line)
{
    // The box's text is shared, not copied: however long it is, a choice copies only the
    // few hundred characters the box goes on holding.
    const QString old = m_box.text();
    // The newest line stays whole in the box, however long it is.
    const qsizetype keep = std::max(kKeep, line.size());
    const qsizetype limit = std::max(kMoveAt, keep);
    if (line.size() + old.size() <= limit) {
        m_box.setText(line + old);
    } else {
        // Every cut lies within the first limit + 1 characters, so that head decides it.
        const QString head = line + old.left(limit + 2 - line.size());
        const qsizetype cut = cutPosition(head, keep, limit) - line.size();
        if (cut < old.size())
            moveOut(old, cut);
        m_box.setText(line + old.left(cut));
    }
    // setText leaves the caret at the end, which would scroll the oldest entry into view.
    m_box.setCursorPosition(0);
}

void ClickLog::moveOut(const QString &text, qsizetype from)
{
    MovedOut chunk;
    if (text.size() - from <= kCopyUpTo) {
        chunk.text = text.mid(from);
    } else {
        chunk.text = text;
        chunk.from = from;
    }
    m_movedOutSize += chunk.size();
    m_movedOut.push_back(std::move(chunk));
}

void ClickLog::shortenEditedBox()
{
    m_shortenPending = false;
    const QString text = m_box.text();
    if (text.size() <= kEditLimit)
        return;
    const qsizetype cut = cutPosition(text, kKeep, kMoveAt);
    const int caret = m_box.cursorPosition();
    moveOut(text, cut);
    m_box.setText(text.left(cut));
    // The caret stays where it was when that is still in the box, else at its end, the
    // place in the log nearest to it.
    m_box.setCursorPosition(std::min(caret, int(cut)));
}

QString ClickLog::wholeText() const
{
    QString whole;
    whole.reserve(size());
    whole += m_box.text();
    for (auto chunk = m_movedOut.rbegin(); chunk != m_movedOut.rend(); ++chunk)
        whole += chunk->view();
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
