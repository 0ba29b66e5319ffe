// The click log behind a single-line text box that stays quick at any length.
#pragma once

#include <QClipboard>
#include <QObject>
#include <QString>
#include <QStringView>

#include <vector>

class QLineEdit;

namespace clicklog {

// Where to split `text` so that the first part keeps at least `keep` characters: just after
// the first "\r\n" that ends at or after `keep`, if one ends by `limit`; otherwise at `keep`,
// moved on by one character where it would split a "\r\n" or a surrogate pair. Returns
// text.size() when the text is no longer than `keep`. Needs 2 <= keep <= limit.
qsizetype cutPosition(const QString &text, qsizetype keep, qsizetype limit);

// The whole log is the box's text followed by the text moved out of it, oldest last.
// After each new line the box's text starts with that line, whole.
// A text box lays out and shapes all of its text on every write and every repaint, so
// the box holds only the newest part: once a new line makes it longer than kMoveAt
// characters, everything after about kKeep characters (cut at a line end where one is
// near) moves here in one chunk. Whatever the user types or deletes in the box changes
// the log exactly there; nothing is ever dropped.
// A paste (Ctrl+V, Shift+Insert, the context menu's Paste, a middle click, or text
// dropped in from elsewhere) that would leave the box longer than kEditLimit goes into
// the log without passing through the box: the box takes the head of the new text and
// the pasted text is kept here once, shared with what the clipboard handed over. (The
// box would lay out the whole pasted text, and keep an undo record of 16 bytes for each
// pasted character.) Any other edit that leaves the box longer than kEditLimit (an input
// method's text, a move by drag within the box) moves out the same way once it has been
// handled, before the box is painted. Either way the caret stays in the box (at its end
// if it was further on), and the box's undo history ends there, as after any write of
// the log; a paste the box can hold is the box's own, undoable as usual.
//
// The box must outlive this object. The log adds a "Copy Whole Log" entry below the
// box's standard context menu (it sets the box's context-menu policy to custom), which
// opens by a right click, the Menu key or Shift+F10.
class ClickLog : public QObject {
    Q_OBJECT
public:
    // One write and repaint of a line edit costs about 0.33 us per character it holds
    // (Qt 6.4), so a box of 256 to 512 characters keeps a choice within 2 x the cost of
    // one on an empty log (bench/README.md), while still showing far more than fits.
    static constexpr qsizetype kKeep = 256;
    static constexpr qsizetype kMoveAt = 512;
    // The longest text an edit may leave in the box: one repaint of it still fits well
    // within a frame, and so does the next choice, which moves it out.
    static constexpr qsizetype kEditLimit = 16384;

    explicit ClickLog(QLineEdit &box, QObject *parent = nullptr);
    ~ClickLog() override;

    // Puts `line` in front of the whole log with one write of the box, then moves the
    // caret to the start so the newest line is in view. The box keeps the whole line,
    // even one longer than kMoveAt.
    void prepend(const QString &line);

    // The box's text followed by everything moved out of it.
    QString wholeText() const;
    qsizetype size() const;
    // How much of the log lives outside the box.
    qsizetype movedOutSize() const { return m_movedOutSize; }

    // Puts wholeText() on the clipboard, as it is now. The clipboard shares the log's
    // pieces and joins them each time it is read, so the text is not held twice.
    void copyWholeLog() const;

    QLineEdit &box() const { return m_box; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showContextMenu(const QPoint &position);
    // Pastes the clipboard's text (`mode`: the clipboard or the selection) in place of
    // the box's selection, or at its caret, if the result would be longer than
    // kEditLimit; returns false, and changes nothing, otherwise.
    bool pasteLong(QClipboard::Mode mode);
    // Puts `pasted` in place of box[start, end) if the result would be longer than
    // kEditLimit: the box keeps the new text's head, the rest moves out, the caret goes
    // after the pasted text or to the box's end. Returns false, changing nothing, otherwise.
    bool insertLong(QString pasted, qsizetype start, qsizetype end);
    // Moves text[from..] out of the box, in front of everything moved out before.
    void moveOut(const QString &text, qsizetype from);
    // Moves text[from, to) out of the box, in front of everything moved out before.
    void moveOut(const QString &text, qsizetype from, qsizetype to);
    void shortenEditedBox();

    // A chunk moved out of the box: the tail of a text from `from` on. A long tail keeps
    // the box's whole former text, shared, rather than a copy of it.
    struct MovedOut {
        QString text;
        qsizetype from = 0;
        QStringView view() const { return QStringView(text).mid(from); }
        qsizetype size() const { return text.size() - from; }
    };
    // Tails up to this long are copied, so the many small chunks of ordinary choices hold
    // no more than their own characters.
    static constexpr qsizetype kCopyUpTo = 4096;

    QLineEdit &m_box;
    // Moved-out chunks, oldest first: the newest chunk was cut from the box last, so it
    // comes right after the box's text. Appending a chunk costs at most kCopyUpTo.
    std::vector<MovedOut> m_movedOut;
    qsizetype m_movedOutSize = 0;
    bool m_shortenPending = false;
};

} // namespace clicklog
