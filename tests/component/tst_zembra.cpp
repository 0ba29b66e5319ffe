/*
 * Exercises the component through its public face: building items, reading them back, choosing
 * them by key and mouse, changing the font, and refusing bad input. Tests that need a component
 * build a fresh one of their own, so no state passes from one test or data row to the next. Items
 * go in through the host's add and are then checked from two sides, the numbered collection and
 * the real Qt actions and menus, which must agree. Collection indexes start at 1 and follow the
 * order of adding, while positions on the bar and in a menu start at 0. Bad calls must throw a
 * ZembraError with the right status and leave the component as it was.
 */
#include "zembra/keytable.h"
#include "zembra/zembra.h"

#include "../support/zembrahost.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

using namespace zembra;

// Lets both types travel as data columns through addColumn and QFETCH. The macro specialises a Qt
// template, so it has to stand outside every namespace and name the types in full.
Q_DECLARE_METATYPE(zembra::Variant)
Q_DECLARE_METATYPE(zembra::Status)

namespace {

using testsupport::designedSettings;

// The host with quick access to the bar's titles.
struct Host : testsupport::Host {
    // Position counts from 0 along the bar, unlike the collection's indexes: the first title added
    // is title(0) but item 1. The title must exist already, since at() does no recovery for a
    // position out of range.
    QAction *title(int position) const { return zembra->menuBarWidget()->actions().at(position); }
    // Three items, for the lookups.
    void addFileMenu()
    {
        // The order fixes the indexes the lookup tests rely on: File is 1, Save All is 2 and Exit
        // is 3, so 4 is the first index past the end.
        add({.key = "keyFile", .caption = "&File"});
        // Left without a key on purpose: the lookups expect an empty key for item 2.
        add({.parent = "keyFile", .style = StyleItem, .caption = "Save A&ll",
             .shift = keys::Ctrl | keys::Shift, .keyCode = 'S'});
        add({.parent = "keyFile", .key = "keyExit", .caption = "E&xit", .shift = keys::Alt,
             .keyCode = 'Q'});
    }
};

} // namespace

// Qt Test runs the private slots in the order declared here and pairs each _data slot with the
// test of the same name, so a renamed test must take its _data slot along.
class tst_Zembra : public QObject {
    Q_OBJECT

private slots:
    // Without the animation a menu stands at its full size as soon as it shows, so a test can
    // click at an action's geometry straight away.
    void initTestCase() { QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false); }
    // Runs after every test function and after each data row. By then the test's local host has
    // been destroyed, so a window still present has outlived its owner.
    void cleanup() { testsupport::verifyNoWindowLeft(); }

    void addRejects_data();
    void addRejects();
    void addBuildsTheMenuTree();
    void keyTable_data();
    void keyTable();
    void lookups_data();
    void lookups();
    void lookupFailures_data();
    void lookupFailures();
    void stateReadsBackFromTheAction();
    void referenceOutlivingTheComponentFails();
    void fontNotifications();
    void fontBatchReachesTheBarOnce();
    void fontRejectsBadValues_data();
    void fontRejectsBadValues();
    void shortcutsBeatTheTextBox_data();
    void shortcutsBeatTheTextBox();
    void handlerMayDestroyTheComponent();
    void drawsNothingAndTakesTheSavedExtent();
    void searchShortcutRejects_data();
    void searchShortcutRejects();
    void needsAMainWindow();
    void unsetSavedFontKeepsTheApplicationSize();
};

