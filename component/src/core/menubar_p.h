// What a MenuBar holds: its items, each once beside the QAction that shows it, and the Qt
// objects and filters it installs on its window.
#pragma once

#include "shortcuts/consolekeys.h"
#include "shortcuts/shortcutrule.h"
#include "zembra/menubar.h"

#include <QHash>
#include <QKeyCombination>
#include <QPointer>
#include <QSet>

#include <memory>
#include <unordered_map>
#include <vector>

class QMenu;

namespace zembra::detail {

class SearchPopup;

// The bar an action the program gave (MenuBar::addAction()) is an item of, or nullptr.
const MenuBar *barOfAdopted(const QAction *action);
// The bar `action` is an item of, its own or adopted, or nullptr.
const MenuBar *barOfItem(const QAction *action);

// Invariants (checkInvariants() asserts their cheap part in debug builds after every
// change):
// - numbers are given once, from 1 up, and never again, so removals leave gaps;
// - an item's parent is 0 (the bar) or a lower-numbered item that is not a separator, so
//   the records form a tree without cycles whatever program code does to the menus; an
//   item's children are listed in menu order, and its action has the bar's menu exactly
//   while it has children or was made
//   as a submenu (keepsMenu); its record has a Head from when that menu is made until
//   it is an ordinary item again;
// - the key index holds exactly the non-empty keys, each once; the action index and the
//   shortcut rule hold every item's action, and no action that was destroyed: an item
//   whose action is destroyed is forgotten with everything under it at once;
// - the menus show what the records say: program code that puts an item into another of
//   the bar's menus, takes it out of its own, or replaces an item's menu is warned and
//   undone.
// What the user can change (text, icon, shortcuts, check mark, enabled, visible) lives in
// the action alone and is read from there.
class MenuBarPrivate {
public:
    // What an item that heads a submenu holds beyond the others.
    struct Head {
        QPointer<QMenu> menu;          // the bar's submenu
        std::vector<qint32> children;  // in menu order
        bool keepsMenu = false;        // made as ItemKind::Submenu: its menu stays while empty
    };
    // One per item, three words: most items head nothing, have no key, are the bar's own and
    // unchecked, and what only some have is kept beside the records. The bar keeps no
    // connection per item in a menu: it hears of a choice from the menu the item is in
    // (QMenu::triggered; a title, from its own triggered()), of a change from the
    // ActionChanged event that menu gets, and of the end of its own actions from the
    // ChildRemoved event their QObject parent gets.
    struct Item {
        qint32 number;
        qint32 parent;              // 0 for the bar
        QAction *action;            // forgotten when destroyed
        std::unique_ptr<Head> head; // while the item heads a submenu
    };

    MenuBarPrivate(MenuBar *owner, QMainWindow *window);

    // Validates everything first, then builds: a rejected call changes nothing and says
    // why in `why`. `parent` nullptr is the bar; `before` nullptr appends, else `before`
    // must be in `parent`'s menu. `adopted`: the program's action to make the item of,
    // whose own state stands in for `options` but its key; nullptr for a new action.
    QAction *add(QAction *parent, QAction *before, const ItemOptions &options, QAction *adopted,
                 QString &why);
    bool remove(QAction *action, QString &why);

    const Item *byNumber(qint32 number) const;
    const Item *byAction(const QObject *action) const;
    // The action of the item whose key is `key`, or nullptr: one lookup.
    QAction *actionByKey(const QString &key) const;
    QString keyOf(const Item &item) const;
    // The program's action, which the bar does not own (MenuBar::addAction()).
    bool isAdopted(const Item &item) const;
    QMenu *menuOf(const Item &item) const { return item.head ? item.head->menu.data() : nullptr; }
    const std::vector<qint32> &childrenOf(const Item &item) const;
    qsizetype count() const { return qsizetype(m_items.size()); }
    // Every item in menu order, depth first.
    QList<QAction *> ordered() const;

    void applyFont(QMenu &menu) const;
    // The font on the bar and on every menu under it.
    void applyFontToAll() const;

