// The bar's search popup: its shortcut, its API, and choosing through it.
#include "../support/menubarwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using zembra::MenuBar;

namespace {

// A menu with a check item two levels down and an item with a shortcut.
struct Host : testsupport::MenuBarWindow {
    // These are assigned in the constructor body, since an item can only be added once the title
    // or head above it exists.
    QAction *table = nullptr;
    QAction *breakPoints = nullptr;
    QAction *debug = nullptr;

    Host()
    {
        QAction *view = bar->addMenu(QStringLiteral("&View"));
        QAction *toolbars = bar->addItem(view, QStringLiteral("&Toolbars"));
        // Starts checked, so one choice must leave it unchecked. No choice, or a toggle done
        // twice, would leave it checked and be noticed.
        table = bar->addCheckItem(toolbars, QStringLiteral("Table"), true);
        debug = bar->addMenu(QStringLiteral("&Debug"));
        QAction *windows = bar->addItem(debug, QStringLiteral("&Windows"));
        breakPoints = bar->addItem(windows, QStringLiteral("&BreakPoints"),
                                   QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B));
    }

    // The popup is looked up by object name on each call, so the result is null as long as the
    // window has no such child. popupOpen() counts that as closed.
    QWidget *popup() const { return window->findChild<QWidget *>(QStringLiteral("zembraSearch")); }
    bool popupOpen() const { return popup() && popup()->isVisible(); }
    QLineEdit *filter() const
    {
        return window->findChild<QLineEdit *>(QStringLiteral("zembraSearchFilter"));
    }
    QString current() const
    {
        // Gives the display text of the current row. Without a list, or without a current row, the
        // result is an empty string, so a comparison with a path fails instead of crashing.
        const auto *list = window->findChild<QListView *>(QStringLiteral("zembraSearchList"));
        return list ? list->currentIndex().data().toString() : QString();
    }

    // Sends the keys to whatever has the focus, so that shortcuts get their look at them before
    // the text box does. Only the first combination of the sequence is sent, and something must
    // have the focus, which is why the tests call showWithFocusInBox() first.
    void press(const QKeySequence &keys)
    {
        QTest::keyClick(QApplication::focusWidget(), keys[0].key(), keys[0].keyboardModifiers());
    }
};

} // namespace

class tst_MenuBarSearch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false); }
    // Runs after each test function and each data row, when the test's local Host has already been
    // destroyed.
    void cleanup() { testsupport::verifyNoWindowLeft(); }
    void defaultShortcutOpensAndChoosingIsChoosingTheItem();
    void itemShortcutWinsOverTheSearchShortcut();
    void changedOrTurnedOffShortcut();
    void rejectedShortcuts_data();
    void rejectedShortcuts();
    void openSearchNeedsAShownWindow();
    void handlerMayDeleteTheWindow_data();
    void handlerMayDeleteTheWindow();
    void findsWhatOpeningTheMenusWouldShow_data();
    void findsWhatOpeningTheMenusWouldShow();
};

void tst_MenuBarSearch::defaultShortcutOpensAndChoosingIsChoosingTheItem()
{
    Host host;
    QVERIFY(host.showWithFocusInBox());
    QSignalSpy clicks(host.bar, &MenuBar::itemChosen);
    QCOMPARE(host.bar->searchShortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+I")));

    host.press(QKeySequence(QStringLiteral("Ctrl+Alt+I")));
    QVERIFY(host.popupOpen());
    QCOMPARE(QApplication::focusWidget(), host.filter());
    // The key that opened the popup typed nothing into the box.
    QCOMPARE(host.edit->text(), QStringLiteral("text"));

    QTest::keyClicks(host.filter(), QStringLiteral("table"));
    // The path is built from the captions without their access-key marks: &View, &Toolbars and
    // Table give three parts joined by the small triangle.
    QCOMPARE(host.current(), QStringLiteral("View \u25B8 Toolbars \u25B8 Table"));
    QTest::keyClick(host.filter(), Qt::Key_Return);
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks[0][0].value<QAction *>(), host.table);
    // The item went from checked to unchecked, so the choice toggled it exactly as its menu would.
    QVERIFY(!host.table->isChecked());
    QVERIFY(!host.popupOpen());
    // The focus may come back only after the event loop has run, so this waits for it.
    QTRY_COMPARE(QApplication::focusWidget(), host.edit);

    // Escape chooses nothing.
    host.press(QKeySequence(QStringLiteral("Ctrl+Alt+I")));
    QVERIFY(host.popupOpen());
    // The letters occur in this order in BreakPoints (b, r, k, P, t), so Escape is pressed while
    // there is a match it could have chosen.
    QTest::keyClicks(host.filter(), QStringLiteral("brkpt"));
    QTest::keyClick(host.filter(), Qt::Key_Escape);
    QVERIFY(!host.popupOpen());
    // Still the one choice made with Enter above.
    QCOMPARE(clicks.size(), 1);
    QTRY_COMPARE(QApplication::focusWidget(), host.edit);
}