// Each row spoils one argument of a call that would otherwise be accepted, so the status can only
// come from that argument.
void tst_Zembra::addRejects_data()
{
    QTest::addColumn<Variant>("parent");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<int>("checked");
    QTest::addColumn<Status>("status");

    // A null string, which stands for an item added without a key.
    const QString none;
    QTest::newRow("parent is a non-zero integer") << Variant(1) << none << 0 << 0 << 0 << 0 << Status::InvalidArgument;
    QTest::newRow("parent key unknown") << Variant("keyNope") << none << 0 << 0 << 0 << 0 << Status::UnknownParent;
    // An empty string is still looked up as a key and found missing. It does not count as "no
    // parent", which would quietly put the item on the bar.
    QTest::newRow("parent key empty") << Variant("") << none << 0 << 0 << 0 << 0 << Status::UnknownParent;
    QTest::newRow("parent key differs in case") << Variant("KEYFILE") << none << 0 << 0 << 0 << 0 << Status::UnknownParent;
    QTest::newRow("parent is a separator") << Variant("keySep") << none << 0 << 0 << 0 << 0 << Status::InvalidArgument;
    QTest::newRow("key already used") << Variant("keyFile") << QString("keyItem") << 0 << 0 << 0 << 0 << Status::DuplicateKey;
    QTest::newRow("style below 0") << Variant("keyFile") << none << -1 << 0 << 0 << 0 << Status::InvalidArgument;
    QTest::newRow("style above 3") << Variant("keyFile") << none << 4 << 0 << 0 << 0 << Status::InvalidArgument;
    // The mask has three bits, 1 for Shift, 2 for Ctrl and 4 for Alt, so 7 is all of them and 8
    // the first value outside. Code 65 is a good key, which leaves the mask as the only thing to
    // reject.
    QTest::newRow("shift above 7") << Variant("keyFile") << none << 0 << 8 << 65 << 0 << Status::InvalidArgument;
    QTest::newRow("shift negative") << Variant("keyFile") << none << 0 << -1 << 65 << 0 << Status::InvalidArgument;
    QTest::newRow("key code unknown") << Variant("keyFile") << none << 0 << 2 << 7 << 0 << Status::InvalidArgument;
    QTest::newRow("shift without key code") << Variant("keyFile") << none << 0 << 2 << 0 << 0 << Status::InvalidArgument;
    QTest::newRow("checked is -1") << Variant("keyFile") << none << 2 << 0 << 0 << -1 << Status::InvalidArgument;
    QTest::newRow("checked is 2") << Variant("keyFile") << none << 2 << 0 << 0 << 2 << Status::InvalidArgument;
}

// Sets up a title, an item and a separator, makes the bad call, then checks that collection, bar
// and menu are all unchanged. A check made too late inside Add would leave a half-built item that
// one of these counts shows.
void tst_Zembra::addRejects()
{
    QFETCH(Variant, parent);
    QFETCH(QString, key);
    QFETCH(int, style);
    QFETCH(int, shift);
    QFETCH(int, keyCode);
    QFETCH(int, checked);
    QFETCH(Status, status);

    Host host;
    host.add({.key = "keyFile", .caption = "&File"});
    host.add({.parent = "keyFile", .key = "keyItem", .style = StyleItem, .caption = "&Item"});
    host.add({.parent = "keyFile", .key = "keySep", .style = StyleSeparator});
    QMenu *fileMenu = host.title(0)->menu();
    QVERIFY(fileMenu);

    try {
        host.items()->Add(parent, key, style, "New", nullptr, shift, keyCode, checked, true, true);
        // Reached only when Add returns normally. QFAIL then ends the test, so the checks below
        // always follow a caught error.
        QFAIL("Add accepted an invalid call");
    } catch (const ZembraError &error) {
        QCOMPARE(error.status(), status);
        QVERIFY2(!error.message().isEmpty(), "the error names what was wrong");
    }
    // Nothing of the rejected call remains, and its key is still free.
    QCOMPARE(host.items()->Count(), 3);
    // The title is alone on the bar, its menu still holds the item and the separator, and the item
    // has not been turned into a head with a menu of its own.
    QCOMPARE(host.zembra->menuBarWidget()->actions().size(), 1);
    QCOMPARE(fileMenu->actions().size(), 2);
    QVERIFY(!host.title(0)->menu()->actions().at(0)->menu());
    // A good call straight after the failure must work and take the count from 3 to 4, which shows
    // that the collection is still usable.
    host.add({.parent = "keyFile", .key = "keyFresh", .caption = "Fresh"});
    QCOMPARE(host.items()->Count(), 4);
}

