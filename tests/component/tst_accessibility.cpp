// What the component gives assistive technology for its items, read in process through
// Qt's accessibility API, and F10. The end-to-end test reads the same over AT-SPI and sees
// the state-change events, which Qt raises only while a screen reader's bridge is on.
#include "../support/zembrahost.h"
#include "zembra/keytable.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <vector>

using testsupport::Host;
using zembra::ItemDescription;

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void itemsReadAsDesigned_data();
    void itemsReadAsDesigned();
    void everyEntryHasItsPlaceInItsMenu();
    void headsSayTheyOpenAMenu();
    void choosingACheckItemPutsItsNewStateIntoWords();
    void f10TogglesKeyboardModeUnlessAnItemOwnsIt();
};

void TestAccessibility::itemsReadAsDesigned_data()
{
    QTest::addColumn<ItemDescription>("item");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<QString>("key");
    // The key binding as AT-SPI carries it, "access letter;path of access keys;shortcut"
    // in GTK's syntax: the form screen readers there parse and speak.
    QTest::addColumn<QString>("binding");

    const auto row = [](const char *tag, ItemDescription item, const char *name,
                        QAccessible::Role role, bool checkable, bool checked, bool disabled,
                        const char *key, const char *binding) {
        item.parent = "keyMenu";
        QTest::newRow(tag) << item << QString::fromUtf8(name) << int(role) << checkable
                           << checked << disabled << QString::fromUtf8(key)
                           << QString::fromUtf8(binding);
    };
    row("plain item: access key, no shortcut", {.caption = "&Close"}, "Close",
        QAccessible::MenuItem, false, false, false, "Alt+C", "c;<Alt>m:c;");
    row("shortcut wins over the access key",
        {.caption = "&Save", .shift = zembra::keys::Ctrl, .keyCode = 'S'}, "Save",
        QAccessible::MenuItem, false, false, false, "Ctrl+S", "s;<Alt>m:s;<Control>s");
    row("&& is a literal ampersand", {.caption = "Find && &Replace"}, "Find & Replace",
        QAccessible::MenuItem, false, false, false, "Alt+R", "r;<Alt>m:r;");
    row("modifiers in GTK's order, a named key",
        {.caption = "Find S&ymbol", .shift = zembra::keys::Ctrl | zembra::keys::Alt | zembra::keys::Shift,
         .keyCode = zembra::keys::F12},
        "Find Symbol", QAccessible::MenuItem, false, false, false, "Ctrl+Alt+Shift+F12",
        "y;<Alt>m:y;<Shift><Control><Alt>F12");
    row("no access letter: a shortcut alone, no path",
        {.caption = "Full Screen", .shift = zembra::keys::Alt | zembra::keys::Shift,
         .keyCode = zembra::keys::Enter},
        "Full Screen", QAccessible::MenuItem, false, false, false, "Alt+Shift+Return",
        ";;<Shift><Alt>Return");
    row("check item, off", {.style = zembra::StyleCheck, .caption = "Build"}, "Build",
        QAccessible::CheckBox, true, false, false, "", "");
    row("check item, on", {.style = zembra::StyleCheck, .caption = "Table", .checked = 1},
        "Table", QAccessible::CheckBox, true, true, false, "", "");
    row("disabled item",
        {.caption = "&Paste", .shift = zembra::keys::Ctrl, .keyCode = 'V', .enabled = false},
        "Paste", QAccessible::MenuItem, false, false, true, "Ctrl+V", "p;<Alt>m:p;<Control>v");
    row("separator: no name, never enabled", {.style = zembra::StyleSeparator}, "",
        QAccessible::Separator, false, false, true, "", "");
}

void TestAccessibility::itemsReadAsDesigned()
{
    QFETCH(ItemDescription, item);
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(bool, checkable);
    QFETCH(bool, checked);
    QFETCH(bool, disabled);
    QFETCH(QString, key);
    QFETCH(QString, binding);
    Host host;
    host.add({.key = "keyMenu", .caption = "&Menu"});
    const qint32 index = host.add(item);

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(host.zembra->action(index));
    QVERIFY(iface && iface->isValid());
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(int(iface->role()), role);
    const QAccessible::State state = iface->state();
    QCOMPARE(bool(state.checkable), checkable);
    QCOMPARE(bool(state.checked), checked);
    QCOMPARE(bool(state.disabled), disabled);
    QCOMPARE(iface->text(QAccessible::Accelerator), key);
    auto *actions = iface->actionInterface();
    QVERIFY(actions);
    if (item.style == zembra::StyleSeparator) {
        QVERIFY(actions->actionNames().isEmpty());
    } else {
        QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        QCOMPARE(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction())
                     .join(u';'),
                 binding);
    }
}

