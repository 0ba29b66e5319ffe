// Translation of stored shortcuts (a Windows virtual-key code and a Shift/Ctrl/Alt mask)
// into Qt key combinations.
#pragma once

#include <QKeyCombination>

#include <optional>

namespace zembra {

// The Qt key for a virtual-key code, or nullopt for a code the table does not know.
// Covers letters, digits, F1..F24, Enter, Escape, Tab, Space, Backspace, Insert, Delete,
// Home, End, Page Up/Down and the four arrows.
std::optional<Qt::Key> qtKeyForVirtualKey(int keyCode);

// The Qt modifiers for a mask of 1 Shift, 2 Ctrl, 4 Alt; nullopt outside 0..7.
std::optional<Qt::KeyboardModifiers> qtModifiersForMask(int shift);

// The combination for a valid shift/keyCode pair, nullopt for "no shortcut" (0/0) or an
// invalid pair. Callers that must tell the two apart check the pair first.
std::optional<QKeyCombination> shortcutFor(int shift, int keyCode);

} // namespace zembra