// Indexes follow the order of adding, not the place in the tree: New is 2, the Project item below
// it is 6, and the Project item directly in File is 7.
void tst_Zembra::addBuildsTheMenuTree()
{
    Host host;
    // A head's children may follow other items of its menu.
    host.add({.key = "keyFile", .caption = "&File"});
    host.add({.parent = "keyFile", .key = "keyNew", .caption = "&New"});
    host.add({.parent = "keyFile", .style = StyleItem, .caption = "&Save", .shift = keys::Ctrl, .keyCode = 'S'});
    host.add({.parent = "keyFile", .style = StyleSeparator});
    host.add({.parent = "keyFile", .style = StyleItem, .caption = "&Hidden", .visible = false});
    // This child turns New into a head although Save, a separator and Hidden were added to File in
    // between. It must land in New's own menu and not at the end of File's.
    host.add({.parent = "keyNew", .style = StyleItem, .caption = "&Project...", .shift = keys::Ctrl, .keyCode = 'N'});
    host.add({.parent = "keyFile", .style = StyleItem, .caption = "&Project...", .enabled = false});

    QMenu *file = host.title(0)->menu();
    QVERIFY(file);
    const QList<QAction *> entries = file->actions();
    // Seven items exist, but File itself is the title and one Project item lives under New, so
    // five are left here. The hidden one and the separator count as entries too.
    QCOMPARE(entries.size(), 5);
    QCOMPARE(entries[0]->text(), "&New");
    QVERIFY(entries[0]->menu());
    QCOMPARE(entries[0]->menu()->actions().size(), 1);
    QCOMPARE(entries[0]->menu()->actions()[0]->shortcut(), QKeySequence("Ctrl+N"));
    QCOMPARE(entries[1]->shortcut().toString(QKeySequence::NativeText), "Ctrl+S");
    QVERIFY(entries[2]->isSeparator());
    QVERIFY(!entries[3]->isVisible());
    // Two items with one caption stay two items.
    QVERIFY(!entries[4]->isEnabled());
    QVERIFY(entries[4] != entries[0]->menu()->actions()[0]);
    QCOMPARE(host.items()->Item(6).caption, host.items()->Item(7).caption);
    QCOMPARE(host.items()->Count(), 7);
    // Add returns the index of the new item: seven items are there, so this one is 8. An empty key
    // means no key and cannot clash with another item's.
    QCOMPARE(host.items()->Add("keyFile", "", 0, "x", nullptr, 0, 0, 0, true, true), Variant(8));
}

// Letters and digits use their character codes, and function keys run on from 112, so F12 is 112 +
// 11 = 123 and F24 is 112 + 23 = 135. The rows take both ends of each range and the codes just
// outside, such as 64 and 136, where an off-by-one in the table would show.
void tst_Zembra::keyTable_data()
{
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<QString>("expected"); // "" when the pair is rejected

    QTest::newRow("A, first letter") << 2 << 65 << "Ctrl+A";
    QTest::newRow("Z, last letter") << 3 << 90 << "Ctrl+Shift+Z";
    QTest::newRow("0, first digit") << 0 << 48 << "0";
    QTest::newRow("9, last digit") << 4 << 57 << "Alt+9";
    // Mask 6 is 4 for Alt plus 2 for Ctrl. Qt writes the modifiers in its own order, so the
    // expected text starts with Ctrl.
    QTest::newRow("F1") << 6 << 112 << "Ctrl+Alt+F1";
    QTest::newRow("F12 with every modifier") << 7 << 123 << "Ctrl+Alt+Shift+F12";
    QTest::newRow("F24") << 0 << 135 << "F24";
    QTest::newRow("Enter") << 5 << 13 << "Alt+Shift+Return";
    QTest::newRow("Escape") << 0 << 27 << "Esc";
    QTest::newRow("Tab") << 2 << 9 << "Ctrl+Tab";
    QTest::newRow("Space") << 2 << 32 << "Ctrl+Space";
    QTest::newRow("Backspace") << 0 << 8 << "Backspace";
    QTest::newRow("Insert") << 0 << 45 << "Ins";
    QTest::newRow("Delete alone") << 0 << 46 << "Del";
    QTest::newRow("Home") << 0 << 36 << "Home";
    QTest::newRow("End") << 0 << 35 << "End";
    QTest::newRow("Page Up") << 0 << 33 << "PgUp";
    QTest::newRow("Page Down") << 0 << 34 << "PgDown";
    QTest::newRow("Left") << 0 << 37 << "Left";
    QTest::newRow("Up") << 0 << 38 << "Up";
    QTest::newRow("Right") << 0 << 39 << "Right";
    QTest::newRow("Down") << 0 << 40 << "Down";
    QTest::newRow("Shift alone with F7") << 1 << 118 << "Shift+F7";
    QTest::newRow("code 7 is unknown") << 0 << 7 << "";
    QTest::newRow("code 64 between digits and letters") << 0 << 64 << "";
    QTest::newRow("code 136 past F24") << 0 << 136 << "";
    QTest::newRow("negative code") << 0 << -1 << "";
    // 321 is 65 + 256. A table that cut the code down to eight bits would take it for A.
    QTest::newRow("code 321, A's code plus 256") << 0 << 321 << "";
    QTest::newRow("mask 8") << 8 << 65 << "";
}

