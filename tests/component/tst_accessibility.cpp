// What the component gives assistive technology for its items, read in process through
// Qt's accessibility API, and F10. The end-to-end test reads the same over AT-SPI and sees
// the state-change events, which Qt raises only while a screen reader's bridge is on.
#include "../support/menubarwindow.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <vector>

using Host = testsupport::MenuBarWindow;
using zembra::ItemKind;
using zembra::ItemOptions;
using zembra::MenuBar;

// Lets ItemOptions travel as a column of test data, which Qt Test stores through the metatype
// system. The macro has to stand outside any namespace, with the full type name.
Q_DECLARE_METATYPE(zembra::ItemOptions)

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testsupport::verifyNoWindowLeft(); }
    void itemsReadAsDesigned_data();
    void itemsReadAsDesigned();
    void everyEntryHasItsPlaceInItsMenu();
    void headsSayTheyOpenAMenu();
    void choosingACheckItemPutsItsNewStateIntoWords();
    void f10TogglesKeyboardModeUnlessAnItemOwnsIt();
    void pressChoosesOnlyWhatCanBeChosen();
    void groupsReadAsRadioItems_data();
    void groupsReadAsRadioItems();
    void shortcutBindingForEveryKey_data();
    void shortcutBindingForEveryKey();
    void emptySubmenuIsInTheTree();
};

void TestAccessibility::itemsReadAsDesigned_data()
{
    QTest::addColumn<ItemOptions>("item");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<QString>("key");
    // The key binding as AT-SPI carries it, "access letter;path of access keys;shortcut"
    // in GTK's syntax: the form screen readers there parse and speak.
    QTest::addColumn<QString>("binding");

    // Fixes the order of the columns in one place: the values streamed here must match the
    // addColumn calls above in number, order and type. The role goes as an int to match its
    // column.
    const auto row = [](const char *tag, const ItemOptions &item, const char *name,
                        QAccessible::Role role, bool checkable, bool checked, bool disabled,
                        const char *key, const char *binding) {
        QTest::newRow(tag) << item << QString::fromUtf8(name) << int(role) << checkable
                           << checked << disabled << QString::fromUtf8(key)
                           << QString::fromUtf8(binding);
    };
    using Key = QKeySequence;
    // The parts are the letter c, the path <Alt>m:c through the &Menu title that the test puts
    // above the item, and an empty shortcut, hence the semicolon at the end.
    row("plain item: access key, no shortcut", {.text = "&Close"}, "Close",
        QAccessible::MenuItem, false, false, false, "Alt+C", "c;<Alt>m:c;");
    // The shortcut takes the place of Alt+S in the accelerator text only; the binding carries
    // letter, path and shortcut side by side.
    row("shortcut wins over the access key",
        {.text = "&Save", .shortcuts = {Key(Qt::CTRL | Qt::Key_S)}}, "Save",
        QAccessible::MenuItem, false, false, false, "Ctrl+S", "s;<Alt>m:s;<Control>s");
    row("&& is a literal ampersand", {.text = "Find && &Replace"}, "Find & Replace",
        QAccessible::MenuItem, false, false, false, "Alt+R", "r;<Alt>m:r;");
    // The accelerator text has the modifiers as Ctrl, Alt, Shift and the binding as Shift,
    // Control, Alt, so one cannot be made from the other by swapping names alone.
    row("modifiers in GTK's order, a named key",
        {.text = "Find S&ymbol", .shortcuts = {Key(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_F12)}},
        "Find Symbol", QAccessible::MenuItem, false, false, false, "Ctrl+Alt+Shift+F12",
        "y;<Alt>m:y;<Shift><Control><Alt>F12");
    // Without an ampersand in the text the first two parts are empty but keep their places, so the
    // shortcut is still the third.
    row("no access letter: a shortcut alone, no path",
        {.text = "Full Screen", .shortcuts = {Key(Qt::ALT | Qt::SHIFT | Qt::Key_Return)}},
        "Full Screen", QAccessible::MenuItem, false, false, false, "Alt+Shift+Return",
        ";;<Shift><Alt>Return");
    // With neither letter nor shortcut the joined binding is empty; three empty parts would read
    // ;; instead.
    row("check item, off", {.kind = ItemKind::Check, .text = "Build"}, "Build",
        QAccessible::CheckBox, true, false, false, "", "");
    row("check item, on", {.kind = ItemKind::Check, .text = "Table", .checked = true},
        "Table", QAccessible::CheckBox, true, true, false, "", "");
    row("disabled item",
        {.text = "&Paste", .shortcuts = {Key(Qt::CTRL | Qt::Key_V)}, .enabled = false},
        "Paste", QAccessible::MenuItem, false, false, true, "Ctrl+V", "p;<Alt>m:p;<Control>v");
    row("separator: no name, never enabled", {.kind = ItemKind::Separator}, "",
        QAccessible::Separator, false, false, true, "", "");
}

