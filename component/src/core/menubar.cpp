#include "zembra/menubar.h"

#include "core/menubar_p.h"

#include "accessibility/accessibility.h"
#include "common/choosable.h"
#include "common/translation.h"
#include "core/keyboardmode.h"
#include "search/searchpopup.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <limits>

namespace zembra {

namespace detail {

namespace {

QString describeKey(const QString &key)
{
    return key.isEmpty() ? QStringLiteral("no key") : QStringLiteral("key \"%1\"").arg(key);
}

} // namespace

namespace {

// The program's actions that are items of some bar, and which: a bar's own actions are
// known by their QObject parents, adopted ones only here. GUI thread only.
QHash<const QAction *, const MenuBar *> &adoptedItems()
{
    static QHash<const QAction *, const MenuBar *> items;
    return items;
}

// How many choices are being reported through itemChosen() now, nested. A handler may
// delete its bar, or the window and the bar with it, while the menu that reported the
// choice is still running its own code: the menus then go from the event loop.
int reportingChoices = 0;

} // namespace

const MenuBar *barOfAdopted(const QAction *action)
{
    return adoptedItems().value(action, nullptr);
}

const MenuBar *barOfItem(const QAction *action)
{
    if (const MenuBar *bar = barOfAdopted(action))
        return bar;
    // A bar's own action is a child of the nearest item's action above it that the bar
    // made, else of the bar.
    const QObject *holder = action->parent();
    while (qobject_cast<const QAction *>(holder))
        holder = holder->parent();
    const auto *bar = qobject_cast<const MenuBar *>(holder);
    return bar && bar->number(action) ? bar : nullptr;
}

MenuBarPrivate::MenuBarPrivate(MenuBar *owner, QMainWindow *host)
    : q(owner), window(host)
{
}

MenuBarPrivate::Item *MenuBarPrivate::find(qint32 number)
{
    const auto it = m_items.find(number);
    return it != m_items.end() ? &it->second : nullptr;
}

const MenuBarPrivate::Item *MenuBarPrivate::byNumber(qint32 number) const
{
    return const_cast<MenuBarPrivate *>(this)->find(number);
}

const MenuBarPrivate::Item *MenuBarPrivate::byAction(const QObject *action) const
{
    const qint32 number = m_numberByAction.value(action, 0);
    return number ? byNumber(number) : nullptr;
}

QAction *MenuBarPrivate::actionByKey(const QString &key) const
{
    return m_actionByKey.value(key, nullptr);
}

QString MenuBarPrivate::keyOf(const Item &item) const
{
    return m_keyByNumber.value(item.number);
}

bool MenuBarPrivate::isAdopted(const Item &item) const
{
    return barOfAdopted(item.action) == q;
}

const std::vector<qint32> &MenuBarPrivate::childrenOf(const Item &item) const
{
    static const std::vector<qint32> none;
    return item.head ? item.head->children : none;
}

std::vector<qint32> &MenuBarPrivate::childrenOf(qint32 parent)
{
    // A parent that gets a child has its menu, and so its Head, already.
    return parent ? find(parent)->head->children : m_titles;
}

QWidget *MenuBarPrivate::containerOf(const Item &item) const
{
    if (!item.parent)
        return bar.data();
    return menuOf(*byNumber(item.parent));
}

QString MenuBarPrivate::describe(const Item &item) const
{
    const QString text = item.action->isSeparator() ? QStringLiteral("a separator")
                                                    : QStringLiteral("\"%1\"").arg(item.action->text());
    return QStringLiteral("item %1 (%2, %3)").arg(item.number).arg(text, describeKey(keyOf(item)));
}

QList<QAction *> MenuBarPrivate::ordered() const
{
    // The records form a tree (a parent is always an earlier item), so this walk ends
    // whatever the menus hold.
    QList<QAction *> all;
    all.reserve(count());
    std::vector<std::pair<const std::vector<qint32> *, size_t>> stack{{&m_titles, 0}};
    while (!stack.empty()) {
        auto &[children, next] = stack.back();
        if (next == children->size()) {
            stack.pop_back();
            continue;
        }
        const Item *item = byNumber((*children)[next++]);
        all << item->action;
        if (!childrenOf(*item).empty())
            stack.push_back({&item->head->children, 0});
    }
    return all;
}

QObject *MenuBarPrivate::ownerUnder(const Item *parent)
{
    for (; parent; parent = byNumber(parent->parent))
        if (!isAdopted(*parent))
            return parent->action;
    return q;
}

void MenuBarPrivate::release(const Item &item)
{
    if (!item.parent || m_watched.contains(item.number))
        QObject::disconnect(item.action, nullptr, q, nullptr);
    if (isAdopted(item))
        adoptedItems().remove(item.action);
}

void MenuBarPrivate::watch(Item &item)
{
    if (m_watched.contains(item.number))
        return;
    m_watched.insert(item.number);
    // In destroyed() the action is a QObject only: the pointer is used as a key alone.
    QObject::connect(item.action, &QObject::destroyed, q, [this](QObject *gone) { onDestroyed(gone); });
}

QMenu *MenuBarPrivate::giveMenu(Item &item)
{
    // Owned by the bar, which the window owns. A choice of an item in it is heard from
    // the menu: one connection for all its items.
    auto *submenu = new QMenu(bar.data());
    // A new menu follows the application's font already.
    if (fontSet)
        applyFont(*submenu);
    QObject::connect(submenu, &QMenu::triggered, q,
                     [this, submenu](QAction *action) { onTriggered(submenu, action); });
    if (!item.head)
        item.head = std::make_unique<Head>();
    item.head->menu = submenu;
    item.action->setMenu(submenu);
    return submenu;
}

QAction *MenuBarPrivate::add(QAction *parentAction, QAction *before, const ItemOptions &options,
                             QAction *adopted, QString &why)
{
    const auto fail = [&why](const QString &message) {
        why = message;
        return nullptr;
    };
    if (!bar)
        return fail(QStringLiteral("the menu bar is gone (its window deleted it)"));
    const Item *parent = nullptr;
    if (parentAction) {
        parent = byAction(parentAction);
        if (!parent)
            return fail(QStringLiteral("the parent is not an item of this menu bar"));
        if (parentAction->isSeparator())
            return fail(QStringLiteral("item %1 (%2) is a separator and cannot hold items")
                            .arg(parent->number)
                            .arg(describeKey(keyOf(*parent))));
    }
    if (adopted) {
        if (const Item *already = byAction(adopted))
            return fail(QStringLiteral("the action is already %1 of this menu bar").arg(describe(*already)));
        if (barOfItem(adopted))
            return fail(QStringLiteral("the action \"%1\" is an item of another menu bar")
                            .arg(adopted->text()));
        if (adopted->menu())
            return fail(QStringLiteral("the action \"%1\" has a menu of its own; the bar makes an "
                                       "item's menu (add items under the item instead)")
                            .arg(adopted->text()));
    }
    if (QAction *holder = options.key.isEmpty() ? nullptr : actionByKey(options.key))
        return fail(QStringLiteral("the key \"%1\" is already used by item %2")
                        .arg(options.key)
                        .arg(byAction(holder)->number));
    if (m_lastNumber == std::numeric_limits<qint32>::max())
        return fail(QStringLiteral("the menu is full"));
    const qint32 parentNumber = parent ? parent->number : 0;
    const qint32 number = m_lastNumber + 1;

    // Every check is behind us: from here the call succeeds. Running out of memory is
    // treated as Qt treats it, as the end of the program.
    const bool keepsMenu = options.kind == ItemKind::Submenu;
    QAction *action = adopted;
    if (!action) {
        // A child of its parent item's action (a title: of the bar), so that a subtree dies
        // with its root in one pass: Qt takes a child out of a parent's list of children in
        // time proportional to the list, which is quadratic for a menu deleted item by item.
        // A separator draws no icon, but keeps the one it was given, as the action holds it.
        // Each setter notifies, so what the constructor can take it takes, and of the rest
        // only what is there is set.
        if (options.kind == ItemKind::Separator) {
            action = new QAction(ownerUnder(parent));
            if (!options.icon.isNull())
                action->setIcon(options.icon);
            action->setSeparator(true);
        } else {
            action = new QAction(options.icon, options.text, ownerUnder(parent));
            if (!options.shortcuts.isEmpty())
                action->setShortcuts(options.shortcuts);
            if (options.kind == ItemKind::Check || (options.group && !keepsMenu)) {
                action->setCheckable(true);
                action->setChecked(options.checked);
            }
            if (options.group && !keepsMenu)
                options.group->addAction(action);
        }
        action->setEnabled(options.enabled);
        action->setVisible(options.visible);
    }
    if (adopted)
        adoptedItems().insert(adopted, q);
    const QList<ShortcutRule::Clash> clashes = shortcuts.add(action);

    // The record first, so that what the menus do with the action finds it.
    Item &item = m_items.emplace(number, Item{number, parentNumber, action, nullptr}).first->second;
    m_numberByAction.insert(action, number);
    if (action->isChecked())
        m_toldChecked.insert(number);
    if (!options.key.isEmpty()) {
        m_actionByKey.insert(options.key, action);
        m_keyByNumber.insert(number, options.key);
    }
    // The program's own action: its end is the program's to choose, and only the action
    // can tell.
    if (adopted)
        watch(item);
    // An item on the bar itself is heard from its action: QMenuBar reports a choice in any
    // of its menus too, and the bar's overflow menu reports its titles a second time.
    if (!parentNumber)
        QObject::connect(action, &QAction::triggered, q, [this, action] { onTriggered(bar, action); });

    ++m_changing;
    // The first child turns its parent into a submenu head; a submenu is one from the start.
    if (parent && !menuOf(*parent))
        giveMenu(*find(parentNumber));
    if (keepsMenu) {
        giveMenu(item);
        item.head->keepsMenu = true;
    }
    QWidget *container = parentNumber ? static_cast<QWidget *>(menuOf(*find(parentNumber)))
                                      : static_cast<QWidget *>(bar.data());
    container->insertAction(before, action);
    --m_changing;
    std::vector<qint32> &siblings = childrenOf(parentNumber);
    const auto at = before ? std::find(siblings.begin(), siblings.end(), m_numberByAction.value(before))
                           : siblings.end();
    siblings.insert(at, number);
    m_lastNumber = number;
    for (const ShortcutRule::Clash &clash : clashes) {
        qWarning("zembra::MenuBar: the shortcut %s of %s is already used by %s; the key chooses "
                 "the earlier item while it can be chosen, and this one only while that one "
                 "cannot",
                 qUtf8Printable(clash.sequence.toString(QKeySequence::PortableText)),
                 qUtf8Printable(describe(*find(number))),
                 qUtf8Printable(describe(*byAction(clash.earlier))));
    }
    checkInvariants();
    return action;
}

bool MenuBarPrivate::remove(QAction *action, QString &why)
{
    const Item *found = byAction(action);
    if (!found) {
        why = QStringLiteral("the action is not an item of this menu bar");
        return false;
    }
    drop(found->number, Fate::Alive);
    return true;
}

void MenuBarPrivate::drop(qint32 number, Fate fate)
{
    Item *root = find(number);
    const qint32 parentNumber = root->parent;
    std::vector<qint32> &siblings = childrenOf(parentNumber);
    siblings.erase(std::find(siblings.begin(), siblings.end(), number));

    // The item and everything below it, children after their head: linear in their
    // number, as the records are a tree.
    std::vector<qint32> doomed{number};
    for (size_t i = 0; i < doomed.size(); ++i) {
        const std::vector<qint32> &children = childrenOf(*find(doomed[i]));
        doomed.insert(doomed.end(), children.begin(), children.end());
    }

    // Which actions still live: the bar's own action is a QObject child of the nearest item
    // above it whose action the bar owns, so once that one has been destroyed with its
    // children, so has it. And which die with an owned doomed action above them, rather
    // than on their own.
    std::vector<bool> living(doomed.size());
    std::vector<bool> adopted(doomed.size());
    std::unordered_map<qint32, bool> childrenGone;  // by number: its owned items below are
    std::unordered_map<qint32, bool> diesWithOwner; // by number: an owned doomed action above
    for (size_t i = 0; i < doomed.size(); ++i) {
        const Item &item = *find(doomed[i]);
        const bool isRoot = i == 0;
        adopted[i] = isAdopted(item);
        living[i] = isRoot ? fate == Fate::Alive
                           : !(fate == Fate::Destroyed && !adopted[i] && childrenGone[item.parent]);
        childrenGone[item.number] = adopted[i] ? !isRoot && childrenGone[item.parent] : !living[i];
        const bool carried = !isRoot && diesWithOwner[item.parent];
        diesWithOwner[item.number] = carried || !adopted[i];
    }

    ++m_changing;
    // The menus are deleted before the actions, each from the event loop (an item may be
    // removing itself from inside its own trigger, or from a menu that is open): an action
    // deleted in a menu takes itself out of it, which costs the length of the menu.
    for (size_t i = 0; i < doomed.size(); ++i) {
        Item &item = *find(doomed[i]);
        QMenu *menu = menuOf(item);
        if (!menu)
            continue;
        if (living[i])
            item.action->setMenu(static_cast<QMenu *>(nullptr));
        menu->deleteLater();
    }
    // The bar's own actions die with the nearest one above them that it owns; those
    // with none in the subtree (the root, or under an adopted head) are deleted here.
    // Adopted actions are let go, out of the bar's menus, alive.
    for (size_t i = 0; i < doomed.size(); ++i) {
        const Item &item = *find(doomed[i]);
        QAction *gone = item.action;
        m_numberByAction.remove(gone);
        if (const QString key = m_keyByNumber.take(item.number); !key.isEmpty())
            m_actionByKey.remove(key);
        shortcuts.remove(gone);
        if (living[i]) {
            release(item);
            if (adopted[i]) {
                if (QWidget *container = containerOf(item))
                    container->removeAction(gone);
            } else {
                if (!gone->shortcuts().isEmpty())
                    gone->setShortcuts({});
                if (i == 0 || !diesWithOwner[item.parent]) {
                    // Out of every widget now. Deleted from the event loop, since the item
                    // may be removing itself from inside its own trigger.
                    for (QObject *holder : gone->associatedObjects())
                        if (auto *widget = qobject_cast<QWidget *>(holder))
                            widget->removeAction(gone);
                    gone->deleteLater();
                }
            }
        } else if (adopted[i]) {
            adoptedItems().remove(gone);
        }
    }
    for (qint32 n : doomed) {
        m_items.erase(n);
        m_toldChecked.remove(n);
        m_watched.remove(n);
    }
    // A head whose last child went is an ordinary item again, unless it was made a submenu.
    if (Item *parent = find(parentNumber);
        parent && parent->head && parent->head->children.empty() && !parent->head->keepsMenu) {
        QMenu *menu = parent->head->menu;
        parent->head.reset();
        parent->action->setMenu(static_cast<QMenu *>(nullptr));
        if (menu)
            menu->deleteLater();
    }
    --m_changing;
    checkInvariants();
}

void MenuBarPrivate::onDestroyed(const QObject *action)
{
    if (const Item *item = byAction(action))
        drop(item->number, Fate::Destroying);
}

void MenuBarPrivate::onChildRemoved(QObject *child)
{
    const Item *item = byAction(child);
    if (!item || m_watched.contains(item->number))
        return;
    // Destroyed, it is a QObject only by now (QObject's destructor sends the event).
    if (!qobject_cast<QAction *>(child)) {
        drop(item->number, Fate::Destroyed);
        return;
    }
    // Program code gave the bar's action another QObject parent: the bar no longer hears
    // of its end from here.
    watch(*find(item->number));
}

void MenuBarPrivate::onTriggered(QWidget *container, QAction *action)
{
    // A menu reports the choices made in its submenus too: each choice counts once, from
    // the item's own container.
    const Item *item = byAction(action);
    if (!item || containerOf(*item) != container)
        return;
    announceChosenCheck(action);
    // Qt's menus trigger neither separators nor heads, but a program's code may.
    // The handler may delete the bar or end the program: touch nothing of it after.
    if (!canBeChosen(*action))
        return;
    // Counted down however the handler leaves, an exception included.
    struct Reporting {
        Reporting() { ++reportingChoices; }
        ~Reporting() { --reportingChoices; }
        Reporting(const Reporting &) = delete;
        Reporting &operator=(const Reporting &) = delete;
    } reporting;
    emit q->itemChosen(action);
}

void MenuBarPrivate::onActionChanged(QObject *watched, QAction *action)
{
    const Item *found = byAction(action);
    // Every widget that shows the action hears of the change: the bar listens to one.
    if (!found || watched != containerOf(*found))
        return;
    Item &item = *find(found->number);
    follow(item);
    if (m_changing || action->menu() == menuOf(item))
        return;
    qWarning("zembra::MenuBar: program code replaced the menu of %s with setMenu(); the bar "
             "owns its items' menus, so its own is put back (add items under the item "
             "instead)",
             qUtf8Printable(describe(item)));
    ++m_changing;
    action->setMenu(menuOf(item));
    --m_changing;
}

void MenuBarPrivate::follow(Item &item)
{
    shortcuts.changed(item.action);
    if (const bool checked = item.action->isChecked(); checked != m_toldChecked.contains(item.number)) {
        if (checked)
            m_toldChecked.insert(item.number);
        else
            m_toldChecked.remove(item.number);
        reportCheckToggled(item.action);
    }
}

bool MenuBarPrivate::isMisplacement(QObject *watched, QEvent *event)
{
    if (m_changing || (event->type() != QEvent::ActionAdded && event->type() != QEvent::ActionRemoved))
        return false;
    if (!bar)
        return false;
    // The bar, or a submenu it made; not the bar's own overflow menu, which shows titles too.
    if (watched != bar.data()) {
        auto *menu = qobject_cast<QMenu *>(watched);
        const Item *head = menu ? byAction(menu->menuAction()) : nullptr;
        if (!head || menuOf(*head) != menu)
            return false;
    }
    const Item *item = byAction(static_cast<QActionEvent *>(event)->action());
    if (!item)
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::ActionRemoved) {
        // Taken out of its own menu. Put back from the event loop, once the widget has
        // seen the removal; an action being destroyed leaves its menus this way too, and
        // is forgotten by then.
        if (widget == containerOf(*item))
            QMetaObject::invokeMethod(q, [this, number = item->number] { putBack(number); },
                                      Qt::QueuedConnection);
        return false;
    }
    if (widget == containerOf(*item))
        return false;
    // Into another of the bar's menus, its own submenu among them: the item would show
    // twice, or head a cycle. Taken out again before the menu sees it.
    qWarning("zembra::MenuBar: program code put %s into a menu of the bar it does not belong "
             "to; it is taken out again (an item stays in the menu it was added to: remove "
             "it and add a new one instead)",
             qUtf8Printable(describe(*item)));
    ++m_changing;
    widget->removeAction(item->action);
    --m_changing;
    return true;
}

void MenuBarPrivate::putBack(qint32 number)
{
    const Item *item = byNumber(number);
    QWidget *container = item ? containerOf(*item) : nullptr;
    if (!container || container->actions().contains(item->action))
        return;
    qWarning("zembra::MenuBar: program code took %s out of its menu; it is put back "
             "(remove() takes an item away)",
             qUtf8Printable(describe(*item)));
    // Before the next sibling that is still shown there.
    const std::vector<qint32> &siblings = item->parent ? childrenOf(*byNumber(item->parent)) : m_titles;
    QAction *before = nullptr;
    const QList<QAction *> present = container->actions();
    for (auto it = std::find(siblings.begin(), siblings.end(), number) + 1; it != siblings.end(); ++it) {
        QAction *next = byNumber(*it)->action;
        if (present.contains(next)) {
            before = next;
            break;
        }
    }
    ++m_changing;
    container->insertAction(before, item->action);
    --m_changing;
    // What changed while it was out, the menu did not hear of.
    follow(*find(number));
}

void MenuBarPrivate::letGoOfAdopted()
{
    for (auto &[number, item] : m_items) {
        if (!isAdopted(item))
            continue;
        release(item);
        if (item.head)
            item.action->setMenu(static_cast<QMenu *>(nullptr));
        if (QWidget *container = containerOf(item))
            container->removeAction(item.action);
    }
}

void MenuBarPrivate::forgetAll()
{
    if (m_items.empty())
        return;
    // Said from the event loop: a window being destroyed takes this object too, and then
    // there is nothing to say.
    QMetaObject::invokeMethod(
        q,
        [count = qlonglong(m_items.size())] {
            qWarning("zembra::MenuBar: the window deleted this bar (a second zembra::MenuBar or "
                     "QMainWindow::setMenuBar() replaced it); its %lld items are gone, and every "
                     "call on it fails",
                     count);
        },
        Qt::QueuedConnection);
    for (auto &[number, item] : m_items) {
        const bool adopted = isAdopted(item);
        release(item);
        shortcuts.remove(item.action);
        // The menus went with the bar. The bar's own actions die with the nearest owned one
        // above them.
        if (!adopted && item.action->parent() == q)
            item.action->deleteLater();
        else if (adopted)
            item.action->setMenu(static_cast<QMenu *>(nullptr));
    }
    m_items.clear();
    m_titles.clear();
    m_actionByKey.clear();
    m_keyByNumber.clear();
    m_numberByAction.clear();
    m_toldChecked.clear();
    m_watched.clear();
    checkInvariants();
}

void MenuBarPrivate::applyFont(QMenu &menu) const
{
    // Popups do not inherit the bar's font. An unset font lets the menu follow the
    // application's again.
    menu.setFont(fontSet ? font : QFont());
}

void MenuBarPrivate::applyFontToAll() const
{
    if (!bar)
        return;
    bar->setFont(fontSet ? font : QFont());
    // The bar's own overflow menu too.
    for (QMenu *menu : bar->findChildren<QMenu *>())
        applyFont(*menu);
}

bool MenuBarPrivate::isOwnMenu(QObject *object) const
{
    if (!qobject_cast<QMenu *>(object))
        return false;
    for (QObject *parent = object->parent(); parent; parent = parent->parent())
        if (parent == bar)
            return true;
    return false;
}

bool MenuBarPrivate::isLateAltPress(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        // Set anew by every menu, so that an Alt release another window took leaves
        // nothing behind.
        if (isOwnMenu(watched))
            altHeldSinceMenuOpened = QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier);
        return false;
    case QEvent::KeyRelease:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Alt)
            altHeldSinceMenuOpened = false;
        return false;
    case QEvent::KeyPress:
        return altHeldSinceMenuOpened && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Alt &&
               isOwnMenu(watched);
    default:
        return false;
    }
}