void tst_Zembra::keyTable()
{
    QFETCH(int, shift);
    QFETCH(int, keyCode);
    QFETCH(QString, expected);

    const auto combination = shortcutFor(shift, keyCode);
    // An empty expectation means that the table must give no combination at all. The test stops
    // here, because there is nothing to set on an item.
    if (expected.isEmpty()) {
        QVERIFY(!combination);
        return;
    }
    QVERIFY(combination);
    // The portable form reads the same on each platform and in each language, so the expected
    // texts can be fixed strings.
    QCOMPARE(QKeySequence(*combination).toString(QKeySequence::PortableText), expected);

    // The component accepts exactly what the table knows and shows it on the item.
    Host host;
    host.add({.key = "keyFile", .caption = "&File"});
    host.add({.parent = "keyFile", .style = StyleItem, .caption = "Item", .shift = shift, .keyCode = keyCode});
    QCOMPARE(host.title(0)->menu()->actions()[0]->shortcut(), QKeySequence(*combination));
}

void tst_Zembra::lookups_data()
{
    QTest::addColumn<qint32>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("key");

    QTest::newRow("first item") << 1 << "&File" << "keyFile";
    QTest::newRow("item without key") << 2 << "Save A&ll" << "";
    QTest::newRow("last item") << 3 << "E&xit" << "keyExit";
}

// Asks for one item by every route and expects one answer. The last check goes full circle, from
// index to action and back to the same index.
void tst_Zembra::lookups()
{
    QFETCH(qint32, index);
    QFETCH(QString, caption);
    QFETCH(QString, key);

    Host host;
    host.addFileMenu();
    QCOMPARE(host.items()->Caption(index), caption);
    QCOMPARE(host.items()->Key(index), key);
    QCOMPARE(host.items()->Item(index).caption, caption);
    QCOMPARE(host.zembra->action(index)->text(), caption);
    QCOMPARE(host.zembra->indexOf(host.zembra->action(index)), index);
}

void tst_Zembra::lookupFailures_data()
{
    QTest::addColumn<Variant>("index");
    QTest::addColumn<Status>("status");

    QTest::newRow("index 0") << Variant(0) << Status::OutOfRange;
    QTest::newRow("one past the end") << Variant(4) << Status::OutOfRange;
    QTest::newRow("negative index") << Variant(-1) << Status::OutOfRange;
    // A string is refused for its type even though its text is a number, so callers must not
    // expect it to be converted.
    QTest::newRow("a string index") << Variant("1") << Status::WrongType;
}

void tst_Zembra::lookupFailures()
{
    QFETCH(Variant, index);
    QFETCH(Status, status);

    Host host;
    host.addFileMenu();
    // True only when the lookup throws a ZembraError with the row's status. A lookup that returns
    // normally gives false, and an exception of another type passes through and fails the test.
    const auto expectFailure = [&](const auto &lookup) {
        try {
            lookup();
            return false;
        } catch (const ZembraError &error) {
            return error.status() == status;
        }
    };
    QVERIFY(expectFailure([&] { host.items()->Caption(index); }));
    QVERIFY(expectFailure([&] { host.items()->Key(index); }));
    QVERIFY(expectFailure([&] { host.items()->Item(index); }));
    // These two take a plain integer, so the row with the string index cannot be put to them.
    if (index.isInteger()) {
        QVERIFY(expectFailure([&] { host.zembra->action(index.toInteger()); }));
        QVERIFY(expectFailure([&] { host.zembra->submenu(index.toInteger()); }));
    }
    // 0 can stand for "not an item" because real indexes start at 1. A title is known by its
    // menu's own action, so that action leads back to index 1.
    QCOMPARE(host.zembra->indexOf(nullptr), 0);
    QCOMPARE(host.zembra->indexOf(host.zembra->menuBarWidget()->actions().value(0)->menu()->menuAction()), 1);
}

void tst_Zembra::referenceOutlivingTheComponentFails()
{
    // Declared outside the block so that it outlives the host, which is destroyed at the closing
    // brace.
    MenuItemsRef kept;
    {
        Host host;
        host.add({.key = "keyFile", .caption = "&File"});
        kept = host.items();
    }
    try {
        // Index 1 was good while the component lived, so the status has to come from the missing
        // component and not from a range check.
        kept->Caption(1);
        QFAIL("a kept reference reached a destroyed component");
    } catch (const ZembraError &error) {
        QCOMPARE(error.status(), Status::ComponentGone);
    }
}

