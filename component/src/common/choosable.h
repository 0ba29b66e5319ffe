// When the user can reach and choose an item: the one rule behind the menus' own
// behaviour, the chosen-item signal, the search popup, shortcuts and screen readers.
#pragma once

#include <QAction>

namespace zembra::detail {

// The menus show the item and their arrows can highlight it, enabled or not: it is
// visible and not a separator.
inline bool isShown(const QAction &action)
{
    return !action.isSeparator() && action.isVisible();
}

// The user can reach the item: it is shown, enabled and not a separator. A reachable head
// opens its submenu.
inline bool isReachable(const QAction &action)
{
    return isShown(action) && action.isEnabled();
}

// Choosing the item does something of its own: it is reachable and heads no submenu.
inline bool isChoosable(const QAction &action)
{
    return isReachable(action) && !action.menu();
}

} // namespace zembra::detail