void MenuBarPrivate::checkInvariants() const
{
#ifndef QT_NO_DEBUG
    // Cheap checks only, so that a long menu builds in linear time.
    Q_ASSERT(qsizetype(m_items.size()) == m_numberByAction.size());
    Q_ASSERT(m_actionByKey.size() == m_keyByNumber.size());
    Q_ASSERT(m_actionByKey.size() <= m_numberByAction.size());
    if (const Item *last = byNumber(m_lastNumber)) {
        Q_ASSERT(last->parent < last->number);
        Q_ASSERT(m_numberByAction.value(last->action, 0) == last->number);
        Q_ASSERT(keyOf(*last).isEmpty() || m_actionByKey.value(keyOf(*last)) == last->action);
        Q_ASSERT(shortcuts.contains(last->action));
    }
#endif
}

} // namespace detail

// ---- MenuBar ------------------------------------------------------------------------

namespace {

// Whether `action` is an item of some bar, for the accessibility factory.
bool isItemOfABar(const QAction *action)
{
    return detail::barOfItem(action) != nullptr;
}

// Triggers the item once the event loop runs, if it can still be chosen then.
void chooseLater(QAction *item)
{
    QMetaObject::invokeMethod(
        item,
        [action = QPointer<QAction>(item)] {
            if (action && detail::canBeChosen(*action))
                action->trigger();
        },
        Qt::QueuedConnection);
}

void warn(const char *call, const QString &why)
{
    qWarning("zembra::MenuBar::%s: %s", call, qUtf8Printable(why));
}

// The convenience calls' one shortcut, or none.
QList<QKeySequence> shortcutList(const QKeySequence &shortcut)
{
    if (shortcut.isEmpty())
        return {};
    return {shortcut};
}

} // namespace

