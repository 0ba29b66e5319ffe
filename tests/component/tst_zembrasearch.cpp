// The component's search popup: its shortcut, its API, and choosing through it.
#include "zembra/keytable.h"
#include "zembra/zembra.h"

#include "../support/zembrahost.h"

#include <QAction>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace zembra;

// Lets a QVariant carry a Status. The macro has to stand at global scope, hence the qualified
// name.
Q_DECLARE_METATYPE(zembra::Status)

namespace {

// A menu with a check item two levels down and an item with a shortcut.
struct Host : testsupport::Host {
    // The number add() returned for the check item. Tests compare it with the first ItemClick
    // argument and pass it to Item().
    qint32 table = 0;
    qint32 breakPoints = 0;

    Host()
    {
        add({.key = "keyView", .caption = "&View"});
        add({.parent = "keyView", .key = "keyToolbars", .caption = "&Toolbars"});
        // Starts checked, so that choosing it shows as checked going from 1 to 0.
        table = add({.parent = "keyToolbars", .style = StyleCheck, .caption = "Table", .checked = 1});
        add({.key = "keyDebug", .caption = "&Debug"});
        add({.parent = "keyDebug", .key = "keyDebugWindows", .caption = "&Windows"});
        breakPoints = add({.parent = "keyDebugWindows", .style = StyleItem, .caption = "&BreakPoints",
                           .shift = keys::Ctrl | keys::Alt, .keyCode = 'B'});
    }

    // Looked up by object name on every call, so it gives null while no such widget exists;
    // popupOpen() counts that as closed.
    QWidget *popup() const { return zembra->findChild<QWidget *>(QStringLiteral("zembraSearch")); }
    bool popupOpen() const { return popup() && popup()->isVisible(); }
    QLineEdit *filter() const
    {
        return zembra->findChild<QLineEdit *>(QStringLiteral("zembraSearchFilter"));
    }
    // The display text of the list's current row. It is empty without a list or a current row, so
    // a comparison fails instead of crashing.
    QString current() const
    {
        const auto *list = zembra->findChild<QListView *>(QStringLiteral("zembraSearchList"));
        return list ? list->currentIndex().data().toString() : QString();
    }

    // Focus arrives through the event loop, so this waits for it. Callers must check the result,
    // because press() sends its keys to whichever widget has the focus.
    [[nodiscard]] bool showWithFocusInBox()
    {
        if (!showActive())
            return false;
        edit->setFocus();
        return QTest::qWaitFor([this] { return edit->hasFocus(); });
    }

    // Sends only the first combination of the sequence, and to the focused widget rather than to
    // the popup, as a user's typing would go.
    void press(const QKeySequence &keys)
    {
        QTest::keyClick(QApplication::focusWidget(), keys[0].key(), keys[0].keyboardModifiers());
    }
};

} // namespace

class tst_ZembraSearch : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this once before the first test. With menu animation off, opening a menu does
    // not spread over time.
    void initTestCase() { QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false); }
    void defaultShortcutOpensAndChoosingIsChoosingTheItem();
    void itemShortcutWinsOverTheSearchShortcut();
    void changedOrTurnedOffShortcut();
    void rejectedShortcuts_data();
    void rejectedShortcuts();
    void openSearchNeedsAShownWindow();
    void handlerMayDestroyTheComponent_data();
    void handlerMayDestroyTheComponent();
};

void tst_ZembraSearch::defaultShortcutOpensAndChoosingIsChoosingTheItem()
{
    Host host;
    QVERIFY(host.showWithFocusInBox());
    // The spy counts from here on, so each later size is the total of clicks in this test.
    QSignalSpy clicks(host.zembra, &Zembra::ItemClick);
    QCOMPARE(host.zembra->searchShortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+I")));

    host.press(QKeySequence(QStringLiteral("Ctrl+Alt+I")));
    QVERIFY(host.popupOpen());
    QCOMPARE(QApplication::focusWidget(), host.filter());
    // The key that opened the popup typed nothing into the box.
    QCOMPARE(host.edit->text(), QStringLiteral("text"));

    QTest::keyClicks(host.filter(), QStringLiteral("table"));
    // The row shows the whole path of captions without their ampersands: "&View" and "&Toolbars"
    // become "View" and "Toolbars".
    QCOMPARE(host.current(), QStringLiteral("View \u25B8 Toolbars \u25B8 Table"));
    QTest::keyClick(host.filter(), Qt::Key_Return);
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks[0][0].toInt(), host.table);
    QCOMPARE(host.items()->Item(host.table).checked, 0);
    QVERIFY(!host.popupOpen());
    // The focus may return only after further events, so this polls where the popup's closing is
    // checked at once.
    QTRY_COMPARE(QApplication::focusWidget(), host.edit);

    // Escape chooses nothing.
    host.press(QKeySequence(QStringLiteral("Ctrl+Alt+I")));
    QVERIFY(host.popupOpen());
    QTest::keyClicks(host.filter(), QStringLiteral("brkpt"));
    QTest::keyClick(host.filter(), Qt::Key_Escape);
    QVERIFY(!host.popupOpen());
    // Still the one click from Return, so Escape added none.
    QCOMPARE(clicks.size(), 1);
    QTRY_COMPARE(QApplication::focusWidget(), host.edit);
}

