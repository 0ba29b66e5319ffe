/**
 * @file menubar.h
 * @brief The zembra menu bar for Qt programs: menus built from QAction items, with a
 *        search popup, keyboard mode and screen-reader support.
 */
#pragma once

#include "zembra/zembra_export.h"

#include <QAction>
#include <QFont>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QActionGroup;
class QMainWindow;
class QMenuBar;
class QSettings;

/// The zembra menu component.
namespace zembra {

namespace detail {
class MenuBarPrivate;
}

/// What kind of entry an item is.
enum class ItemKind {
    Normal,   ///< An ordinary item: chosen by a click, its shortcut or its access key.
    Check,    ///< A check item: choosing it toggles its check mark.
    Separator, ///< A line between groups of items; never chosen, has no text.
    /// A submenu head (or a title on the bar) whose menu() exists from the start, empty,
    /// and stays while its last child goes: for a menu a program fills in
    /// QMenu::aboutToShow. Never chosen itself.
    Submenu
};

/**
 * @brief Who gets a key that a focused text widget uses for editing (Ctrl+A, Ctrl+C,
 *        Ctrl+V, Ctrl+X, Ctrl+Z, Delete, Backspace, …) when an item has it as its shortcut.
 *
 * Qt's text widgets (QLineEdit, QTextEdit, QPlainTextEdit, a spin box's line) claim such
 * keys while they have the focus, through QEvent::ShortcutOverride.
 */
enum class EditingKeyRule {
    /// Qt's rule, the default: the focused widget keeps its editing keys, and the item's
    /// shortcut acts while the focus is anywhere else.
    WidgetKeeps,
    /// The item's shortcut wins everywhere in the window: an item that can be chosen is
    /// chosen even while a text widget that would use the key has the focus, so a shortcut
    /// shown in a menu never does something else.
    ItemWins
};

/**
 * @brief Everything an item is made of, for MenuBar::add() and MenuBar::insert().
 *
 * Every field has the default an ordinary item wants, so a call names only what differs:
 * @code
 * bar.add(file, {.text = tr("&Save"), .icon = QIcon::fromTheme("document-save"),
 *                .shortcuts = {QKeySequence::Save}});
 * @endcode
 */
struct ItemOptions {
    /// Normal, check item, separator or submenu.
    ItemKind kind = ItemKind::Normal;
    /// A name for MenuBar::find(): empty for most items, otherwise unique in the bar.
    QString key;
    /// The text shown, with "&" before the access letter ("&&" for a literal "&").
    QString text;
    /// The icon shown beside the text; a null icon for none.
    QIcon icon;
    /**
     * The keys that choose the item, as QAction::setShortcuts() takes them: standard keys
     * (`QKeySequence::Save`, or all of a platform's bindings through
     * `QKeySequence::keyBindings()`), Meta, punctuation such as `Ctrl++`, more than one
     * sequence, and sequences of several key combinations. The first is the one shown.
     */
    QList<QKeySequence> shortcuts;
    /// The mark a check item (or an item joining `group`) starts with; ignored otherwise.
    bool checked = false;
    /// Whether the item can be chosen.
    bool enabled = true;
    /// Whether the item is shown.
    bool visible = true;
    /**
     * A group for the item to join (QActionGroup::addAction()), not owned by the bar; an
     * exclusive group (the default of QActionGroup) makes it a radio item, checkable, with
     * `checked` as its first state. Ignored for separators and submenus. A program may as
     * well add the returned action to a group of its own later.
     */
    QActionGroup *group = nullptr;
};

/**
 * @brief A menu bar for a QMainWindow whose items are QActions.
 *
 * Items are added under a parent: `nullptr` for a title on the bar, or any item that is not
 * a separator, whose first child turns it into a submenu head. addMenu(QAction *, const
 * QString &, const QString &) makes a head whose menu exists at once, empty, for a menu
 * that a program fills when it opens (QMenu::aboutToShow); the search popup emits
 * aboutToShow on every shown menu before it lists the items, so it finds what the user
 * would see on opening the menus (it emits no aboutToHide). Items of an exclusive
 * QActionGroup (QActionGroup::isExclusive()) are radio items: drawn so by Qt's menus,
 * given to screen readers as radio buttons with their checked state, and shown with a
 * radio mark in the search popup. The bar owns every menu and every QAction it makes (a
 * child of the nearest item's action above it that the bar made, else of the bar); a
 * program's own action made an item by addAction() stays the program's. An item is
 * changed through its QAction (`setText()`, `setIcon()`, `setShortcut()`, `setChecked()`,
 * `setEnabled()`, `setVisible()`), and everything the bar shows follows at once: the
 * menus, the search popup, the accessibility tree and the shortcut rule below.
 *
 * Deleting an item's action removes the item, and everything under it, at once, as
 * remove() does. The menus belong to the bar: program code that replaces an item's
 * menu with `setMenu()`, puts an item's action into another of the bar's menus (its own
 * submenu too: a cycle), or takes it out of its menu gets a qWarning() naming the item,
 * and the bar puts everything back. Adding an item's action to a toolbar or a menu of the
 * program's own is fine. One bar per window: a second MenuBar on the same window takes
 * the first one's place with a qWarning(); the first one forgets its items, deletes their
 * actions, and every later call on it fails.
 *
 * Each item gets a number when it is added: 1 for the first, then one more for each item
 * added, in the order of the calls. A number is never reused, so removing an item does not
 * renumber the others.
 *
 * Beyond its own widgets the bar installs, for as long as it lives:
 * - an application-wide event filter that looks only at key events addressed to widgets
 *   of its window, shortcut events of its items, and actions added to or taken from its
 *   own menus. A focused text box claims keys such as Ctrl+C or Delete before any
 *   shortcut sees them; editingKeyRule() decides whether it keeps them (Qt's rule, the
 *   default) or the shortcut of an item that can be chosen wins there. An item can be
 *   chosen while it and every head above it up to the bar are enabled and shown, however
 *   it is chosen. One owner per shortcut: when several items hold the same sequence, it
 *   chooses the earliest added of them that can be chosen, and while that one cannot, the
 *   next; the bar takes the press from Qt's shortcut map, which would trigger none of
 *   them. Adding an enabled item with a sequence an enabled item already holds prints a
 *   qWarning() naming both. A key press costs the same however many items the bar holds.
 *   The same filter opens the search popup
 *   (searchShortcut()) and makes F10 enter keyboard mode, unless an item owns those keys;
 * - on X11, a native event filter that takes the keymap's console-switch keys
 *   (XF86Switch_VT_1..12) reaching the window as the Ctrl+Alt+F1..F12 they were typed as;
 * - once per process, an accessibility factory that describes the bar's items and menus
 *   (check items as check boxes, radio items as radio buttons, announcing each toggle;
 *   every shortcut in the GTK form AT-SPI readers speak, such as `<Control>plus`); it stays installed and describes
 *   nothing once no bar lives;
 * - a proxy of the application's style on the bar that highlights the current title in
 *   keyboard mode (after a lone Alt tap, F10, or Escape out of a menu).
 *
 * Failed calls change nothing, return `nullptr` or `false` and print a qWarning() that
 * names the cause. Every call must come from the GUI thread.
 */
class ZEMBRA_EXPORT MenuBar : public QObject {
    Q_OBJECT
    // The font of the bar and of every menu; the application's font until set.
    Q_PROPERTY(QFont font READ font WRITE setFont RESET unsetFont)
    // The key combination that opens the search popup.
    Q_PROPERTY(QKeySequence searchShortcut READ searchShortcut WRITE setSearchShortcut)

public:
    /**
     * @brief Puts a new menu bar on `window` (QMainWindow::setMenuBar(), which deletes
     *        the window's earlier bar).
     *
     * An earlier MenuBar on the same window warns, forgets its items and deletes their
     * actions at once; every later call on it fails, and menuBar() is `nullptr`.
     * The object is a child of `window` and dies with it unless given another parent;
     * deleting it removes the bar from the window. With a null `window` it prints a
     * warning and every call on it fails.
     */
    explicit MenuBar(QMainWindow *window);
    /// Removes the bar, its menus and its items' actions, and every filter it installed.
    ~MenuBar() override;