    // While a screen reader listens, Qt's accessibility bridge holds every key event until
    // the reader's registry has answered, but a shortcut acts at once. So Alt+V opens View
    // first, and the press of Alt that began it may come after, into the open menu, which
    // closes on a press of Alt. A menu opened with Alt down ignores Alt until it comes up.
    // True for the late press, which is then dropped.
    bool isLateAltPress(QObject *watched, QEvent *event);
    // A key press (or its shortcut override) for the window that this bar takes: a late Alt,
    // an item's shortcut, F10, the search shortcut. May run the program's code: the widget
    // is asked whether it claims the key.
    bool isKeyTaken(QObject *watched, QEvent *event);
    // ActionAdded and ActionRemoved on the bar's own menus by program code: true for an
    // event that was undone and must go no further.
    bool isMisplacement(QObject *watched, QEvent *event);
    // An action of `container` (the bar, or one of its menus) was triggered.
    void onTriggered(QWidget *container, QAction *action);
    // ActionChanged on `watched`: an item changed when `watched` is its container.
    void onActionChanged(QObject *watched, QAction *action);
    // ChildRemoved: `child` left its QObject parent, destroyed or given another one.
    void onChildRemoved(QObject *child);
    // The window deleted the bar (a second MenuBar, or QMainWindow::setMenuBar()): its
    // menus went with it, and every item goes now.
    void forgetAll();
    // The bar is going: the program's actions leave its menus, alive, with their own state.
    void letGoOfAdopted();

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
    // The keyboard-mode filter, owned by the bar; fed by this bar's application filter.
    QPointer<QObject> navigation;
    // The last menu of this bar to open did so while Alt was down, and Alt has not come up
    // since.
    bool altHeldSinceMenuOpened = false;

private:
    bool isOwnMenu(QObject *object) const;
    Item *find(qint32 number);
    // The QObject parent of a new action under `parent`: the nearest action above it that
    // the bar owns, else the bar.
    QObject *ownerUnder(const Item *parent);
    // Cuts every tie of the bar to a live action it is letting go of.
    void release(const Item &item);
    std::vector<qint32> &childrenOf(qint32 parent);
    // The item's menu, made now; the item is a head from here on.
    QMenu *giveMenu(Item &item);
    // The widget an item's action belongs in: its parent's menu, or the bar.
    QWidget *containerOf(const Item &item) const;
    // How an item's action stands when it is dropped.
    enum class Fate {
        Alive,      // remove(): everything is let go or deleted by the bar
        Destroying, // destroyed(): the action is a QObject only, its QObject children live
        Destroyed,  // ChildRemoved: its QObject children (the bar's actions under it) are gone
    };
    // Drops the item and everything under it from the records and the menus; the actions
    // `fate` says are gone are never touched.
    void drop(qint32 number, Fate fate);
    void onDestroyed(const QObject *action);
    // Brings the shortcut rule and screen readers up to date with the item's action.
    void follow(Item &item);
    // Connects the action's destroyed() once, for an action the bar does not learn the end
    // of otherwise.
    void watch(Item &item);
    // Puts an item that program code took out of its menu back where it was.
    void putBack(qint32 number);
    QString describe(const Item &item) const;
    void checkInvariants() const;

    std::unordered_map<qint32, Item> m_items;
    std::vector<qint32> m_titles; // in bar order
    // The key index, both ways: find() is one lookup; only items with a key are in it.
    QHash<QString, QAction *> m_actionByKey;
    QHash<qint32, QString> m_keyByNumber;
    QHash<const QObject *, qint32> m_numberByAction;
    // The items whose check mark screen readers were last told is on.
    QSet<qint32> m_toldChecked;
    // The items connected to their action's destroyed(): adopted, or given another QObject
    // parent by program code.
    QSet<qint32> m_watched;
    qint32 m_lastNumber = 0;
    // Set while the bar itself changes its menus, whose events are then not program code's.
    int m_changing = 0;
};

} // namespace zembra::detail
