// What the shortcut editor and the saved shortcuts share: where an item's default
// shortcuts are kept, which items can carry a shortcut, and when two sequences clash.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

class QAction;

namespace zembra {
class MenuBar;
}

namespace zembra::detail {

// The shortcuts `item` had before zembra first changed them. They are kept in a child
// object of the action, made just before zembra first changes the item's shortcuts, so an
// item without one still holds its defaults. (Not a QVariant property: a QVariant of
// QList<QKeySequence> would put Qt's converters for that type among the library's symbols.)
QList<QKeySequence> defaultShortcutsOf(const QAction &item);

// Sets `item`'s shortcuts to `shortcuts`, recording its defaults first if this is the
// first change. Does nothing when they are the same.
void changeShortcuts(QAction &item, const QList<QKeySequence> &shortcuts);

// Whether the user may give `item` shortcuts: it is not a separator and heads no submenu.
bool canCarryShortcut(const QAction &item);

// Whether Qt would take one for the other: the same keys, or one the start of the other
// (Qt then waits for the longer one's next key and the shorter never fires at once).
bool clashes(const QKeySequence &a, const QKeySequence &b);

// Why the platform may never deliver `keys` to a program, or an empty string. On Linux the
// X server or the compositor keeps Ctrl+Alt+F1..F12 for switching consoles.
QString undeliverableReason(const QKeySequence &keys);

// The form saved in settings: every sequence in Qt's portable text, joined with "; " (no
// sequence's portable text holds "; "). The empty string is no shortcut.
QString shortcutsToText(const QList<QKeySequence> &shortcuts);
// The sequences of `text` as shortcutsToText() writes them (spaces around each part are
// allowed), or `false` with `bad` naming the first part that is not a sequence Qt knows.
bool shortcutsFromText(const QString &text, QList<QKeySequence> &shortcuts, QString &bad);

} // namespace zembra::detail
