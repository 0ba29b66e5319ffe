/*
 * Turns a key press into the menu item it belongs to, and into a verdict on what to do with the
 * event. A press is given one or two readings; owner() looks them up among whole sequences for the
 * earliest item that can be chosen, claims() among single combinations for any such item. The
 * verdict methods change nothing themselves and leave the acting to their caller. Adding, changing
 * and removing an item keep three tables in step: the item's order and shortcuts as indexed, and
 * the two lookups built from them. An entry is therefore unindexed before it is altered or erased.
 */
#include "shortcuts/shortcutrule.h"

#include "common/choosable.h"

#include <QAction>
#include <QKeyEvent>

#include <algorithm>
#include <array>

namespace zembra::detail {

QKeyCombination pressedKeys(const QKeyEvent &event)
{
    return QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key()));
}

std::optional<QKeyCombination> shiftlessReading(QKeyCombination pressed)
{
    const Qt::Key key = pressed.key();
    // ASCII from "!" to "~" without letters and digits, where Shift is a real part of the
    // shortcut: Ctrl+Shift+Plus also reads as Ctrl+Plus, but Ctrl+Shift+A has no second reading.
    // Space, function keys and characters outside ASCII have none either.
    const bool punctuation = key > Qt::Key_Space && key <= Qt::Key_AsciiTilde &&
                             !(key >= Qt::Key_A && key <= Qt::Key_Z) &&
                             !(key >= Qt::Key_0 && key <= Qt::Key_9);
    if (!punctuation || !pressed.keyboardModifiers().testFlag(Qt::ShiftModifier))
        return std::nullopt;
    return QKeyCombination(pressed.keyboardModifiers() & ~Qt::ShiftModifier, key);
}

QList<QKeyCombination> readings(QKeyCombination pressed)
{
    QList<QKeyCombination> all{pressed};
    if (const auto shiftless = shiftlessReading(pressed))
        all << *shiftless;
    return all;
}

namespace {

// Every combination of `sequence`, each once; a sequence holds at most four.
struct Combinations {
    // Slots from `count` on stay zero and lie outside begin() to end(), so a loop never takes them
    // for keys.
    std::array<int, 4> combined{};
    int count = 0;
    const int *begin() const { return combined.data(); }
    const int *end() const { return combined.data() + count; }
};

Combinations combinationsOf(const QKeySequence &sequence)
{
    Combinations all;
    for (int i = 0; i < sequence.count() && i < int(all.combined.size()); ++i) {
        const int combined = sequence[i].toCombined();
        // Ctrl+K, Ctrl+K gives one entry; Ctrl+K, Ctrl+C gives two, in the order typed.
        if (std::find(all.begin(), all.end(), combined) == all.end())
            all.combined[all.count++] = combined;
    }
    return all;
}

} // namespace

QList<ShortcutRule::Clash> ShortcutRule::add(QAction *item)
{
    QList<Clash> clashes;
    // A second add() keeps the item's first order and reports nothing.
    if (m_entries.contains(item))
        return clashes;
    // The shortcuts are stored as they are now, because unindex() later needs the exact keys the
    // item was filed under.
    const Entry entry{m_nextOrder++, item->shortcuts()};
    if (item->isEnabled() && !item->isSeparator()) {
        for (const QKeySequence &sequence : entry.shortcuts) {
            const auto found = m_bySequence.constFind(sequence);
            if (found == m_bySequence.cend())
                continue;
            // The new item is not indexed yet, so it cannot clash with itself. Holders ascend by
            // order, so the first enabled one is the earliest, and the loop stops there with one
            // clash for this sequence.
            for (const Held &held : *found) {
                if (held.item->isEnabled() && !held.item->isSeparator()) {
                    clashes << Clash{sequence, held.item};
                    break;
                }
            }
        }
    }
    m_entries.insert(item, entry);
    index(item, entry);
    return clashes;
}

