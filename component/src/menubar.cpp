#include "zembra/menubar.h"

#include "accessibility.h"
#include "choosable.h"
#include "keyboardmode.h"
#include "menubar_p.h"
#include "searchpopup.h"
#include "translation.h"

#include <QAction>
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

// For punctuation typed with Shift (the "+" of most layouts), the same key without Shift,
// which Qt's shortcut map tries as well, so that Ctrl++ answers the Ctrl+Shift+= a user
// types.
std::optional<QKeyCombination> shiftlessReading(QKeyCombination pressed)
{
    const Qt::Key key = pressed.key();
    const bool punctuation = key > Qt::Key_Space && key <= Qt::Key_AsciiTilde &&
                             !(key >= Qt::Key_A && key <= Qt::Key_Z) &&
                             !(key >= Qt::Key_0 && key <= Qt::Key_9);
    if (!punctuation || !pressed.keyboardModifiers().testFlag(Qt::ShiftModifier))
        return std::nullopt;
    return QKeyCombination(pressed.keyboardModifiers() & ~Qt::ShiftModifier, key);
}

// The combinations a key press may stand for, as Qt's shortcut map tries them.
QList<QKeyCombination> readings(QKeyCombination pressed)
{
    QList<QKeyCombination> all{pressed};
    if (const auto shiftless = shiftlessReading(pressed))
        all << *shiftless;
    return all;
}

} // namespace

MenuBarPrivate::MenuBarPrivate(MenuBar *owner, QMainWindow *host)
    : q(owner), window(host), popupParent(host)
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

void MenuBarPrivate::trackEnabled(qint32 number)
{
    Item *item = find(number);
    if (item && item->action && item->action->isVisible())
        item->enabledWhenShown = item->action->isEnabled();
}

QAction *MenuBarPrivate::add(QAction *parentAction, QAction *before, const ItemOptions &options,
                             Failure &failure)
{
    const auto fail = [&failure](Status status, const QString &message) {
        failure = {status, message};
        return nullptr;
    };
    if (!bar)
        return fail(Status::InvalidArgument,
                    QStringLiteral("the menu bar is gone (its window deleted it)"));
    const Item *parent = nullptr;
    if (parentAction) {
        parent = byAction(parentAction);
        if (!parent)
            return fail(Status::InvalidArgument,
                        QStringLiteral("the parent is not an item of this menu bar"));
        if (parentAction->isSeparator())
            return fail(Status::InvalidArgument,
                        QStringLiteral("item %1 (%2) is a separator and cannot hold items")
                            .arg(parent->number)
                            .arg(describeKey(parent->key)));
    }
    if (!options.key.isEmpty() && m_numberByKey.contains(options.key))
        return fail(Status::DuplicateKey, QStringLiteral("the key \"%1\" is already used by item %2")
                                              .arg(options.key)
                                              .arg(m_numberByKey.value(options.key)));
    if (m_lastNumber == std::numeric_limits<qint32>::max())
        return fail(Status::OutOfRange, QStringLiteral("the menu is full"));
    const qint32 parentNumber = parent ? parent->number : 0;
    const qint32 number = m_lastNumber + 1;

    // Build everything while it is still private, so a throw leaves nothing behind.
    auto action = std::make_unique<QAction>();
    // A separator draws no icon, but keeps the one it was given, as the action holds it.
    // A new action has no icon and no shortcut: each setter notifies, so only what is
    // there is set.
    if (!options.icon.isNull())
        action->setIcon(options.icon);
    if (options.kind == ItemKind::Separator) {
        action->setSeparator(true);
    } else {
        action->setText(options.text);
        if (!options.shortcuts.isEmpty())
            action->setShortcuts(options.shortcuts);
        if (options.kind == ItemKind::Check) {
            action->setCheckable(true);
            action->setChecked(options.checked);
        }
    }
    action->setEnabled(options.enabled);
    action->setVisible(options.visible);

    // Room first, so that attaching below cannot fail on an allocation.
    if (m_items.size() == m_items.capacity())
        m_items.reserve(m_items.size() * 2 + 16);
    m_numberByAction.reserve(m_numberByAction.size() + 1);
    if (!options.key.isEmpty())
        m_numberByKey.reserve(m_numberByKey.size() + 1);

    std::unique_ptr<QMenu> newSubmenu;
    if (parentAction && !parentAction->menu()) {
        // The first child turns its parent into a submenu head. Owned by the bar, which the
        // window owns.
        newSubmenu = std::make_unique<QMenu>(bar.data());
        applyFont(*newSubmenu);
    }

    // Attach. Qt may still throw std::bad_alloc in here; then every step taken is undone,
    // and the unique_ptrs delete the action (which leaves the menus it was added to) and a
    // submenu made for this item.
    QAction *attached = action.get();
    try {
        attached->setParent(q);
        QObject::connect(attached, &QAction::triggered, q, [this, attached] {
            // Qt's menus trigger neither separators nor heads, but a program's code may.
            // The handler may delete the bar or end the program: touch nothing after it.
            if (isChoosable(*attached))
                emit q->itemChosen(attached);
        });
        QObject::connect(attached, &QAction::changed, q, [this, number] { trackEnabled(number); });
        announceToggles(attached);
        if (newSubmenu)
            parentAction->setMenu(newSubmenu.get());
        QWidget *container = parentAction ? static_cast<QWidget *>(parentAction->menu())
                                          : static_cast<QWidget *>(bar.data());
        container->insertAction(before, attached);
        m_items.push_back(Item{number, options.key, parentNumber, attached, options.enabled});
        m_numberByAction.insert(attached, number);
        if (!options.key.isEmpty())
            m_numberByKey.insert(options.key, number);
    } catch (...) {
        m_numberByKey.remove(options.key);
        m_numberByAction.remove(attached);
        if (!m_items.empty() && m_items.back().number == number)
            m_items.pop_back();
        if (newSubmenu)
            parentAction->setMenu(static_cast<QMenu *>(nullptr));
        throw;
    }
    action.release();
    newSubmenu.release();
    m_lastNumber = number;
    checkInvariants();
    return attached;
}

