// The demo's window built from stock Qt parts only: a QMenuBar filled from the demo's own
// menu rows and a plain QLineEdit. The screen-reader test walks it exactly as it walks the
// demo, to show what a reader says for Qt's own menus.
#include "menu/menurows.h"
#include "zembra/keytable.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <vector>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Form1"));
    auto *text = new QLineEdit(QStringLiteral("Text1"), &window);
    text->setAccessibleName(QStringLiteral("Click log"));
    text->setAccessibleDescription(
        QStringLiteral("The menu items you chose, one line each, newest first"));
    text->setGeometry(72, 96, 161, 57);
    text->setMaxLength(1 << 30);

    // Each row's place: the bar, or the menu of the row named as its parent.
    QHash<QString, QAction *> heads;
    std::vector<QAction *> actions;
    const auto rows = menu::menuRows();
    for (const menu::MenuRow &row : rows) {
        const zembra::ItemDescription &item = row.item;
        QAction *action = nullptr;
        const bool onBar = item.parent.isInteger();
        auto container = [&]() -> QMenu * {
            QAction *head = heads.value(item.parent.toString());
            if (!head->menu())
                head->setMenu(new QMenu(&window));
            return head->menu();
        };
        if (item.style == zembra::StyleSeparator) {
            action = container()->addSeparator();
        } else if (onBar) {
            action = window.menuBar()->addMenu(new QMenu(item.caption, &window));
        } else {
            action = new QAction(item.caption, &window);
            if (const auto keys = zembra::shortcutFor(item.shift, item.keyCode))
                action->setShortcut(*keys);
            action->setCheckable(item.style == zembra::StyleCheck);
            action->setChecked(item.checked == 1);
            action->setEnabled(item.enabled);
            action->setVisible(item.visible);
            container()->addAction(action);
        }
        if (!item.key.isEmpty())
            heads.insert(item.key, action);
        const int index = int(actions.size()) + 1;
        actions.push_back(action);
        QObject::connect(action, &QAction::triggered, text, [=] {
            text->setText(QStringLiteral("Menu Item (%1) = %2\r\n")
                              .arg(index, 2, 10, QLatin1Char('0'))
                              .arg(action->text()) +
                          text->text());
            text->setCursorPosition(0);
        });
    }
    window.resize(424, 213 + window.menuBar()->sizeHint().height());
    text->setFocus();
    window.show();
    return application.exec();
}