void ShortcutRule::changed(QAction *item)
{
    const auto found = m_entries.find(item);
    if (found == m_entries.end())
        return;
    // QAction::changed fires for every property; the index is touched only when the
    // shortcuts differ.
    QList<QKeySequence> now = item->shortcuts();
    if (now == found->shortcuts)
        return;
    // Must run while the entry still lists the old shortcuts, or their index entries would stay
    // behind. The order is kept: item 0 taking over a sequence held by item 1 goes in ahead of it
    // and wins the key.
    unindex(item, *found);
    found->shortcuts = std::move(now);
    index(item, *found);
}

void ShortcutRule::remove(const QAction *item)
{
    const auto found = m_entries.constFind(item);
    if (found == m_entries.cend())
        return;
    // Before the erase, since `found` supplies the list of keys to clear.
    unindex(item, *found);
    m_entries.erase(found);
}

void ShortcutRule::index(QAction *item, const Entry &entry)
{
    // Keeps holders ascending by order: with orders 2 and 5 present, order 3 goes between them. An
    // item that lists the same sequence twice finds itself at that place and is not added again.
    const auto place = [&](Holders &holders) {
        // Appended as a rule: only changed() puts an older item back in.
        const auto at = std::lower_bound(holders.begin(), holders.end(), entry.order,
                                         [](const Held &held, quint64 order) { return held.order < order; });
        if (at == holders.end() || at->item != item)
            holders.insert(at, Held{entry.order, item});
    };
    for (const QKeySequence &sequence : entry.shortcuts) {
        if (sequence.isEmpty())
            continue;
        place(m_bySequence[sequence]);
        for (int combined : combinationsOf(sequence)) {
            Claimants &claimants = m_byCombination[combined];
            // Sorted by address, with std::less because it orders unrelated pointers reliably. An
            // item on both Ctrl+K, Ctrl+C and Ctrl+K, Ctrl+U meets Ctrl+K twice but is filed once.
            const auto at = std::lower_bound(claimants.begin(), claimants.end(), item, std::less<>());
            if (at == claimants.end() || *at != item)
                claimants.insert(at, item);
        }
    }
}

// Uses `item` only as an address to compare, which lets remove() pass an action being destroyed.
// Lists left empty are dropped from their tables.
void ShortcutRule::unindex(const QAction *item, const Entry &entry)
{
    const auto take = [&](auto &table, const auto &key) {
        const auto found = table.find(key);
        if (found == table.end())
            return;
        Holders &holders = *found;
        const auto at = std::lower_bound(holders.begin(), holders.end(), entry.order,
                                         [](const Held &held, quint64 order) { return held.order < order; });
        if (at != holders.end() && at->item == item)
            holders.erase(at);
        if (holders.empty())
            table.erase(found);
    };
    for (const QKeySequence &sequence : entry.shortcuts) {
        take(m_bySequence, sequence);
        // A combination shared by two of the item's sequences goes at the first and is not found
        // at the second. That is right only because all the item's sequences are withdrawn
        // together.
        for (int combined : combinationsOf(sequence)) {
            const auto found = m_byCombination.find(combined);
            if (found == m_byCombination.end())
                continue;
            Claimants &claimants = *found;
            const auto at = std::lower_bound(claimants.begin(), claimants.end(), item, std::less<>());
            if (at != claimants.end() && *at == item)
                claimants.erase(at);
            if (claimants.empty())
                m_byCombination.erase(found);
        }
    }
}

// The result points into the holders' vector, so it lasts only until the index next changes.
const ShortcutRule::Held *ShortcutRule::firstChoosable(const Holders *holders, quint64 below)
{
    if (!holders)
        return nullptr;
    for (const Held &held : *holders) {
        // Orders ascend, so no later holder can be below the limit either.
        if (held.order >= below)
            return nullptr;
        if (canBeChosen(*held.item))
            return &held;
    }
    return nullptr;
}

std::optional<QString> ShortcutRule::searchShortcutFault(const QKeySequence &keys)
{
    const QString shown = keys.toString(QKeySequence::PortableText);
    if (keys.count() > 1)
        return QStringLiteral("the search shortcut must be one key combination such as "
                              "Ctrl+Alt+I, not the sequence \"%1\"")
            .arg(shown);
    if (keys.count() == 1 && (keys[0].key() == Qt::Key_unknown || keys[0].key() == 0))
        return QStringLiteral("the search shortcut \"%1\" names no key").arg(shown);
    return std::nullopt;
}

