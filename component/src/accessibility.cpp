#include "accessibility.h"

#include "choosable.h"
#include "itemsearch.h"
#include "zembra/menubar.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWindow>

#include <mutex>

namespace zembra::detail {

namespace {

// One item action of a component, in its menu or on the bar. Qt's own interface for menu
// items reports a check item as a plain menu item (checked, but not checkable), so this
// one reports it as a check box, the role through which Qt's bridges say "checkable".
// Everything else reads as Qt's own interface reads: name, shortcut, enabled, shown,
// focused while highlighted, the submenu as its one child.
class ItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit ItemAccessible(QAction *action) : m_action(action) {}

    bool isValid() const override { return m_action && container(); }
    QObject *object() const override { return m_action; }

    QWindow *window() const override
    {
        QWidget *widget = container();
        return widget ? widget->window()->windowHandle() : nullptr;
    }

    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QAccessibleInterface *parent() const override
    {
        QWidget *widget = container();
        return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    }

    QAccessibleInterface *child(int index) const override
    {
        QMenu *menu = submenu();
        return index == 0 && menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    }

    int childCount() const override { return submenu() ? 1 : 0; }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        QMenu *menu = submenu();
        return child && menu && child->object() == menu ? 0 : -1;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (!m_action || m_action->isSeparator())
            return {};
        switch (kind) {
        case QAccessible::Name:
            return withoutAccessMarks(m_action->text());
        case QAccessible::Accelerator:
            return keyBinding();
        default:
            return {};
        }
    }

    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        QWidget *widget = container();
        if (!widget)
            return {};
        QRect local;
        if (auto *bar = qobject_cast<QMenuBar *>(widget))
            local = bar->actionGeometry(m_action);
        else
            local = static_cast<QMenu *>(widget)->actionGeometry(m_action);
        return QRect(widget->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::Role role() const override
    {
        if (!m_action)
            return QAccessible::MenuItem;
        if (m_action->isSeparator())
            return QAccessible::Separator;
        return m_action->isCheckable() ? QAccessible::CheckBox : QAccessible::MenuItem;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        QWidget *widget = container();
        if (!m_action || !widget) {
            state.invalid = true;
            return state;
        }
        // A separator is never chosen; Qt reports it without the enabled state too.
        state.disabled = !m_action->isEnabled() || m_action->isSeparator();
        state.invisible = !m_action->isVisible() || !widget->isVisible();
        state.offscreen = state.invisible;
        if (m_action->isCheckable()) {
            state.checkable = true;
            state.checked = m_action->isChecked();
        }
        if (submenu())
            state.hasPopup = true;
        if (activeAction(widget) == m_action)
            state.focused = true;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        if (!m_action || m_action->isSeparator())
            return {};
        return {submenu() ? showMenuAction() : pressAction()};
    }

    void doAction(const QString &name) override
    {
        QWidget *widget = container();
        if (!widget || !actionNames().contains(name) || !isReachable(*m_action))
            return;
        if (name == pressAction()) {
            // The same as a click: a check item toggles, the component reports the choice.
            m_action->trigger();
            return;
        }
        if (auto *bar = qobject_cast<QMenuBar *>(widget))
            bar->setActiveAction(m_action);
        else
            static_cast<QMenu *>(widget)->setActiveAction(m_action);
    }

    QStringList keyBindingsForAction(const QString &name) const override
    {
        const QString binding = keyBinding();
        return actionNames().contains(name) && !binding.isEmpty() ? QStringList{binding}
                                                                   : QStringList{};
    }

private:
    // The bar or the menu that shows the action. The component puts each action into
    // exactly one; the bar's overflow menu may hold it too, and the bar comes first.
    QWidget *container() const
    {
        if (!m_action)
            return nullptr;
        QMenu *menu = nullptr;
        for (QObject *holder : m_action->associatedObjects()) {
            if (auto *bar = qobject_cast<QMenuBar *>(holder))
                return bar;
            if (!menu)
                menu = qobject_cast<QMenu *>(holder);
        }
        return menu;
    }

    QMenu *submenu() const { return m_action ? m_action->menu() : nullptr; }

    static QAction *activeAction(QWidget *widget)
    {
        if (auto *bar = qobject_cast<QMenuBar *>(widget))
            return bar->activeAction();
        return static_cast<QMenu *>(widget)->activeAction();
    }

    // The shortcut as the menu shows it, else the access key.
    QString keyBinding() const
    {
        if (!m_action->shortcut().isEmpty())
            return m_action->shortcut().toString(QKeySequence::NativeText);
        return QKeySequence::mnemonic(m_action->text()).toString(QKeySequence::NativeText);
    }

    QPointer<QAction> m_action;
};

// A menu of a component. Qt's own interface for menus finds a child's place only for
// children in the menu-item or separator role, so a check box would have none; this one
// lists the menu's actions in order whatever their role. Its parent is the item that
// heads it, as with Qt's.
class MenuAccessible final : public QAccessibleWidget {
public:
    explicit MenuAccessible(QMenu *menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

    QAccessibleInterface *parent() const override
    {
        if (QAction *head = menu()->menuAction(); head && !head->associatedObjects().isEmpty())
            return QAccessible::queryAccessibleInterface(head);
        return QAccessibleWidget::parent();
    }

    int childCount() const override { return int(menu()->actions().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QAction *> actions = menu()->actions();
        return index >= 0 && index < actions.size()
                   ? QAccessible::queryAccessibleInterface(actions[index])
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        auto *action = child ? qobject_cast<QAction *>(child->object()) : nullptr;
        return action ? int(menu()->actions().indexOf(action)) : -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAction *action = menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y)));
        return action ? QAccessible::queryAccessibleInterface(action) : nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        QAction *action = menu()->activeAction();
        return action ? QAccessible::queryAccessibleInterface(action) : nullptr;
    }

private:
    QMenu *menu() const { return static_cast<QMenu *>(widget()); }
};

// The menu bar that made the action, or nullptr for any other action.
MenuBar *ownerOf(QAction *action)
{
    auto *owner = qobject_cast<MenuBar *>(action->parent());
    return owner && owner->number(action) != 0 ? owner : nullptr;
}

QAccessibleInterface *itemFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("QAction")) {
        auto *action = static_cast<QAction *>(object);
        return ownerOf(action) ? new ItemAccessible(action) : nullptr;
    }
    if (className == QLatin1String("QMenu")) {
        // A component's menu holds its items from the moment it is made.
        auto *menu = static_cast<QMenu *>(object);
        const QList<QAction *> actions = menu->actions();
        return !actions.isEmpty() && ownerOf(actions.first()) ? new MenuAccessible(menu)
                                                               : nullptr;
    }
    return nullptr;
}

} // namespace

void installItemAccessibility()
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(itemFactory); });
}

void announceToggles(QAction *action)
{
    QObject::connect(action, &QAction::toggled, action, [action] {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(action, changed);
        QAccessible::updateAccessibility(&event);
    });
}

} // namespace zembra::detail