void tst_Zembra::fontNotifications()
{
    Host host;
    host.add({.key = "keyFile", .caption = "&File"});
    host.add({.parent = "keyFile", .key = "keyNew", .caption = "&New"});
    host.add({.parent = "keyNew", .caption = "&Project..."});
    // The spy below watches this object while the changes go through fresh calls of Font(), so the
    // test also holds that each call hands out the same object.
    ZembraFont &font = host.zembra->Font();
    QCOMPARE(font.description(), designedSettings().font);
    QCOMPARE(host.zembra->menuBarWidget()->font().pointSizeF(), 8.25);

    QSignalSpy spy(&font, &ZembraFont::changed);
    host.zembra->Font().setName("Ms Sans Serif");
    host.zembra->Font().setSize(9);
    host.zembra->Font().setSize(9); // unchanged: no notification

    // Three calls but two signals: the second setSize(9) finds the size already 9 and stays
    // silent. Each signal names the attribute that changed, in the order of the calls.
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy[0][0].value<ZembraFont::Attribute>(), ZembraFont::Attribute::Name);
    QCOMPARE(spy[1][0].value<ZembraFont::Attribute>(), ZembraFont::Attribute::Size);
    // Starting from the saved font and replacing only name and size makes the comparison cover the
    // untouched attributes as well.
    FontDescription expected = designedSettings().font;
    expected.name = "Ms Sans Serif";
    expected.pointSize = 9;
    QCOMPARE(font.description(), expected);

    // The bar and every drop-down, submenus included, draw in the new font.
    QMenu *file = host.title(0)->menu();
    // The casts give the list one element type, as the bar and the menus share only QWidget. The
    // third entry is the menu under New, which shows that the font goes down more than one level.
    for (QWidget *view : {static_cast<QWidget *>(host.zembra->menuBarWidget()),
                          static_cast<QWidget *>(file),
                          static_cast<QWidget *>(file->actions()[0]->menu())}) {
        QCOMPARE(view->font().family(), "Ms Sans Serif");
        QCOMPARE(view->font().pointSizeF(), 9.0);
        QCOMPARE(view->font().weight(), QFont::Normal);
        QVERIFY(!view->font().italic() && !view->font().underline() && !view->font().strikeOut());
    }
    // A menu made after the change gets the font too.
    host.add({.key = "keyEdit", .caption = "&Edit"});
    host.add({.parent = "keyEdit", .caption = "&Undo"});
    QCOMPARE(host.title(1)->menu()->font().pointSizeF(), 9.0);
}

// The changed signal comes with each change, while settled comes when the outermost batch ends.
// Only then does the bar take the new font, so a name and a size set together cost one font change
// instead of two.
void tst_Zembra::fontBatchReachesTheBarOnce()
{
    Host host;
    host.add({.key = "keyFile", .caption = "&File"});
    host.add({.parent = "keyFile", .caption = "&New"});
    QMenuBar *bar = host.zembra->menuBarWidget();
    QMenu *file = host.title(0)->menu();
    ZembraFont &font = host.zembra->Font();
    QSignalSpy changed(&font, &ZembraFont::changed);
    QSignalSpy settled(&font, &ZembraFont::settled);
    int barFontChanges = 0;
    // Counts the font changes that really arrive at the bar, which the font's own signals cannot
    // tell. Returning false lets each event go on to the bar as usual.
    struct Counter : QObject {
        int *count;
        explicit Counter(int *c) : count(c) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            *count += event->type() == QEvent::FontChange;
            return false;
        }
    } filter(&barFontChanges);
    bar->installEventFilter(&filter);

    {
        const ZembraFont::Batch outer(font);
        font.setName("Ms Sans Serif");
        {
            // Batches nest: the end of this inner one must settle nothing while the outer one is
            // still open.
            const ZembraFont::Batch inner(font);
            font.setSize(9);
        }
        // Both changes are announced, neither has reached the bar yet.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(settled.size(), 0);
        QCOMPARE(bar->font().pointSizeF(), 8.25);
    }
    QCOMPARE(settled.size(), 1);
    QCOMPARE(barFontChanges, 1);
    QCOMPARE(bar->font().family(), "Ms Sans Serif");
    QCOMPARE(bar->font().pointSizeF(), 9.0);
    QCOMPARE(file->font().pointSizeF(), 9.0);

    // A batch with no change settles nothing; outside a batch every change settles.
    { const ZembraFont::Batch idle(font); font.setSize(9); }
    // The size was 9 already, so the batch closes without a change and the count stays at 1.
    QCOMPARE(settled.size(), 1);
    font.setSize(10);
    QCOMPARE(settled.size(), 2);
    QCOMPARE(bar->font().pointSizeF(), 10.0);
    // Ending a batch that was not begun is an error. The change to 11 that follows must still
    // settle at once, so the failed call may not upset the count of open batches.
    QVERIFY_THROWS_EXCEPTION(ZembraError, font.endBatch());
    font.setSize(11);
    QCOMPARE(settled.size(), 3);
    bar->removeEventFilter(&filter);
}