    /**
     * @brief Adds an item at the end of `parent`'s menu and returns its action.
     * @param parent `nullptr` for a title on the bar, or an item of this bar that is not
     *        a separator; its first child makes it a submenu head.
     * @param item what the item is made of.
     * @return the item's action, owned by the bar; `nullptr` when `parent` is not an item
     *         of this bar or is a separator, or when the key is already used.
     */
    QAction *add(QAction *parent, const ItemOptions &item);
    /**
     * @brief Adds an item just before `before`, in the same menu (or on the bar).
     * @return the item's action; `nullptr` when `before` is not an item of this bar or the
     *         key is already used.
     */
    QAction *insert(QAction *before, const ItemOptions &item);

    /**
     * @brief Makes a QAction the program already has (a QUndoStack's undo action, a
     *        widget's own, a plugin's) an item at the end of `parent`'s menu.
     *
     * The item gets everything an item gets: a number, `key`, the search popup, the
     * shortcut rule, accessibility and itemChosen(). Its text, icon, shortcuts, check
     * mark and enabled and visible state are the action's own. As with
     * QMenu::addAction(QAction *), the bar does not take ownership: remove() takes the
     * action out of the bar's menus and leaves it alive, with its state; deleting it
     * removes the item like any other; when the bar goes, the action stays.
     * @param parent as for add().
     * @param action the program's action; it keeps its QObject parent.
     * @param key a name for find(), as ItemOptions::key.
     * @return `action`; `nullptr` when `action` is null, is already an item of this bar or
     *         of another, has a menu of its own, when `parent` is not an item of this bar
     *         or is a separator, or when the key is already used.
     */
    QAction *addAction(QAction *parent, QAction *action, const QString &key = QString());
    /**
     * @brief Makes a QAction the program already has an item just before `before`, in the
     *        same menu (or on the bar), as addAction() does.
     * @param before an item of this bar.
     * @param action the program's action; it keeps its QObject parent.
     * @param key a name for find(), as ItemOptions::key.
     * @return `action`; `nullptr` when `before` is not an item of this bar, or for any
     *         reason addAction() gives.
     */
    QAction *insertAction(QAction *before, QAction *action, const QString &key = QString());

