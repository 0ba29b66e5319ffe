// Keys inside the bar's menus: against what Qt's own menus do with the same style, moving
// through them, and the late press of Alt a screen reader's bridge hands on.
#include "../support/menubarwindow.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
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


// File > New (a submenu head: Project..., Blank), Close, Gone (disabled).
struct FileMenu : MenuBarWindow {
    QAction *file = bar->addMenu(QStringLiteral("&File"));
    QAction *fresh = bar->addItem(file, QStringLiteral("&New"));
    QAction *project = bar->addItem(fresh, QStringLiteral("&Project..."));
    QAction *blank = bar->addItem(fresh, QStringLiteral("&Blank"));
    QAction *close = bar->addItem(file, QStringLiteral("&Close"));
    QAction *gone = bar->add(file, {.text = QStringLiteral("&Gone"), .enabled = false});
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
    void cleanup() { testsupport::verifyNoWindowLeft(); }
    void spaceDoesWhatAStockMenuDoes_data();
    void spaceDoesWhatAStockMenuDoes();
    void disabledItemsAreReachedButNeverChosen();
    void chosenByKeyboard();
    void submenuFilledWhenItOpens_data();
    void submenuFilledWhenItOpens();
    void lateAltPressKeepsTheMenuItOpened();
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
    QMenu *menu = host.file->menu();
    QTRY_VERIFY(menu->isVisible());
    if (inSubmenu) {
        QTest::keyClick(menu, Qt::Key_Right);
        menu = host.fresh->menu();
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
    QMenu *menu = open(host.window.get(), host.bar->menuBar(), host.edit, how);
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