MenuBar::MenuBar(QMainWindow *window)
    : QObject(window), d(std::make_unique<detail::MenuBarPrivate>(this, window))
{
    if (!window) {
        qWarning("zembra::MenuBar: no window was given, so there is no bar to fill");
        return;
    }
    // Before anything reads a text: what screen readers hear of the items is translated too.
    detail::installTranslation();
    detail::installItemAccessibility(&isItemOfABar);
    for (MenuBar *other : window->findChildren<MenuBar *>(Qt::FindDirectChildrenOnly)) {
        if (other == this || !other->menuBar())
            continue;
        qWarning("zembra::MenuBar: window %s already has a zembra::MenuBar; the new one takes "
                 "its place and the earlier one's items are gone (one bar per window)",
                 qUtf8Printable(window->objectName().isEmpty()
                                    ? QString::fromLatin1(window->metaObject()->className())
                                    : QStringLiteral("\"%1\"").arg(window->objectName())));
        // Its QMenuBar goes from the event loop (QMainWindow::setMenuBar() below); its items,
        // and every later call on it, now.
        other->d->forgetAll();
        other->d->bar = nullptr;
    }
    d->bar = new QMenuBar(window);
    // Whoever deletes it (the window, for the next bar it is given), the items go with it.
    connect(d->bar, &QObject::destroyed, this, [this] { d->forgetAll(); });
    detail::showKeyboardHighlight(*d->bar);
    d->navigation = detail::followMenusFromTheKeyboard(*d->bar);
    window->setMenuBar(d->bar);
    qApp->installEventFilter(this);

    d->consoleKeys = std::make_unique<detail::ConsoleSwitchKeys>(window, [this](QKeyCombination keys) {
        // From the event loop, not from inside the X event: the handler may delete this
        // bar and with it the filter that is running.
        if (const detail::KeyVerdict verdict = d->shortcuts.onConsoleSwitch(keys); verdict.item)
            chooseLater(verdict.item);
    });
    qApp->installNativeEventFilter(d->consoleKeys.get());
}

