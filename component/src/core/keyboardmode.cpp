#include "core/keyboardmode.h"

#include <QAccessible>
#include <QApplication>
#include <QActionEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>

namespace zembra::detail {

namespace {

// How long a popup's windows take to settle as it opens, at most.
constexpr int kPopupSettleMs = 150;

class KeyboardHighlightStyle final : public QProxyStyle {
public:
    // A fresh instance of the application's style: a proxy takes ownership of its base,
    // and the application's own style object must stay the application's.
    explicit KeyboardHighlightStyle(const QString &baseStyle) : QProxyStyle(baseStyle) {}

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (element == CE_MenuBarItem && item && widget && widget->hasFocus() &&
            (item->state & State_Selected) && !(item->state & State_Sunken)) {
            // In keyboard mode the bar has the focus and its current title is selected;
            // drawn as when its menu is open, it shows where the next key goes.
            QStyleOptionMenuItem highlighted = *item;
            highlighted.state |= State_Sunken;
            QProxyStyle::drawControl(element, &highlighted, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Disabled items can be highlighted, so the arrows reach them and a screen reader
        // learns they exist; choosing one does nothing (MenuKeys).
        if (hint == SH_Menu_AllowActiveAndDisabled)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Keys in the bar's menus that Qt's menus get wrong for a menu bar's user.
class MenuKeys final : public QObject {
public:
    MenuKeys(QMenuBar &bar, QStyle *style) : QObject(&bar), m_bar(bar), m_style(style)
    {
        bar.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ActionAdded:
        case QEvent::ActionChanged:
            adopt(static_cast<QActionEvent *>(event)->action()->menu());
            return false;
        case QEvent::KeyPress: {
            const auto &key = *static_cast<QKeyEvent *>(event);
            return watched == &m_bar ? spaceFromAMenu(key)
                                     : choosesDisabled(*static_cast<QMenu *>(watched), key);
        }
        default:
            return false;
        }
    }

private:
    // Each menu under the bar draws with the bar's style and gets this filter, from the
    // moment an entry of the bar or of an adopted menu opens it, long before it is shown.
    void adopt(QMenu *menu)
    {
        if (!menu || menu->style() == m_style)
            return;
        menu->setStyle(m_style);
        menu->installEventFilter(this);
    }

    // A menu hands the bar every key it does not take itself, and the bar treats Space as
    // Down on its current title: it would close a submenu and reopen the title's menu on
    // its first item. A stock menu of its own does nothing with Space unless its style
    // makes Space choose, and then it takes the key before the bar sees it.
    bool spaceFromAMenu(const QKeyEvent &key) const
    {
        return key.key() == Qt::Key_Space && key.modifiers() == Qt::NoModifier &&
               qobject_cast<QMenu *>(QApplication::activePopupWidget());
    }

    // Enter (or Space, where it chooses) on a highlighted disabled item: a menu would close
    // as if something were chosen. Nothing happens instead, and the menu stays open.
    static bool choosesDisabled(const QMenu &menu, const QKeyEvent &key)
    {
        const QAction *active = menu.activeAction();
        if (!active || active->isEnabled())
            return false;
        switch (key.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Select:
            return true;
        case Qt::Key_Space:
            return menu.style()->styleHint(QStyle::SH_Menu_SpaceActivatesItem, nullptr, &menu);
        default:
            return false;
        }
    }

    QMenuBar &m_bar;
    QStyle *m_style;
};

// Moves a menu's highlight the way Qt's arrows pick an item when none is highlighted: Down
// the first item they stop on, Up the last. The arrow itself does it, so the item, the
// submenu left closed and what screen readers are told are all the arrow's.
void highlightFromNothing(QMenu &menu, Qt::Key arrow)
{
    if (menu.activeAction())
        menu.setActiveAction(nullptr);
    QKeyEvent press(QEvent::KeyPress, arrow, Qt::NoModifier);
    QCoreApplication::sendEvent(&menu, &press);
}

// See followMenusFromTheKeyboard. Sees the whole application's events, as menus of the
// window open from anywhere in it, and acts only on menus of the bar's window.
class MenuNavigation final : public QObject {
public:
    explicit MenuNavigation(QMenuBar &bar) : QObject(&bar), m_bar(bar)
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            // A popup is a window of its own: its widgets never count.
            if (now && now != &m_bar && now->window() == m_bar.window())
                m_lastFocus = now;
        });
        connect(&bar, &QMenuBar::triggered, this, &MenuNavigation::giveFocusBack);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Comes before the key press, and alone for a key that a shortcut takes.
            m_fromKeyboard = true;
            return false;
        case QEvent::KeyPress:
            m_fromKeyboard = true;
            if (QMenu *menu = windowMenu(watched))
                return homeOrEnd(*menu, *static_cast<QKeyEvent *>(event));
            return false;
        case QEvent::ContextMenu:
            m_fromKeyboard =
                static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard;
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            // Qt itself sends mouse moves as widgets appear under a still pointer.
            if (event->spontaneous())
                m_fromKeyboard = false;
            return false;
        case QEvent::Show:
            if (QMenu *menu = windowMenu(watched); menu && m_fromKeyboard)
                highlightFirstLater(*menu);
            return false;
        case QEvent::Hide:
            if (QMenu *menu = windowMenu(watched))
                reportHeadLater(*menu);
            return false;
        default:
            return false;
        }
    }

private:
    // The object as a menu of the bar's window, or nullptr.
    QMenu *windowMenu(QObject *object) const
    {
        auto *menu = qobject_cast<QMenu *>(object);
        if (!menu || !menu->isWindow())
            return nullptr;
        const QWidget *owner = menu->parentWidget();
        const QWidget *window = owner ? owner->window() : QApplication::activeWindow();
        return window == m_bar.window() ? menu : nullptr;
    }