void tst_MenuBarSearch::itemShortcutWinsOverTheSearchShortcut()
{
    Host host;
    // Bound to the same keys as the popup's default shortcut, to set the two against each other.
    QAction *same = host.bar->addItem(host.debug, QStringLiteral("&Inspect"),
                                      QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
    QVERIFY(host.showWithFocusInBox());
    QSignalSpy clicks(host.bar, &MenuBar::itemChosen);

    host.press(QKeySequence(QStringLiteral("Ctrl+Alt+I")));
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks[0][0].value<QAction *>(), same);
    QVERIFY(!host.popupOpen());

    // Once the item is disabled the keys are free for the popup again.
    same->setEnabled(false);
    host.press(QKeySequence(QStringLiteral("Ctrl+Alt+I")));
    QVERIFY(host.popupOpen());
    // The count stays at 1: the second press opened the popup and did not reach the disabled item.
    QCOMPARE(clicks.size(), 1);
}

void tst_MenuBarSearch::changedOrTurnedOffShortcut()
{
    Host host;
    QVERIFY(host.showWithFocusInBox());
    const QKeySequence findKeys(QStringLiteral("Ctrl+Shift+F"));
    host.bar->setSearchShortcut(findKeys);
    QCOMPARE(host.bar->searchShortcut(), findKeys);

    // The new keys replace the old ones instead of joining them, so the default must now do
    // nothing. It is tried while the popup is closed, when an opening would show.
    host.press(QKeySequence(QStringLiteral("Ctrl+Alt+I")));
    QVERIFY(!host.popupOpen());
    host.press(findKeys);
    QVERIFY(host.popupOpen());
    QTest::keyClick(host.filter(), Qt::Key_Escape);
    // press() sends to the focus widget, so the focus must be back in the box before the next keys
    // are sent.
    QTRY_COMPARE(QApplication::focusWidget(), host.edit);

    // An empty sequence is a valid setting that turns the shortcut off, unlike the sequences that
    // rejectedShortcuts() tries.
    host.bar->setSearchShortcut(QKeySequence());
    QVERIFY(host.bar->searchShortcut().isEmpty());
    host.press(findKeys);
    QVERIFY(!host.popupOpen());
    // Off means no shortcut; the program may still open it.
    host.bar->openSearch();
    QVERIFY(host.popupOpen());
}

void tst_MenuBarSearch::rejectedShortcuts_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("two combinations") << QKeySequence(QStringLiteral("Ctrl+K, Ctrl+I"));
    QTest::newRow("unknown key") << QKeySequence(Qt::Key_unknown);
}

