// Keys inside the component's menus against what Qt's own menus do with the same style.
#include "../support/zembrahost.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

using testsupport::Host;
using zembra::StyleCheck;

namespace {

// What a key left behind in a menu.
struct After {
    bool open = false;
    QString active;
    bool checked = false;
    bool operator==(const After &) const = default;
};

char *toString(const After &after)
{
    return QTest::toString(QStringLiteral("open=%1 active=%2 checked=%3")
                               .arg(after.open)
                               .arg(after.active)
                               .arg(after.checked));
}

After afterKey(QMenu *menu, QAction *highlighted, Qt::Key key)
{
    menu->setActiveAction(highlighted);
    QTest::keyClick(menu, key);
    QAction *active = menu->activeAction();
    return {menu->isVisible(), active ? active->text() : QString(), highlighted->isChecked()};
}

// View > Code, Toolbars > Build (check item), Formatting (checked check item), Gone (disabled).
struct ViewMenu : Host {
    qint32 view = add({.key = "keyView", .caption = "&View"});
    qint32 code = add({.parent = "keyView", .caption = "&Code"});
    qint32 toolbars = add({.parent = "keyView", .key = "keyToolbars", .caption = "&Toolbars"});
    qint32 build = add({.parent = "keyToolbars", .style = StyleCheck, .caption = "Build"});
    qint32 formatting = add({.parent = "keyToolbars", .style = StyleCheck,
                             .caption = "Formatting", .checked = 1});
    qint32 gone = add({.parent = "keyView", .caption = "&Gone", .enabled = false});
};

// File > New (a submenu head: Project..., Blank), Close, Gone (disabled).
struct FileMenu : Host {
    qint32 file = add({.key = "keyFile", .caption = "&File"});
    qint32 fresh = add({.parent = "keyFile", .key = "keyNew", .caption = "&New"});
    qint32 project = add({.parent = "keyNew", .caption = "&Project..."});
    qint32 blank = add({.parent = "keyNew", .caption = "&Blank"});
    qint32 close = add({.parent = "keyFile", .caption = "&Close"});
    qint32 gone = add({.parent = "keyFile", .caption = "&Gone", .enabled = false});
};

// What a menu highlights when Qt's own arrow picks an item from nothing highlighted.
QString arrowFromNothing(QMenu *menu, Qt::Key arrow)
{
    menu->setActiveAction(nullptr);
    QTest::keyClick(menu, arrow);
    return menu->activeAction() ? menu->activeAction()->text() : QString();
}

QString highlighted(const QMenu *menu)
{
    return menu && menu->activeAction() ? menu->activeAction()->text()
                                        : QStringLiteral("(nothing)");
}

enum class Opening { MenuKey, ShiftF10, RightClick, TitleKey, TitleClick };

// A text box's context menu the way the demo's log box has it: the Menu key through Qt,
// Shift+F10 through a shortcut of the box's own.
void giveContextMenu(QLineEdit *box)
{
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(box, &QWidget::customContextMenuRequested, box, [box](const QPoint &at) {
        QMenu *menu = box->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(box->mapToGlobal(at));
    });
    auto *shiftF10 = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), box);
    shiftF10->setContext(Qt::WidgetShortcut);
    QObject::connect(shiftF10, &QShortcut::activated, box,
                     [box] { emit box->customContextMenuRequested(QPoint(2, 2)); });
}

// Opens a menu of `window` the given way and returns it once it shows; the bar's first
// title, or the box's context menu.
QMenu *open(QWidget *window, QMenuBar *bar, QLineEdit *box, Opening how)
{
    switch (how) {
    case Opening::MenuKey: {
        // The platform follows a press of the Menu key with a context-menu event.
        QTest::keyClick(box, Qt::Key_Menu);
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(2, 2), box->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(box, &event);
        break;
    }
    case Opening::ShiftF10:
        QTest::keyClick(box, Qt::Key_F10, Qt::ShiftModifier);
        break;
    case Opening::RightClick: {
        QTest::mouseClick(box, Qt::RightButton, {}, QPoint(2, 2));
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), box->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(box, &event);
        break;
    }
    case Opening::TitleKey:
        QTest::keyClick(window, Qt::Key_F, Qt::AltModifier);
        break;
    case Opening::TitleClick:
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(bar->actions().constFirst()).center());
        break;
    }
    QMenu *menu = nullptr;
    if (!QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }))
        return nullptr;
    // Whatever the opening set off has run: a highlight comes once the popup has settled,
    // and a menu without one is left as it is.
    static_cast<void>(QTest::qWaitFor([&] { return menu->activeAction() != nullptr; }, 1000));
    return menu;
}

} // namespace

