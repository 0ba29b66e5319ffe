// A main window hosting the component and a text box, the way a program does; used by
// every test and the benchmarks.
#pragma once

#include "designed.h"
#include "layout.h"
#include "windowsleft.h"
#include "zembra/zembra.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include <memory>

namespace testsupport {

inline zembra::SavedSettings designedSettings()
{
    return app::zembra1Settings();
}

struct Host {
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    QWidget *client = new QWidget;
    zembra::Zembra *zembra = nullptr;
    QLineEdit *edit = nullptr;

    Host()
    {
        window->setCentralWidget(client);
        zembra = new zembra::Zembra(client, designedSettings());
        zembra->setGeometry(app::layout::zembra1);
        edit = new QLineEdit(QStringLiteral("text"), client);
        edit->setGeometry(app::layout::text1);
        window->resize(app::layout::clientArea.width(), app::layout::clientArea.height() + 27);
    }

    zembra::MenuItemsRef items() const { return zembra->MenuItems(); }

    // Adds one item; returns its index.
    qint32 add(const zembra::ItemDescription &item)
    {
        return items()->Add(item).toInteger();
    }

    // Shows the window and makes it active: shortcuts and access keys need that. Returns
    // false when the window never became active; callers QVERIFY it.
    [[nodiscard]] bool showActive()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        return QTest::qWaitForWindowActive(window.get());
    }
};

} // namespace testsupport