bool MenuBarPrivate::remove(QAction *action, Failure &failure)
{
    const Item *found = byAction(action);
    if (!found) {
        failure = {Status::InvalidArgument, QStringLiteral("the action is not an item of this menu bar")};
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
    // A head whose last child went is an ordinary item again.
    if (Item *parent = find(parentNumber); parent && parent->action) {
        QMenu *menu = parent->action->menu();
        if (menu && menu->actions().isEmpty()) {
            parent->action->setMenu(static_cast<QMenu *>(nullptr));
            menu->deleteLater();
        }
    }
    checkInvariants();
    return true;
}

QAction *MenuBarPrivate::shortcutOwner(QKeyCombination pressed) const
{
    const QList<QKeyCombination> wanted = readings(pressed);
    for (const Item &item : m_items) {
        QAction *action = item.action;
        if (!action || !isChoosable(*action))
            continue;
        for (const QKeySequence &shortcut : action->shortcuts())
            if (shortcut.count() == 1 && wanted.contains(shortcut[0]))
                return action;
    }
    return nullptr;
}

bool MenuBarPrivate::claims(QKeyCombination pressed) const
{
    const QList<QKeyCombination> wanted = readings(pressed);
    for (const Item &item : m_items) {
        const QAction *action = item.action;
        if (!action || !isChoosable(*action))
            continue;
        for (const QKeySequence &shortcut : action->shortcuts())
            for (int i = 0; i < shortcut.count(); ++i)
                if (wanted.contains(shortcut[i]))
                    return true;
    }
    return false;
}

std::optional<Failure> searchShortcutFault(const QKeySequence &keys)
{
    const QString shown = keys.toString(QKeySequence::PortableText);
    if (keys.count() > 1)
        return Failure{Status::InvalidArgument,
                       QStringLiteral("the search shortcut must be one key combination such as "
                                      "Ctrl+Alt+I, not the sequence \"%1\"")
                           .arg(shown)};
    if (keys.count() == 1 && (keys[0].key() == Qt::Key_unknown || keys[0].key() == 0))
        return Failure{Status::InvalidArgument,
                       QStringLiteral("the search shortcut \"%1\" names no key").arg(shown)};
    return std::nullopt;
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

// Triggers the item once the event loop runs, if it can still be chosen then.
void chooseLater(QAction *item)
{
    QMetaObject::invokeMethod(
        item,
        [action = QPointer<QAction>(item)] {
            if (action && detail::isChoosable(*action))
                action->trigger();
        },
        Qt::QueuedConnection);
}

void warn(const char *call, const detail::Failure &failure)
{
    qWarning("zembra::MenuBar::%s: %s", call, qUtf8Printable(failure.message));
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
    detail::installItemAccessibility();
    d->bar = new QMenuBar(window);
    detail::showKeyboardHighlight(*d->bar);
    detail::followMenusFromTheKeyboard(*d->bar);
    window->setMenuBar(d->bar);
    qApp->installEventFilter(this);

    d->consoleKeys = std::make_unique<detail::ConsoleSwitchKeys>(window, [this](QKeyCombination keys) {
        QAction *owner = d->shortcutOwner(keys);
        if (!owner)
            return;
        // From the event loop, not from inside the X event: the handler may delete this
        // bar and with it the filter that is running.
        chooseLater(owner);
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
    detail::Failure failure;
    QAction *added = d->add(parent, nullptr, item, failure);
    if (!added)
        warn("add", failure);
    return added;
}

QAction *MenuBar::insert(QAction *before, const ItemOptions &item)
{
    detail::Failure failure{Status::InvalidArgument,
                            QStringLiteral("the item to insert before is not an item of this menu bar")};
    const detail::MenuBarPrivate::Item *next = d->byAction(before);
    QAction *added = nullptr;
    if (next) {
        const auto *parent = d->byNumber(next->parent);
        added = d->add(parent ? parent->action.data() : nullptr, before, item, failure);
    }
    if (!added)
        warn("insert", failure);
    return added;
}

QAction *MenuBar::addMenu(const QString &text, const QString &key)
{
    return add(nullptr, {.key = key, .text = text});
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
    detail::Failure failure;
    if (d->remove(item, failure))
        return true;
    warn("remove", failure);
    return false;
}

QAction *MenuBar::find(const QString &key)
{
    const auto *found = d->byKey(key);
    return found ? found->action.data() : nullptr;
}

const QAction *MenuBar::find(const QString &key) const
{
    return const_cast<MenuBar *>(this)->find(key);
}

QAction *MenuBar::item(qint32 number)
{
    const auto *found = d->byNumber(number);
    return found ? found->action.data() : nullptr;
}

const QAction *MenuBar::item(qint32 number) const
{
    return const_cast<MenuBar *>(this)->item(number);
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

QAction *MenuBar::parentItem(const QAction *item)
{
    const auto *found = d->byAction(item);
    const auto *parent = found ? d->byNumber(found->parent) : nullptr;
    return parent ? parent->action.data() : nullptr;
}

const QAction *MenuBar::parentItem(const QAction *item) const
{
    return const_cast<MenuBar *>(this)->parentItem(item);
}

QList<QAction *> MenuBar::items()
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

QList<const QAction *> MenuBar::items() const
{
    const QList<QAction *> all = const_cast<MenuBar *>(this)->items();
    return QList<const QAction *>(all.cbegin(), all.cend());
}

qsizetype MenuBar::count() const
{
    return d->count();
}

QMenuBar *MenuBar::menuBar()
{
    return d->bar;
}

const QMenuBar *MenuBar::menuBar() const
{
    return d->bar;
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
    if (const auto fault = detail::searchShortcutFault(keys)) {
        warn("setSearchShortcut", *fault);
        return false;
    }
    d->searchShortcut = keys;
    return true;
}

QKeySequence MenuBar::searchShortcut() const
{
    return d->searchShortcut;
}

void MenuBar::openSearch()
{
    QWidget *host = d->window;
    if (!d->bar || !host || !host->isVisible())
        return;
    if (!d->search)
        d->search = new SearchPopup(d->popupParent ? d->popupParent.data() : host);
    d->search->open(*d->bar, host);
}

bool MenuBar::eventFilter(QObject *watched, QEvent *event)
{
    if (d->isLateAltPress(watched, event))
        return true;
    // Text boxes claim keys such as Ctrl+C or Delete through ShortcutOverride. A menu whose
    // shown shortcut did something else would look broken, so an enabled item's shortcut
    // wins while the focus is anywhere in this window. Every other event passes untouched.
    const bool keyPress = event->type() == QEvent::KeyPress;
    if ((event->type() != QEvent::ShortcutOverride && !keyPress) || !watched->isWidgetType())
        return false;
    if (!d->window || static_cast<QWidget *>(watched)->window() != d->window)
        return false;
    const auto *keyEvent = static_cast<QKeyEvent *>(event);
    const QKeyCombination pressed(keyEvent->modifiers() & ~Qt::KeypadModifier,
                                  Qt::Key(keyEvent->key()));
    if (keyPress) {
        // F10 enters the bar's keyboard mode, as on other desktops, unless an item owns
        // it (then its shortcut took the key before it got here).
        if (pressed == QKeyCombination(Qt::Key_F10) && d->bar && d->bar->isVisible()) {
            detail::toggleKeyboardMode(*d->bar);
            return true;
        }
        // Punctuation typed with Shift that the platform's shortcut map read only as typed
        // (Ctrl+Shift++ for Ctrl++): the item it stands for, from the event loop, since its
        // handler may delete this bar. Other keys need no look at the items.
        if (detail::shiftlessReading(pressed)) {
            if (QAction *owner = d->shortcutOwner(pressed); owner && !owner->shortcuts().contains(pressed)) {
                chooseLater(owner);
                return true;
            }
        }
        // The search shortcut is not registered with Qt's shortcut map: a key press only
        // arrives here when no item's shortcut took the keys first, so an item always wins.
        if (d->searchShortcut.isEmpty() || d->searchShortcut[0] != pressed)
            return false;
        openSearch();
        return true;
    }
    if (!d->claims(pressed))
        return false;
    // Not accepted, so the shortcut map goes on to the item's action.
    event->ignore();
    return true;
}

} // namespace zembra
