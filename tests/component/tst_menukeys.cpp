// Keys inside the bar's menus: against what Qt's own menus do with the same style, moving
// through them, and the late press of Alt a screen reader's bridge hands on.
#include "../support/menubarwindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>
#include <utility>
#include <vector>

using testsupport::MenuBarWindow;
using zembra::ItemKind;
using zembra::MenuBar;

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
struct ViewMenu : MenuBarWindow {
    QAction *view = bar->addMenu(QStringLiteral("&View"));
    QAction *code = bar->addItem(view, QStringLiteral("&Code"));
    QAction *toolbars = bar->addItem(view, QStringLiteral("&Toolbars"));
    QAction *build = bar->addCheckItem(toolbars, QStringLiteral("Build"));
    QAction *formatting = bar->addCheckItem(toolbars, QStringLiteral("Formatting"), true);
    QAction *gone = bar->add(view, {.text = QStringLiteral("&Gone"), .enabled = false});
};

// Stands in for Qt's accessibility bridge while a screen reader listens: it holds back
// every key event from the window system and hands a copy on only when told, as the
// bridge does once the reader's registry has answered. Shortcuts act before it does.
class HeldKeys : public QObject {
public:
    HeldKeys() { qApp->installEventFilter(this); }
    ~HeldKeys() override { qApp->removeEventFilter(this); }

    // Posts the held events to their targets, in order, and delivers them.
    void handOn()
    {
        for (auto &[target, event] : m_held)
            if (target)
                QCoreApplication::postEvent(target, event.release());
        m_held.clear();
        QCoreApplication::processEvents();
    }

protected:
    bool eventFilter(QObject *target, QEvent *event) override
    {
        if (!event->spontaneous() ||
            (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        m_held.emplace_back(target, std::make_unique<QKeyEvent>(key->type(), key->key(),
                                                                key->modifiers(), key->text()));
        return true;
    }

private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QKeyEvent>>> m_held;
};

// The action whose text is `caption` inside `menu`.
QAction *entry(QMenu *menu, const QString &caption)
{
    for (QAction *action : menu->actions())
        if (action->text() == caption)
            return action;
    return nullptr;
}

} // namespace

class TestMenuKeys : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false); }
    void cleanup() { testsupport::verifyNoWindowLeft(); }
    void spaceDoesWhatAStockMenuDoes_data();
    void spaceDoesWhatAStockMenuDoes();
    void disabledItemsAreReachedButNeverChosen();
    void chosenByKeyboard();
    void submenuFilledWhenItOpens_data();
    void submenuFilledWhenItOpens();
    void lateAltPressKeepsTheMenuItOpened();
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
    QSignalSpy chosen(host.bar, &MenuBar::itemChosen);

    // The same entry in a stock menu of its own, drawn in the same style.
    QMenu stock;
    stock.setStyle(host.bar->menuBar()->style());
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
    QMenu *view = host.view->menu();
    QTRY_VERIFY(view->isVisible());
    QMenu *menu = view;
    if (menuKey == "keyToolbars") {
        QTest::keyClick(view, Qt::Key_T);
        menu = host.toolbars->menu();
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
    QSignalSpy chosen(host.bar, &MenuBar::itemChosen);
    QTest::keyClick(host.window.get(), Qt::Key_V, Qt::AltModifier);
    QMenu *view = host.view->menu();
    QTRY_VERIFY(view->isVisible());
    QAction *gone = host.gone;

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
    QCOMPARE(view->activeAction(), host.code);
}