void TestAccessibility::itemsReadAsDesigned()
{
    QFETCH(ItemOptions, item);
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(bool, checkable);
    QFETCH(bool, checked);
    QFETCH(bool, disabled);
    QFETCH(QString, key);
    QFETCH(QString, binding);
    Host host;
    QAction *added = host.bar->add(host.bar->addMenu(QStringLiteral("&Menu")), item);

    // Qt keeps the interface in its cache and owns it, so the test must not delete it.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(added);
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
    if (item.kind == ItemKind::Separator) {
        QVERIFY(actions->actionNames().isEmpty());
    } else {
        // Check items and the disabled item offer press alone as well: there is no separate toggle
        // action, and being disabled does not remove press.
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
    QAction *title = host.bar->addMenu(QStringLiteral("&View"));
    // Check items stand second and last with a separator between them, so a count that skipped
    // either kind would shift the places: Table is child 3 because Build and the separator are
    // counted.
    const std::vector<QAction *> entries = {
        host.bar->addItem(title, QStringLiteral("&Code")),
        host.bar->addCheckItem(title, QStringLiteral("Build")),
        host.bar->addSeparator(title),
        host.bar->addCheckItem(title, QStringLiteral("Table"), true),
    };
    QAccessibleInterface *head = QAccessible::queryAccessibleInterface(title);
    QVERIFY(head);
    QCOMPARE(head->childCount(), 1);
    QAccessibleInterface *menu = head->child(0);
    QVERIFY(menu);
    QCOMPARE(menu->object(), title->menu());
    QCOMPARE(menu->role(), QAccessible::PopupMenu);
    QCOMPARE(menu->parent(), head);
    QCOMPARE(menu->childCount(), int(entries.size()));
    for (int i = 0; i < int(entries.size()); ++i) {
        QAccessibleInterface *entry =
            QAccessible::queryAccessibleInterface(entries[size_t(i)]);
        // Compares pointers: walking down from the menu and asking for the action directly must
        // give the same interface object, not just an equal one.
        QCOMPARE(menu->child(i), entry);
        QCOMPARE(menu->indexOfChild(entry), i);
        QCOMPARE(entry->parent(), menu);
    }
    // The title itself sits on the bar, first.
    QAccessibleInterface *bar = head->parent();
    QVERIFY(bar);
    QCOMPARE(bar->object(), host.bar->menuBar());
    QCOMPARE(bar->indexOfChild(head), 0);
}

void TestAccessibility::headsSayTheyOpenAMenu()
{
    // A reader announces no role for a menu item; without these words a head sounds like
    // an item that does something.
    Host host;
    QAction *title = host.bar->addMenu(QStringLiteral("&File"));
    QAction *head = host.bar->addItem(title, QStringLiteral("&New"));
    // &New was added as a plain item and becomes a head only through this child; its description,
    // read afterwards, must follow.
    QAction *item = host.bar->addItem(head, QStringLiteral("&Project..."));
    const auto description = [](QAction *action) {
        return QAccessible::queryAccessibleInterface(action)->text(QAccessible::Description);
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
    QAction *toolbars = host.bar->addItem(host.bar->addMenu(QStringLiteral("&View")),
                                          QStringLiteral("&Toolbars"));
    QAction *build = host.bar->addCheckItem(toolbars, QStringLiteral("&Build"));
    // Looks the anchor up afresh each time, as it does not exist until the first announcement. The
    // two texts in brackets keep a missing anchor apart from one with the wrong role in a failure
    // message.
    const auto said = [&]() -> QString {
        QObject *anchor = host.bar->menuBar()->findChild<QObject *>(
            QStringLiteral("zembraAnnouncement"), Qt::FindDirectChildrenOnly);
        if (!anchor)
            return QStringLiteral("(nothing)");
        QAccessibleInterface *notice = QAccessible::queryAccessibleInterface(anchor);
        return notice && notice->role() == QAccessible::Notification
                   ? notice->text(QAccessible::Name)
                   : QStringLiteral("(no notification)");
    };
    // setChecked changes the mark without emitting triggered, while trigger emits it; that is how
    // a choice differs from a change by the program.
    build->setChecked(true); // by the program: no words
    QCOMPARE(said(), QStringLiteral("(nothing)"));
    // The item is on by now, so the first trigger turns it off. The words come later through the
    // event loop, so the check waits for them.
    build->trigger();
    QTRY_COMPARE(said(), QStringLiteral("Build not checked"));
    build->trigger();
    QTRY_COMPARE(said(), QStringLiteral("Build checked"));
}

void TestAccessibility::f10TogglesKeyboardModeUnlessAnItemOwnsIt()
{
    Host host;
    QAction *file = host.bar->addMenu(QStringLiteral("&File"));
    host.bar->addItem(file, QStringLiteral("&Close"));
    // A widget reports focus only while its window is active, so the focus checks below depend on
    // this.
    QVERIFY(host.showActive());
    host.edit->setFocus();
    QMenuBar *bar = host.bar->menuBar();

    QTest::keyClick(host.edit, Qt::Key_F10);
    QTRY_VERIFY(bar->hasFocus());
    QCOMPARE(bar->activeAction(), file);
    // Sent to the bar, since it holds the focus now. The same key there has to give the focus back
    // to the edit and clear the highlighted title.
    QTest::keyClick(bar, Qt::Key_F10);
    QTRY_VERIFY(host.edit->hasFocus());
    QCOMPARE(bar->activeAction(), nullptr);

    // An item with F10 as its shortcut takes the key; the bar stays as it was.
    int chosen = 0;
    QAction *refresh = host.bar->addItem(file, QStringLiteral("&Refresh"), QKeySequence(Qt::Key_F10));
    // A failed QCOMPARE in a lambda leaves only the lambda. The counter then stays 0, and the
    // check after the key press fails as well.
    connect(host.bar, &MenuBar::itemChosen, this, [&](QAction *item) {
        QCOMPARE(item, refresh);
        ++chosen;
    });
    QTest::keyClick(host.edit, Qt::Key_F10);
    QCOMPARE(chosen, 1);
    QVERIFY(host.edit->hasFocus());
    QCOMPARE(bar->activeAction(), nullptr);
}

void TestAccessibility::pressChoosesOnlyWhatCanBeChosen()
{
    // A reader's press is a choice like any other: not for an item in the menu of a
    // disabled head, though the item itself is enabled.
    Host host;
    QAction *title = host.bar->addMenu(QStringLiteral("&Edit"));
    QAction *head = host.bar->addItem(title, QStringLiteral("&More"));
    QAction *item = host.bar->addItem(head, QStringLiteral("&It"));
    QSignalSpy chosen(host.bar, &MenuBar::itemChosen);
    // The interface is taken once, before the head is disabled, so whether the item can be chosen
    // has to be worked out at each press.
    QAccessibleActionInterface *actions =
        QAccessible::queryAccessibleInterface(item)->actionInterface();
    QVERIFY(actions);

    head->setEnabled(false);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(chosen.size(), 0);
    head->setEnabled(true);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(chosen.size(), 1);
}

void TestAccessibility::groupsReadAsRadioItems_data()
{
    QTest::addColumn<int>("policy"); // QActionGroup::ExclusionPolicy
    QTest::addColumn<bool>("byOption"); // joined through ItemOptions::group, else by the program
    QTest::addColumn<int>("role");

    using Policy = QActionGroup::ExclusionPolicy;
    for (const bool byOption : {true, false}) {
        const char *how = byOption ? "group given to add()" : "group joined afterwards";
        QTest::addRow("exclusive, %s", how) << int(Policy::Exclusive) << byOption << int(QAccessible::RadioButton);
        QTest::addRow("exclusive but optional, %s", how)
            << int(Policy::ExclusiveOptional) << byOption << int(QAccessible::RadioButton);
        QTest::addRow("not exclusive: check boxes, %s", how)
            << int(Policy::None) << byOption << int(QAccessible::CheckBox);
    }
}

void TestAccessibility::groupsReadAsRadioItems()
{
    QFETCH(int, policy);
    QFETCH(bool, byOption);
    QFETCH(int, role);
    Host host;
    // The group has no parent and, declared after host, is destroyed before it; QActionGroup lets
    // go of its actions then.
    QActionGroup group(nullptr);
    group.setExclusionPolicy(QActionGroup::ExclusionPolicy(policy));
    QAction *zoom = host.bar->addMenu(host.bar->addMenu(QStringLiteral("&View")), QStringLiteral("&Zoom"));
    QList<QAction *> levels;
    for (const char *level : {"50%", "100%", "200%"}) {
        const bool on = qstrcmp(level, "100%") == 0;
        // The first way names no kind, yet read() expects a checkable item, so the group alone has
        // to bring that. The second way adds a check item first, and its role has to follow the
        // group it joins later.
        QAction *added = byOption
            ? host.bar->add(zoom, {.text = QString::fromLatin1(level), .checked = on, .group = &group})
            : host.bar->addCheckItem(zoom, QString::fromLatin1(level), on);
        if (!byOption)
            group.addAction(added);
        levels << added;
    }
    // Gives two digits per level, checkable then checked, or the first wrong role in place of
    // them. So 10 11 10 means three checkable items with only 100% on.
    const auto read = [&] {
        QStringList states;
        for (QAction *level : levels) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(level);
            if (int(iface->role()) != role)
                return QStringLiteral("role %1").arg(int(iface->role()));
            states << QString::number(int(iface->state().checkable)) +
                          QString::number(int(iface->state().checked));
        }
        return states.join(u' ');
    };
    QCOMPARE(read(), "10 11 10");
    levels[2]->trigger();
    // With either exclusive policy 100% goes off when 200% goes on; without exclusion both stay
    // on. ExclusiveOptional differs in letting the checked item be turned off again, which is not
    // tried here.
    const bool exclusive = policy != int(QActionGroup::ExclusionPolicy::None);
    QCOMPARE(read(), exclusive ? "10 10 11" : "10 11 11");
    // The change is put into words as for a check item, once the event loop has run.
    QObject *anchor = nullptr;
    // The macro evaluates its argument again until it is true, so the assignment repeats the
    // search and leaves the object found in anchor for the next check.
    QTRY_VERIFY(anchor = host.bar->menuBar()->findChild<QObject *>(
                    QStringLiteral("zembraAnnouncement"), Qt::FindDirectChildrenOnly));
    // One choice changes two marks in an exclusive group, but the words must name the item that
    // was chosen, not 100% going off.
    QTRY_COMPARE(QAccessible::queryAccessibleInterface(anchor)->text(QAccessible::Name),
                 "200% checked");
}

void TestAccessibility::shortcutBindingForEveryKey_data()
{
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<QString>("accelerator"); // the binding's last part, GTK's syntax

    using Key = QKeySequence;
    QTest::newRow("Ctrl++") << Key(Qt::CTRL | Qt::Key_Plus) << "<Control>plus";
    QTest::newRow("Ctrl+-") << Key(Qt::CTRL | Qt::Key_Minus) << "<Control>minus";
    QTest::newRow("Ctrl+/") << Key(Qt::CTRL | Qt::Key_Slash) << "<Control>slash";
    QTest::newRow("Ctrl+0") << Key(Qt::CTRL | Qt::Key_0) << "<Control>0";
    QTest::newRow("Pause alone") << Key(Qt::Key_Pause) << "Pause";
    QTest::newRow("Print") << Key(Qt::Key_Print) << "Print";
    QTest::newRow("Ctrl+Shift+S in GTK's order") << Key(Qt::CTRL | Qt::SHIFT | Qt::Key_S) << "<Shift><Control>s";
    QTest::newRow("Meta+E") << Key(Qt::META | Qt::Key_E) << "<Super>e";
    QTest::newRow("Alt+F4") << Key(Qt::ALT | Qt::Key_F4) << "<Alt>F4";
    QTest::newRow("F35") << Key(Qt::Key_F35) << "F35";
    QTest::newRow("Ctrl+Page Down") << Key(Qt::CTRL | Qt::Key_PageDown) << "<Control>Page_Down";
    QTest::newRow("Ctrl+[") << Key(Qt::CTRL | Qt::Key_BracketLeft) << "<Control>bracketleft";
    QTest::newRow("Ctrl+;") << Key(Qt::CTRL | Qt::Key_Semicolon) << "<Control>semicolon";
    QTest::newRow("Ctrl+`") << Key(Qt::CTRL | Qt::Key_QuoteLeft) << "<Control>grave";
    // The key is Qt::Key_Plus as in the first row; the keypad modifier turns plus into KP_Add and
    // gets no name of its own among the modifiers.
    QTest::newRow("keypad +") << Key(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus)) << "<Control>KP_Add";
    QTest::newRow("keypad Enter") << Key(Qt::Key_Enter) << "KP_Enter";
    // Key_Adiaeresis is the capital letter, code point 00C4; the binding holds the small letter,
    // 00E4, just as Key_S gives s.
    QTest::newRow("a letter beyond ASCII by its code point")
        << Key(Qt::CTRL | Qt::Key_Adiaeresis) << "<Control>U00E4";
    QTest::newRow("a media key") << Key(Qt::Key_MediaPlay) << "XF86AudioPlay";
    QTest::newRow("standard key ZoomIn") << Key(Key::ZoomIn) << "<Control>plus";
    // Both combinations belong to the binding's third part, so a space divides them; a semicolon
    // would start another part.
    QTest::newRow("two combinations, space between")
        << Key(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_A) << "<Control>k <Control>a";
    // The part is empty but still there: the test below wants three parts in this row too.
    QTest::newRow("a key without a keysym: none") << Key(Qt::Key_unknown) << "";
}