MenuBar::~MenuBar()
{
    if (d->consoleKeys)
        qApp->removeNativeEventFilter(d->consoleKeys.get());
    qApp->removeEventFilter(this);
    delete d->search.data();
    if (d->bar)
        disconnect(d->bar, nullptr, this, nullptr);
    d->letGoOfAdopted();
    // The menus die with the bar; the actions, children of this object, right after. While
    // one of the menus reports a choice (the handler deletes this object, or its window),
    // the bar and its menus leave the window now and are deleted from the event loop, once
    // the menu's own code is done.
    if (d->bar && detail::reportingChoices > 0) {
        d->bar->hide();
        d->bar->setParent(nullptr);
        d->bar->deleteLater();
    } else {
        delete d->bar.data();
    }
}

QAction *MenuBar::add(QAction *parent, const ItemOptions &item)
{
    QString why;
    QAction *added = d->add(parent, nullptr, item, nullptr, why);
    if (!added)
        warn("add", why);
    return added;
}

QAction *MenuBar::insert(QAction *before, const ItemOptions &item)
{
    QString why = QStringLiteral("the item to insert before is not an item of this menu bar");
    const detail::MenuBarPrivate::Item *next = d->byAction(before);
    QAction *added = nullptr;
    if (next) {
        const auto *parent = d->byNumber(next->parent);
        added = d->add(parent ? parent->action : nullptr, before, item, nullptr, why);
    }
    if (!added)
        warn("insert", why);
    return added;
}