    /// Adds a title on the bar; the items added under it make its menu, which exists from
    /// the first of them on.
    QAction *addMenu(const QString &text, const QString &key = QString());
    /**
     * @brief Adds a submenu head under `parent` (a title on the bar for `nullptr`) whose
     *        menu() exists at once, empty, and stays when its last child is removed.
     *
     * For a menu filled when it opens: connect to `head->menu()`'s QMenu::aboutToShow and
     * add (and remove) its items there with this bar's calls. As add() with
     * ItemKind::Submenu. @return the head's action; `nullptr` as for add().
     */
    QAction *addMenu(QAction *parent, const QString &text, const QString &key = QString());
    /// Adds an ordinary item under `parent`, as add() does.
    QAction *addItem(QAction *parent, const QString &text,
                     const QKeySequence &shortcut = QKeySequence(), const QString &key = QString());
    /// Adds an ordinary item with an icon under `parent`, as add() does.
    QAction *addItem(QAction *parent, const QIcon &icon, const QString &text,
                     const QKeySequence &shortcut = QKeySequence(), const QString &key = QString());
    /// Adds a check item under `parent`, starting with the mark `checked`, as add() does.
    QAction *addCheckItem(QAction *parent, const QString &text, bool checked = false,
                          const QKeySequence &shortcut = QKeySequence(),
                          const QString &key = QString());
    /// Adds a separator at the end of `parent`'s menu, as add() does.
    QAction *addSeparator(QAction *parent);

    /**
     * @brief Removes an item, and with it its submenu and every item in it.
     *
     * Their numbers and keys are gone: numbers are never given again, keys are free. A
     * head whose last child goes becomes an ordinary item, unless it was made
     * as a submenu (ItemKind::Submenu, addMenu() with a parent), which keeps its empty menu. The actions are deleted from
     * the event loop, so an item may remove itself from its own handler; do not use them
     * after this call. Takes time in proportion to the items removed.
     * @return `false` when `item` is not an item of this bar.
     */
    bool remove(QAction *item);

