#include "zembra/keytable.h"

#include <array>

namespace zembra {
namespace {

// Runs of consecutive virtual-key codes that map to consecutive Qt keys.
struct KeyRun {
    int firstCode;
    int lastCode;
    Qt::Key firstKey;
};

constexpr auto kKeyRuns = std::to_array<KeyRun>({
    {0x08, 0x08, Qt::Key_Backspace},
    {0x09, 0x09, Qt::Key_Tab},
    {0x0D, 0x0D, Qt::Key_Return},
    {0x1B, 0x1B, Qt::Key_Escape},
    {0x20, 0x20, Qt::Key_Space},
    {0x21, 0x21, Qt::Key_PageUp},
    {0x22, 0x22, Qt::Key_PageDown},
    {0x23, 0x23, Qt::Key_End},
    {0x24, 0x24, Qt::Key_Home},
    {0x25, 0x25, Qt::Key_Left},
    {0x26, 0x26, Qt::Key_Up},
    {0x27, 0x27, Qt::Key_Right},
    {0x28, 0x28, Qt::Key_Down},
    {0x2D, 0x2D, Qt::Key_Insert},
    {0x2E, 0x2E, Qt::Key_Delete},
    {0x30, 0x39, Qt::Key_0},
    {0x41, 0x5A, Qt::Key_A},
    {0x70, 0x87, Qt::Key_F1},
});

// The runs spread out by code, worked out at compile time: every item added looks its key
// up here. 0 where no key has the code (no Qt key is 0).
constexpr auto kKeyForCode = [] {
    std::array<int, 0x100> table{};
    for (const KeyRun &run : kKeyRuns)
        for (int code = run.firstCode; code <= run.lastCode; ++code)
            table[size_t(code)] = run.firstKey + (code - run.firstCode);
    return table;
}();

} // namespace

std::optional<Qt::Key> qtKeyForVirtualKey(int keyCode)
{
    if (keyCode < 0 || size_t(keyCode) >= kKeyForCode.size() || kKeyForCode[size_t(keyCode)] == 0)
        return std::nullopt;
    return Qt::Key(kKeyForCode[size_t(keyCode)]);
}

std::optional<int> virtualKeyForQtKey(Qt::Key key)
{
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    for (const KeyRun &run : kKeyRuns) {
        const int offset = int(key) - int(run.firstKey);
        if (offset >= 0 && offset <= run.lastCode - run.firstCode)
            return run.firstCode + offset;
    }
    return std::nullopt;
}

std::optional<Qt::KeyboardModifiers> qtModifiersForMask(int shift)
{
    if (shift < 0 || shift > 7)
        return std::nullopt;
    Qt::KeyboardModifiers modifiers;
    if (shift & keys::Shift)
        modifiers |= Qt::ShiftModifier;
    if (shift & keys::Ctrl)
        modifiers |= Qt::ControlModifier;
    if (shift & keys::Alt)
        modifiers |= Qt::AltModifier;
    return modifiers;
}

int maskForQtModifiers(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? keys::Shift : 0) |
           (modifiers & Qt::ControlModifier ? keys::Ctrl : 0) |
           (modifiers & Qt::AltModifier ? keys::Alt : 0);
}

std::optional<QKeyCombination> shortcutFor(int shift, int keyCode)
{
    const auto key = qtKeyForVirtualKey(keyCode);
    const auto modifiers = qtModifiersForMask(shift);
    if (!key || !modifiers)
        return std::nullopt;
    return QKeyCombination(*modifiers, *key);
}

QList<QKeySequence> sequencesFor(int shift, int keyCode)
{
    const auto combination = shortcutFor(shift, keyCode);
    if (!combination)
        return {};
    // Made at their final size: most items have no shortcut, and those that do have one.
    if (combination->key() != Qt::Key_Return)
        return {QKeySequence(*combination)};
    return {QKeySequence(*combination),
            QKeySequence(QKeyCombination(combination->keyboardModifiers(), Qt::Key_Enter))};
}

} // namespace zembra
