// Keys inside the component's menus against what Qt's own menus do with the same style.
#include "../support/zembrahost.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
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

} // namespace

class TestMenuKeys : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false); }
    void spaceDoesWhatAStockMenuDoes_data();
    void spaceDoesWhatAStockMenuDoes();
    void disabledItemsAreReachedButNeverChosen();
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

QTEST_MAIN(TestMenuKeys)
#include "tst_menukeys.moc"