// Tries both setters from one table. The rejected sizes lie on either side of the valid range,
// which is above 0 and up to 1638 inclusive.
void tst_Zembra::fontRejectsBadValues_data()
{
    QTest::addColumn<QString>("name"); // null: the size is set instead
    QTest::addColumn<double>("size");

    QTest::newRow("empty name") << "" << 0.0;
    QTest::newRow("name of only spaces") << "   " << 0.0;
    QTest::newRow("size 0") << QString() << 0.0;
    QTest::newRow("negative size") << QString() << -9.0;
    QTest::newRow("size just past 1638") << QString() << 1638.5;
    // NaN compares false with everything, so a check written only as "too small or too large"
    // would let it through.
    QTest::newRow("size NaN") << QString() << std::nan("");
    QTest::newRow("size infinite") << QString() << std::numeric_limits<double>::infinity();
}

void tst_Zembra::fontRejectsBadValues()
{
    QFETCH(QString, name);
    QFETCH(double, size);

    Host host;
    ZembraFont &font = host.zembra->Font();
    QSignalSpy spy(&font, &ZembraFont::changed);
    try {
        // Null and empty differ here: "" is empty but not null and goes to setName, while a
        // default QString() is null and selects setSize.
        if (!name.isNull())
            font.setName(name);
        else
            font.setSize(size);
        QFAIL("the font took a value it must reject");
    } catch (const ZembraError &error) {
        QCOMPARE(error.status(), Status::InvalidArgument);
    }
    // The value must be refused before anything is stored: no signal, the same description, and a
    // bar that still draws at the saved size.
    QCOMPARE(spy.size(), 0);
    QCOMPARE(font.description(), designedSettings().font);
    QCOMPARE(host.zembra->menuBarWidget()->font().pointSizeF(), 8.25);

    // The largest size is still a size.
    font.setSize(1638);
    QCOMPARE(font.size(), 1638.0);
}

void tst_Zembra::shortcutsBeatTheTextBox_data()
{
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<int>("shift");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("pressedKey"); // 0: the item's own combination
    QTest::addColumn<int>("pressedModifiers");

    // Held as an int because the column is one. Qt marks keys from the number pad with this
    // modifier, so a real press of that Enter differs from the main one in both key and modifiers.
    const int keypad = Qt::KeypadModifier;
    // The Windows code of Enter stands for both Enter keys; the rest of the shortcut rule
    // is the bar's (tst_menubar).
    QTest::newRow("Shift+Alt+Enter, main key")
        << keys::Enter << (keys::Shift | keys::Alt) << true << true << int(Qt::Key_Return) << 0;
    QTest::newRow("Shift+Alt+Enter, keypad key")
        << keys::Enter << (keys::Shift | keys::Alt) << true << true << int(Qt::Key_Enter) << keypad;
    QTest::newRow("Enter alone, keypad key")
        << keys::Enter << 0 << true << true << int(Qt::Key_Enter) << keypad;
}

// Gives a text box the focus, presses the item's key there, and checks that the item is chosen and
// the box keeps its text. Each row must hold a pair that the key table knows, because the
// combination is used without a check.
void tst_Zembra::shortcutsBeatTheTextBox()
{
    QFETCH(int, keyCode);
    QFETCH(int, shift);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);
    QFETCH(int, pressedKey);
    QFETCH(int, pressedModifiers);

    Host host;
    host.add({.key = "keyEdit", .caption = "&Edit"});
    host.add({.parent = "keyEdit", .key = "keyIt", .style = StyleItem, .caption = "&It",
              .shift = shift, .keyCode = keyCode, .enabled = enabled, .visible = visible});
    QVERIFY(host.showActive());
    host.edit->setFocus();
    host.edit->setCursorPosition(0);
    // Focus arrives through the event loop once the window is active, so it has to be waited for.
    // A key sent too early would not test the rule for a focused box.
    QTRY_VERIFY(host.edit->hasFocus());
    QSignalSpy spy(host.zembra, &Zembra::ItemClick);

    const auto combination = *shortcutFor(shift, keyCode);
    // A row that names a key presses that key instead of the shortcut's own. Its modifiers are
    // added to the shortcut's, so the keypad row of Shift+Alt+Enter sends Shift, Alt and the
    // keypad mark together.
    const Qt::Key key = pressedKey ? Qt::Key(pressedKey) : combination.key();
    QTest::keyClick(host.edit, key,
                    combination.keyboardModifiers() | Qt::KeyboardModifiers(pressedModifiers));

    if (enabled && visible) {
        QCOMPARE(spy.size(), 1);
        // The signal carries the item's index: the Edit title took 1, so the item below it is 2.
        QCOMPARE(spy[0][0].toInt(), 2);
        QCOMPARE(host.edit->text(), "text");
        QVERIFY(!host.edit->hasSelectedText());
    } else {
        QCOMPARE(spy.size(), 0);
        // The box did its own thing with the key.
        QVERIFY(host.edit->hasSelectedText() || host.edit->text() == "ext");
    }
}

