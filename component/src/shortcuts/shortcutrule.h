// The shortcut rule: how a key press reads, which item a press belongs to, and what a bar
// does with a key event that reaches its window. The bar's key filter (with F10 and the
// search shortcut) and the console-switch keys all ask here; no other code matches a key
// against items.
#pragma once

#include <QHash>
#include <QKeyCombination>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QKeyEvent;

namespace zembra::detail {

// The combination a key event stands for. The keypad modifier is dropped, as Qt's shortcut
// map drops it when nothing answers the keypad's own: keypad Enter reads as Qt::Key_Enter,
// a keypad digit as the digit.
QKeyCombination pressedKeys(const QKeyEvent &event);

// For punctuation typed with Shift (the "+" of most layouts), the same key without Shift.
// Qt's shortcut map tries that reading too on some platforms only.
std::optional<QKeyCombination> shiftlessReading(QKeyCombination pressed);

// Every combination a press may stand for: the press itself, then its Shift-less reading.
QList<QKeyCombination> readings(QKeyCombination pressed);

// What the bar does with a key event addressed to a widget of its window.
struct KeyVerdict {
    enum Kind {
        PassOn,             // not the bar's business: the event goes on untouched
        LeaveToShortcutMap, // a ShortcutOverride an item wants: the focused widget must not
                            // take it, so Qt's shortcut map goes on to the item's action
        Choose,             // choose `item` from the event loop: Qt's map missed it
        ToggleKeyboardMode, // F10
        OpenSearch,         // the search shortcut
    };
    Kind kind = PassOn;
    QAction *item = nullptr;
};

// The shortcuts of one bar: its items' and its own (F10, the search shortcut).
//
// The items are kept in the order they were added, which is the bar's numbering order;
// when several own a press, the first wins. Only an item that can be chosen (see
// canBeChosen()) owns or claims a key; Qt's shortcut map, which takes an item's own
// shortcut as typed, keeps to the same rule (it matches no action in the menu of a
// disabled or hidden head). An index from each sequence, and from each combination in
// any sequence, to the items holding it makes a key press cost the same however many
// items there are; the bar calls changed() whenever an item's QAction::changed fires,
// so a shortcut changed through the action counts at once. owner(), ownerOf() and
// claims() are the only readings of the index. onShortcutOverride() is the one place
// that decides whether a focused widget's own use of a key gives way to an item's.
class ShortcutRule {
public:
    // An earlier item already holding one of a new item's sequences.
    struct Clash {
        QKeySequence sequence;
        QAction *earlier = nullptr;
    };

    // An item of the bar, from now until remove(). Returns the enabled earlier items that
    // hold one of its sequences, when `item` is enabled itself (the first of them keeps
    // the key while it can be chosen).
    QList<Clash> add(QAction *item);
    // The item's shortcuts may have changed.
    void changed(QAction *item);
    // Never reads `item`: it may be an action being destroyed.
    void remove(const QAction *item);
    bool contains(const QAction *item) const { return m_entries.contains(item); }

    // Why `keys` cannot open the search popup (more than one combination, no key), or
    // nothing when it can; the empty sequence can, and turns the search shortcut off.
    static std::optional<QString> searchShortcutFault(const QKeySequence &keys);
    // Takes `keys`, which searchShortcutFault() accepted.
    void setSearchShortcut(const QKeySequence &keys);
    QKeySequence searchShortcut() const { return m_searchShortcut; }

    // The first item that can be chosen whose one-combination shortcut is a reading of
    // `pressed`. Sequences of several combinations are Qt's shortcut map's alone.
    QAction *owner(QKeyCombination pressed) const;
    // The first item that can be chosen with `sequence` among its shortcuts: the one a
    // press of it chooses when Qt's shortcut map finds more than one action holding it.
    QAction *ownerOf(const QKeySequence &sequence) const;
    // Whether an item that can be chosen has a reading of `pressed` anywhere in one of its
    // shortcuts (the second combination of a sequence too).
    bool claims(QKeyCombination pressed) const;

    // Whether an item's shortcut wins over a focused widget that claims the key for
    // editing (the bar's EditingKeyRule::ItemWins); false, Qt's rule, until set.
    void setItemsWinEditingKeys(bool win) { m_itemsWinEditingKeys = win; }
    bool itemsWinEditingKeys() const { return m_itemsWinEditingKeys; }

    // A focused widget asks whether it may take `pressed` for itself. Text boxes claim keys
    // such as Ctrl+C or Delete there. Under Qt's rule they keep them; when items win, an
    // item's shown shortcut wins over them, so a menu never shows a shortcut that does
    // something else. A widget that does not claim the key leaves it to Qt's shortcut map
    // under either rule.
    KeyVerdict onShortcutOverride(QKeyCombination pressed) const;
    // A key press that no shortcut of Qt's map took. `barShown`: F10 needs a visible bar.
    // `widgetClaims` tells whether the focused widget claims the press for itself (accepts
    // its ShortcutOverride); asked only under Qt's rule, for a press the bar would take
    // for an item, so that a text box keeps what it types (Shift+'+' in a box is "+" even
    // with an item on "+").
    KeyVerdict onKeyPress(QKeyCombination pressed, bool barShown,
                          const std::function<bool()> &widgetClaims) const;
    // Ctrl+Alt+F1..F12 as the console-switch keys hand them over (ConsoleSwitchKeys): Qt
    // sees no key, so an item they choose is chosen by the bar.
    KeyVerdict onConsoleSwitch(QKeyCombination typed) const;

private:
    // An item in the index, by the order it was added in.
    struct Held {
        quint64 order;
        QAction *item;
    };
    using Holders = std::vector<Held>; // ascending order
    // For claims() alone, which asks whether any holder can be chosen: the items, by
    // address, so that a large list costs a pointer an item.
    using Claimants = std::vector<const QAction *>;
    struct Entry {
        quint64 order;
        QList<QKeySequence> shortcuts; // as indexed
    };

    void index(QAction *item, const Entry &entry);
    void unindex(const QAction *item, const Entry &entry);
    // The first holder that can be chosen, and whose order is below `below`.
    static const Held *firstChoosable(const Holders *holders, quint64 below);

    QHash<const QAction *, Entry> m_entries;
    QHash<QKeySequence, Holders> m_bySequence;
    QHash<int, Claimants> m_byCombination; // QKeyCombination::toCombined()
    quint64 m_nextOrder = 0;
    bool m_itemsWinEditingKeys = false;
    QKeySequence m_searchShortcut{QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_I)};
};

} // namespace zembra::detail