QAction *MenuBar::addAction(QAction *parent, QAction *action, const QString &key)
{
    QString why = QStringLiteral("no action was given");
    QAction *added = action ? d->add(parent, nullptr, {.key = key}, action, why) : nullptr;
    if (!added)
        warn("addAction", why);
    return added;
}

QAction *MenuBar::insertAction(QAction *before, QAction *action, const QString &key)
{
    QString why = QStringLiteral("no action was given");
    QAction *added = nullptr;
    if (action) {
        why = QStringLiteral("the item to insert before is not an item of this menu bar");
        if (const detail::MenuBarPrivate::Item *next = d->byAction(before)) {
            const auto *parent = d->byNumber(next->parent);
            added = d->add(parent ? parent->action : nullptr, before, {.key = key}, action, why);
        }
    }
    if (!added)
        warn("insertAction", why);
    return added;
}

QAction *MenuBar::addMenu(const QString &text, const QString &key)
{
    return add(nullptr, {.key = key, .text = text});
}

QAction *MenuBar::addMenu(QAction *parent, const QString &text, const QString &key)
{
    return add(parent, {.kind = ItemKind::Submenu, .key = key, .text = text});
}

QAction *MenuBar::addItem(QAction *parent, const QString &text, const QKeySequence &shortcut,
                          const QString &key)
{
    return addItem(parent, QIcon(), text, shortcut, key);
}

