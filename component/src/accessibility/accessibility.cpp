#include "accessibility/accessibility.h"

#include "common/announcement.h"
#include "common/caption.h"
#include "common/choosable.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QAction>
#include <QCoreApplication>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWindow>

#include <mutex>

namespace zembra::detail {

namespace {

// The access letter of an action's text in lower case, as GTK names keys; "" for none.
QString accessKeyName(const QAction *action)
{
    const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
    if (mnemonic.isEmpty())
        return {};
    const QString key = QKeySequence(mnemonic[0].key()).toString(QKeySequence::PortableText);
    return key.size() == 1 ? key.toLower() : QString();
}

// The X keysym name of a key as GTK's accelerators spell it ("a", "plus", "Page_Up",
// "KP_Add"), or "" for a key that has none. Keys of a character without a name of their
// own go by the code point ("U20AC"), a name X and GTK read as that character's keysym.
QString keysymName(Qt::Key key, bool keypad)
{
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return QStringLiteral("KP_%1").arg(int(key - Qt::Key_0));
        static const QHash<int, const char *> pad = {
            {Qt::Key_Plus, "KP_Add"},       {Qt::Key_Minus, "KP_Subtract"},
            {Qt::Key_Asterisk, "KP_Multiply"}, {Qt::Key_Slash, "KP_Divide"},
            {Qt::Key_Period, "KP_Decimal"}, {Qt::Key_Comma, "KP_Separator"},
            {Qt::Key_Equal, "KP_Equal"},    {Qt::Key_Enter, "KP_Enter"},
        };
        if (const char *name = pad.value(key, nullptr))
            return QLatin1String(name);
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QChar(u'a' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QChar(u'0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    static const QHash<int, const char *> names = {
        // Printable ASCII, by the names of X's keysym table.
        {Qt::Key_Space, "space"}, {Qt::Key_Exclam, "exclam"}, {Qt::Key_QuoteDbl, "quotedbl"},
        {Qt::Key_NumberSign, "numbersign"}, {Qt::Key_Dollar, "dollar"}, {Qt::Key_Percent, "percent"},
        {Qt::Key_Ampersand, "ampersand"}, {Qt::Key_Apostrophe, "apostrophe"},
        {Qt::Key_ParenLeft, "parenleft"}, {Qt::Key_ParenRight, "parenright"},
        {Qt::Key_Asterisk, "asterisk"}, {Qt::Key_Plus, "plus"}, {Qt::Key_Comma, "comma"},
        {Qt::Key_Minus, "minus"}, {Qt::Key_Period, "period"}, {Qt::Key_Slash, "slash"},
        {Qt::Key_Colon, "colon"}, {Qt::Key_Semicolon, "semicolon"}, {Qt::Key_Less, "less"},
        {Qt::Key_Equal, "equal"}, {Qt::Key_Greater, "greater"}, {Qt::Key_Question, "question"},
        {Qt::Key_At, "at"}, {Qt::Key_BracketLeft, "bracketleft"}, {Qt::Key_Backslash, "backslash"},
        {Qt::Key_BracketRight, "bracketright"}, {Qt::Key_AsciiCircum, "asciicircum"},
        {Qt::Key_Underscore, "underscore"}, {Qt::Key_QuoteLeft, "grave"},
        {Qt::Key_BraceLeft, "braceleft"}, {Qt::Key_Bar, "bar"}, {Qt::Key_BraceRight, "braceright"},
        {Qt::Key_AsciiTilde, "asciitilde"},
        // Keys that type no character.
        {Qt::Key_Escape, "Escape"}, {Qt::Key_Tab, "Tab"}, {Qt::Key_Backtab, "ISO_Left_Tab"},
        {Qt::Key_Backspace, "BackSpace"}, {Qt::Key_Return, "Return"}, {Qt::Key_Enter, "KP_Enter"},
        {Qt::Key_Insert, "Insert"}, {Qt::Key_Delete, "Delete"}, {Qt::Key_Pause, "Pause"},
        {Qt::Key_Print, "Print"}, {Qt::Key_SysReq, "Sys_Req"}, {Qt::Key_Clear, "Clear"},
        {Qt::Key_Home, "Home"}, {Qt::Key_End, "End"}, {Qt::Key_Left, "Left"}, {Qt::Key_Up, "Up"},
        {Qt::Key_Right, "Right"}, {Qt::Key_Down, "Down"}, {Qt::Key_PageUp, "Page_Up"},
        {Qt::Key_PageDown, "Page_Down"}, {Qt::Key_CapsLock, "Caps_Lock"},
        {Qt::Key_NumLock, "Num_Lock"}, {Qt::Key_ScrollLock, "Scroll_Lock"}, {Qt::Key_Menu, "Menu"},
        {Qt::Key_Help, "Help"}, {Qt::Key_Undo, "Undo"}, {Qt::Key_Redo, "Redo"},
        {Qt::Key_Find, "Find"}, {Qt::Key_Cancel, "Cancel"}, {Qt::Key_Select, "Select"},
        {Qt::Key_Execute, "Execute"},
        // Multimedia and browser keys, by the names X gives them.
        {Qt::Key_Back, "XF86Back"}, {Qt::Key_Forward, "XF86Forward"}, {Qt::Key_Stop, "XF86Stop"},
        {Qt::Key_Refresh, "XF86Refresh"}, {Qt::Key_VolumeDown, "XF86AudioLowerVolume"},
        {Qt::Key_VolumeMute, "XF86AudioMute"}, {Qt::Key_VolumeUp, "XF86AudioRaiseVolume"},
        {Qt::Key_MediaPlay, "XF86AudioPlay"}, {Qt::Key_MediaStop, "XF86AudioStop"},
        {Qt::Key_MediaPrevious, "XF86AudioPrev"}, {Qt::Key_MediaNext, "XF86AudioNext"},
        {Qt::Key_MediaPause, "XF86AudioPause"}, {Qt::Key_HomePage, "XF86HomePage"},
        {Qt::Key_Search, "XF86Search"}, {Qt::Key_Favorites, "XF86Favorites"},
        {Qt::Key_Calculator, "XF86Calculator"}, {Qt::Key_Sleep, "XF86Sleep"},
        {Qt::Key_ZoomIn, "XF86ZoomIn"}, {Qt::Key_ZoomOut, "XF86ZoomOut"}, {Qt::Key_Copy, "XF86Copy"},
        {Qt::Key_Cut, "XF86Cut"}, {Qt::Key_Paste, "XF86Paste"},
    };
    if (const char *name = names.value(key, nullptr))
        return QLatin1String(name);
    // Any other character key: Qt names it by its upper-case code point.
    if (key > Qt::Key_AsciiTilde && key <= 0x10ffff) {
        const char32_t lower = QChar::toLower(char32_t(key));
        if (QChar::isPrint(lower))
            return u'U' + QString::number(uint(lower), 16).toUpper().rightJustified(4, u'0');
    }
    return {};
}

} // namespace

QString gtkAccelerator(const QKeySequence &shortcut)
{
    QStringList combinations;
    for (int i = 0; i < shortcut.count(); ++i) {
        const QKeyCombination keys = shortcut[i];
        const Qt::KeyboardModifiers modifiers = keys.keyboardModifiers();
        const QString name = keysymName(keys.key(), modifiers.testFlag(Qt::KeypadModifier));
        if (name.isEmpty())
            return {};
        QString prefix;
        if (modifiers & Qt::ShiftModifier)
            prefix += QStringLiteral("<Shift>");
        if (modifiers & Qt::ControlModifier)
            prefix += QStringLiteral("<Control>");
        if (modifiers & Qt::AltModifier)
            prefix += QStringLiteral("<Alt>");
        if (modifiers & Qt::MetaModifier)
            prefix += QStringLiteral("<Super>");
        combinations << prefix + name;
    }
    return combinations.join(u' ');
}

namespace {

// The bar or the menu that shows the action. The component puts each action into exactly
// one; the bar's overflow menu may hold it too, and the bar comes first.
QWidget *containerOf(const QAction *action)
{
    QMenu *menu = nullptr;
    for (QObject *holder : action->associatedObjects()) {
        if (auto *bar = qobject_cast<QMenuBar *>(holder))
            return bar;
        if (!menu)
            menu = qobject_cast<QMenu *>(holder);
    }
    return menu;
}

// The bar above the action, through the menus that lead to it; nullptr for none.
QMenuBar *barOf(const QAction *action)
{
    while (action) {
        QWidget *holder = containerOf(action);
        if (auto *bar = qobject_cast<QMenuBar *>(holder))
            return bar;
        auto *menu = qobject_cast<QMenu *>(holder);
        action = menu ? menu->menuAction() : nullptr;
    }
    return nullptr;
}

// One item action of a MenuBar, in its menu or on the bar. Qt's own interface for menu
// items reports a check item as a plain menu item (checked, but not checkable), so this
// one reports it as a check box, the role through which Qt's bridges say "checkable", and
// an item of an exclusive group as a radio button (Qt 6.4's AT-SPI bridge maps no role of
// its own to a radio menu item).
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
        case QAccessible::Description:
            // Readers announce a menu item's role only as "menu item" or not at all; say
            // that this one opens a menu, as they do for other toolkits' menus.
            if (!submenu())
                return {};
            return qobject_cast<QMenuBar *>(container())
                       ? QCoreApplication::translate("zembra::ItemAccessible", "menu")
                       : QCoreApplication::translate("zembra::ItemAccessible", "submenu");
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
        if (!m_action->isCheckable())
            return QAccessible::MenuItem;
        return isRadio(*m_action) ? QAccessible::RadioButton : QAccessible::CheckBox;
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
        if (!actionNames().contains(name))
            return {};
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
        // AT-SPI joins these with ";". Readers there parse a menu item's key binding as
        // "mnemonic;path of access keys;shortcut" in GTK's accelerator syntax, and speak
        // the shortcut only when it comes in that form.
        const QString shortcut = gtkAccelerator(m_action->shortcut());
        const QString mnemonic = accessKeyName(m_action);
        if (shortcut.isEmpty() && mnemonic.isEmpty())
            return {};
        return {mnemonic, accessKeyPath(), shortcut};
#else
        const QString binding = keyBinding();
        return binding.isEmpty() ? QStringList{} : QStringList{binding};
#endif
    }

private:
    QWidget *container() const { return m_action ? containerOf(m_action) : nullptr; }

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