// The action holds the state and the collection reads it from there, whether code, the mouse or
// the keyboard changed it. Indexes run View 1, Toolbars 2, Table 3, Code 4 and Hidden 5.
void tst_Zembra::stateReadsBackFromTheAction()
{
    Host host;
    host.add({.key = "keyView", .caption = "&View"});
    host.add({.parent = "keyView", .key = "keyToolbars", .caption = "&Toolbars"});
    const qint32 table = host.add({.parent = "keyToolbars", .style = StyleCheck,
                                   .caption = "&Table", .checked = 1});
    const qint32 code = host.add({.parent = "keyView", .style = StyleItem, .caption = "&Code",
                                  .shift = keys::Shift, .keyCode = keys::F7});
    QAction *tableAction = host.zembra->action(table);
    QAction *codeAction = host.zembra->action(code);
    QCOMPARE(host.items()->Item(table).checked, 1);

    // Changed by code, through the action: the collection reads the same.
    tableAction->setChecked(false);
    QCOMPARE(host.items()->Item(table).checked, 0);
    codeAction->setEnabled(false);
    codeAction->setText("&Source");
    // Reading back turns Qt's combination into the mask and key code that Add takes, so Ctrl+U
    // must come out as the Ctrl bit and the code of U.
    codeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    ItemDescription item = host.items()->Item(code);
    QCOMPARE(item.enabled, false);
    QCOMPARE(item.caption, "&Source");
    QCOMPARE(host.items()->Caption(code), "&Source");
    QCOMPARE(item.shift, keys::Ctrl);
    QCOMPARE(item.keyCode, int('U'));
    codeAction->setVisible(false);
    QCOMPARE(host.items()->Item(code).visible, false);
    // Qt disables a hidden action; the item keeps the state it had when shown.
    QCOMPARE(host.items()->Item(code).enabled, false);
    // Enabling, showing and hiding again leaves an action that Qt reports as disabled only because
    // it is hidden. The collection must still answer true, or a program would find its item
    // disabled when it shows it again.
    codeAction->setEnabled(true);
    codeAction->setVisible(true);
    codeAction->setVisible(false);
    QCOMPARE(host.items()->Item(code).enabled, true);
    // The same holds for an item that was hidden from the start and never shown.
    const qint32 hidden = host.add({.parent = "keyView", .caption = "&Hidden", .visible = false});
    QCOMPARE(host.items()->Item(hidden).enabled, true);
    QCOMPARE(host.items()->Item(hidden).visible, false);

    // Changed by a click and by the keyboard: the same again, once per choice.
    QVERIFY(host.showActive());
    QSignalSpy spy(host.zembra, &Zembra::ItemClick);
    QMenu *toolbars = host.zembra->submenu(2);
    QVERIFY(toolbars);
    // popup() returns at once, whereas exec() would block until the menu closed and the test could
    // not send its click.
    toolbars->popup(QPoint(0, 0));
    QTRY_VERIFY(toolbars->isVisible());
    QTest::mouseClick(toolbars, Qt::LeftButton, {},
                      toolbars->actionGeometry(tableAction).center());
    QCOMPARE(host.items()->Item(table).checked, 1);
    toolbars->popup(QPoint(0, 0));
    QTRY_VERIFY(toolbars->isVisible());
    // T is the mnemonic in "&Table". The click has set the mark from 0 to 1, and this key takes it
    // back to 0. The menu had to be opened again because choosing an item closes it.
    QTest::keyClick(toolbars, Qt::Key_T);
    QCOMPARE(host.items()->Item(table).checked, 0);
    // One signal per choice. The spy was made after the changes by code, so it counts just the
    // click and the key.
    QCOMPARE(spy.size(), 2);
    QVERIFY(!tableAction->isChecked());

    // A hidden title on the bar and a hidden item of a submenu keep what they had when
    // shown, as an item of a title's menu does.
    for (const qint32 index : {1, table}) {
        QAction *action = host.zembra->action(index);
        action->setEnabled(false);
        action->setVisible(false);
        QCOMPARE(host.items()->Item(index).enabled, false);
        action->setVisible(true);
        action->setEnabled(true);
        action->setVisible(false);
        QCOMPARE(host.items()->Item(index).enabled, true);
    }
}

