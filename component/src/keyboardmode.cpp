#include "keyboardmode.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace zembra::detail {

namespace {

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
};

} // namespace

void showKeyboardHighlight(QMenuBar &bar)
{
    auto *style = new KeyboardHighlightStyle(QApplication::style()->name());
    style->setParent(&bar);
    bar.setStyle(style);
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