class TestMenuKeys : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false); }
    void spaceDoesWhatAStockMenuDoes_data();
    void spaceDoesWhatAStockMenuDoes();
    void disabledItemsAreReachedButNeverChosen();
    void homeAndEndGoWhereTheArrowsStart_data();
    void homeAndEndGoWhereTheArrowsStart();
    void menusOpenedFromTheKeyboardStartOnTheirFirstItem_data();
    void menusOpenedFromTheKeyboardStartOnTheirFirstItem();
};

void TestMenuKeys::spaceDoesWhatAStockMenuDoes_data()
{
    QTest::addColumn<QString>("menuKey");
    QTest::addColumn<QString>("caption");
    QTest::newRow("check item in a submenu") << "keyToolbars" << "Formatting";
    QTest::newRow("ordinary item in a menu on the bar") << "keyView" << "&Code";
    QTest::newRow("submenu head in a menu on the bar") << "keyView" << "&Toolbars";
}

void TestMenuKeys::spaceDoesWhatAStockMenuDoes()
{
    QFETCH(QString, menuKey);
    QFETCH(QString, caption);
    ViewMenu host;
    QVERIFY(host.showActive());
    QSignalSpy chosen(host.zembra, &zembra::Zembra::ItemClick);

    // The same entry in a stock menu of its own, drawn in the same style.
    QMenu stock;
    stock.setStyle(host.zembra->menuBarWidget()->style());
    QAction *stockEntry = stock.addAction(caption);
    stockEntry->setCheckable(menuKey == "keyToolbars");
    stockEntry->setChecked(caption == "Formatting");
    if (caption == "&Toolbars")
        stockEntry->setMenu(new QMenu(&stock));
    stock.popup(QPoint(0, 0));
    QVERIFY(QTest::qWaitForWindowExposed(&stock));
    const After expected = afterKey(&stock, stockEntry, Qt::Key_Space);
    stock.close();

    // Opened from the keyboard, as a user reaches it: Alt+V, then T for the submenu.
    QTest::keyClick(host.window.get(), Qt::Key_V, Qt::AltModifier);
    QMenu *view = host.zembra->submenu(host.view);
    QTRY_VERIFY(view->isVisible());
    QMenu *menu = view;
    if (menuKey == "keyToolbars") {
        QTest::keyClick(view, Qt::Key_T);
        menu = host.zembra->submenu(host.toolbars);
        QTRY_VERIFY(menu->isVisible());
    }
    QAction *entry = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == caption)
            entry = action;
    QVERIFY(entry);
    const After got = afterKey(menu, entry, Qt::Key_Space);
    QCOMPARE(got, expected);
    // Whatever the style does with Space, the highlight never moves to another entry, and
    // Space chooses only where Enter would.
    QVERIFY(!got.open || got.active == caption);
    QCOMPARE(chosen.size(), got.open ? 0 : 1);
}

void TestMenuKeys::disabledItemsAreReachedButNeverChosen()
{
    ViewMenu host;
    QVERIFY(host.showActive());
    QSignalSpy chosen(host.zembra, &zembra::Zembra::ItemClick);
    QTest::keyClick(host.window.get(), Qt::Key_V, Qt::AltModifier);
    QMenu *view = host.zembra->submenu(host.view);
    QTRY_VERIFY(view->isVisible());
    QAction *gone = host.zembra->action(host.gone);

    // Up from the first entry wraps to the last, the disabled one.
    QTest::keyClick(view, Qt::Key_Up);
    QCOMPARE(view->activeAction(), gone);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        QTest::keyClick(view, key);
        QVERIFY(view->isVisible());
        QCOMPARE(view->activeAction(), gone);
    }
    // Its access letter highlights it and chooses nothing either.
    QTest::keyClick(view, Qt::Key_G);
    QVERIFY(view->isVisible());
    QCOMPARE(chosen.size(), 0);
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(view->activeAction(), host.zembra->action(host.code));
}

void TestMenuKeys::homeAndEndGoWhereTheArrowsStart_data()
{
    QTest::addColumn<bool>("inSubmenu");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("arrow");
    QTest::newRow("Home onto a submenu head, which stays closed")
        << false << "&Close" << int(Qt::Key_Home) << int(Qt::NoModifier) << int(Qt::Key_Down);
    QTest::newRow("End onto the disabled last item")
        << false << "&New" << int(Qt::Key_End) << int(Qt::NoModifier) << int(Qt::Key_Up);
    QTest::newRow("the keypad's End") << false << "&Close" << int(Qt::Key_End)
                                      << int(Qt::KeypadModifier) << int(Qt::Key_Up);
    QTest::newRow("Home in a submenu")
        << true << "&Blank" << int(Qt::Key_Home) << int(Qt::NoModifier) << int(Qt::Key_Down);
    QTest::newRow("End in a submenu")
        << true << "&Project..." << int(Qt::Key_End) << int(Qt::NoModifier) << int(Qt::Key_Up);
}