// The handler deletes the window and the component while the signal is still being sent, so the
// code that emits it must not touch the component afterwards.
void tst_Zembra::handlerMayDestroyTheComponent()
{
    auto host = std::make_unique<Host>();
    host->add({.key = "keyFile", .caption = "&File"});
    host->add({.parent = "keyFile", .key = "keyExit", .caption = "E&xit", .shift = keys::Alt, .keyCode = 'Q'});
    QVERIFY(host->showActive());
    // A QPointer turns null when its object is destroyed, so it can be tested after the component
    // has gone, where a plain pointer would dangle.
    QPointer<Zembra> zembra = host->zembra;
    // The test object is the context, not the host, so the connection does not lean on anything
    // the host owns apart from the sender itself.
    connect(host->zembra, &Zembra::ItemClick, this, [&host] { host.reset(); });

    // A press alone: the window is gone before a release could reach it.
    QTest::keyPress(host->window.get(), Qt::Key_Q, Qt::AltModifier);
    QVERIFY(!host);
    QVERIFY(!zembra);
}

void tst_Zembra::drawsNothingAndTakesTheSavedExtent()
{
    Host host;
    host.add({.key = "keyFile", .caption = "&File"});
    QCOMPARE(host.zembra->savedExtentInPixels(), QSize(57, 25));
    // With this property set, Qt would fill the widget's area before any painting, and the
    // component would show as a blank patch on its parent.
    QVERIFY(!host.zembra->autoFillBackground());
}

void tst_Zembra::searchShortcutRejects_data()
{
    QTest::addColumn<QKeySequence>("keys");
    // A key sequence can hold several combinations pressed one after the other. The search
    // shortcut takes one, so this is refused although each half is valid alone.
    QTest::newRow("two combinations") << QKeySequence(QStringLiteral("Ctrl+K, Ctrl+I"));
    QTest::newRow("unknown key") << QKeySequence(Qt::Key_unknown);
}

void tst_Zembra::searchShortcutRejects()
{
    QFETCH(QKeySequence, keys);
    Host host;
    // This both hides the expected warning and demands it: the test fails if no such message
    // comes. It has to be set before the call that warns.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^zembra::MenuBar::setSearchShortcut: ")));
    try {
        host.zembra->setSearchShortcut(keys);
        QFAIL("setSearchShortcut accepted it");
    } catch (const ZembraError &error) {
        QCOMPARE(error.status(), Status::InvalidArgument);
        QVERIFY(error.message().contains(keys.toString(QKeySequence::PortableText)));
    }
    // The refused value must not replace the shortcut in force, which is still the default here.
    QCOMPARE(host.zembra->searchShortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+I")));
    // What the bar takes, the face passes on.
    host.zembra->setSearchShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F")));
    QCOMPARE(host.zembra->searchShortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F")));
}

void tst_Zembra::needsAMainWindow()
{
    QWidget plain;
    // No main window stands above the plain widget, so the constructor throws. C++ then destroys
    // the parts already built, and the parent keeps no half-made child.
    QVERIFY_THROWS_EXCEPTION(ZembraError, Zembra(&plain, designedSettings()));
}

void tst_Zembra::unsetSavedFontKeepsTheApplicationSize()
{
    // Saved settings without a font: no complaint from Qt about a 0-point size, and the
    // bar draws at the application font's size.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Point size")));
    QMainWindow window;
    auto *client = new QWidget;
    // The client must be inside the main window before the component is made, because the
    // constructor refuses a parent without one. The window owns the client from here on.
    window.setCentralWidget(client);
    auto *zembra = new Zembra(client, {});
    QCOMPARE(zembra->menuBarWidget()->font().pointSizeF(), QApplication::font().pointSizeF());
}

// The test class is declared in this source file and not in a header, so the moc output has to be
// included below, after the class is complete.
QTEST_MAIN(tst_Zembra)
#include "tst_zembra.moc"
