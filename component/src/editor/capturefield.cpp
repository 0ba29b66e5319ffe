/*
 * Records a keyboard shortcut in a read-only line edit. Key presses gather in m_keys while
 * m_capturing is set; finish() turns them into m_sequence, shows it and hands it to onCaptured.
 * Recording ends at the fourth combination, after a pause, on Enter or when focus leaves, while
 * Escape drops it. The accessible interface keeps no state of its own and reads the field's
 * current text on each call.
 */
#include "editor/capturefield.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>

#include <algorithm>
#include <mutex>

namespace zembra::detail {

namespace {

constexpr int kCaptureTimeoutMs = 1000;
// A QKeySequence holds at most four combinations. finish() spells out four array entries and four
// constructor arguments, so this number can't change alone.
constexpr int kMaxCombinations = 4;
// Other modifier bits are masked off, so a 5 from the keypad is recorded like the 5 of the main
// row.
constexpr Qt::KeyboardModifiers kModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

QString shown(const QKeySequence &sequence)
{
    return sequence.toString(QKeySequence::NativeText);
}

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

// The combination a key press stands for, as the bar reads it.
QKeyCombination combinationOf(const QKeyEvent &event)
{
    Qt::KeyboardModifiers modifiers = event.modifiers() & kModifiers;
    int key = event.key();
    // Qt reports Shift+Tab as Key_Backtab; it is stored as Tab with Shift.
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    // The symbol already implies Shift: on a US layout Shift+1 arrives as "!" with Shift and is
    // stored as "!" alone. Letters, digits and Space keep theirs, so Ctrl+Shift+A stays whole.
    const bool punctuation = key > Qt::Key_Space && key <= Qt::Key_AsciiTilde &&
                             !(key >= Qt::Key_A && key <= Qt::Key_Z) &&
                             !(key >= Qt::Key_0 && key <= Qt::Key_9);
    if (punctuation)
        modifiers &= ~Qt::ShiftModifier;
    return QKeyCombination(modifiers, Qt::Key(key));
}

// The field as an editable text of one line with no formatting: its attribute run spans
// the whole text, and the caret stands at its end. It cannot be typed into or selected.
class CaptureAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit CaptureAccessible(KeyCapture *field) : QAccessibleWidget(field, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The result is a void pointer, so the cast must pick the text interface base here; the
        // caller can't adjust the address afterwards.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? field()->text() : QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        return state;
    }

    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return characterCount(); }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        // Offsets out of range are pulled in, and the end never falls before the start: with 6
        // characters, 4 to 2 becomes 4 to 4 and gives an empty string.
        const int start = std::clamp(startOffset, 0, characterCount());
        const int end = std::clamp(endOffset, start, characterCount());
        return field()->text().mid(start, end - start);
    }
    int characterCount() const override { return int(field()->text().size()); }
    QRect characterRect(int offset) const override
    {
        const QString text = field()->text();
        if (offset < 0 || offset >= text.size())
            return {};
        // Left-aligned after the frame's margin; the field never scrolls its short text.
        const QFontMetrics metrics = field()->fontMetrics();
        const QRect inside = field()->contentsRect();
        const QRect local(inside.left() + 2 + metrics.horizontalAdvance(text.left(offset)),
                          inside.top(), metrics.horizontalAdvance(text.at(offset)), inside.height());
        return QRect(field()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        // The point comes in screen coordinates; one outside the field gives -1.
        const QPoint local = field()->mapFromGlobal(point);
        return field()->rect().contains(local) ? field()->cursorPositionAt(local) : -1;
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        // An offset equal to the length is valid here, unlike in characterRect(), because the
        // caret stands there.
        if (offset < 0 || offset > characterCount()) {
            *startOffset = *endOffset = -1;
            return {};
        }
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    // The cast holds because captureFactory() makes this interface for a KeyCapture only.
    KeyCapture *field() const { return static_cast<KeyCapture *>(widget()); }
};

QAccessibleInterface *captureFactory(const QString &, QObject *object)
{
    // Qt asks the factory about objects of other classes too; nullptr leaves those to other
    // factories.
    if (auto *field = dynamic_cast<KeyCapture *>(object))
        return new CaptureAccessible(field);
    return nullptr;
}

} // namespace

void installCaptureAccessibility()
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(captureFactory); });
}

KeyCapture::KeyCapture(QWidget *parent) : QLineEdit(parent)
{
    installCaptureAccessibility();
    // Nothing is typed, pasted or dropped into it; keys arrive only as key events.
    setReadOnly(true);
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Each recorded combination starts the timer afresh, so the pause is counted from the last
    // one.
    m_timer.setSingleShot(true);
    m_timer.setInterval(kCaptureTimeoutMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { finish(); });
    showSequence();
}