QAction *MenuBar::addItem(QAction *parent, const QIcon &icon, const QString &text,
                          const QKeySequence &shortcut, const QString &key)
{
    return add(parent, {.key = key, .text = text, .icon = icon, .shortcuts = shortcutList(shortcut)});
}

QAction *MenuBar::addCheckItem(QAction *parent, const QString &text, bool checked,
                               const QKeySequence &shortcut, const QString &key)
{
    return add(parent, {.kind = ItemKind::Check, .key = key, .text = text,
                        .shortcuts = shortcutList(shortcut), .checked = checked});
}

QAction *MenuBar::addSeparator(QAction *parent)
{
    return add(parent, {.kind = ItemKind::Separator});
}

bool MenuBar::remove(QAction *item)
{
    QString why;
    if (d->remove(item, why))
        return true;
    warn("remove", why);
    return false;
}

QAction *MenuBar::find(const QString &key) const
{
    return d->actionByKey(key);
}

QAction *MenuBar::item(qint32 number) const
{
    const auto *found = d->byNumber(number);
    return found ? found->action : nullptr;
}

qint32 MenuBar::number(const QAction *item) const
{
    const auto *found = d->byAction(item);
    return found ? found->number : 0;
}

QString MenuBar::key(const QAction *item) const
{
    const auto *found = d->byAction(item);
    return found ? d->keyOf(*found) : QString();
}

