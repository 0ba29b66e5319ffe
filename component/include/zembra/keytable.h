/**
 * @file keytable.h
 * @brief The contract face's shortcuts: a Windows virtual-key code and a Shift/Ctrl/Alt
 *        mask, their translation into Qt key combinations, and the names that item tables
 *        use for them. Programs on zembra::MenuBar pass QKeySequence instead.
 */
#pragma once

#include "zembra/zembra_export.h"

#include <QKeyCombination>
#include <QKeySequence>
#include <QList>

#include <optional>

namespace zembra {

/**
 * @brief Short names for item tables: `.shift = keys::Ctrl | keys::Shift, .keyCode = keys::F12`.
 *
 * The modifier mask bits, summed, and the virtual-key codes of the keys that are not
 * letters or digits; letters and digits are their own codes: 'A'..'Z', '0'..'9'.
 */
namespace keys {
/// Mask bit of the Shift modifier.
inline constexpr int Shift = 1;
/// Mask bit of the Ctrl modifier.
inline constexpr int Ctrl = 2;
/// Mask bit of the Alt modifier.
inline constexpr int Alt = 4;

// The Windows virtual-key codes of the keys that are not letters or digits.
inline constexpr int Backspace = 0x08; ///< Backspace
inline constexpr int Tab = 0x09; ///< Tab
inline constexpr int Enter = 0x0D; ///< Enter (the main key; its shortcut answers the keypad's too)
inline constexpr int Escape = 0x1B; ///< Escape
inline constexpr int Space = 0x20; ///< Space
inline constexpr int PageUp = 0x21; ///< Page Up
inline constexpr int PageDown = 0x22; ///< Page Down
inline constexpr int End = 0x23; ///< End
inline constexpr int Home = 0x24; ///< Home
inline constexpr int Left = 0x25; ///< Left arrow
inline constexpr int Up = 0x26; ///< Up arrow
inline constexpr int Right = 0x27; ///< Right arrow
inline constexpr int Down = 0x28; ///< Down arrow
inline constexpr int Insert = 0x2D; ///< Insert
inline constexpr int Delete = 0x2E; ///< Delete
inline constexpr int F1 = 0x70; ///< F1
inline constexpr int F2 = 0x71; ///< F2
inline constexpr int F3 = 0x72; ///< F3
inline constexpr int F4 = 0x73; ///< F4
inline constexpr int F5 = 0x74; ///< F5
inline constexpr int F6 = 0x75; ///< F6
inline constexpr int F7 = 0x76; ///< F7
inline constexpr int F8 = 0x77; ///< F8
inline constexpr int F9 = 0x78; ///< F9
inline constexpr int F10 = 0x79; ///< F10
inline constexpr int F11 = 0x7A; ///< F11
inline constexpr int F12 = 0x7B; ///< F12
inline constexpr int F13 = 0x7C; ///< F13
inline constexpr int F14 = 0x7D; ///< F14
inline constexpr int F15 = 0x7E; ///< F15
inline constexpr int F16 = 0x7F; ///< F16
inline constexpr int F17 = 0x80; ///< F17
inline constexpr int F18 = 0x81; ///< F18
inline constexpr int F19 = 0x82; ///< F19
inline constexpr int F20 = 0x83; ///< F20
inline constexpr int F21 = 0x84; ///< F21
inline constexpr int F22 = 0x85; ///< F22
inline constexpr int F23 = 0x86; ///< F23
inline constexpr int F24 = 0x87; ///< F24
} // namespace keys

/// The Qt key for a virtual-key code, or nullopt for a code the table does not know.
/// Covers letters, digits, F1..F24, Enter, Escape, Tab, Space, Backspace, Insert, Delete,
/// Home, End, Page Up/Down and the four arrows.
ZEMBRA_EXPORT std::optional<Qt::Key> qtKeyForVirtualKey(int keyCode);

/// The virtual-key code for a Qt key, the inverse of qtKeyForVirtualKey(); the keypad's
/// Qt::Key_Enter gives Enter too. nullopt for a key the table does not know.
ZEMBRA_EXPORT std::optional<int> virtualKeyForQtKey(Qt::Key key);

/// The Qt modifiers for a mask of keys::Shift, keys::Ctrl and keys::Alt; nullopt outside 0..7.
ZEMBRA_EXPORT std::optional<Qt::KeyboardModifiers> qtModifiersForMask(int shift);

/// The mask for Qt modifiers; other modifiers (Meta, Keypad) are ignored.
ZEMBRA_EXPORT int maskForQtModifiers(Qt::KeyboardModifiers modifiers);

/// The combination for a valid shift/keyCode pair, nullopt for "no shortcut" (0/0) or an
/// invalid pair. Callers that must tell the two apart check the pair first.
ZEMBRA_EXPORT std::optional<QKeyCombination> shortcutFor(int shift, int keyCode);

/// The shortcuts an item with this shift/keyCode pair answers: its combination, and for
/// Enter the keypad's Enter as well, which Qt reports as a key of its own while the one
/// virtual-key code stands for both. Empty for "no shortcut" (0/0) or an invalid pair.
ZEMBRA_EXPORT QList<QKeySequence> sequencesFor(int shift, int keyCode);

} // namespace zembra