// Drops a recording in progress without calling onCaptured, so the callback may call this without
// starting a loop.
void KeyCapture::setSequence(const QKeySequence &sequence)
{
    m_timer.stop();
    m_capturing = false;
    m_keys.clear();
    m_sequence = sequence;
    showSequence();
}

bool KeyCapture::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Every key is the user's answer, not a shortcut of the window, but for those that
        // move on.
        const auto *key = static_cast<QKeyEvent *>(event);
        // Shift is left out of the test so that Shift+Tab moves focus back as Tab moves it on;
        // Ctrl+Tab can still be recorded.
        const bool movesOn = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
                             (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab);
        if (!movesOn) {
            // Accepting the override makes Qt deliver the key as an ordinary press instead of
            // triggering a shortcut.
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void KeyCapture::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == 0 || key == Qt::Key_unknown) {
        event->ignore();
        return;
    }
    if (isModifierKey(key)) {
        // "Ctrl+" while Ctrl is held: a combination with no key yet.
        QString held = shown(QKeySequence(QKeyCombination(event->modifiers() & kModifiers, Qt::Key_A)));
        held.chop(1);
        showKeys(held);
        return;
    }
    const bool plain = !(event->modifiers() & kModifiers);
    if (plain && key == Qt::Key_Escape) {
        // With nothing to cancel, Escape is passed on to the parent, as Enter is below. With a
        // modifier, both are recorded like other keys.
        if (!m_capturing) {
            event->ignore();
            return;
        }
        setSequence(m_sequence); // the one it had before recording
        return;
    }
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        if (!m_capturing) {
            event->ignore();
            return;
        }
        finish();
        return;
    }
    if (!m_capturing) {
        m_capturing = true;
        m_keys.clear();
    }
    m_keys << combinationOf(*event);
    // No further combination fits, so there is no pause to wait for.
    if (m_keys.size() >= kMaxCombinations) {
        finish();
        return;
    }
    showKeys();
    m_timer.start();
}

void KeyCapture::keyReleaseEvent(QKeyEvent *event)
{
    // A modifier let go: what is still held, or what was there.
    if (!isModifierKey(event->key()))
        return;
    // Letting go of Shift while Ctrl stays down shows "Ctrl+".
    const Qt::KeyboardModifiers still = event->modifiers() & kModifiers;
    if (still) {
        QString held = shown(QKeySequence(QKeyCombination(still, Qt::Key_A)));
        held.chop(1);
        showKeys(held);
    } else {
        showKeys();
    }
}

void KeyCapture::focusOutEvent(QFocusEvent *event)
{
    // Leaving the field keeps what was recorded. Otherwise the text is reset, since the release of
    // a modifier still shown may go to another widget.
    if (m_capturing)
        finish();
    else
        showSequence();
    QLineEdit::focusOutEvent(event);
}

void KeyCapture::finish()
{
    m_timer.stop();
    // Makes onCaptured run once per recording, whichever way it ends.
    if (!m_capturing)
        return;
    m_capturing = false;
    // Unused places stay 0, which QKeySequence takes as no key: two recorded combinations give a
    // sequence of two.
    QKeyCombination keys[kMaxCombinations] = {
        QKeyCombination::fromCombined(0), QKeyCombination::fromCombined(0),
        QKeyCombination::fromCombined(0), QKeyCombination::fromCombined(0)};
    for (qsizetype i = 0; i < m_keys.size() && i < kMaxCombinations; ++i)
        keys[i] = m_keys[i];
    m_keys.clear();
    m_sequence = QKeySequence(keys[0], keys[1], keys[2], keys[3]);
    showSequence();
    // Called last, when the recording state is already cleared and the new sequence shown.
    if (onCaptured)
        onCaptured(m_sequence); // may change this field's sequence
}

void KeyCapture::showSequence()
{
    // An empty text lets the placeholder show.
    setText(m_sequence.isEmpty() ? QString() : shown(m_sequence));
    setPlaceholderText(tr("None", "no shortcut"));
}

void KeyCapture::showKeys(const QString &held)
{
    if (!m_capturing && held.isEmpty())
        return showSequence();
    QStringList parts;
    if (m_capturing)
        for (const QKeyCombination &keys : std::as_const(m_keys))
            parts << shown(QKeySequence(keys));
    // While recording, the "…" says more may follow; a held modifier says so itself.
    if (!held.isEmpty())
        parts << held;
    // After Ctrl+K the field reads "Ctrl+K, …", and with Ctrl held again "Ctrl+K, Ctrl+".
    setText(parts.join(QStringLiteral(", ")) + (held.isEmpty() ? QStringLiteral(", …") : QString()));
}

} // namespace zembra::detail
