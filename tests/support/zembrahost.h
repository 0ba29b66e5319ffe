// A main window hosting the component and a text box, the way a program does.
#pragma once

#include "zembra/zembra.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include <memory>

namespace testsupport {

inline zembra::SavedSettings designedSettings()
{
    return {1508, 661, {QStringLiteral("MS Sans Serif"), 8.25, 400, 178, false, false, false}};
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
        edit = new QLineEdit(QStringLiteral("text"), client);
        edit->setGeometry(72, 96, 161, 57);
        window->resize(424, 240);
    }

    zembra::MenuItemsRef items() const { return zembra->MenuItems(); }

    void add(const zembra::Variant &parent, const QString &key, int style,
             const QString &caption, int shift = 0, int keyCode = 0, int checked = 0,
             bool enabled = true, bool visible = true)
    {
        items()->Add(parent, key, style, caption, nullptr, shift, keyCode, checked, enabled,
                     visible);
    }

    // Shows the window and makes it active: shortcuts and access keys need that.
    bool showActive()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        return QTest::qWaitForWindowActive(window.get());
    }
};

} // namespace testsupport