    /// The item whose key is `key`, or `nullptr`; the empty key finds nothing.
    QAction *find(const QString &key) const;
    /// The item with this number, or `nullptr` when there is none (any more).
    QAction *item(qint32 number) const;
    /// The item's number, or 0 for an action that is not an item of this bar.
    qint32 number(const QAction *item) const;
    /// The item's key; empty for an item without one, or for an action of another owner.
    QString key(const QAction *item) const;
    /// The item that `item` was added under; `nullptr` for a title, or for another action.
    QAction *parentItem(const QAction *item) const;
    /// Every item in menu order: each title followed by its menu, depth first.
    QList<QAction *> items() const;
    /// How many items the bar holds.
    qsizetype count() const;

    /// The QMenuBar on the window; owned by the window, `nullptr` once the window deleted it.
    QMenuBar *menuBar() const;

    /// The font of the bar and its menus.
    QFont font() const;
    /// Draws the bar and every menu, present and future, in `font`.
    void setFont(const QFont &font);
    /// Goes back to the application's font.
    void unsetFont();

    /**
     * @brief Sets who gets a key that a focused text widget uses for editing and an item
     *        has as its shortcut; EditingKeyRule::WidgetKeeps (Qt's rule) until changed.
     *
     * Takes effect with the next key. Keys a text widget does not claim (Ctrl+S, F5, …)
     * reach the item's shortcut under either rule.
     */
    void setEditingKeyRule(EditingKeyRule rule);
    /// Who gets a key that a focused text widget uses for editing; see setEditingKeyRule().
    EditingKeyRule editingKeyRule() const;

    /**
     * @brief Sets the key combination that opens the search popup while the focus is
     *        anywhere in the window; Ctrl+Alt+I until changed.
     *
     * An enabled item with the same shortcut wins. An empty sequence turns the shortcut
     * off. @return `false`, changing nothing, for a sequence of more than one key
     * combination or one whose key Qt does not know.
     */
    bool setSearchShortcut(const QKeySequence &keys);
    /// The key combination that opens the search popup; empty when off.
    QKeySequence searchShortcut() const;
    /**
     * @brief Opens the search popup: a filter line over the window and the list of every
     *        item a menu choice could choose, each shown as its path ("Debug ▸ Windows ▸
     *        BreakPoints") with its icon, shortcut and check mark.
     *
     * Typing filters; Up, Down, Page Up and Page Down move; Enter chooses, exactly as the
     * item's menu does; Escape closes and gives the focus back. Does nothing while the
     * window is hidden or when the window has deleted the bar. The popup is made on first
     * use, as a child of this object's parent when that is a widget of the window, else of
     * the window.
     */
    void openSearch();

    /**
     * @brief Saves the items' shortcuts that differ from their defaults (see
     *        zembra::defaultShortcuts()) into the group "Shortcuts" of `settings`' current
     *        group, replacing what that group held.
     *
     * Each value is named by the item's key and holds its sequences in Qt's portable text,
     * joined with "; " ("Ctrl+Shift+S; Ctrl+K, S"); an empty text is no shortcut. Items
     * without a key, separators and submenu heads are not saved. "/", the backslash and "%"
     * in a key are written as %2F, %5C and %25, so every key reads back as it was.
     * @return `false`, with a warning, when the settings cannot be written.
     */
    bool saveShortcuts(QSettings &settings) const;
    /**
     * @brief Gives the items the shortcuts saveShortcuts() wrote to `settings`.
     *
     * Every item with a key that the settings do not name gets its defaults, so a restore
     * after a save gives exactly the shortcuts saved. A name no item has any more, a
     * separator's or head's name, and a value that is not a key sequence are ignored with a
     * warning each; the rest is applied. Call it once every item has the shortcuts the
     * program gives it: they become the defaults of the items it changes.
     * @return `true` when every saved value was applied; `false` when one was ignored or
     *         the settings could not be read (then nothing changes).
     */
    bool restoreShortcuts(QSettings &settings);

signals:
    /**
     * @brief The user chose `item`: an enabled, shown item that is neither a separator nor
     *        a submenu head, in no menu of a disabled or hidden head, by any way (menu,
     *        shortcut, search popup, screen reader).
     *
     * Emitted from the action's QAction::triggered, before the slots a program connects to
     * it; a check item has toggled already.
     * A handler may remove the item, delete the bar or its window, or end the process.
     */
    void itemChosen(QAction *item);

protected:
    /// Watches key events of the window's widgets; see the class description.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<detail::MenuBarPrivate> d;
};

} // namespace zembra
