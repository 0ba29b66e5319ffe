#include "logboxaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <mutex>
#include <utility>

namespace app {

namespace {

constexpr char kMarker[] = "zembraLogBox";

// A run of the box's text, [start, end).
struct Span {
    int start = 0;
    int end = 0;
};

// The log line holding `offset` (0 to text.size()): from the text's start or just after
// a "\n" to just after the next "\n", its line end included, or to the text's end. At the
// end of a text that ends with "\n" it is the empty line after it.
Span lineAt(const QString &text, int offset)
{
    const int start = offset > 0 ? int(text.lastIndexOf(u'\n', offset - 1)) + 1 : 0;
    const int newline = int(text.indexOf(u'\n', offset));
    return {start, newline < 0 ? int(text.size()) : newline + 1};
}

// Where a line's text stops: before its "\r\n" (or "\n").
int contentEnd(const QString &text, Span line)
{
    int end = line.end;
    if (end > line.start && text.at(end - 1) == u'\n')
        --end;
    if (end > line.start && text.at(end - 1) == u'\r')
        --end;
    return end;
}

// The character holding `offset` (0 to text.size() - 1): what the caret steps over (a
// letter with its marks, a surrogate pair), but a line end's "\r" and "\n" a character
// each, one offset apiece, as flat review counts them.
Span characterAt(const QString &text, int offset)
{
    const QChar c = text.at(offset);
    if (c == u'\r' || c == u'\n')
        return {offset, offset + 1};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(offset);
    const int start = finder.isAtBoundary() ? offset : int(finder.toPreviousBoundary());
    finder.setPosition(start);
    const int end = int(finder.toNextBoundary());
    return {start, end < 0 ? int(text.size()) : end};
}

// Where the caret goes from `caret` one log line up (`step` -1) or down (+1): the same
// character column, or the target line's end where that line is shorter, never inside
// a character. -1 where there is no such line.
int lineStepTarget(const QString &text, int caret, int step)
{
    const Span line = lineAt(text, caret);
    Span target;
    if (step < 0) {
        if (line.start == 0)
            return -1;
        target = lineAt(text, line.start - 1);
    } else {
        if (line.end >= text.size() && (line.end == line.start || text.at(line.end - 1) != u'\n'))
            return -1;
        target = lineAt(text, line.end);
    }
    const int column = caret - line.start;
    const int at = std::min(target.start + column, contentEnd(text, target));
    return at < text.size() ? characterAt(text, at).start : at;
}

// Up and Down move the caret between the log's lines, as in a box of several lines. With
// the caret on a new line a reader says that line. The keypad's 8 and 2 are not taken:
// they are a screen reader's review keys (Orca's), which reach the box when the reader
// answers Qt's question about a key late, and must not move the caret then.
class LineKeys final : public QObject {
public:
    explicit LineKeys(QLineEdit *box) : QObject(box) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *box = static_cast<QLineEdit *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & Qt::KeypadModifier)
            return false;
        int step = 0;
        if (key->matches(QKeySequence::MoveToPreviousLine))
            step = -1;
        else if (key->matches(QKeySequence::MoveToNextLine))
            step = 1;
        if (step == 0)
            return false;
        const int target = lineStepTarget(box->text(), box->cursorPosition(), step);
        if (target < 0)
            return false;
        box->setCursorPosition(target);
        return true;
    }
};

