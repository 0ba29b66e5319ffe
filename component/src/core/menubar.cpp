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

MenuBarPrivate::MenuBarPrivate(MenuBar *owner, QMainWindow *host)
    : q(owner), window(host)
{
}

MenuBarPrivate::Item *MenuBarPrivate::find(qint32 number)
{
    // Without removals item n sits at n - 1; after them, a binary search.
    if (number >= 1 && size_t(number) <= m_items.size() && m_items[size_t(number - 1)].number == number)
        return &m_items[size_t(number - 1)];
    const auto it = std::lower_bound(m_items.begin(), m_items.end(), number,
                                     [](const Item &item, qint32 n) { return item.number < n; });
    return it != m_items.end() && it->number == number ? &*it : nullptr;
}

const MenuBarPrivate::Item *MenuBarPrivate::byNumber(qint32 number) const
{
    return const_cast<MenuBarPrivate *>(this)->find(number);
}

const MenuBarPrivate::Item *MenuBarPrivate::byAction(const QAction *action) const
{
    const qint32 number = m_numberByAction.value(action, 0);
    return number ? byNumber(number) : nullptr;
}

const MenuBarPrivate::Item *MenuBarPrivate::byKey(const QString &key) const
{
    const qint32 number = key.isEmpty() ? 0 : m_numberByKey.value(key, 0);
    return number ? byNumber(number) : nullptr;
}

QAction *MenuBarPrivate::add(QAction *parentAction, QAction *before, const ItemOptions &options,
                             QString &why)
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
                            .arg(describeKey(parent->key)));
    }
    if (!options.key.isEmpty() && m_numberByKey.contains(options.key))
        return fail(QStringLiteral("the key \"%1\" is already used by item %2")
                        .arg(options.key)
                        .arg(m_numberByKey.value(options.key)));
    if (m_lastNumber == std::numeric_limits<qint32>::max())
        return fail(QStringLiteral("the menu is full"));
    const qint32 parentNumber = parent ? parent->number : 0;
    const qint32 number = m_lastNumber + 1;

    // Every check is behind us: from here the call succeeds. Running out of memory is
    // treated as Qt treats it, as the end of the program.
    auto *action = new QAction(q);
    // A separator draws no icon, but keeps the one it was given, as the action holds it.
    // A new action has no icon and no shortcut: each setter notifies, so only what is
    // there is set.
    if (!options.icon.isNull())
        action->setIcon(options.icon);
    const bool keepsMenu = options.kind == ItemKind::Submenu;
    if (options.kind == ItemKind::Separator) {
        action->setSeparator(true);
    } else {
        action->setText(options.text);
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
    QObject::connect(action, &QAction::triggered, q, [this, action] {
        // Qt's menus trigger neither separators nor heads, but a program's code may.
        // The handler may delete the bar or end the program: touch nothing after it.
        if (canBeChosen(*action))
            emit q->itemChosen(action);
    });
    announceToggles(action);
    shortcuts.add(action);

    // The first child turns its parent into a submenu head; a submenu is one from the start.
    // Menus are owned by the bar, which the window owns.
    const auto giveMenu = [this](QAction *head) {
        auto *submenu = new QMenu(bar.data());
        applyFont(*submenu);
        head->setMenu(submenu);
    };
    if (parentAction && !parentAction->menu())
        giveMenu(parentAction);
    if (keepsMenu)
        giveMenu(action);
    QWidget *container = parentAction ? static_cast<QWidget *>(parentAction->menu())
                                      : static_cast<QWidget *>(bar.data());
    container->insertAction(before, action);
    m_items.push_back(Item{number, options.key, parentNumber, keepsMenu, action});
    m_numberByAction.insert(action, number);
    if (!options.key.isEmpty())
        m_numberByKey.insert(options.key, number);
    m_lastNumber = number;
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
    const qint32 parentNumber = found->parent;

    // The item and everything below it, children after their head.
    QList<QAction *> doomed{action};
    for (qsizetype i = 0; i < doomed.size(); ++i)
        if (QMenu *menu = doomed[i]->menu())
            for (QAction *child : menu->actions())
                if (m_numberByAction.contains(child))
                    doomed << child;

    for (QAction *gone : std::as_const(doomed)) {
        const qint32 number = m_numberByAction.take(gone);
        Item *item = find(number);
        m_numberByKey.remove(item->key);
        m_items.erase(m_items.begin() + (item - m_items.data()));
        shortcuts.remove(gone);
        // Out of every menu now; deleted from the event loop, since the item may be
        // removing itself from inside its own trigger.
        QObject::disconnect(gone, nullptr, q, nullptr);
        gone->setShortcuts({});
        for (QObject *holder : gone->associatedObjects())
            if (auto *widget = qobject_cast<QWidget *>(holder))
                widget->removeAction(gone);
        if (QMenu *menu = gone->menu()) {
            gone->setMenu(static_cast<QMenu *>(nullptr));
            menu->deleteLater();
        }
        gone->deleteLater();
    }
    // A head whose last child went is an ordinary item again, unless it is a submenu.
    if (Item *parent = find(parentNumber); parent && parent->action && !parent->keepsMenu) {
        QMenu *menu = parent->action->menu();
        if (menu && menu->actions().isEmpty()) {
            parent->action->setMenu(static_cast<QMenu *>(nullptr));
            menu->deleteLater();
        }
    }
    checkInvariants();
    return true;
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
    Q_ASSERT(m_numberByKey.size() <= m_numberByAction.size());
    if (!m_items.empty()) {
        const Item &last = m_items.back();
        Q_ASSERT(last.number <= m_lastNumber && last.parent < last.number);
        Q_ASSERT(last.action && m_numberByAction.value(last.action, 0) == last.number);
        Q_ASSERT(last.key.isEmpty() || m_numberByKey.value(last.key, 0) == last.number);
    }
#endif
}

} // namespace detail

