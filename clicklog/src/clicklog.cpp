#include "clicklog/clicklog.h"

#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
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

    // The box's own ways to paste, so that a long paste skips the box (eventFilter).
    m_box.installEventFilter(this);
    // Any other edit may put any amount of text into the box as well (an input method, a
    // move by drag within the box). Whatever is too long for the box moves out right
    // after the edit is handled, before the box is painted, so neither the paint nor the
    // next choice has to deal with it.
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

bool ClickLog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_box || m_box.isReadOnly())
        return false;
    // The same events the box pastes on, handled here only when the paste is long.
    if (event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste))
            return pasteLong(QClipboard::Clipboard);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // A middle click pastes the selection where its press put the caret.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton &&
            QGuiApplication::clipboard()->supportsSelection()) {
            const int caret = m_box.cursorPosition();
            m_box.deselect();
            m_box.setCursorPosition(caret);
            return pasteLong(QClipboard::Selection);
        }
    } else if (event->type() == QEvent::Drop) {
        // Text dragged in from elsewhere goes in where it is dropped; a move within the
        // box is the box's own.
        auto *drop = static_cast<QDropEvent *>(event);
        if (drop->source() == &m_box || !drop->mimeData()->hasText())
            return false;
        const qsizetype at = m_box.cursorPositionAt(drop->position().toPoint());
        if (!insertLong(drop->mimeData()->text(), at, at))
            return false;
        drop->acceptProposedAction();
        // The box draws the drop caret until the drag leaves it.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(&m_box, &leave);
        return true;
    }
    return false;
}

bool ClickLog::pasteLong(QClipboard::Mode mode)
{
    const bool selected = m_box.hasSelectedText();
    const qsizetype start = selected ? m_box.selectionStart() : m_box.cursorPosition();
    const qsizetype end = selected ? m_box.selectionEnd() : start;
    return insertLong(QGuiApplication::clipboard()->text(mode), start, end);
}

bool ClickLog::insertLong(QString pasted, qsizetype start, qsizetype end)
{
    const QString old = m_box.text();
    if (old.size() - (end - start) + pasted.size() <= kEditLimit)
        return false;
    // Text decoded from UTF-8 may sit in a buffer sized for its bytes; the log keeps it
    // for good, so it gives the rest back (in place when nothing else holds it).
    if (pasted.capacity() > pasted.size() + pasted.size() / 4)
        pasted.squeeze();

    // The new log is old[0, start) + pasted + old[end..] + what was moved out before; the
    // box keeps its head, and every cut lies within its first kMoveAt + 1 characters.
    QString head;
    head.reserve(kMoveAt + 2);
    head.append(QStringView(old).left(start));
    head.append(QStringView(pasted).left(kMoveAt + 2));
    head.append(QStringView(old).mid(end));
    head.truncate(kMoveAt + 2);
    const qsizetype cut = cutPosition(head, kKeep, kMoveAt);
    const qsizetype pastedEnd = start + pasted.size();
    // Moved out oldest first: the box's old tail, then what follows the cut.
    if (cut <= start) {
        moveOut(old, end, old.size());
        moveOut(pasted, 0);
        moveOut(old, cut, start);
    } else if (cut <= pastedEnd) {
        moveOut(old, end, old.size());
        moveOut(pasted, cut - start);
    } else {
        moveOut(old, end + (cut - pastedEnd), old.size());
    }
    m_box.setText(head.left(cut));
    // After the pasted text, as after the box's own paste, or else the box's end.
    m_box.setCursorPosition(int(std::min(pastedEnd, cut)));
    return true;
}

void ClickLog::moveOut(const QString &text, qsizetype from, qsizetype to)
{
    if (to == text.size())
        moveOut(text, from);
    else if (from < to)
        moveOut(text.mid(from, to - from), 0);
}

void ClickLog::moveOut(const QString &text, qsizetype from)
{
    if (from >= text.size())
        return;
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

namespace {

// The whole log as it was when copied, kept in the pieces the log keeps (shared, not
// copied) and joined only when someone reads the clipboard: while the program owns the
// clipboard, the log's text is not held twice.
class WholeLogData final : public QMimeData {
public:
    struct Piece {
        QString text;
        qsizetype from = 0;
    };
    explicit WholeLogData(std::vector<Piece> pieces) : m_pieces(std::move(pieces)) {}

    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString &mimeType) const override
    {
        return mimeType == QLatin1String("text/plain");
    }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType) const override
    {
        if (mimeType != QLatin1String("text/plain"))
            return {};
        qsizetype size = 0;
        for (const Piece &piece : m_pieces)
            size += piece.text.size() - piece.from;
        QString whole;
        whole.reserve(size);
        for (const Piece &piece : m_pieces)
            whole += QStringView(piece.text).mid(piece.from);
        return whole;
    }

private:
    std::vector<Piece> m_pieces;
};

} // namespace

void ClickLog::copyWholeLog() const
{
    std::vector<WholeLogData::Piece> pieces;
    pieces.reserve(m_movedOut.size() + 1);
    pieces.push_back({m_box.text(), 0});
    for (auto chunk = m_movedOut.rbegin(); chunk != m_movedOut.rend(); ++chunk)
        pieces.push_back({chunk->text, chunk->from});
    QGuiApplication::clipboard()->setMimeData(new WholeLogData(std::move(pieces)));
}

void ClickLog::showContextMenu(const QPoint &position)
{
    // The box's own entries copy only what the box holds; this one copies the whole log.
    QMenu *menu = m_box.createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The box's Paste entry, known by what it is connected to whatever its words, pastes
    // a long text into the log rather than through the box. Qt 6.4 connects it by name.
    for (QAction *action : menu->actions()) {
        if (disconnect(action, &QAction::triggered, &m_box, &QLineEdit::paste) ||
            disconnect(action, SIGNAL(triggered()), &m_box, SLOT(paste()))) {
            action->setObjectName(QStringLiteral("paste"));
            connect(action, &QAction::triggered, this, [this] {
                if (!pasteLong(QClipboard::Clipboard))
                    m_box.paste();
            });
        }
    }
    menu->addSeparator();
    QAction *copyWhole = menu->addAction(tr("Copy &Whole Log"));
    copyWhole->setObjectName(QStringLiteral("copyWholeLog"));
    connect(copyWhole, &QAction::triggered, this, &ClickLog::copyWholeLog);
    menu->popup(m_box.mapToGlobal(position));
}

} // namespace clicklog
