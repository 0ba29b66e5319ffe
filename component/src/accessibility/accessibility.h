// What the component tells assistive technology about its items.
#pragma once

class QAction;
class QKeySequence;
class QString;

namespace zembra::detail {

// Installs, once per process, the accessibility factory that gives every item action of
// every zembra::MenuBar its own accessible interface: a check item is reported as a
// check box (checkable, with its checked state), the others as Qt reports menu items.
// `isItem` tells an item action from any other action, and is kept from the first call.
// Safe to call any number of times.
void installItemAccessibility(bool (*isItem)(const QAction *));

// Sends the accessibility state-change event for the action's check mark; the bar calls it
// whenever the mark of one of its items has toggled, whoever toggled it.
void reportCheckToggled(QAction *action);

// Says the new state of a check item in words ("Build checked") once it is chosen, through
// announce() from the event loop: chosen from a menu, the item has left the screen before
// its mark changes, and readers speak only the state of what has the focus. Nothing for an
// action that is not checkable or not in a menu bar.
void announceChosenCheck(QAction *action);

// A shortcut in GTK's accelerator syntax ("<Shift><Control>s", "<Control>plus", "Pause"),
// the form in which readers on AT-SPI speak a menu item's shortcut: every key by its X
// keysym name, combinations of a longer sequence joined by a space; "" for an empty
// sequence or one with a key that has no keysym.
QString gtkAccelerator(const QKeySequence &shortcut);

} // namespace zembra::detail
