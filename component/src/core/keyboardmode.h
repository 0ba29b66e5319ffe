// The bar's keyboard mode: shown while it is on, and entered by F10.
#pragma once

class QMenuBar;
class QObject;

namespace zembra::detail {

// Gives the bar a style of its own, owned by the bar: a proxy over a fresh instance of the
// application's style as it is at this call. It draws the current title as selected while
// the bar is in keyboard mode, that is while the bar holds the focus after a lone Alt tap,
// an Escape out of a menu or F10. Qt's styles draw it only while its menu is open, so the
// user could not see where they were.
// The bar's menus get the same style as they are made, which lets the arrows highlight
// disabled items (Enter on one does nothing and the menu stays open), and Space in a menu
// does only what it does in a menu of its own: the bar never turns it into Down.
void showKeyboardHighlight(QMenuBar &bar);

// Makes every menu of the bar's window (its own menus, a text box's context menu) work for
// a keyboard user as menus of the desktop's own toolkits do: a menu opened from the
// keyboard (Shift+F10, the Menu key, a title opened by its key) starts on the item Down
// would reach first, where Qt highlights nothing until an arrow; Home and End go to the
// items Down and Up reach first from nothing highlighted, disabled ones included where
// the arrows stop on them; a submenu closed by Left or Escape tells screen readers that
// the item heading it has the focus again, as an arrow onto it does; and a choice from a
// menu opened in keyboard mode gives the focus back to the widget that had it before the
// bar, as any other choice does, where Qt leaves it on the bar. A menu opened by the mouse
// stays as Qt shows it. Returns the filter, owned by the bar; the caller passes it every
// event of the application, after its own application-wide filter (one filter fewer for
// every event to pass).
QObject *followMenusFromTheKeyboard(QMenuBar &bar);

// Enters the bar's keyboard mode on its first title, or leaves it when it is on, as a
// lone Alt tap does. Does nothing when the application's style turns Alt navigation off.
void toggleKeyboardMode(QMenuBar &bar);

} // namespace zembra::detail