void TestAccessibility::shortcutBindingForEveryKey()
{
    QFETCH(QKeySequence, shortcut);
    QFETCH(QString, accelerator);
    Host host;
    QAction *item = host.bar->add(host.bar->addMenu(QStringLiteral("&View")),
                                  {.text = QStringLiteral("Zoom &In"), .shortcuts = {shortcut}});
    const QStringList binding = QAccessible::queryAccessibleInterface(item)
                                    ->actionInterface()
                                    ->keyBindingsForAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(binding.size(), 3);
    QCOMPARE(binding[0], "i");
    QCOMPARE(binding[1], "<Alt>v:i");
    QCOMPARE(binding[2], accelerator);
}

void TestAccessibility::emptySubmenuIsInTheTree()
{
    // A submenu filled only when it opens is a head with an empty menu until then.
    Host host;
    QAction *file = host.bar->addMenu(QStringLiteral("&File"));
    QAction *recent = host.bar->addMenu(file, QStringLiteral("Open &Recent"));
    QAccessibleInterface *head = QAccessible::queryAccessibleInterface(recent);
    QVERIFY(head);
    QCOMPARE(head->text(QAccessible::Description), "submenu");
    QVERIFY(head->state().hasPopup);
    // The empty menu already counts as a child, so a reader can reach it before there is anything
    // in it.
    QCOMPARE(head->childCount(), 1);
    QAccessibleInterface *menu = head->child(0);
    QVERIFY(menu);
    QCOMPARE(menu->object(), recent->menu());
    QCOMPARE(menu->parent(), head);
    QCOMPARE(menu->childCount(), 0);
    QCOMPARE(head->actionInterface()->actionNames(),
             QStringList{QAccessibleActionInterface::showMenuAction()});
    // The interface obtained while the menu was empty is asked again, so it has to read the menu
    // live and not from a list made earlier.
    QAction *added = host.bar->addItem(recent, QStringLiteral("a.png"));
    QCOMPARE(menu->childCount(), 1);
    QCOMPARE(menu->child(0), QAccessible::queryAccessibleInterface(added));
}

// QTEST_MAIN builds the QApplication that widgets need. The moc file is included below because the
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