// ---- MenuBar ------------------------------------------------------------------------

namespace {

// Whether `action` is an item of some bar, for the accessibility factory.
bool isItemOfABar(const QAction *action)
{
    const auto *owner = qobject_cast<const MenuBar *>(action->parent());
    return owner && owner->number(action) != 0;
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
    d->bar = new QMenuBar(window);
    detail::showKeyboardHighlight(*d->bar);
    detail::followMenusFromTheKeyboard(*d->bar);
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
    // The menus die with the bar; the actions, children of this object, right after.
    delete d->bar.data();
}

QAction *MenuBar::add(QAction *parent, const ItemOptions &item)
{
    QString why;
    QAction *added = d->add(parent, nullptr, item, why);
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
        added = d->add(parent ? parent->action.data() : nullptr, before, item, why);
    }
    if (!added)
        warn("insert", why);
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
    const auto *found = d->byKey(key);
    return found ? found->action.data() : nullptr;
}

QAction *MenuBar::item(qint32 number) const
{
    const auto *found = d->byNumber(number);
    return found ? found->action.data() : nullptr;
}

qint32 MenuBar::number(const QAction *item) const
{
    const auto *found = d->byAction(item);
    return found ? found->number : 0;
}

QString MenuBar::key(const QAction *item) const
{
    const auto *found = d->byAction(item);
    return found ? found->key : QString();
}

QAction *MenuBar::parentItem(const QAction *item) const
{
    const auto *found = d->byAction(item);
    const auto *parent = found ? d->byNumber(found->parent) : nullptr;
    return parent ? parent->action.data() : nullptr;
}

QList<QAction *> MenuBar::items() const
{
    QList<QAction *> ordered;
    if (!d->bar)
        return ordered;
    ordered.reserve(d->count());
    QList<QAction *> pending = d->bar->actions();
    std::reverse(pending.begin(), pending.end());
    while (!pending.isEmpty()) {
        QAction *action = pending.takeLast();
        if (!d->byAction(action))
            continue;
        ordered << action;
        if (QMenu *menu = action->menu()) {
            const QList<QAction *> children = menu->actions();
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                pending << *it;
        }
    }
    return ordered;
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
    if (d->isLateAltPress(watched, event))
        return true;
    if ((event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) ||
        !watched->isWidgetType() || !d->window ||
        static_cast<QWidget *>(watched)->window() != d->window)
        return false;
    const QKeyCombination pressed = detail::pressedKeys(*static_cast<QKeyEvent *>(event));
    const detail::KeyVerdict verdict =
        event->type() == QEvent::ShortcutOverride
            ? d->shortcuts.onShortcutOverride(pressed)
            : d->shortcuts.onKeyPress(pressed, d->bar && d->bar->isVisible(), [&] {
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
        detail::toggleKeyboardMode(*d->bar);
        return true;
    case detail::KeyVerdict::OpenSearch:
        openSearch();
        return true;
    }
    return false;
}

} // namespace zembra
