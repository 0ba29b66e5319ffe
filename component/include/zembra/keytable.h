// Translation of stored shortcuts (a Windows virtual-key code and a Shift/Ctrl/Alt mask)
// into Qt key combinations, and the names that item tables use for them.
#pragma once

#include "zembra/zembra_export.h"

#include <QKeyCombination>

#include <optional>

namespace zembra {

// Short names for item tables: `.shift = keys::Ctrl | keys::Shift, .keyCode = keys::F12`.
// Letters and digits are their own codes: 'A'..'Z', '0'..'9'.
namespace keys {
inline constexpr int Shift = 1;
inline constexpr int Ctrl = 2;
inline constexpr int Alt = 4;

inline constexpr int Backspace = 0x08;
inline constexpr int Tab = 0x09;
inline constexpr int Enter = 0x0D;
inline constexpr int Escape = 0x1B;
inline constexpr int Space = 0x20;
inline constexpr int PageUp = 0x21;
inline constexpr int PageDown = 0x22;
inline constexpr int End = 0x23;
inline constexpr int Home = 0x24;
inline constexpr int Left = 0x25;
inline constexpr int Up = 0x26;
inline constexpr int Right = 0x27;
inline constexpr int Down = 0x28;
inline constexpr int Insert = 0x2D;
inline constexpr int Delete = 0x2E;
inline constexpr int F1 = 0x70, F2 = 0x71, F3 = 0x72, F4 = 0x73, F5 = 0x74, F6 = 0x75;
inline constexpr int F7 = 0x76, F8 = 0x77, F9 = 0x78, F10 = 0x79, F11 = 0x7A, F12 = 0x7B;
inline constexpr int F13 = 0x7C, F14 = 0x7D, F15 = 0x7E, F16 = 0x7F, F17 = 0x80, F18 = 0x81;
inline constexpr int F19 = 0x82, F20 = 0x83, F21 = 0x84, F22 = 0x85, F23 = 0x86, F24 = 0x87;
} // namespace keys

// The Qt key for a virtual-key code, or nullopt for a code the table does not know.
// Covers letters, digits, F1..F24, Enter, Escape, Tab, Space, Backspace, Insert, Delete,
// Home, End, Page Up/Down and the four arrows.
ZEMBRA_EXPORT std::optional<Qt::Key> qtKeyForVirtualKey(int keyCode);

// The virtual-key code for a Qt key, the inverse of qtKeyForVirtualKey; the keypad's
// Qt::Key_Enter gives Enter too. nullopt for a key the table does not know.
ZEMBRA_EXPORT std::optional<int> virtualKeyForQtKey(Qt::Key key);

// The Qt modifiers for a mask of 1 Shift, 2 Ctrl, 4 Alt; nullopt outside 0..7.
ZEMBRA_EXPORT std::optional<Qt::KeyboardModifiers> qtModifiersForMask(int shift);

// The mask for Qt modifiers; other modifiers (Meta, Keypad) are ignored.
ZEMBRA_EXPORT int maskForQtModifiers(Qt::KeyboardModifiers modifiers);

// The combination for a valid shift/keyCode pair, nullopt for "no shortcut" (0/0) or an
// invalid pair. Callers that must tell the two apart check the pair first.
ZEMBRA_EXPORT std::optional<QKeyCombination> shortcutFor(int shift, int keyCode);

} // namespace zembra
