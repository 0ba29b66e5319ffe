#include "shortcuts/shortcutrule.h"

#include "common/choosable.h"

#include <QAction>
#include <QKeyEvent>

namespace zembra::detail {

QKeyCombination pressedKeys(const QKeyEvent &event)
{
    return QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key()));
}

std::optional<QKeyCombination> shiftlessReading(QKeyCombination pressed)
{
    const Qt::Key key = pressed.key();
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

void ShortcutRule::add(QAction *item)
{
    m_items << item;
}

void ShortcutRule::remove(QAction *item)
{
    // Items a program deleted itself go too.
    m_items.removeIf([item](const QPointer<QAction> &kept) { return !kept || kept == item; });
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
    Q_ASSERT(!searchShortcutFault(keys));
    m_searchShortcut = keys;
}

QAction *ShortcutRule::owner(QKeyCombination pressed) const
{
    const QList<QKeyCombination> wanted = readings(pressed);
    for (QAction *item : m_items) {
        if (!item)
            continue;
        // The shortcut first: it is cheaper than walking up the heads.
        for (const QKeySequence &shortcut : item->shortcuts()) {
            if (shortcut.count() == 1 && wanted.contains(shortcut[0])) {
                if (canBeChosen(*item))
                    return item;
                break;
            }
        }
    }
    return nullptr;
}

bool ShortcutRule::claims(QKeyCombination pressed) const
{
    const QList<QKeyCombination> wanted = readings(pressed);
    for (const QAction *item : m_items) {
        if (!item)
            continue;
        for (const QKeySequence &shortcut : item->shortcuts()) {
            bool has = false;
            for (int i = 0; i < shortcut.count() && !has; ++i)
                has = wanted.contains(shortcut[i]);
            if (has) {
                if (canBeChosen(*item))
                    return true;
                break;
            }
        }
    }
    return false;
}

KeyVerdict ShortcutRule::onShortcutOverride(QKeyCombination pressed) const
{
    if (!m_itemsWinEditingKeys)
        return {};
    return claims(pressed) ? KeyVerdict{KeyVerdict::LeaveToShortcutMap} : KeyVerdict{};
}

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
    QAction *item = owner(typed);
    return item ? KeyVerdict{KeyVerdict::Choose, item} : KeyVerdict{};
}

} // namespace zembra::detail
