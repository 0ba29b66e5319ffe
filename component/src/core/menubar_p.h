// What a MenuBar holds: its items, each once beside the QAction that shows it, and the Qt
// objects and filters it installs on its window.
#pragma once

#include "shortcuts/consolekeys.h"
#include "shortcuts/shortcutrule.h"
#include "zembra/menubar.h"

#include <QHash>
#include <QKeyCombination>
#include <QPointer>

#include <memory>
#include <vector>

class QMenu;

namespace zembra::detail {

class SearchPopup;

// Invariants (checkInvariants() asserts their cheap part in debug builds after every
// change):
// - items are held in ascending number order; numbers are given once, from 1 up, and
//   never again, so removals leave gaps;
// - an item's parent is 0 (the bar) or a lower-numbered item that is not a separator; an
//   item's action has a menu exactly while some item names it as parent or it was made as
//   a submenu (keepsMenu);
// - the key index holds exactly the non-empty keys, each once; the action index and the
//   shortcut rule hold every item's action.
// What the user can change (text, icon, shortcuts, check mark, enabled, visible) lives in
// the action alone and is read from there.
class MenuBarPrivate {
public:
    struct Item {
        qint32 number;
        QString key;
        qint32 parent;            // 0 for the bar
        bool keepsMenu;           // made as ItemKind::Submenu: its menu stays while empty
        QPointer<QAction> action; // a child of the MenuBar
    };

    MenuBarPrivate(MenuBar *owner, QMainWindow *window);

    // Validates everything first, then builds: a rejected call changes nothing and says
    // why in `why`. `parent` nullptr is the bar; `before` nullptr appends, else `before`
    // must be in `parent`'s menu.
    QAction *add(QAction *parent, QAction *before, const ItemOptions &options, QString &why);
    bool remove(QAction *action, QString &why);

    const Item *byNumber(qint32 number) const;
    const Item *byAction(const QAction *action) const;
    const Item *byKey(const QString &key) const;
    qsizetype count() const { return qsizetype(m_items.size()); }

    void applyFont(QMenu &menu) const;
    // The font on the bar and on every menu under it.
    void applyFontToAll() const;

    // While a screen reader listens, Qt's accessibility bridge holds every key event until
    // the reader's registry has answered, but a shortcut acts at once. So Alt+V opens View
    // first, and the press of Alt that began it may come after, into the open menu, which
    // closes on a press of Alt. A menu opened with Alt down ignores Alt until it comes up.
    // True for the late press, which is then dropped.
    bool isLateAltPress(QObject *watched, QEvent *event);

    MenuBar *q;
    QPointer<QMainWindow> window;
    QPointer<QMenuBar> bar;
    bool fontSet = false;
    QFont font;
    // What a key press chooses: every item's action, in number order, and the bar's own
    // keys.
    ShortcutRule shortcuts;
    QPointer<SearchPopup> search; // made on first use
    std::unique_ptr<ConsoleSwitchKeys> consoleKeys;
    // The last menu of this bar to open did so while Alt was down, and Alt has not come up
    // since.
    bool altHeldSinceMenuOpened = false;

private:
    bool isOwnMenu(QObject *object) const;
    Item *find(qint32 number);
    void checkInvariants() const;

    std::vector<Item> m_items;
    QHash<QString, qint32> m_numberByKey;
    QHash<const QAction *, qint32> m_numberByAction;
    qint32 m_lastNumber = 0;
};

} // namespace zembra::detail