    // The access keys that reach the action from the window, GTK's way: "<Alt>e:t".
    QString accessKeyPath() const
    {
        QStringList keys;
        for (QAction *action = m_action; action;) {
            const QString key = accessKeyName(action);
            if (key.isEmpty())
                return {};
            QWidget *holder = containerOf(action);
            if (qobject_cast<QMenuBar *>(holder)) {
                keys.prepend(QStringLiteral("<Alt>") + key);
                break;
            }
            keys.prepend(key);
            auto *menu = qobject_cast<QMenu *>(holder);
            action = menu ? menu->menuAction() : nullptr;
        }
        return keys.join(u':');
    }

    QPointer<QAction> m_action;
};

// A menu of a MenuBar. Qt's own interface for menus finds a child's place only for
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

// Tells an item action of a bar from any other action; set once, by the first install.
bool (*isItem)(const QAction *) = nullptr;

QAccessibleInterface *itemFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("QAction")) {
        auto *action = static_cast<QAction *>(object);
        return isItem(action) ? new ItemAccessible(action) : nullptr;
    }
    if (className == QLatin1String("QMenu")) {
        // A component's menu is headed by an item from the moment it is made, empty or not.
        auto *menu = static_cast<QMenu *>(object);
        QAction *head = menu->menuAction();
        const QList<QAction *> actions = menu->actions();
        const bool ours = (head && isItem(head)) || (!actions.isEmpty() && isItem(actions.first()));
        return ours ? new MenuAccessible(menu) : nullptr;
    }
    return nullptr;
}

} // namespace

void installItemAccessibility(bool (*itemTest)(const QAction *))
{
    static std::once_flag installed;
    std::call_once(installed, [itemTest] {
        isItem = itemTest;
        QAccessible::installFactory(itemFactory);
    });
}

void reportCheckToggled(QAction *action)
{
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(action, changed);
    QAccessible::updateAccessibility(&event);
}

void announceChosenCheck(QAction *action)
{
    if (!action->isCheckable())
        return;
    QMenuBar *owner = barOf(action);
    if (!owner)
        return;
    const char *said = action->isChecked() ? QT_TRANSLATE_NOOP("zembra::ItemAccessible", "%1 checked")
                                           : QT_TRANSLATE_NOOP("zembra::ItemAccessible", "%1 not checked");
    const QString words = QCoreApplication::translate("zembra::ItemAccessible", said)
                              .arg(withoutAccessMarks(action->text()));
    // From the event loop: after the focus has landed where the closing menus leave it,
    // so that a reader does not cut the words short to read out the new focus.
    QMetaObject::invokeMethod(
        owner, [owner, words] { announce(owner, words); }, Qt::QueuedConnection);
}

} // namespace zembra::detail