void ShortcutRule::setSearchShortcut(const QKeySequence &keys)
{
    // onKeyPress() compares only the first combination, so a longer sequence would open the search
    // on its first keys alone.
    Q_ASSERT(!searchShortcutFault(keys));
    m_searchShortcut = keys;
}

QAction *ShortcutRule::owner(QKeyCombination pressed) const
{
    // The earliest holder over both readings.
    const Held *first = nullptr;
    for (QKeyCombination reading : readings(pressed)) {
        const auto found = m_bySequence.constFind(QKeySequence(reading));
        if (found == m_bySequence.cend())
            continue;
        // The second reading can only replace the first with an earlier item. For Ctrl+Shift+Plus,
        // if item 4 holds it as typed and item 2 holds Ctrl+Plus, the first pass finds 4, the
        // second looks below 4 and finds 2, and item 2 wins.
        if (const Held *held = firstChoosable(&*found, first ? first->order : ~quint64(0)))
            first = held;
    }
    return first ? first->item : nullptr;
}

QAction *ShortcutRule::ownerOf(const QKeySequence &sequence) const
{
    // Matches the sequence exactly, with no Shift-less reading.
    const auto found = m_bySequence.constFind(sequence);
    const Held *first = found == m_bySequence.cend() ? nullptr : firstChoosable(&*found, ~quint64(0));
    return first ? first->item : nullptr;
}

bool ShortcutRule::claims(QKeyCombination pressed) const
{
    // Wider than owner(): an item on Ctrl+K, Ctrl+C claims Ctrl+C here, though owner() finds
    // nothing for that press.
    for (QKeyCombination reading : readings(pressed)) {
        const auto found = m_byCombination.constFind(reading.toCombined());
        if (found == m_byCombination.cend())
            continue;
        for (const QAction *item : *found)
            if (canBeChosen(*item))
                return true;
    }
    return false;
}

KeyVerdict ShortcutRule::onShortcutOverride(QKeyCombination pressed) const
{
    if (!m_itemsWinEditingKeys)
        return {};
    return claims(pressed) ? KeyVerdict{KeyVerdict::LeaveToShortcutMap} : KeyVerdict{};
}

// The tests run in order of precedence: F10, shifted punctuation, then the search shortcut, which
// is compared as typed only, so one set to Ctrl+Plus does not answer Ctrl+Shift+Plus.
KeyVerdict ShortcutRule::onKeyPress(QKeyCombination pressed, bool barShown,
                                    const std::function<bool()> &widgetClaims) const
{
    // F10 enters the bar's keyboard mode, as on other desktops, unless an item owns it
    // (then its shortcut took the key before it got here).
    if (pressed == QKeyCombination(Qt::Key_F10) && barShown)
        return {KeyVerdict::ToggleKeyboardMode};
    // Punctuation typed with Shift that the platform's shortcut map read only as typed
    // (Ctrl+Shift++ for Ctrl++): the item it stands for. Other keys need no look at the
    // items.
    if (shiftlessReading(pressed)) {
        // An item that lists the press as typed is not chosen here, as that match belongs to Qt's
        // map. The widget is asked last, once an item is found and only if items do not already
        // win. When the test fails, the press still goes on to the search shortcut.
        if (QAction *item = owner(pressed); item && !item->shortcuts().contains(pressed) &&
                                            (m_itemsWinEditingKeys || !widgetClaims()))
            return {KeyVerdict::Choose, item};
    }
    // The search shortcut is not registered with Qt's shortcut map: a key press only
    // arrives here when no item's shortcut took the keys first, so an item always wins.
    if (!m_searchShortcut.isEmpty() && m_searchShortcut[0] == pressed)
        return {KeyVerdict::OpenSearch};
    return {};
}

KeyVerdict ShortcutRule::onConsoleSwitch(QKeyCombination typed) const
{
    // Neither the editing-key rule nor the focused widget is consulted, so an owner is chosen
    // under either rule.
    QAction *item = owner(typed);
    return item ? KeyVerdict{KeyVerdict::Choose, item} : KeyVerdict{};
}

} // namespace zembra::detail