void tst_ZembraSearch::itemShortcutWinsOverTheSearchShortcut()
{
    Host host;
    // Takes the same keys as the popup's default shortcut, to make the two compete.
    const qint32 same = host.add({.parent = "keyDebug", .style = StyleItem, .caption = "&Inspect",
                                  .shift = keys::Ctrl | keys::Alt, .keyCode = 'I'});
    QVERIFY(host.showWithFocusInBox());
    QSignalSpy clicks(host.zembra, &Zembra::ItemClick);

    host.press(QKeySequence(QStringLiteral("Ctrl+Alt+I")));
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks[0][0].toInt(), same);
    QVERIFY(!host.popupOpen());

    // Once the item is disabled the keys are free for the popup again.
    host.zembra->action(same)->setEnabled(false);
    host.press(QKeySequence(QStringLiteral("Ctrl+Alt+I")));
    QVERIFY(host.popupOpen());
    // The count stays at 1: the second press opened the popup and did not reach the disabled item.
    QCOMPARE(clicks.size(), 1);
}

void tst_ZembraSearch::changedOrTurnedOffShortcut()
{
    Host host;
    QVERIFY(host.showWithFocusInBox());
    const QKeySequence findKeys(QStringLiteral("Ctrl+Shift+F"));
    host.zembra->setSearchShortcut(findKeys);
    QCOMPARE(host.zembra->searchShortcut(), findKeys);

    // The former keys must stop working once others are set.
    host.press(QKeySequence(QStringLiteral("Ctrl+Alt+I")));
    QVERIFY(!host.popupOpen());
    host.press(findKeys);
    QVERIFY(host.popupOpen());
    QTest::keyClick(host.filter(), Qt::Key_Escape);
    QTRY_COMPARE(QApplication::focusWidget(), host.edit);

    // An empty sequence is accepted and means off, unlike the sequences in
    // rejectedShortcuts_data().
    host.zembra->setSearchShortcut(QKeySequence());
    QVERIFY(host.zembra->searchShortcut().isEmpty());
    host.press(findKeys);
    QVERIFY(!host.popupOpen());
    // Off means no shortcut; the program may still open it.
    host.zembra->openSearch();
    QVERIFY(host.popupOpen());
}

void tst_ZembraSearch::rejectedShortcuts_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("two combinations") << QKeySequence(QStringLiteral("Ctrl+K, Ctrl+I"));
    // This sequence is not empty, so it does not count as turning the shortcut off.
    QTest::newRow("unknown key") << QKeySequence(Qt::Key_unknown);
}

void tst_ZembraSearch::rejectedShortcuts()
{
    QFETCH(QKeySequence, keys);
    Host host;
    try {
        host.zembra->setSearchShortcut(keys);
        // QFAIL returns from the test, so the check after the try block is reached only through
        // the catch.
        QFAIL("setSearchShortcut accepted it");
    } catch (const ZembraError &error) {
        QCOMPARE(error.status(), Status::InvalidArgument);
    }
    // A refused sequence leaves the earlier shortcut, here the default, in place.
    QCOMPARE(host.zembra->searchShortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+I")));
}

void tst_ZembraSearch::openSearchNeedsAShownWindow()
{
    Host host;
    // Before the window is shown the call does nothing and throws nothing; an exception would fail
    // the test.
    host.zembra->openSearch();
    QVERIFY(!host.popupOpen());
    QVERIFY(host.showWithFocusInBox());
    host.zembra->openSearch();
    QVERIFY(host.popupOpen());
}

void tst_ZembraSearch::handlerMayDestroyTheComponent_data()
{
    QTest::addColumn<bool>("click");
    QTest::newRow("chosen with Enter") << false;
    QTest::newRow("chosen with a click") << true;
}

void tst_ZembraSearch::handlerMayDestroyTheComponent()
{
    QFETCH(bool, click);
    // Held by pointer so that the handler can destroy the host, and the component with it, while
    // ItemClick is still being delivered.
    auto host = std::make_unique<Host>();
    QVERIFY(host->showWithFocusInBox());
    int clicks = 0;
    // The test object is the context, so the connection does not hang on anything in the host but
    // the sender.
    connect(host->zembra, &Zembra::ItemClick, this, [&] {
        ++clicks;
        host.reset();
    });
    host->press(QKeySequence(QStringLiteral("Ctrl+Alt+I")));
    QTest::keyClicks(host->filter(), QStringLiteral("table"));
    if (click) {
        auto *list = host->zembra->findChild<QListView *>(QStringLiteral("zembraSearchList"));
        // visualRect() gives viewport coordinates, so the click goes to the viewport and not to
        // the list itself.
        const QPoint first = list->visualRect(list->model()->index(0, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
    } else {
        QTest::keyClick(host->filter(), Qt::Key_Return);
    }
    // Polls because the choice may be delivered after the input call returns. The host may be gone
    // by now, so nothing from here on goes through it.
    QTRY_COMPARE(clicks, 1);
    QVERIFY(!host);
}

QTEST_MAIN(tst_ZembraSearch)
#include "tst_zembrasearch.moc"