void tst_MenuBarSearch::rejectedShortcuts()
{
    QFETCH(QKeySequence, keys);
    Host host;
    // Must be set up before the call that warns. The test also fails if no such warning comes.
    // Only the start of the message is fixed by the pattern.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^zembra::MenuBar::setSearchShortcut: ")));
    QVERIFY(!host.bar->setSearchShortcut(keys));
    // A refused sequence leaves the shortcut as it was, here the default.
    QCOMPARE(host.bar->searchShortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+I")));
}

void tst_MenuBarSearch::openSearchNeedsAShownWindow()
{
    Host host;
    host.bar->openSearch();
    QVERIFY(!host.popupOpen());
    QVERIFY(host.showWithFocusInBox());
    host.bar->openSearch();
    QVERIFY(host.popupOpen());
}

void tst_MenuBarSearch::handlerMayDeleteTheWindow_data()
{
    QTest::addColumn<bool>("click");
    QTest::newRow("chosen with Enter") << false;
    QTest::newRow("chosen with a click") << true;
}

void tst_MenuBarSearch::handlerMayDeleteTheWindow()
{
    QFETCH(bool, click);
    // Held by pointer so that the handler below can destroy the whole host in the middle of a
    // choice.
    auto host = std::make_unique<Host>();
    QVERIFY(host->showWithFocusInBox());
    int clicks = 0;
    connect(host->bar, &MenuBar::itemChosen, this, [&] {
        ++clicks;
        // This runs while the bar is still emitting itemChosen. Whatever the popup and the bar do
        // after the signal must therefore not touch their own members.
        host.reset();
    });
    host->press(QKeySequence(QStringLiteral("Ctrl+Alt+I")));
    QTest::keyClicks(host->filter(), QStringLiteral("table"));
    if (click) {
        auto *list = host->window->findChild<QListView *>(QStringLiteral("zembraSearchList"));
        // Row 0 is the best match. visualRect() answers in viewport coordinates, so the click
        // below goes to the viewport and not to the list itself.
        const QPoint first = list->visualRect(list->model()->index(0, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
    } else {
        QTest::keyClick(host->filter(), Qt::Key_Return);
    }
    // A choice by click may take effect only after the event loop has run, so both ways of
    // choosing are waited for here.
    QTRY_COMPARE(clicks, 1);
    QVERIFY(!host);
}

void tst_MenuBarSearch::findsWhatOpeningTheMenusWouldShow_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("said"); // the current match as a screen reader hears it
    QTest::addColumn<bool>("radio");

    // The 3 are a.png, b.png and deep.png: the last two also hold the letters in order once the a
    // of Image is counted.
    QTest::newRow("an item a submenu adds when it opens")
        << "a.png" << u"Image \u25B8 Open Recent \u25B8 a.png, 1 of 3"_qs << false;
    // The second match is Debug, Windows, BreakPoints, which holds d, e, e, p in order across its
    // path.
    QTest::newRow("in a submenu that one filled when it opened")
        << "deep" << u"Image \u25B8 Open Recent \u25B8 Older \u25B8 deep.png, 1 of 2"_qs << false;
    QTest::newRow("a status tip's word, the tip said after the path")
        << "copy" << u"Image \u25B8 Export, Save a copy in another format, 1 of 1"_qs << false;
    // The other three are the files under Open Recent, whose paths contain the word as well.
    QTest::newRow("a caption's word above a status tip's")
        << "open" << u"Image \u25B8 Open..., Open an image file, 1 of 4"_qs << false;
    QTest::newRow("a radio item with its mark")
        << "100" << u"Display \u25B8 Zoom \u25B8 100%, checked, 1 of 1"_qs << true;
}

void tst_MenuBarSearch::findsWhatOpeningTheMenusWouldShow()
{
    QFETCH(QString, query);
    QFETCH(QString, said);
    QFETCH(bool, radio);
    Host host;
    MenuBar &bar = *host.bar;
    QAction *image = bar.addMenu(QStringLiteral("&Image"));
    bar.addItem(image, QStringLiteral("&Open..."))->setStatusTip(QStringLiteral("Open an image file"));
    QAction *recent = bar.addMenu(image, QStringLiteral("Open &Recent"));
    QAction *exportItem = bar.addItem(image, QStringLiteral("&Export"));
    exportItem->setStatusTip(QStringLiteral("Save a copy in another format"));
    // Filled each time it opens, as a recent-files menu is: the old entries go first.
    int filled = 0;
    QList<QAction *> entries;
    connect(recent->menu(), &QMenu::aboutToShow, &bar, [&] {
        ++filled;
        // Without this the second opening would add to the first one's entries, and the totals in
        // the expected texts would no longer hold.
        for (QAction *entry : std::as_const(entries))
            bar.remove(entry);
        entries = {bar.addItem(recent, QStringLiteral("a.png")), bar.addItem(recent, QStringLiteral("b.png"))};
        // A new, empty submenu on each filling, so its own handler has to be connected again each
        // time. That handler takes the pointer by value because this local is gone when it runs.
        QAction *older = bar.addMenu(recent, QStringLiteral("Older"));
        entries << older;
        connect(older->menu(), &QMenu::aboutToShow, &bar,
                [&bar, older] { if (older->menu()->isEmpty()) bar.addItem(older, QStringLiteral("deep.png")); });
    });
    QActionGroup zoom(nullptr);
    QAction *levels = bar.addMenu(bar.addMenu(QStringLiteral("&Display")), QStringLiteral("&Zoom"));
    // Only 100% starts checked, which gives the group its one marked item.
    for (const char *level : {"50%", "100%", "200%"})
        bar.add(levels, {.text = QString::fromLatin1(level), .checked = qstrcmp(level, "100%") == 0,
                         .group = &zoom});
    QVERIFY(host.showWithFocusInBox());

    // The second round shows that the popup reads the menus again and finds the same matches after
    // the entries have been replaced.
    for (int open = 1; open <= 2; ++open) {
        bar.openSearch();
        QVERIFY(host.popupOpen());
        // One opening of the popup raises the submenu's aboutToShow exactly once: it is neither
        // skipped the second time nor sent twice.
        QCOMPARE(filled, open);
        QTest::keyClicks(host.filter(), query);
        QCOMPARE(host.filter()->accessibleDescription(), said);
        const auto *list = host.window->findChild<QListView *>(QStringLiteral("zembraSearchList"));
        QCOMPARE(list->currentIndex().data(Qt::UserRole + 4).toBool(), radio); // drawn as a radio mark
        QTest::keyClick(host.filter(), Qt::Key_Escape);
        QVERIFY(!host.popupOpen());
    }
}

QTEST_MAIN(tst_MenuBarSearch)
#include "tst_menubarsearch.moc"