QAction *MenuBar::parentItem(const QAction *item) const
{
    const auto *found = d->byAction(item);
    const auto *parent = found ? d->byNumber(found->parent) : nullptr;
    return parent ? parent->action : nullptr;
}

QList<QAction *> MenuBar::items() const
{
    return d->ordered();
}

qsizetype MenuBar::count() const
{
    return d->count();
}

QMenuBar *MenuBar::menuBar() const
{
    return d->bar;
}

void MenuBar::setEditingKeyRule(EditingKeyRule rule)
{
    d->shortcuts.setItemsWinEditingKeys(rule == EditingKeyRule::ItemWins);
}

EditingKeyRule MenuBar::editingKeyRule() const
{
    return d->shortcuts.itemsWinEditingKeys() ? EditingKeyRule::ItemWins
                                              : EditingKeyRule::WidgetKeeps;
}

QFont MenuBar::font() const
{
    return d->fontSet ? d->font : QApplication::font(d->bar.data());
}

void MenuBar::setFont(const QFont &font)
{
    d->fontSet = true;
    d->font = font;
    d->applyFontToAll();
}

void MenuBar::unsetFont()
{
    d->fontSet = false;
    d->font = QFont();
    d->applyFontToAll();
}

bool MenuBar::setSearchShortcut(const QKeySequence &keys)
{
    if (const auto fault = detail::ShortcutRule::searchShortcutFault(keys)) {
        warn("setSearchShortcut", *fault);
        return false;
    }
    d->shortcuts.setSearchShortcut(keys);
    return true;
}