    static bool homeOrEnd(QMenu &menu, const QKeyEvent &key)
    {
        if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier ||
            (key.key() != Qt::Key_Home && key.key() != Qt::Key_End))
            return false;
        // A menu that scrolls takes these keys itself: it scrolls to its end and highlights.
        if (menu.style()->styleHint(QStyle::SH_Menu_Scrollable, nullptr, &menu))
            return false;
        highlightFromNothing(menu, key.key() == Qt::Key_Home ? Qt::Key_Down : Qt::Key_Up);
        return true;
    }

    // Once whatever opened the menu is done (Qt's bar highlights its menus' first items
    // itself, after showing them) and the windows have settled, a menu with nothing
    // highlighted gets its first item. A popup's window takes the keyboard from its host,
    // and the host is reported as activated again soon after: a reader that had already
    // gone into the menu would then leave it to read the host window out.
    static void highlightFirstLater(QMenu &menu)
    {
        QTimer::singleShot(kPopupSettleMs, &menu, [opened = QPointer<QMenu>(&menu)] {
            if (opened && opened->isVisible() && !opened->activeAction())
                highlightFromNothing(*opened, Qt::Key_Down);
        });
    }

    // A closed submenu leaves its head highlighted in the menu below, which Qt does not
    // report: a reader would stay on the item that was left. Checked once the close is
    // done, so that a whole chain closing after a choice reports nothing.
    void reportHeadLater(QMenu &closed)
    {
        QMetaObject::invokeMethod(
            this,
            [closed = QPointer<QMenu>(&closed)] {
                auto *below = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (!closed || closed->isVisible() || !below ||
                    below->activeAction() != closed->menuAction())
                    return;
                // As Qt reports an item its arrows reach.
                QAccessibleEvent focus(below, QAccessible::Focus);
                focus.setChild(int(below->actions().indexOf(closed->menuAction())));
                QAccessible::updateAccessibility(&focus);
            },
            Qt::QueuedConnection);
    }

    // A menu opened while the bar was in keyboard mode (after an Escape out of another
    // menu, say) leaves the focus on the bar, or on nothing, once an item is chosen, with
    // nothing on the bar highlighted: keys then go nowhere visible, and a reader stays on
    // the item that was chosen. The focus goes back where it was before the bar took it,
    // as after any other choice.
    void giveFocusBack()
    {
        // The bar reports the choice once its menus have closed, and after the item's own
        // handlers: the focus lands before anything said of the choice from the event
        // loop (a toggle's new state).
        QWidget *focus = QApplication::focusWidget();
        if (QApplication::activePopupWidget() || (focus && focus != &m_bar) ||
            m_bar.activeAction() || QApplication::activeWindow() != m_bar.window() ||
            !m_lastFocus || !m_lastFocus->isVisible() || !m_lastFocus->isEnabled())
            return;
        m_lastFocus->setFocus(Qt::PopupFocusReason);
    }

    QMenuBar &m_bar;
    bool m_fromKeyboard = false;
    QPointer<QWidget> m_lastFocus; // the last widget of the window with the focus, not the bar
};

} // namespace

void showKeyboardHighlight(QMenuBar &bar)
{
    auto *style = new KeyboardHighlightStyle(QApplication::style()->name());
    style->setParent(&bar);
    bar.setStyle(style);
    new MenuKeys(bar, style);
}

QObject *followMenusFromTheKeyboard(QMenuBar &bar)
{
    return new MenuNavigation(bar);
}

void toggleKeyboardMode(QMenuBar &bar)
{
    // Qt has no public call for the bar's keyboard mode; a lone Alt tap toggles it. The
    // bar watches its window for the Alt key's press and then for its release.
    QWidget *window = bar.window();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
}

} // namespace zembra::detail