class LogBoxAccessible final : public QAccessibleWidget,
                               public QAccessibleTextInterface,
                               public QAccessibleEditableTextInterface {
public:
    explicit LogBoxAccessible(QLineEdit *box) : QAccessibleWidget(box, QAccessible::EditableText)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return box()->text();
        return QAccessibleWidget::text(kind);
    }

    void setText(QAccessible::Text kind, const QString &text) override
    {
        if (kind == QAccessible::Value && !box()->isReadOnly())
            box()->setText(text);
        else
            QAccessibleWidget::setText(kind, text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !box()->isReadOnly();
        state.readOnly = box()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    // ---- text -----------------------------------------------------------------------

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !box()->hasSelectedText())
            return;
        *startOffset = box()->selectionStart();
        *endOffset = box()->selectionEnd();
    }

    int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }

    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }

    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            box()->deselect();
    }

    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        const int start = bounded(startOffset);
        box()->setSelection(start, bounded(endOffset) - start);
    }

    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int position) override { box()->setCursorPosition(bounded(position)); }

    QString text(int startOffset, int endOffset) const override
    {
        const int start = bounded(startOffset);
        return box()->text().mid(start, std::max(0, bounded(endOffset) - start));
    }

    // -2 stands for the caret. Lines are the log's lines (lineAt), characters what the
    // caret steps over with a line end's "\r" and "\n" apart (characterAt). Words are
    // AT-SPI's, which Qt's AT-SPI bridge asks for as WordBoundary: from a word's start to
    // the next word's start, the space after a word included, and at a line's end its line
    // end too. Qt's own stop at the word's end, and Orca, which reads what Ctrl+Right
    // passed over as the words between the two caret places, then says nothing.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                             int *endOffset) const override
    {
        offset = caretOr(offset);
        const auto span = spanFunction(type);
        if (!span)
            return QAccessibleTextInterface::textBeforeOffset(offset, type, startOffset,
                                                              endOffset);
        if (offset < 0 || offset > characterCount())
            return setSpan(-1, -1, startOffset, endOffset);
        const Span at = (this->*span)(offset);
        if (at.start == 0)
            return setSpan(0, 0, startOffset, endOffset);
        const Span before = (this->*span)(at.start - 1);
        return setSpan(before.start, before.end, startOffset, endOffset);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                            int *endOffset) const override
    {
        offset = caretOr(offset);
        const auto span = spanFunction(type);
        if (!span)
            return QAccessibleTextInterface::textAfterOffset(offset, type, startOffset,
                                                             endOffset);
        const int count = characterCount();
        if (offset < 0 || offset > count)
            return setSpan(-1, -1, startOffset, endOffset);
        const Span at = (this->*span)(offset);
        if (at.end >= count)
            return setSpan(count, count, startOffset, endOffset);
        const Span after = (this->*span)(at.end);
        return setSpan(after.start, after.end, startOffset, endOffset);
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                         int *endOffset) const override
    {
        offset = caretOr(offset);
        const auto span = spanFunction(type);
        if (!span)
            return QAccessibleTextInterface::textAtOffset(offset, type, startOffset, endOffset);
        if (offset < 0 || offset > characterCount())
            return setSpan(-1, -1, startOffset, endOffset);
        const Span at = (this->*span)(offset);
        return setSpan(at.start, at.end, startOffset, endOffset);
    }

    int characterCount() const override { return int(box()->text().size()); }

    // The box draws its whole text on one row, every line end as a space. A reader that
    // finds lines by where they are drawn (Orca's flat review) would hear the whole log as
    // one line, so the box reports its characters as a box of several lines would draw
    // them: the caret's log line where the box draws it, on the caret's row, and every
    // other log line on a row of its own above or below, starting where the caret's line
    // starts.
    QRect characterRect(int offset) const override
    {
        const QString whole = box()->text();
        if (offset < 0 || offset >= whole.size())
            return {};
        const Rows rows = this->rows(whole);
        const Span line = lineAt(whole, offset);
        const QRect local(rows.originX + advance(whole, line.start, offset),
                          rows.caretRow.y() + rowOf(whole, rows.caretLine, line) * rows.height,
                          advance(whole, offset, characterAt(whole, offset).end),
                          rows.height);
        return QRect(box()->mapToGlobal(local.topLeft()), local.size());
    }

    // The character whose rectangle (characterRect) holds `point`, within the box.
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = box()->mapFromGlobal(point);
        if (!box()->rect().contains(local))
            return -1;
        const QString whole = box()->text();
        const Rows rows = this->rows(whole);
        const int dy = local.y() - rows.caretRow.y();
        int row = dy >= 0 ? dy / rows.height : -((rows.height - 1 - dy) / rows.height);
        Span line = rows.caretLine;
        for (; row < 0; ++row) {
            if (line.start == 0)
                return -1;
            line = lineAt(whole, line.start - 1);
        }
        for (; row > 0; --row) {
            if (line.end >= whole.size())
                return -1;
            line = lineAt(whole, line.end);
        }
        // The last offset of the line whose character starts at or before the point.
        const int x = local.x() - rows.originX;
        if (x < 0 || line.end == line.start)
            return -1;
        int low = line.start;
        int high = line.end - 1;
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            if (advance(whole, line.start, middle) <= x)
                low = middle;
            else
                high = middle - 1;
        }
        const Span character = characterAt(whole, low);
        return x < advance(whole, line.start, character.end) ? character.start : -1;
    }

    void scrollToSubstring(int startIndex, int) override { setCursorPosition(startIndex); }

    // The box has one font and no formatting: one run of no attributes over the whole text.
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        const int count = characterCount();
        offset = caretOr(offset);
        if (offset < 0 || offset > count) {
            *startOffset = *endOffset = -1;
            return {};
        }
        *startOffset = 0;
        *endOffset = count;
        return {};
    }

    // ---- editing --------------------------------------------------------------------

    void deleteText(int startOffset, int endOffset) override
    {
        replaceText(startOffset, endOffset, {});
    }

    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }

    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        if (box()->isReadOnly())
            return;
        // Through the box's own editing, so that undo and textEdited see it as typed.
        setSelection(0, startOffset, endOffset);
        box()->insert(text);
    }