QKeySequence MenuBar::searchShortcut() const
{
    return d->shortcuts.searchShortcut();
}

void MenuBar::openSearch()
{
    QWidget *host = d->window;
    if (!d->bar || !host || !host->isVisible())
        return;
    if (!d->search) {
        // Owned by the widget this bar belongs to (a widget of the window that holds it),
        // else by the window, and so gone with whichever goes first.
        auto *owner = qobject_cast<QWidget *>(parent());
        d->search = new detail::SearchPopup(owner && owner->window() == host ? owner : host);
    }
    d->search->open(*d->bar, host);
}

bool MenuBar::eventFilter(QObject *watched, QEvent *event)
{
    // Every event of the application passes here: one test of its type lets the rest go,
    // or on to the keyboard-mode filter, which sees what this one lets through.
    switch (event->type()) {
    case QEvent::ActionAdded:
    case QEvent::ActionRemoved:
        return d->isMisplacement(watched, event);
    case QEvent::ActionChanged:
        d->onActionChanged(watched, static_cast<QActionEvent *>(event)->action());
        return false;
    case QEvent::ChildRemoved:
        d->onChildRemoved(static_cast<QChildEvent *>(event)->child());
        return false;
    case QEvent::KeyRelease:
        return d->isLateAltPress(watched, event);
    case QEvent::Show:
        d->isLateAltPress(watched, event);
        break;
    case QEvent::Shortcut: {
        // Qt's shortcut map found several actions holding the pressed sequence and would
        // trigger none ("Ambiguous shortcut overload"). When one of them is an item, the
        // rule decides: the first item holding it that can be chosen.
        auto *shortcut = static_cast<QShortcutEvent *>(event);
        auto *action = qobject_cast<QAction *>(watched);
        if (!shortcut->isAmbiguous() || !action || !d->byAction(action))
            return false;
        QAction *owner = d->shortcuts.ownerOf(shortcut->key());
        if (!owner)
            return false;
        // The handler may delete this bar: nothing of it is touched after.
        owner->trigger();
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
        // The widget asked below may delete this bar, and the keyboard-mode filter with it.
        const QPointer<QObject> navigation = d->navigation;
        if (d->isKeyTaken(watched, event))
            return true;
        return navigation && navigation->eventFilter(watched, event);
    }
    default:
        break;
    }
    return d->navigation && d->navigation->eventFilter(watched, event);
}

bool detail::MenuBarPrivate::isKeyTaken(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && isLateAltPress(watched, event))
        return true;
    if (!watched->isWidgetType() || !window ||
        static_cast<QWidget *>(watched)->window() != window)
        return false;
    const QKeyCombination pressed = detail::pressedKeys(*static_cast<QKeyEvent *>(event));
    const detail::KeyVerdict verdict =
        event->type() == QEvent::ShortcutOverride
            ? shortcuts.onShortcutOverride(pressed)
            : shortcuts.onKeyPress(pressed, bar && bar->isVisible(), [&] {
                  // Asked as Qt asks it before any shortcut: this filter lets the question
                  // through under Qt's rule, and only the widget answers it.
                  const auto &key = *static_cast<QKeyEvent *>(event);
                  QKeyEvent question(QEvent::ShortcutOverride, key.key(), key.modifiers(),
                                     key.text(), key.isAutoRepeat(), ushort(key.count()));
                  question.ignore();
                  QCoreApplication::sendEvent(watched, &question);
                  return question.isAccepted();
              });
    switch (verdict.kind) {
    case detail::KeyVerdict::PassOn:
        return false;
    case detail::KeyVerdict::LeaveToShortcutMap:
        // Not accepted, so the shortcut map goes on to the item's action.
        event->ignore();
        return true;
    case detail::KeyVerdict::Choose:
        // From the event loop, since the item's handler may delete this bar.
        chooseLater(verdict.item);
        return true;
    case detail::KeyVerdict::ToggleKeyboardMode:
        detail::toggleKeyboardMode(*bar);
        return true;
    case detail::KeyVerdict::OpenSearch:
        q->openSearch();
        return true;
    }
    return false;
}

} // namespace zembra
