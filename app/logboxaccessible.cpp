#include "logboxaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <mutex>
#include <utility>

namespace app {

namespace {

constexpr char kMarker[] = "zembraLogBox";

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

    // -2 stands for the caret; the base class splits lines at "\n" and finds characters
    // with Qt's boundary finder. Words are AT-SPI's, which Qt's AT-SPI bridge asks for as
    // WordBoundary: from a word's start to the next word's start, the space after a word
    // included. Qt's own stop at the word's end, and Orca, which reads what Ctrl+Right
    // passed over as the words between the two caret places, then says nothing.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                             int *endOffset) const override
    {
        offset = caretOr(offset);
        if (type != QAccessible::WordBoundary)
            return QAccessibleTextInterface::textBeforeOffset(offset, type, startOffset,
                                                              endOffset);
        const auto [at, end] = wordSpan(offset);
        if (at == 0)
            return setSpan(0, 0, startOffset, endOffset);
        const auto [before, beforeEnd] = wordSpan(at - 1);
        return setSpan(before, beforeEnd, startOffset, endOffset);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                            int *endOffset) const override
    {
        offset = caretOr(offset);
        if (type != QAccessible::WordBoundary)
            return QAccessibleTextInterface::textAfterOffset(offset, type, startOffset,
                                                             endOffset);
        const int end = wordSpan(offset).second;
        if (end >= characterCount())
            return setSpan(characterCount(), characterCount(), startOffset, endOffset);
        const auto [after, afterEnd] = wordSpan(end);
        return setSpan(after, afterEnd, startOffset, endOffset);
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                         int *endOffset) const override
    {
        offset = caretOr(offset);
        if (type != QAccessible::WordBoundary)
            return QAccessibleTextInterface::textAtOffset(offset, type, startOffset, endOffset);
        const auto [start, end] = wordSpan(offset);
        return setSpan(start, end, startOffset, endOffset);
    }

    int characterCount() const override { return int(box()->text().size()); }

    QRect characterRect(int offset) const override
    {
        // The box draws one line, every control character as a space; find where the text
        // starts from the caret's place.
        const QString shown = displayed();
        if (offset < 0 || offset >= shown.size())
            return {};
        const QFontMetrics metrics = box()->fontMetrics();
        const QRect caret = box()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int origin =
            caret.x() - metrics.horizontalAdvance(shown.left(box()->cursorPosition()));
        const QRect local(origin + metrics.horizontalAdvance(shown.left(offset)), caret.y(),
                          metrics.horizontalAdvance(shown.at(offset)), caret.height());
        return QRect(box()->mapToGlobal(local.topLeft()), local.size());
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = box()->mapFromGlobal(point);
        return box()->rect().contains(local) ? box()->cursorPositionAt(local) : -1;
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

    // The AT-SPI word holding `offset`: from the last place at or before it where Qt's
    // boundary finder starts a word (or the text's start) to the next such place (or the
    // text's end). At or past the end of the text it is empty.
    std::pair<int, int> wordSpan(int offset) const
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

    QString displayed() const
    {
        QString shown = box()->text();
        for (QChar &c : shown)
            if (c.category() == QChar::Other_Control && c != u'\t')
                c = u' ';
        return shown;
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
    box.setProperty(kMarker, true);
    // An interface made for the box before it was marked (by an accessibility event while
    // it was being made) would stay cached: drop it, so the next query makes this one.
    QAccessibleInterface *existing = QAccessible::queryAccessibleInterface(&box);
    if (existing && !dynamic_cast<LogBoxAccessible *>(existing))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

} // namespace app