void TestMenuKeys::chosenByKeyboard()
{
    MenuBarWindow host;
    QAction *title = host.bar->addMenu(QStringLiteral("&File"));
    host.bar->addSeparator(title);
    host.bar->add(title, {.text = QStringLiteral("&Gone"), .enabled = false});
    QAction *newHead = host.bar->addItem(title, QStringLiteral("&New"));
    host.bar->addItem(newHead, QStringLiteral("&Project..."));
    QVERIFY(host.showActive());
    QSignalSpy spy(host.bar, &MenuBar::itemChosen);

    QTest::keyClick(host.window.get(), Qt::Key_F, Qt::AltModifier);
    QMenu *file = host.title(0)->menu();
    QTRY_VERIFY(file->isVisible());
    // The separator is skipped; the disabled item can be highlighted, and Enter on it
    // neither chooses it nor closes the menu. Enter on the head opens it.
    QCOMPARE(file->activeAction(), entry(file, "&Gone"));
    QTest::keyClick(file, Qt::Key_Return);
    QVERIFY(file->isVisible());
    QCOMPARE(file->activeAction(), entry(file, "&Gone"));
    QTest::keyClick(file, Qt::Key_Down);
    QCOMPARE(file->activeAction(), entry(file, "&New"));
    QTest::keyClick(file, Qt::Key_Return);
    QMenu *sub = entry(file, "&New")->menu();
    QTRY_VERIFY(sub->isVisible());
    QCOMPARE(spy.size(), 0);
    QTest::keyClick(sub, Qt::Key_P);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(host.numberOf(spy[0][0]), 5);
}

void TestMenuKeys::submenuFilledWhenItOpens_data()
{
    QTest::addColumn<bool>("fills");
    QTest::newRow("filled in aboutToShow") << true;
    QTest::newRow("left empty") << false;
}

void TestMenuKeys::submenuFilledWhenItOpens()
{
    QFETCH(bool, fills);
    MenuBarWindow host;
    QAction *title = host.bar->addMenu(QStringLiteral("&File"));
    QAction *recent = host.bar->addMenu(title, QStringLiteral("Open &Recent"));
    host.bar->addItem(title, QStringLiteral("&Quit"));
    connect(recent->menu(), &QMenu::aboutToShow, host.bar, [&] {
        if (fills && recent->menu()->isEmpty())
            host.bar->addItem(recent, QStringLiteral("&a.png"));
    });
    // Empty as it is, the submenu draws and takes keys as the bar's other menus do.
    QCOMPARE(recent->menu()->style(), title->menu()->style());
    QVERIFY(host.showActive());
    QSignalSpy spy(host.bar, &MenuBar::itemChosen);

    QTest::keyClick(host.window.get(), Qt::Key_F, Qt::AltModifier);
    QMenu *file = title->menu();
    QTRY_VERIFY(file->isVisible());
    QCOMPARE(file->activeAction(), recent);
    // Right opens the head, as it opens one that had its items from the start; the head
    // itself is never chosen.
    QTest::keyClick(file, Qt::Key_Right);
    if (fills) {
        QTRY_VERIFY(recent->menu()->isVisible());
        QTest::keyClick(recent->menu(), Qt::Key_A);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].value<QAction *>()->text(), "&a.png");
    } else {
        QTest::qWait(0);
        QCOMPARE(spy.size(), 0);
        QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                          : static_cast<QWidget *>(file),
                        Qt::Key_Escape);
    }
}

void TestMenuKeys::lateAltPressKeepsTheMenuItOpened()
{
    MenuBarWindow host;
    QAction *title = host.bar->addMenu(QStringLiteral("&File"));
    host.bar->addItem(title, QStringLiteral("Save A&ll"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    host.bar->addItem(title, QStringLiteral("E&xit"), QKeySequence(Qt::ALT | Qt::Key_Q), QStringLiteral("keyExit"));
    QVERIFY(host.showActive());
    QWindow *window = host.window->windowHandle();
    QMenu *file = host.title(0)->menu();
    HeldKeys bridge;

    // Alt+F opens File at once, through the shortcut; the press of Alt that began it comes
    // after, into the open menu, which must not take it for a new press of Alt.
    QTest::keyPress(window, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(file->isVisible());
    bridge.handOn();
    QVERIFY(file->isVisible());
    QTest::keyRelease(window, Qt::Key_F, Qt::AltModifier);
    bridge.handOn();
    QVERIFY(file->isVisible());

    // Once Alt is up, a new press of Alt closes the menu, as in any program.
    QTest::keyClick(window, Qt::Key_Alt);
    bridge.handOn();
    QTRY_VERIFY(!file->isVisible());
}

QTEST_MAIN(TestMenuKeys)
#include "tst_menukeys.moc"