private:
    QLineEdit *box() const { return static_cast<QLineEdit *>(widget()); }

    int bounded(int offset) const { return std::clamp(offset, 0, characterCount()); }
    int caretOr(int offset) const { return offset == -2 ? cursorPosition() : offset; }

    QString setSpan(int start, int end, int *startOffset, int *endOffset) const
    {
        *startOffset = start;
        *endOffset = end;
        return text(start, end);
    }

    using SpanFunction = Span (LogBoxAccessible::*)(int) const;

    // How the box finds each unit of text it reads its own way; null for the others.
    static SpanFunction spanFunction(QAccessible::TextBoundaryType type)
    {
        switch (type) {
        case QAccessible::CharBoundary:
            return &LogBoxAccessible::characterSpan;
        case QAccessible::WordBoundary:
            return &LogBoxAccessible::wordSpan;
        case QAccessible::LineBoundary:
            return &LogBoxAccessible::lineSpan;
        default:
            return nullptr;
        }
    }

    // At the text's end (offset == characterCount()) the character is empty, and the line
    // is the last one (empty after a final line end).
    Span characterSpan(int offset) const
    {
        const QString whole = box()->text();
        return offset < whole.size() ? characterAt(whole, offset)
                                     : Span{int(whole.size()), int(whole.size())};
    }

    Span lineSpan(int offset) const { return lineAt(box()->text(), offset); }

    // The caret's line and row, from which characterRect lays out the others.
    struct Rows {
        Span caretLine;
        QRect caretRow;
        int originX = 0; // where the caret's line starts
        int height = 1;
    };

    Rows rows(const QString &whole) const
    {
        Rows rows;
        const int caret = std::clamp(box()->cursorPosition(), 0, int(whole.size()));
        rows.caretLine = lineAt(whole, caret);
        rows.caretRow = box()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        rows.height = std::max(1, rows.caretRow.height());
        // The caret's rectangle is centred on its place.
        rows.originX = rows.caretRow.x() + rows.caretRow.width() / 2 -
                       advance(whole, rows.caretLine.start, caret);
        return rows;
    }

    // How many rows below the caret's line `line` lies (negative above it).
    static int rowOf(const QString &whole, Span caretLine, Span line)
    {
        if (line.start >= caretLine.start)
            return int(QStringView(whole).mid(caretLine.start, line.start - caretLine.start)
                           .count(u'\n'));
        return -int(QStringView(whole).mid(line.start, caretLine.start - line.start)
                        .count(u'\n'));
    }

    // The width of whole[start, end) as the box draws it: control characters but tab as
    // spaces.
    int advance(const QString &whole, int start, int end) const
    {
        QString shown = whole.mid(start, end - start);
        for (QChar &c : shown)
            if (c.category() == QChar::Other_Control && c != u'\t')
                c = u' ';
        return box()->fontMetrics().horizontalAdvance(shown);
    }

    // The AT-SPI word holding `offset`: from the last place at or before it where Qt's
    // boundary finder starts a word (or the text's start) to the next such place (or the
    // text's end). At or past the end of the text it is empty.
    Span wordSpan(int offset) const
    {
        const QString whole = box()->text();
        const int count = int(whole.size());
        if (offset < 0 || offset >= count)
            return {count, count};
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, whole);
        int start = 0;
        int end = count;
        for (int at = finder.toNextBoundary(); at != -1 && at < count;
             at = finder.toNextBoundary()) {
            if (!(finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
                continue;
            if (at > offset) {
                end = at;
                break;
            }
            start = at;
        }
        return {start, end};
    }

};

QAccessibleInterface *logBoxFactory(const QString &className, QObject *object)
{
    if (className != QLatin1String("QLineEdit") || !object->property(kMarker).toBool())
        return nullptr;
    return new LogBoxAccessible(static_cast<QLineEdit *>(object));
}

} // namespace

void giveLogBoxAccessibility(QLineEdit &box)
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(logBoxFactory); });
    const bool given = box.property(kMarker).toBool();
    box.setProperty(kMarker, true);
    // An interface made for the box before it was marked (by an accessibility event while
    // it was being made) would stay cached: drop it, so the next query makes this one.
    QAccessibleInterface *existing = QAccessible::queryAccessibleInterface(&box);
    if (existing && !dynamic_cast<LogBoxAccessible *>(existing))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
    if (!given)
        box.installEventFilter(new LineKeys(&box));
}

} // namespace app