void TestAccessibility::everyEntryHasItsPlaceInItsMenu()
{
    // Qt's own menu interface gives a check box no place among its siblings; a reader
    // then cannot say "2 of 4" or walk from it to its neighbours.
    Host host;
    const qint32 title = host.add({.key = "keyView", .caption = "&View"});
    const std::vector<qint32> entries = {
        host.add({.parent = "keyView", .caption = "&Code"}),
        host.add({.parent = "keyView", .style = zembra::StyleCheck, .caption = "Build"}),
        host.add({.parent = "keyView", .style = zembra::StyleSeparator}),
        host.add({.parent = "keyView", .style = zembra::StyleCheck, .caption = "Table",
                  .checked = 1}),
    };
    QAccessibleInterface *head = QAccessible::queryAccessibleInterface(host.zembra->action(title));
    QVERIFY(head);
    QCOMPARE(head->childCount(), 1);
    QAccessibleInterface *menu = head->child(0);
    QVERIFY(menu);
    QCOMPARE(menu->object(), host.zembra->submenu(title));
    QCOMPARE(menu->role(), QAccessible::PopupMenu);
    QCOMPARE(menu->parent(), head);
    QCOMPARE(menu->childCount(), int(entries.size()));
    for (int i = 0; i < int(entries.size()); ++i) {
        QAccessibleInterface *entry =
            QAccessible::queryAccessibleInterface(host.zembra->action(entries[size_t(i)]));
        QCOMPARE(menu->child(i), entry);
        QCOMPARE(menu->indexOfChild(entry), i);
        QCOMPARE(entry->parent(), menu);
    }
    // The title itself sits on the bar, first.
    QAccessibleInterface *bar = head->parent();
    QVERIFY(bar);
    QCOMPARE(bar->object(), host.zembra->menuBarWidget());
    QCOMPARE(bar->indexOfChild(head), 0);
}

void TestAccessibility::headsSayTheyOpenAMenu()
{
    // A reader announces no role for a menu item; without these words a head sounds like
    // an item that does something.
    Host host;
    const qint32 title = host.add({.key = "keyFile", .caption = "&File"});
    const qint32 head = host.add({.parent = "keyFile", .key = "keyNew", .caption = "&New"});
    const qint32 item = host.add({.parent = "keyNew", .caption = "&Project..."});
    const auto description = [&](qint32 index) {
        return QAccessible::queryAccessibleInterface(host.zembra->action(index))
            ->text(QAccessible::Description);
    };
    QCOMPARE(description(title), QStringLiteral("menu"));
    QCOMPARE(description(head), QStringLiteral("submenu"));
    QCOMPARE(description(item), QString());
}

void TestAccessibility::choosingACheckItemPutsItsNewStateIntoWords()
{
    // Chosen from its menu, the item has left the screen before its mark changes: the
    // bar's notification says the new state (readers hear it as it shows itself).
    Host host;
    host.add({.key = "keyView", .caption = "&View"});
    host.add({.parent = "keyView", .key = "keyToolbars", .caption = "&Toolbars"});
    const qint32 build = host.add({.parent = "keyToolbars", .style = zembra::StyleCheck,
                                   .caption = "&Build"});
    const auto said = [&]() -> QString {
        QObject *anchor = host.zembra->menuBarWidget()->findChild<QObject *>(
            QStringLiteral("zembraAnnouncement"), Qt::FindDirectChildrenOnly);
        if (!anchor)
            return QStringLiteral("(nothing)");
        QAccessibleInterface *notice = QAccessible::queryAccessibleInterface(anchor);
        return notice && notice->role() == QAccessible::Notification
                   ? notice->text(QAccessible::Name)
                   : QStringLiteral("(no notification)");
    };
    host.zembra->action(build)->setChecked(true); // by the program: no words
    QCOMPARE(said(), QStringLiteral("(nothing)"));
    host.zembra->action(build)->trigger();
    QTRY_COMPARE(said(), QStringLiteral("Build not checked"));
    host.zembra->action(build)->trigger();
    QTRY_COMPARE(said(), QStringLiteral("Build checked"));
}

void TestAccessibility::f10TogglesKeyboardModeUnlessAnItemOwnsIt()
{
    Host host;
    const qint32 file = host.add({.key = "keyFile", .caption = "&File"});
    host.add({.parent = "keyFile", .caption = "&Close"});
    QVERIFY(host.showActive());
    host.edit->setFocus();
    QMenuBar *bar = host.zembra->menuBarWidget();

    QTest::keyClick(host.edit, Qt::Key_F10);
    QTRY_VERIFY(bar->hasFocus());
    QCOMPARE(bar->activeAction(), host.zembra->action(file));
    QTest::keyClick(bar, Qt::Key_F10);
    QTRY_VERIFY(host.edit->hasFocus());
    QCOMPARE(bar->activeAction(), nullptr);

    // An item with F10 as its shortcut takes the key; the bar stays as it was.
    int chosen = 0;
    const qint32 refresh = host.add({.parent = "keyFile", .caption = "&Refresh",
                                     .keyCode = zembra::keys::F10});
    connect(host.zembra, &zembra::Zembra::ItemClick, this, [&](qint32 index) {
        QCOMPARE(index, refresh);
        ++chosen;
    });
    QTest::keyClick(host.edit, Qt::Key_F10);
    QCOMPARE(chosen, 1);
    QVERIFY(host.edit->hasFocus());
    QCOMPARE(bar->activeAction(), nullptr);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
