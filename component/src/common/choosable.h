// When the user can reach and choose an item: the one rule behind the chosen-item signal,
// the search popup, shortcuts and screen readers, and the rule the menus themselves keep.
#pragma once

class QAction;

namespace zembra::detail {

// Its menu shows the item and the arrows can highlight it, enabled or not: it is visible
// and not a separator.
bool isShown(const QAction &action);

// The item whose menu holds `action`; nullptr for a title on the bar, or for an action
// in no menu.
const QAction *headOf(const QAction &action);

// The user can reach the item: it is shown and enabled, and so is every head above it up
// to the bar (a menu opens only from a head that is). A reachable head opens its menu.
bool isReachable(const QAction &action);

// A radio item: checkable, in an exclusive QActionGroup, so that Qt's menus draw it with a
// radio mark and checking it unchecks the others.
bool isRadio(const QAction &action);

// Choosing the item does something of its own: it is reachable and heads no submenu.
bool canBeChosen(const QAction &action);

} // namespace zembra::detail
