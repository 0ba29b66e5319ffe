// A main window with a zembra::MenuBar and a text box, the way a Qt program uses the bar;
// used by the tests of the bar and of the parts behind it.
#pragma once

#include "windowsleft.h"
#include "zembra/menubar.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <memory>

namespace testsupport {

struct MenuBarWindow {
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    QLineEdit *edit = new QLineEdit(QStringLiteral("text"));
    zembra::MenuBar *bar = new zembra::MenuBar(window.get());

    MenuBarWindow()
    {
        window->setCentralWidget(edit);
        window->resize(400, 200);
    }

    // Shows the window and makes it active: shortcuts and access keys need that. Returns
    // false when the window never became active; callers QVERIFY it.
    [[nodiscard]] bool showActive()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        return QTest::qWaitForWindowActive(window.get());
    }

    // Shows the window, active, with the focus in the text box; callers QVERIFY it.
    [[nodiscard]] bool showWithFocusInBox()
    {
        if (!showActive())
            return false;
        edit->setFocus();
        return QTest::qWaitFor([this] { return edit->hasFocus(); });
    }

    // The title at `position` on the bar.
    QAction *title(int position) const { return bar->menuBar()->actions().at(position); }
    // The menu of the item with this number.
    QMenu *submenu(qint32 number) const { return bar->item(number)->menu(); }
    // The number of the item a signal spy of itemChosen caught.
    qint32 numberOf(const QVariant &chosen) const { return bar->number(chosen.value<QAction *>()); }
};

} // namespace testsupport