void TestMenuKeys::homeAndEndGoWhereTheArrowsStart()
{
    QFETCH(bool, inSubmenu);
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, arrow);
    FileMenu host;
    QVERIFY(host.showActive());
    QTest::keyClick(host.window.get(), Qt::Key_F, Qt::AltModifier);
    QMenu *menu = host.zembra->submenu(host.file);
    QTRY_VERIFY(menu->isVisible());
    if (inSubmenu) {
        QTest::keyClick(menu, Qt::Key_Right);
        menu = host.zembra->submenu(host.fresh);
        QTRY_VERIFY(menu->isVisible());
    }
    QAction *start = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == from)
            start = action;
    QVERIFY(start);
    // A stock menu leaves the highlight where it is; this one belongs to another window.
    QWidget elsewhere;
    QMenu stock(&elsewhere);
    stock.setStyle(menu->style());
    for (QAction *action : menu->actions())
        stock.addAction(action->text())->setEnabled(action->isEnabled());
    stock.popup(QPoint(0, 0));
    QVERIFY(QTest::qWaitForWindowExposed(&stock));
    stock.setActiveAction(stock.actions().at(menu->actions().indexOf(start)));
    QTest::keyClick(&stock, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(highlighted(&stock), from);
    stock.close();

    menu->setActiveAction(nullptr);
    for (QAction *action = nullptr; action != start;) {
        QTest::keyClick(menu, Qt::Key_Down); // as a user gets there, leaving submenus shut
        action = menu->activeAction();
    }
    QTest::keyClick(menu, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    const QString landed = highlighted(menu);
    QCOMPARE(landed, arrowFromNothing(menu, Qt::Key(arrow)));
    QVERIFY(landed != from);
    QVERIFY(menu->isVisible());
    for (QAction *action : menu->actions())
        QVERIFY(!action->menu() || !action->menu()->isVisible());
}

void TestMenuKeys::menusOpenedFromTheKeyboardStartOnTheirFirstItem_data()
{
    QTest::addColumn<Opening>("how");
    QTest::addColumn<bool>("fromKeyboard");
    QTest::addColumn<bool>("qtHighlights");
    QTest::newRow("context menu by the Menu key") << Opening::MenuKey << true << false;
    QTest::newRow("context menu by Shift+F10") << Opening::ShiftF10 << true << false;
    QTest::newRow("context menu by a right click") << Opening::RightClick << false << false;
    QTest::newRow("title by its access key") << Opening::TitleKey << true << true;
    QTest::newRow("title by a click") << Opening::TitleClick << false << false;
}

void TestMenuKeys::menusOpenedFromTheKeyboardStartOnTheirFirstItem()
{
    QFETCH(Opening, how);
    QFETCH(bool, fromKeyboard);
    QFETCH(bool, qtHighlights);

    // The same window on stock Qt parts: a bar with File > New, Close, and a text box.
    QMainWindow plain;
    QMenu *plainFile = plain.menuBar()->addMenu(QStringLiteral("&File"));
    plainFile->addMenu(QStringLiteral("&New"))->addAction(QStringLiteral("&Project..."));
    plainFile->addAction(QStringLiteral("&Close"));
    auto *plainBox = new QLineEdit(QStringLiteral("text"), &plain);
    plain.setCentralWidget(plainBox);
    giveContextMenu(plainBox);
    plain.show();
    QApplication::setActiveWindow(&plain);
    QVERIFY(QTest::qWaitForWindowActive(&plain));
    plainBox->setFocus();
    QMenu *stock = open(&plain, plain.menuBar(), plainBox, how);
    QVERIFY(stock);
    const QString stockHighlight = highlighted(stock);
    const QString stockFirst = arrowFromNothing(stock, Qt::Key_Down);
    stock->close();
    QCOMPARE(stockHighlight, qtHighlights ? stockFirst : QStringLiteral("(nothing)"));
    plain.hide();

    FileMenu host;
    giveContextMenu(host.edit);
    QVERIFY(host.showActive());
    host.edit->setFocus();
    QMenu *menu = open(host.window.get(), host.zembra->menuBarWidget(), host.edit, how);
    QVERIFY(menu);
    const QString got = highlighted(menu);
    const QString first = arrowFromNothing(menu, Qt::Key_Down);
    QVERIFY(!first.isEmpty());
    QCOMPARE(got, fromKeyboard ? first : stockHighlight);
    // Nothing else opened with it.
    QCOMPARE(QApplication::activePopupWidget(), menu);
    menu->close();
}

QTEST_MAIN(TestMenuKeys)
#include "tst_menukeys.moc"
