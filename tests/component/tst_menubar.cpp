// The Qt-style menu bar: the shortcut rule (over a focused text box, under heads that
// cannot be reached), building and unbuilding the menus, failures, choosing with the mouse,
// and changes made through an item's action reaching everything shown.
#include "../support/menubarwindow.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

#include <functional>
#include <memory>

using zembra::ItemKind;
using zembra::MenuBar;

namespace {

// Adds to the fixture several readings of the same menus: the actions Qt shows, the accessibility
// tree and the rows of the search popup. The first two are written in one notation, so a test can
// compare both with a single expected string.
struct Window : testsupport::MenuBarWindow {
    // The menus as Qt shows them, numbered: "1 File(2 Open 3 ---)"; what is in the bar's
    // menus but no item of it shows as "?".
    QString outline() const { return outline(bar->menuBar()->actions()); }
    // Goes down depth first, one call for each menu. An action that has a menu gets parentheses
    // even if the menu is empty, so "2 Recent()" is a head with an empty submenu and "2 Recent" a
    // plain item.
    QString outline(const QList<QAction *> &actions) const
    {
        QStringList parts;
        for (const QAction *action : actions) {
            QString part = QString::number(bar->number(action)) + u' ' +
                           (action->isSeparator() ? QStringLiteral("---") : action->text());
            if (const QMenu *menu = action->menu())
                part += u'(' + outline(menu->actions()) + u')';
            parts << part;
        }
        return parts.join(u' ');
    }

    // The accessibility tree under the bar, numbered like outline(): an item with a
    // submenu has that menu as its one child.
    QString accessibleOutline() const
    {
        return accessibleOutline(QAccessible::queryAccessibleInterface(bar->menuBar()));
    }
    // Separators are written as "---" as in outline(), and names are read without their access
    // marks, so the two strings agree only for captions that have none. A null holder yields an
    // empty string.
    QString accessibleOutline(QAccessibleInterface *holder) const
    {
        QStringList parts;
        for (int i = 0; holder && i < holder->childCount(); ++i) {
            QAccessibleInterface *child = holder->child(i);
            auto *action = qobject_cast<QAction *>(child->object());
            QString part = QString::number(bar->number(action)) + u' ' +
                           (action && action->isSeparator() ? QStringLiteral("---") : child->text(QAccessible::Name));
            // One child means the item's submenu, whose own children are the items in it; the
            // recursion therefore steps over the menu and goes on with what it holds.
            if (child->childCount() == 1)
                part += u'(' + accessibleOutline(child->child(0)) + u')';
            parts << part;
        }
        return parts.join(u' ');
    }
    // What the search popup offers, as it reads the menus on opening.
    QStringList offered() const
    {
        // The popup reads the menus when it opens, so it is opened afresh on each call and closed
        // again before returning. Rows kept from an earlier call would hide a change made since.
        bar->openSearch();
        auto *list = window->findChild<QListView *>(QStringLiteral("zembraSearchList"));
        QStringList rows;
        for (int row = 0; list && row < list->model()->rowCount(); ++row)
            rows << list->model()->index(row, 0).data().toString();
        if (QWidget *popup = window->findChild<QWidget *>(QStringLiteral("zembraSearch")))
            popup->close();
        return rows;
    }

    // Every item found by key, in menu order, and each item's parent is its menu's head.
    void checkLookups() const
    {
        // Walks the menus as Qt holds them and asks the bar the reverse questions about each
        // action: parent, number and key must all lead back to it. A failing QCOMPARE leaves only
        // the function it stands in, so the calling test runs on, though the failure is recorded.
        QList<QAction *> walked;
        // A std::function because the lambda calls itself. `head` is the action whose menu is
        // being walked, null for the titles on the bar, and so the parent that each action in the
        // list must report.
        const std::function<void(const QList<QAction *> &, QAction *)> walk =
            [&](const QList<QAction *> &actions, QAction *head) {
                for (QAction *action : actions) {
                    walked << action;
                    QCOMPARE(bar->parentItem(action), head);
                    QCOMPARE(bar->item(bar->number(action)), action);
                    // Items without a key, such as most separators here, cannot be looked up by
                    // key and are passed over.
                    if (!bar->key(action).isEmpty())
                        QCOMPARE(bar->find(bar->key(action)), action);
                    if (action->menu())
                        walk(action->menu()->actions(), action);
                }
            };
        walk(bar->menuBar()->actions(), nullptr);
        // The walk notes an item before the items of its submenu, and items() must give the same
        // order. An item the bar still knows but no menu shows would appear on one side only.
        QCOMPARE(bar->items(), walked);
        QCOMPARE(bar->count(), walked.size());
    }
};

// Applies one step of a script to `bar`. "File" adds a title keyed and captioned File;
// "File>Open" adds Open under the item keyed File; "File>-" a separator; "Save<New"
// inserts New before Save; "-Open" removes Open. Returns false if the call failed.
bool apply(MenuBar &bar, const QString &step)
{
    // The minus sign is looked for first and only at the start, so "-Open" removes an item while
    // "File>-" goes on to the separator case below.
    if (step.startsWith(u'-'))
        return bar.remove(bar.find(step.mid(1)));
    // "Save<New" splits at position 4: "Save" is looked up as the item to insert before, and "New"
    // serves as both key and caption of the new item.
    if (const qsizetype at = step.indexOf(u'<'); at > 0)
        return bar.insert(bar.find(step.left(at)), {.key = step.mid(at + 1), .text = step.mid(at + 1)});
    const qsizetype at = step.indexOf(u'>');
    // Without a ">" the whole step is a title. Its text doubles as its key, which lets later steps
    // name it as a parent.
    if (at < 0)
        return bar.addMenu(step, step);
    QAction *parent = bar.find(step.left(at));
    const QString name = step.mid(at + 1);
    if (name == u'-')
        return bar.addSeparator(parent);
    return bar.addItem(parent, name, {}, name);
}

} // namespace

// Each test builds its own Window, so that numbers start at 1 and no state passes from one row to
// the next. Many expected strings quote these numbers, which follow the order in which a test adds
// its items; adding an item in the middle of a fixture shifts them.
class tst_MenuBar : public QObject {
    Q_OBJECT

private slots:
    // An animated menu might still be unfolding when a test looks at it or clicks in it. Switched
    // off once, before the first test.
    void initTestCase() { QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false); }
    // Runs after each row, when the Window local to the test has already been destroyed, so a
    // window left open is reported for the row that left it.
    void cleanup() { testsupport::verifyNoWindowLeft(); }
    void shortcutsBeatAFocusedTextBox_data();
    void shortcutsBeatAFocusedTextBox();
    void editingKeysFollowTheBarsRule_data();
    void editingKeysFollowTheBarsRule();
    void submenuStartsEmptyAndKeepsItsMenu();
    void noShortcutChoosesAnItemUnderAnUnreachableHead_data();
    void noShortcutChoosesAnItemUnderAnUnreachableHead();
    void buildAndUnbuild_data();
    void buildAndUnbuild();
    void failuresWarnAndChangeNothing_data();
    void failuresWarnAndChangeNothing();
    void changesThroughTheActionReachEverythingShown();
    void deletedActionsAreForgotten_data();
    void deletedActionsAreForgotten();
    void misplacedItemsAreWarnedAndUndone_data();
    void misplacedItemsAreWarnedAndUndone();
    void aSecondBarOnTheWindowLeavesNoGhosts();
    void adoptedActionsStayTheProgramsOwn_data();
    void adoptedActionsStayTheProgramsOwn();
    void adoptionFailuresWarnAndChangeNothing_data();
    void adoptionFailuresWarnAndChangeNothing();
    void oneOwnerPerShortcut_data();
    void oneOwnerPerShortcut();
    void handlerMayRemoveItsItemOrDeleteTheBar_data();
    void handlerMayRemoveItsItemOrDeleteTheBar();
    void applicationFontUntilTold();
    void mouseNeverChoosesSeparatorsHeadsOrDisabledItems();
    void anItemOnTheBarIsChosenOnceWhereverItShows();
    void checkItemToggles();
    void barSpansTheWindow();
    void searchPopupBelongsToTheBarsParentWidget();
};

// `pressed` is kept apart from `shortcuts` because the two need not be equal: a plus sign may
// arrive with Shift, and an item may have several sequences. The last rows, with an item disabled
// or hidden, expect the opposite outcome.
void tst_MenuBar::shortcutsBeatAFocusedTextBox_data()
{
    QTest::addColumn<QList<QKeySequence>>("shortcuts");
    QTest::addColumn<QKeySequence>("pressed"); // each combination in turn
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");

    using Key = QKeySequence;
    const Key copy(Qt::CTRL | Qt::Key_C);
    const Key selectAll(Qt::CTRL | Qt::Key_A);
    const Key undo(Qt::CTRL | Qt::Key_Z);
    const Key del(Qt::Key_Delete);
    // Key::Copy turns into the platform's primary binding for copying, and the row relies on that
    // being Ctrl+C, the combination it presses.
    QTest::newRow("standard key Copy, which the box claims")
        << QList<Key>{Key::Copy} << copy << true << true;
    QTest::newRow("standard key Save") << QList<Key>{Key::Save} << Key(Qt::CTRL | Qt::Key_S) << true << true;
    QTest::newRow("Delete, which the box claims") << QList<Key>{del} << del << true << true;
    QTest::newRow("Meta+M") << QList<Key>{Key(Qt::META | Qt::Key_M)} << Key(Qt::META | Qt::Key_M) << true << true;
    QTest::newRow("Ctrl++ pressed as such")
        << QList<Key>{Key(Qt::CTRL | Qt::Key_Plus)} << Key(Qt::CTRL | Qt::Key_Plus) << true << true;
    // Where the plus sign is typed with Shift, the key event carries Shift as well, although the
    // shortcut does not name it. The item must be chosen all the same.
    QTest::newRow("Ctrl++ typed with Shift, as on most layouts")
        << QList<Key>{Key(Qt::CTRL | Qt::Key_Plus)} << Key(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus) << true << true;
    QTest::newRow("Ctrl+, punctuation")
        << QList<Key>{Key(Qt::CTRL | Qt::Key_Comma)} << Key(Qt::CTRL | Qt::Key_Comma) << true << true;
    // Two alternative sequences, either of which chooses the item. The next row is different: one
    // sequence of two combinations that have to be pressed one after the other.
    QTest::newRow("the second of two sequences")
        << QList<Key>{Key(Qt::CTRL | Qt::Key_F5), Key(Qt::Key_F6)} << Key(Qt::Key_F6) << true << true;
    QTest::newRow("two combinations in a row, the second one the box's Select All")
        << QList<Key>{Key(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_A)}
        << Key(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_A) << true << true;
    // Keys that a focused line edit claims for itself, as plain combinations.
    QTest::newRow("Ctrl+C, copy") << QList<Key>{copy} << copy << true << true;
    QTest::newRow("Ctrl+A, select all") << QList<Key>{selectAll} << selectAll << true << true;
    QTest::newRow("Ctrl+Z, undo") << QList<Key>{undo} << undo << true << true;
    QTest::newRow("Ctrl+Shift+S, unclaimed")
        << QList<Key>{Key(Qt::CTRL | Qt::SHIFT | Qt::Key_S)} << Key(Qt::CTRL | Qt::SHIFT | Qt::Key_S)
        << true << true;
    // An item that cannot be chosen leaves the key to the box.
    QTest::newRow("disabled: Select All reaches the box")
        << QList<Key>{Key::SelectAll} << selectAll << false << true;
    QTest::newRow("disabled Delete goes to the box") << QList<Key>{del} << del << false << true;
    QTest::newRow("hidden Ctrl+A goes to the box") << QList<Key>{selectAll} << selectAll << true << false;
    QTest::newRow("hidden Delete goes to the box") << QList<Key>{del} << del << true << false;
}

// Shows that exactly one side acts on the key: either the item is chosen once and the box is
// unchanged, or nothing is chosen and the box has edited or selected its text.
void tst_MenuBar::shortcutsBeatAFocusedTextBox()
{
    QFETCH(QList<QKeySequence>, shortcuts);
    QFETCH(QKeySequence, pressed);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);

    Window w;
    // The bar starts with WidgetKeeps, under which the box would keep Ctrl+C, Delete and its other
    // editing keys. The rows that expect the item to win need this rule.
    w.bar->setEditingKeyRule(zembra::EditingKeyRule::ItemWins);
    QAction *edit = w.bar->addMenu(QStringLiteral("&Edit"));
    QAction *item = w.bar->add(edit, {.text = QStringLiteral("&It"), .shortcuts = shortcuts,
                                      .enabled = enabled, .visible = visible});
    QVERIFY(item);
    QVERIFY(w.showWithFocusInBox());
    // With the cursor in front, Delete has a letter to remove: "text" becomes "ext". At the end of
    // the text it would do nothing, and the rows where the box gets the key could not tell.
    w.edit->setCursorPosition(0);
    QSignalSpy chosen(w.bar, &MenuBar::itemChosen);
    QSignalSpy triggered(item, &QAction::triggered);

    // One click for each combination of the sequence. For Ctrl+K, Ctrl+A the box sees two presses,
    // and the second must not reach its Select All.
    for (int i = 0; i < pressed.count(); ++i)
        QTest::keyClick(w.edit, pressed[i].key(), pressed[i].keyboardModifiers());

    if (enabled && visible) {
        // Both signals are counted, so an item reported twice for one press fails, as does one
        // whose own triggered() never came.
        QTRY_COMPARE(chosen.size(), 1);
        QCOMPARE(chosen[0][0].value<QAction *>(), item);
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(w.edit->text(), "text");
        QVERIFY(!w.edit->hasSelectedText());
    } else {
        QCOMPARE(chosen.size(), 0);
        // The box did its own thing with the key.
        if (pressed == QKeySequence(Qt::Key_Delete))
            QCOMPARE(w.edit->text(), "ext");
        else
            QVERIFY(w.edit->hasSelectedText());
    }
}

// Crosses two widgets with both rules and eight keys, 32 rows in all. `key` is the item's shortcut
// and `typed` what is pressed; they differ only in the row for the plus sign.
void tst_MenuBar::editingKeysFollowTheBarsRule_data()
{
    QTest::addColumn<QString>("widget"); // the focused text widget's class
    QTest::addColumn<bool>("itemWins");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QKeySequence>("typed");
    QTest::addColumn<bool>("editingKey"); // whether the widget claims it

    using Key = QKeySequence;
    const QList<std::pair<const char *, Key>> keys = {
        {"Ctrl+A", Key(Qt::CTRL | Qt::Key_A)},
        {"Ctrl+C", Key(Qt::CTRL | Qt::Key_C)},
        {"Ctrl+V", Key(Qt::CTRL | Qt::Key_V)},
        {"Ctrl+X", Key(Qt::CTRL | Qt::Key_X)},
        {"Ctrl+Z", Key(Qt::CTRL | Qt::Key_Z)},
        {"Delete", Key(Qt::Key_Delete)},
    };
    for (const char *widget : {"QLineEdit", "QPlainTextEdit"}) {
        for (const bool itemWins : {false, true}) {
            const char *rule = itemWins ? "item wins" : "Qt's rule";
            for (const auto &[name, key] : keys)
                QTest::addRow("%s, %s, %s", widget, rule, name) << widget << itemWins << key << key << true;
            // No text widget here claims Ctrl+S, so the item gets it under either rule. This is
            // the row that keeps WidgetKeeps from being taken as "no shortcut works in a text
            // box".
            QTest::addRow("%s, %s, Ctrl+S, no editing key", widget, rule)
                << widget << itemWins << Key(Qt::CTRL | Qt::Key_S) << Key(Qt::CTRL | Qt::Key_S) << false;
            // The item's "+" read from a "+" typed with Shift: the box types it.
            QTest::addRow("%s, %s, + typed with Shift", widget, rule)
                << widget << itemWins << Key(Qt::Key_Plus) << Key(Qt::SHIFT | Qt::Key_Plus) << true;
        }
    }
}

// Runs the same steps on a QLineEdit and a QPlainTextEdit. The widget is prepared so that any
// editing key leaves a trace, and then either the item or the widget, not both, must have reacted.
void tst_MenuBar::editingKeysFollowTheBarsRule()
{
    QFETCH(QString, widget);
    QFETCH(bool, itemWins);
    QFETCH(QKeySequence, key);
    QFETCH(QKeySequence, typed);
    QFETCH(bool, editingKey);

    Window w;
    QCOMPARE(w.bar->editingKeyRule(), zembra::EditingKeyRule::WidgetKeeps);
    if (itemWins)
        w.bar->setEditingKeyRule(zembra::EditingKeyRule::ItemWins);
    QCOMPARE(w.bar->editingKeyRule(), itemWins ? zembra::EditingKeyRule::ItemWins
                                               : zembra::EditingKeyRule::WidgetKeeps);
    // "hello", typed (so Undo has work), with "hel" selected: every editing key changes
    // the text, the selection or the clipboard, so whether the widget acted is seen.
    QWidget *box = nullptr;
    // These three functions hide the differences between the two widget classes. They capture the
    // widget's plain pointer, which stays valid as long as the window has it as its central
    // widget.
    std::function<QString()> text;
    std::function<QString()> selected;
    std::function<void()> select;
    if (widget == u"QLineEdit") {
        auto *line = new QLineEdit;
        select = [line] { line->setSelection(0, 3); };
        text = [line] { return line->text(); };
        selected = [line] { return line->selectedText(); };
        box = line;
    } else {
        auto *plain = new QPlainTextEdit;
        // textCursor() returns a copy, so the selection takes effect only with setTextCursor().
        // Moving to 0 sets the anchor there, and KeepAnchor stretches the selection to 3, which
        // gives "hel".
        select = [plain] {
            QTextCursor cursor = plain->textCursor();
            cursor.setPosition(0);
            cursor.setPosition(3, QTextCursor::KeepAnchor);
            plain->setTextCursor(cursor);
        };
        text = [plain] { return plain->toPlainText(); };
        selected = [plain] { return plain->textCursor().selectedText(); };
        box = plain;
    }
    w.window->setCentralWidget(box); // deletes the fixture's line edit
    // The old line edit is gone, so its pointer is cleared. The test shows the window with
    // showActive() and gives the focus to its own box below.
    w.edit = nullptr;
    QAction *edit = w.bar->addMenu(QStringLiteral("&Edit"));
    QVERIFY(w.bar->addItem(edit, QStringLiteral("&It"), key));
    QVERIFY(w.showActive());
    box->setFocus();
    QVERIFY(QTest::qWaitFor([box] { return box->hasFocus(); }));
    // The text is typed and not set, so that the widget has an undo history; the selection is made
    // afterwards, as typing would replace or drop it.
    QTest::keyClicks(box, QStringLiteral("hello"));
    select();
    // A known clipboard text makes copying and pasting visible: Ctrl+C would turn it into "hel",
    // and Ctrl+V would turn "hello" into "cliplo".
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    QSignalSpy chosen(w.bar, &MenuBar::itemChosen);

    QTest::keyClick(box, typed[0].key(), typed[0].keyboardModifiers());
    QTest::qWait(0);

    // Under WidgetKeeps, Ctrl+S goes to the item (false || true) and Ctrl+A does not (false ||
    // false). Under ItemWins the item gets either.
    const bool itemTakesIt = itemWins || !editingKey;
    QCOMPARE(chosen.size(), itemTakesIt ? 1 : 0);
    // Compared with the same flag as the number of choices, so a key that both sides act on fails
    // here, and so does one that neither acts on.
    const bool untouched = text() == u"hello" && selected() == u"hel" &&
                           QApplication::clipboard()->text() == u"clip";
    QCOMPARE(untouched, itemTakesIt);
}

// Sets apart two kinds of heads: one made by addMenu() with a parent argument has a menu from the
// start and keeps it when emptied, while a plain item gains one with its first child and loses it
// with its last.
void tst_MenuBar::submenuStartsEmptyAndKeepsItsMenu()
{
    Window w;
    QAction *file = w.bar->addMenu(QStringLiteral("&File"), QStringLiteral("file"));
    QAction *recent = w.bar->addMenu(file, QStringLiteral("Open &Recent"), QStringLiteral("recent"));
    // With a null parent this overload still makes a title with a menu of its own. The overload
    // that takes just a text makes a title without one until a child is added, which outline()
    // shows as "1 Other".
    QAction *title = w.bar->addMenu(nullptr, QStringLiteral("&Window"));
    QVERIFY(recent && title);
    QVERIFY(recent->menu() && recent->menu()->actions().isEmpty());
    QVERIFY(title->menu() && title->menu()->actions().isEmpty());
    QCOMPARE(w.bar->parentItem(recent), file);
    QCOMPARE(w.bar->key(recent), "recent");
    QCOMPARE(w.outline(), "1 &File(2 Open &Recent()) 3 &Window()");
    w.checkLookups();

    // Filled when it opens, emptied again: the menu stays, unlike that of a head that got
    // its menu from its first child.
    QAction *added = nullptr;
    // aboutToShow is emitted by popup() before the menu appears, so the item is added while the
    // menu is on its way to the screen. This is how a program fills a list of recent files on
    // demand.
    connect(recent->menu(), &QMenu::aboutToShow, w.bar, [&] {
        added = w.bar->addItem(recent, QStringLiteral("a.png"));
    });
    QVERIFY(w.showActive());
    recent->menu()->popup(QPoint(0, 0));
    QVERIFY(added);
    recent->menu()->close();
    // The new item is 4 although it stands second in the outline: numbers follow the order of
    // creation, and File, Open Recent and Window took 1 to 3.
    QCOMPARE(w.outline(), "1 &File(2 Open &Recent(4 a.png)) 3 &Window()");
    QVERIFY(w.bar->remove(added));
    QVERIFY(recent->menu() && recent->menu()->actions().isEmpty());
    QAction *plain = w.bar->addItem(file, QStringLiteral("&More"));
    // The contrast to `recent`: this head got its menu from the child "x", so removing that child
    // must take the menu away again.
    QVERIFY(w.bar->remove(w.bar->addItem(plain, QStringLiteral("x"))));
    QVERIFY(!plain->menu());

    // A submenu head is never chosen, and it cannot be added under a separator.
    QSignalSpy chosen(w.bar, &MenuBar::itemChosen);
    recent->trigger();
    QCOMPARE(chosen.size(), 0);
    // An expected message has to be announced before the call that causes it; if it does not come,
    // the test fails.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("separator"));
    QVERIFY(!w.bar->addMenu(w.bar->addSeparator(file), QStringLiteral("No")));
    w.checkLookups();
}

// Two heads, each disabled and hidden, with three keys make 12 rows. The keys differ in how they
// arrive: as a plain shortcut, with an extra Shift, and as a key that the text box claims too.
void tst_MenuBar::noShortcutChoosesAnItemUnderAnUnreachableHead_data()
{
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<QKeySequence>("pressed");
    QTest::addColumn<QString>("unreachable"); // the head that is disabled or hidden
    QTest::addColumn<bool>("hidden");

    using Key = QKeySequence;
    const Key plain(Qt::CTRL | Qt::Key_K);
    const Key plus(Qt::CTRL | Qt::Key_Plus);
    const Key shiftTyped(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus);
    const Key selectAll(Qt::CTRL | Qt::Key_A);
    for (const char *head : {"title", "submenu head"}) {
        for (const bool hidden : {false, true}) {
            const QString state = QLatin1String(hidden ? "hidden " : "disabled ") + QLatin1String(head);
            QTest::addRow("%s, its own shortcut", qPrintable(state)) << plain << plain << head << hidden;
            QTest::addRow("%s, Ctrl++ typed with Shift", qPrintable(state)) << plus << shiftTyped << head << hidden;
            QTest::addRow("%s, the box's Select All", qPrintable(state)) << selectAll << selectAll << head << hidden;
        }
    }
}

// The item itself stays enabled and visible throughout; only a head above it is switched off. This
// shows that the whole chain of heads up to the title counts, not just the item's own state.
void tst_MenuBar::noShortcutChoosesAnItemUnderAnUnreachableHead()
{
    QFETCH(QKeySequence, shortcut);
    QFETCH(QKeySequence, pressed);
    QFETCH(QString, unreachable);
    QFETCH(bool, hidden);

    Window w;
    w.bar->setEditingKeyRule(zembra::EditingKeyRule::ItemWins);
    QAction *title = w.bar->addMenu(QStringLiteral("&Edit"));
    QAction *head = w.bar->addItem(title, QStringLiteral("&More"));
    // A check item, so that a wrong choice would also show in its checked state and not only in
    // the signal.
    QAction *item = w.bar->add(head, {.kind = ItemKind::Check, .text = QStringLiteral("&It"),
                                      .shortcuts = {shortcut}});
    QVERIFY(item);
    QAction *off = unreachable == u"title" ? title : head;
    if (hidden)
        off->setVisible(false);
    else
        off->setEnabled(false);
    QVERIFY(w.showWithFocusInBox());
    w.edit->setCursorPosition(0);
    QSignalSpy chosen(w.bar, &MenuBar::itemChosen);

    QTest::keyClick(w.edit, pressed[0].key(), pressed[0].keyboardModifiers());
    // One turn of the event loop, so that a choice reported late would still be counted before the
    // zero is checked.
    QTest::qWait(0);
    QCOMPARE(chosen.size(), 0);
    QVERIFY(!item->isChecked());
    if (pressed == QKeySequence(Qt::CTRL | Qt::Key_A))
        QVERIFY(w.edit->hasSelectedText()); // the box kept its key

    // Reachable again, the same key chooses it.
    off->setVisible(true);
    off->setEnabled(true);
    // Drops the selection the box made in the Ctrl+A row, so the second press starts from the same
    // state as the first.
    w.edit->deselect();
    QTest::keyClick(w.edit, pressed[0].key(), pressed[0].keyboardModifiers());
    QTRY_COMPARE(chosen.size(), 1);
    // Checked now means toggled exactly once, by the second press: the first one left the item
    // unchecked.
    QVERIFY(item->isChecked());
}

// In the expected outlines the position shows where an item stands and the number when it was
// added. In the first row Edit is added third, after Open, so Save and Undo get 4 and 5 though
// Save stands before Edit.
void tst_MenuBar::buildAndUnbuild_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("outline");
    QTest::addColumn<QStringList>("gone"); // keys that find() must no longer know

    QTest::newRow("titles and items in the order added")
        << QStringList{"File", "File>Open", "Edit", "File>Save", "Edit>Undo"}
        << "1 File(2 Open 4 Save) 3 Edit(5 Undo)" << QStringList{};
    QTest::newRow("a first child makes a submenu head, a later sibling follows it")
        << QStringList{"File", "File>Recent", "File>Quit", "Recent>a", "Recent>b"}
        << "1 File(2 Recent(4 a 5 b) 3 Quit)" << QStringList{};
    // Traced: File 1, Save 2, Open 3 before Save, New 4 before Open, View 5 before File on the bar
    // itself, then the separator 6 and Quit 7 at the end of File's menu.
    QTest::newRow("insert before the first item, a title, a separator")
        << QStringList{"File", "File>Save", "Save<Open", "Open<New", "File<View", "File>-",
                       "File>Quit"}
        << "5 View 1 File(4 New 3 Open 2 Save 6 --- 7 Quit)" << QStringList{};
    QTest::newRow("insert into a submenu")
        << QStringList{"File", "File>Recent", "Recent>b", "b<a"}
        << "1 File(2 Recent(4 a 3 b))" << QStringList{};
    // Recent ends without parentheses: its menu went with "b", its last child, and it is a plain
    // item again under its old number.
    QTest::newRow("removing the last child turns the head back into an item")
        << QStringList{"File", "File>Recent", "Recent>a", "Recent>b", "-a", "-b"}
        << "1 File(2 Recent)" << QStringList{"a", "b"};
    // Project is 3 and Web is 4, both below New, so removing New frees three keys. Quit, added
    // after them, keeps 5 and does not move up.
    QTest::newRow("removing a head takes its whole subtree, numbers stay")
        << QStringList{"File", "File>New", "New>Project", "Project>Web", "File>Quit", "-New"}
        << "1 File(5 Quit)" << QStringList{"New", "Project", "Web"};
    // The first Open was 2. The second may use the key again but gets 3, so a number a program has
    // kept cannot come to mean another item.
    QTest::newRow("numbers are never given again, keys are free again")
        << QStringList{"File", "File>Open", "-Open", "File>Open", "File>Save"}
        << "1 File(3 Open 4 Save)" << QStringList{};
    QTest::newRow("removing a title empties the bar")
        << QStringList{"File", "File>Open", "-File", "Edit"} << "3 Edit"
        << QStringList{"File", "Open"};
    // The items a, b, c and d get 3, 4, 5 and 6, each inserted before the newest one so far. With
    // a and b removed, d and c are left, in that order.
    QTest::newRow("a recent-files list kept at three, newest first")
        << QStringList{"File", "File>Recent", "Recent>a", "a<b", "b<c", "-a", "c<d", "-b"}
        << "1 File(2 Recent(6 d 5 c))" << QStringList{"a", "b"};
}

// Each step has to succeed by itself, and a failing one is named in the message. Afterwards the
// menus, the lookups and the actions still alive must all tell the same story.
void tst_MenuBar::buildAndUnbuild()
{
    QFETCH(QStringList, script);
    QFETCH(QString, outline);
    QFETCH(QStringList, gone);

    Window w;
    for (const QString &step : script)
        QVERIFY2(apply(*w.bar, step), qPrintable(step));
    QCOMPARE(w.outline(), outline);
    w.checkLookups();
    for (const QString &key : gone)
        QVERIFY2(!w.bar->find(key), qPrintable(key));
    // Removed actions leave with the event loop; the menus already showed them gone.
    QTest::qWait(0);
    // Counts the actions still parented to the bar or to something below it. One that was removed
    // but not destroyed would make this number larger than count().
    QCOMPARE(w.bar->findChildren<QAction *>().size(), w.bar->count());
}

// The warnings are regular expressions, hence the escaped parentheses. Their numbers come from the
// test's fixture: File 1, Open 2 and the separator 3.
void tst_MenuBar::failuresWarnAndChangeNothing_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("warning");

    QTest::newRow("a key already used") << "File>Open" << "the key \"Open\" is already used by item 2";
    QTest::newRow("a separator as parent") << "Sep>x" << "item 3 \\(key \"Sep\"\\) is a separator";
    QTest::newRow("a parent of another bar") << "Other>x" << "the parent is not an item of this menu bar";
    QTest::newRow("insert before an action of another bar")
        << "Other<x" << "the item to insert before is not an item of this menu bar";
    QTest::newRow("remove an action of another bar") << "-Other" << "is not an item of this menu bar";
}

// Each call must fail with its warning and leave nothing behind: not in the menus, not in the
// lookups, not in the other bar and not in the numbering.
void tst_MenuBar::failuresWarnAndChangeNothing()
{
    QFETCH(QString, step);
    QFETCH(QString, warning);

    Window w;
    Window other;
    other.bar->addMenu(QStringLiteral("Other"), QStringLiteral("Other"));
    w.bar->addMenu(QStringLiteral("File"), QStringLiteral("File"));
    w.bar->addItem(w.bar->find(QStringLiteral("File")), QStringLiteral("Open"), {}, QStringLiteral("Open"));
    // Added through add() because this separator needs a key, by which the step "Sep>x" can name
    // it as a parent.
    w.bar->add(w.bar->find(QStringLiteral("File")), {.kind = ItemKind::Separator, .key = QStringLiteral("Sep")});
    const QString before = w.outline();

    // Another bar's actions stand for themselves here, not for the key.
    QString local = step;
    QAction *foreign = other.bar->find(QStringLiteral("Other"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^zembra::MenuBar::\\w+: .*") + warning));
    // Starts as true, so only a call that really reports failure can satisfy the check below.
    bool done = true;
    if (step == u"Other>x")
        done = w.bar->addItem(foreign, QStringLiteral("x"));
    else if (step == u"Other<x")
        done = w.bar->insert(foreign, {.text = QStringLiteral("x")});
    else if (step == u"-Other")
        done = w.bar->remove(foreign);
    else
        done = apply(*w.bar, local);
    QVERIFY(!done);
    QCOMPARE(w.outline(), before);
    w.checkLookups();
    // The next item takes the next number: a failed call used none.
    QVERIFY(w.bar->addItem(w.bar->find(QStringLiteral("File")), QStringLiteral("Next")));
    // File, Open and the separator hold 1 to 3. Had the failed call used up a number, this item
    // would be 5.
    QCOMPARE(w.bar->number(w.bar->items().constLast()), 4);
    QCOMPARE(other.outline(), "1 Other");
}

// The item is changed through QAction alone, with no call to the bar. The popup, the accessibility
// interface and the shortcut are asked again after each change, so a copy kept by any of them
// would show as stale.
void tst_MenuBar::changesThroughTheActionReachEverythingShown()
{
    Window w;
    w.bar->setEditingKeyRule(zembra::EditingKeyRule::ItemWins);
    QAction *debug = w.bar->addMenu(QStringLiteral("&Debug"));
    QAction *item = w.bar->addItem(debug, QStringLiteral("&BreakPoints"),
                                   QKeySequence(Qt::CTRL | Qt::Key_B));
    QVERIFY(w.showWithFocusInBox());
    QSignalSpy chosen(w.bar, &MenuBar::itemChosen);

    // What the search popup offers, as it reads the menus on opening.
    const auto offered = [&] {
        w.bar->openSearch();
        auto *list = w.window->findChild<QListView *>(QStringLiteral("zembraSearchList"));
        QStringList rows;
        for (int row = 0; list && row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            // Unlike Window::offered(), this one joins the row's shortcut text to its path, so
            // that a changed shortcut is seen too: "Debug ▸ BreakPoints" and "Ctrl+B" become one
            // string.
            rows << index.data().toString() + u' ' + index.data(Qt::UserRole).toString();
        }
        if (QWidget *popup = w.window->findChild<QWidget *>(QStringLiteral("zembraSearch")))
            popup->close();
        return rows;
    };
    // Fetched once and kept through all the changes below, so the answers have to come from the
    // action's present state.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    QVERIFY(iface);
    QCOMPARE(offered(), QStringList{u"Debug \u25B8 BreakPoints Ctrl+B"_qs});
    QCOMPARE(iface->text(QAccessible::Name), "BreakPoints");

    item->setText(QStringLiteral("&Watch"));
    item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A)); // the box's Select All
    QCOMPARE(offered(), QStringList{u"Debug \u25B8 Watch Ctrl+A"_qs});
    QCOMPARE(iface->text(QAccessible::Name), "Watch");
    QCOMPARE(iface->text(QAccessible::Accelerator), "Ctrl+A");
    // The popup was opened and closed in between, so the focus is put back to make sure that the
    // box sees the key.
    w.edit->setFocus();
    QTest::keyClick(w.edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(chosen.size(), 1);
    QVERIFY(!w.edit->hasSelectedText());

    item->setEnabled(false);
    // Still listed, as its menu still shows it, but drawn greyed and never chosen.
    QCOMPARE(offered(), QStringList{u"Debug \u25B8 Watch Ctrl+A"_qs});
    QVERIFY(iface->state().disabled);
    QTest::keyClick(w.edit, Qt::Key_A, Qt::ControlModifier);
    // Still 1, from the press before the item was disabled. The key now does what the box does
    // with it, select all.
    QCOMPARE(chosen.size(), 1);
    QVERIFY(w.edit->hasSelectedText()); // the key went back to the box

    item->setEnabled(true);
    item->setCheckable(true);
    item->setChecked(true);
    QCOMPARE(int(iface->role()), int(QAccessible::CheckBox));
    QVERIFY(iface->state().checked);
    item->setVisible(false);
    // The hidden item was the only one that could be chosen, and its title is not listed by
    // itself, so no row remains.
    QCOMPARE(offered(), QStringList{});
    QVERIFY(iface->state().invisible);
}

namespace {

// File(Open, Recent(a, b), -, Quit) Edit(Undo): Open has Ctrl+O, a has Ctrl+1.
void buildDeletionFixture(Window &w)
{
    QAction *file = w.bar->addMenu(QStringLiteral("File"), QStringLiteral("File"));
    w.bar->addItem(file, QStringLiteral("Open"), QKeySequence(Qt::CTRL | Qt::Key_O), QStringLiteral("Open"));
    QAction *recent = w.bar->addItem(file, QStringLiteral("Recent"), {}, QStringLiteral("Recent"));
    w.bar->addItem(recent, QStringLiteral("a"), QKeySequence(Qt::CTRL | Qt::Key_1), QStringLiteral("a"));
    w.bar->addItem(recent, QStringLiteral("b"), {}, QStringLiteral("b"));
    w.bar->addSeparator(file);
    w.bar->addItem(file, QStringLiteral("Quit"), {}, QStringLiteral("Quit"));
    QAction *edit = w.bar->addMenu(QStringLiteral("Edit"), QStringLiteral("Edit"));
    w.bar->addItem(edit, QStringLiteral("Undo"), {}, QStringLiteral("Undo"));
}

} // namespace

// Rows with "chosen" need a victim that has a shortcut, which here means Open or a. `gone` lists
// the victim's key and those of the items below it, since a head takes its submenu along.
void tst_MenuBar::deletedActionsAreForgotten_data()
{
    QTest::addColumn<QString>("victim"); // the key of the item whose action is deleted
    QTest::addColumn<QString>("when");   // "now", "menu shown" (its menu open), "chosen",
                                         // "reparented" (with a QObject parent of the
                                         // program's, which is deleted)
    QTest::addColumn<QString>("outline");
    QTest::addColumn<QStringList>("gone");

    // The remaining items keep their numbers in each of these outlines; the gap shows which item
    // is missing.
    const QString withoutOpen = "1 File(3 Recent(4 a 5 b) 6 --- 7 Quit) 8 Edit(9 Undo)";
    const QString withoutRecent = "1 File(2 Open 6 --- 7 Quit) 8 Edit(9 Undo)";
    const QString withoutA = "1 File(2 Open 3 Recent(5 b) 6 --- 7 Quit) 8 Edit(9 Undo)";
    for (const char *when : {"now", "menu shown"}) {
        QTest::addRow("a leaf, %s", when) << "Open" << when << withoutOpen << QStringList{"Open"};
        QTest::addRow("a submenu head with its items, %s", when)
            << "Recent" << when << withoutRecent << QStringList{"Recent", "a", "b"};
        QTest::addRow("a title with its whole menu, %s", when)
            << "File" << when << "8 Edit(9 Undo)" << QStringList{"File", "Open", "Recent", "a", "b", "Quit"};
    }
    QTest::newRow("a leaf in a submenu, by its own handler")
        << "a" << "chosen" << withoutA << QStringList{"a"};
    QTest::newRow("a leaf, by its own handler") << "Open" << "chosen" << withoutOpen << QStringList{"Open"};
    QTest::newRow("a leaf, with the program's object it was moved to")
        << "Open" << "reparented" << withoutOpen << QStringList{"Open"};
    QTest::newRow("a submenu head with its items, with the program's object it was moved to")
        << "Recent" << "reparented" << withoutRecent << QStringList{"Recent", "a", "b"};
}

// The actions are destroyed behind the bar's back, not with remove(). After that the bar must not
// know them by number, key, menu, popup row or shortcut, and must go on working with the rest.
void tst_MenuBar::deletedActionsAreForgotten()
{
    QFETCH(QString, victim);
    QFETCH(QString, when);
    QFETCH(QString, outline);
    QFETCH(QStringList, gone);

    Window w;
    buildDeletionFixture(w);
    QVERIFY(w.showWithFocusInBox());
    // A QPointer turns null when its object is destroyed, so the test can see that the action is
    // really gone without touching it. The number is read now because it cannot be asked for
    // later.
    QPointer<QAction> doomed = w.bar->find(victim);
    const qint32 number = w.bar->number(doomed);
    QSignalSpy chosen(w.bar, &MenuBar::itemChosen);
    if (when == u"chosen") {
        // The spy was connected earlier and so records the choice first; then this handler deletes
        // the very action that is being reported. It stays connected, so an item chosen later in
        // the test is deleted as well.
        connect(w.bar, &MenuBar::itemChosen, this, [](QAction *action) { delete action; });
        const QKeySequence keys = doomed->shortcut();
        QTest::keyClick(w.edit, keys[0].key(), keys[0].keyboardModifiers());
        QTRY_COMPARE(chosen.size(), 1);
    } else if (when == u"reparented") {
        // Its end no longer reaches the bar through its old parent.
        auto holder = std::make_unique<QObject>();
        // Moving the action to another parent does not take it out of the bar, as its number
        // shows. Destroying the holder then destroys the action with it.
        doomed->setParent(holder.get());
        QCOMPARE(w.bar->number(doomed), number);
        holder.reset();
    } else {
        QPointer<QMenu> shown;
        if (when == u"menu shown") {
            QAction *title = w.bar->find(QStringLiteral("File"));
            shown = title->menu();
            shown->popup(QPoint(0, 0));
            QTRY_VERIFY(shown->isVisible());
        }
        delete doomed.data();
        // When File itself is the victim, the open menu is its own. For the others, File's menu
        // must stay on the screen while one of its entries disappears.
        if (shown && victim != u"File") {
            QVERIFY(shown->isVisible()); // the menu stays open, without the item
            QCOMPARE(shown->actions().contains(doomed), false);
            shown->close();
        }
    }
    QVERIFY(!doomed);

    QCOMPARE(w.outline(), outline);
    QCOMPARE(w.accessibleOutline(), outline);
    w.checkLookups();
    QVERIFY(!w.bar->item(number));
    for (const QString &key : gone)
        QVERIFY2(!w.bar->find(key), qPrintable(key));
    // The rows are whole paths such as "File ▸ Recent ▸ a", so a key is looked for as the last
    // piece, after a blank, and not anywhere in the text.
    for (const QString &row : w.offered())
        for (const QString &key : gone)
            QVERIFY2(!row.endsWith(u' ' + key) && row != key, qPrintable(row));
    // Its keys are free, its shortcut chooses nothing, and the rest still works.
    QTest::keyClick(w.edit, Qt::Key_1, Qt::ControlModifier);
    QTest::keyClick(w.edit, Qt::Key_O, Qt::ControlModifier);
    QTest::qWait(0);
    // The choice that deleted the victim counts as one, and each of the two shortcuts adds one if
    // its item still exists. Open deleted by its handler gives 1 + 1 + 0 = 2; Recent deleted
    // directly gives 0 + 0 + 1 = 1.
    QCOMPARE(chosen.size(), qsizetype(when == u"chosen") + !gone.contains("a") + !gone.contains("Open"));
    // A used key is refused, so this succeeds only if the victim's key has been given up.
    QVERIFY(w.bar->addMenu(victim, victim));
    // Removing what held it touches nothing of it.
    if (QAction *file = w.bar->find(QStringLiteral("File")); file && victim != u"File")
        QVERIFY(w.bar->remove(file));
    QVERIFY(w.bar->remove(w.bar->find(QStringLiteral("Edit"))));
    QTest::qWait(0);
    // The new title added above is among the items on both sides. If the victim was File, find()
    // would give this new title, which is why the removal of File is skipped for it.
    QCOMPARE(w.bar->findChildren<QAction *>().size(), w.bar->count());
    w.checkLookups();
}

// The numbers in the warnings are those of buildDeletionFixture(). Rows that put an item inside
// its own subtree matter most: a cycle would keep any walk over the menus from ending.
void tst_MenuBar::misplacedItemsAreWarnedAndUndone_data()
{
    QTest::addColumn<QString>("misuse");
    QTest::addColumn<QString>("warning");

    QTest::newRow("a head into its own submenu")
        << "Recent into Recent" << "put item 3 \\(\"Recent\", key \"Recent\"\\) into a menu of the bar it does not belong to";
    QTest::newRow("a title into its own menu")
        << "File into File" << "put item 1 \\(\"File\", key \"File\"\\) into a menu";
    QTest::newRow("a title into a submenu below it")
        << "File into Recent" << "put item 1 .* into a menu";
    QTest::newRow("an item into another menu")
        << "Open into Edit" << "put item 2 \\(\"Open\", key \"Open\"\\) into a menu";
    QTest::newRow("an item out of its menu")
        << "Open out" << "took item 2 \\(\"Open\", key \"Open\"\\) out of its menu; it is put back";
    QTest::newRow("a submenu head out of its menu")
        << "Recent out" << "took item 3 .* out of its menu; it is put back";
    QTest::newRow("an item moved to another menu")
        << "Quit moved to Edit" << "put item 7 \\(\"Quit\", key \"Quit\"\\) into a menu";
    QTest::newRow("a head's menu replaced")
        << "Recent setMenu" << "replaced the menu of item 3 \\(\"Recent\", key \"Recent\"\\) with setMenu";
    QTest::newRow("a leaf given a menu")
        << "Open setMenu" << "replaced the menu of item 2 .* with setMenu";
}

// The program changes the bar's menus with QMenu and QAction calls, which cannot be refused. The
// bar warns and restores the earlier state, and the outline, the tree, the lookups and the popup
// are compared to prove it.
void tst_MenuBar::misplacedItemsAreWarnedAndUndone()
{
    QFETCH(QString, misuse);
    QFETCH(QString, warning);

    Window w;
    buildDeletionFixture(w);
    QVERIFY(w.showActive());
    const QString before = w.outline();
    const auto item = [&](const char *key) { return w.bar->find(QLatin1String(key)); };
    const auto menuOf = [&](const char *key) { return item(key)->menu(); };
    QMenu program;
    program.addAction(QStringLiteral("the program's own"));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^zembra::MenuBar: program code ") + warning));
    if (misuse == u"Recent into Recent")
        menuOf("Recent")->addAction(item("Recent"));
    else if (misuse == u"File into File")
        menuOf("File")->addAction(item("File"));
    else if (misuse == u"File into Recent")
        menuOf("Recent")->addAction(item("File"));
    else if (misuse == u"Open into Edit")
        menuOf("Edit")->addAction(item("Open"));
    else if (misuse == u"Open out")
        menuOf("File")->removeAction(item("Open"));
    else if (misuse == u"Recent out")
        menuOf("File")->removeAction(item("Recent"));
    else if (misuse == u"Quit moved to Edit") {
        menuOf("File")->removeAction(item("Quit"));
        menuOf("Edit")->addAction(item("Quit"));
        // Announced after the two calls because this second warning comes later, when the event
        // loop runs in qWait(). The first one, about the menu the item was put into, was announced
        // above.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("took item 7 .* out of its menu")));
    } else if (misuse == u"Recent setMenu")
        item("Recent")->setMenu(&program);
    else if (misuse == u"Open setMenu")
        item("Open")->setMenu(&program);
    // Gives the bar its turn of the event loop to put things back; the menus are compared only
    // after that.
    QTest::qWait(0);

    QCOMPARE(w.outline(), before);
    QCOMPARE(w.accessibleOutline(), before);
    w.checkLookups();
    QCOMPARE(w.offered(), (QStringList{u"File \u25B8 Open"_qs, u"File \u25B8 Recent \u25B8 a"_qs,
                                        u"File \u25B8 Recent \u25B8 b"_qs, u"File \u25B8 Quit"_qs,
                                        u"Edit \u25B8 Undo"_qs}));
    // The program's menu is its own again, and every walk ends.
    QCOMPARE(program.menuAction()->menu(), &program);
    // Removing File walks its whole subtree, which also shows that no cycle is left in it. Edit
    // and Undo keep 8 and 9.
    QVERIFY(w.bar->remove(item("File")));
    QCOMPARE(w.outline(), "8 Edit(9 Undo)");
    w.checkLookups();
}

// QMainWindow destroys its menu bar when it gets another. The earlier MenuBar object lives on
// without one, so it must forget its items, refuse new ones and answer questions with nothing.
void tst_MenuBar::aSecondBarOnTheWindowLeavesNoGhosts()
{
    Window w;
    buildDeletionFixture(w);
    w.window->setObjectName(QStringLiteral("main"));
    QPointer<QAction> open = w.bar->find(QStringLiteral("Open"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
        "^zembra::MenuBar: window \"main\" already has a zembra::MenuBar; the new one takes its place")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
        "^zembra::MenuBar: the window deleted this bar .*; its 9 items are gone")));
    // Both warnings are announced before this line because the constructor already replaces the
    // window's menu bar. The 9 items are those of buildDeletionFixture().
    auto *second = new MenuBar(w.window.get());
    QCOMPARE(w.window->menuBar(), second->menuBar());
    QCOMPARE(w.bar->count(), 0);
    QVERIFY(w.bar->items().isEmpty());
    QVERIFY(!w.bar->find(QStringLiteral("Open")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the menu bar is gone")));
    QVERIFY(!w.bar->addMenu(QStringLiteral("Late")));
    QVERIFY(!w.bar->menuBar());
    QTest::qWait(0); // the window deletes the earlier QMenuBar from the event loop
    QVERIFY(!open); // its actions went with it
    QVERIFY(w.bar->findChildren<QAction *>().isEmpty());

    // The new bar is whole.
    QVERIFY(second->addItem(second->addMenu(QStringLiteral("File"), QStringLiteral("File")),
                            QStringLiteral("Open"), QKeySequence(Qt::CTRL | Qt::Key_O)));
    // The earlier bar also had an Open with Ctrl+O. One choice, reported by the second bar, shows
    // that the old action no longer competes for the key.
    QVERIFY(w.showWithFocusInBox());
    QSignalSpy chosen(second, &MenuBar::itemChosen);
    QTest::keyClick(w.edit, Qt::Key_O, Qt::ControlModifier);
    QTRY_COMPARE(chosen.size(), 1);
}

// Each of the four ways out is tried with the adopted action as a leaf and as a head, since a head
// also has a submenu that belongs to the bar and has to go.
void tst_MenuBar::adoptedActionsStayTheProgramsOwn_data()
{
    QTest::addColumn<QString>("end"); // how the adopted action leaves the bar
    QTest::addColumn<bool>("head");   // whether it heads a submenu of the bar's own items

    for (const bool head : {false, true}) {
        const char *as = head ? "a head" : "a leaf";
        QTest::addRow("%s removed: alive, out of the menus", as) << "remove" << head;
        QTest::addRow("%s removed with its title: alive", as) << "remove title" << head;
        QTest::addRow("%s deleted by its owner: forgotten", as) << "delete" << head;
        QTest::addRow("%s outlives the bar", as) << "delete bar" << head;
    }
}

// An adopted action is lent to the bar: it gets a number, a key and a place in the menus, but
// keeps its parent. When it leaves, everything the bar gave it must be taken back and nothing else
// changed.
void tst_MenuBar::adoptedActionsStayTheProgramsOwn()
{
    QFETCH(QString, end);
    QFETCH(bool, head);

    // The program's own action, with a parent of its own and a toolbar-like second home.
    QObject program;
    QWidget elsewhere;
    auto *undo = new QAction(QStringLiteral("Undo"), &program);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    // Checkable only as a leaf, where it can be chosen.
    undo->setCheckable(!head);
    elsewhere.addAction(undo);
    QPointer<QAction> adopted = undo;

    Window w;
    QAction *edit = w.bar->addMenu(QStringLiteral("Edit"), QStringLiteral("Edit"));
    QAction *quit = w.bar->addItem(edit, QStringLiteral("Quit"), {}, QStringLiteral("Quit"));
    // Inserted before Quit it stands first in the menu but gets number 3, as Edit and Quit were
    // added earlier. The call returns the same action that was passed in, not a copy.
    QCOMPARE(w.bar->insertAction(quit, undo, QStringLiteral("undo")), undo);
    QPointer<QAction> child;
    if (head)
        child = w.bar->addItem(undo, QStringLiteral("Step"), QKeySequence(Qt::CTRL | Qt::Key_J));
    QCOMPARE(w.outline(), head ? "1 Edit(3 Undo(4 Step) 2 Quit)" : "1 Edit(3 Undo 2 Quit)");
    QCOMPARE(w.accessibleOutline(), w.outline());
    w.checkLookups();
    QCOMPARE(w.bar->find(QStringLiteral("undo")), undo);
    QCOMPARE(undo->parent(), &program);
    QVERIFY(w.showWithFocusInBox());
    QCOMPARE(w.offered().first(), head ? u"Edit \u25B8 Undo \u25B8 Step"_qs : u"Edit \u25B8 Undo"_qs);
    // Chosen like any item, by its own shortcut too.
    QSignalSpy chosen(w.bar, &MenuBar::itemChosen);
    // A head cannot be chosen, so in those rows the shortcut of its child Step is pressed instead
    // of Undo's own.
    QTest::keyClick(w.edit, head ? Qt::Key_J : Qt::Key_U, Qt::ControlModifier);
    QTRY_COMPARE(chosen.size(), 1);
    QCOMPARE(chosen[0][0].value<QAction *>(), head ? child.data() : undo);

    if (end == u"remove") {
        QVERIFY(w.bar->remove(undo));
    } else if (end == u"remove title") {
        QVERIFY(w.bar->remove(edit));
    } else if (end == u"delete") {
        delete undo;
    } else {
        delete w.bar;
        // Cleared so that the `if (w.bar)` checks below skip the questions to a bar that no longer
        // exists.
        w.bar = nullptr;
    }
    QTest::qWait(0);
    if (end == u"delete") {
        QVERIFY(!adopted);
    } else {
        // Alive, the program's, with its own state, and in no menu of the bar.
        QVERIFY(adopted);
        QCOMPARE(undo->parent(), &program);
        QCOMPARE(undo->text(), "Undo");
        QCOMPARE(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
        QVERIFY(!undo->menu());
        // The other widget is the only place left that shows the action: the bar's menus have let
        // go of it, and the home the program gave it is untouched.
        QCOMPARE(undo->associatedObjects(), QObjectList{&elsewhere});
        if (w.bar)
            QCOMPARE(w.bar->number(undo), 0);
    }
    // The bar's own items under it went with it.
    QVERIFY(!child);
    if (w.bar) {
        QCOMPARE(w.outline(), end == u"remove title" ? "" : "1 Edit(2 Quit)");
        QCOMPARE(w.accessibleOutline(), w.outline());
        w.checkLookups();
        QCOMPARE(w.bar->findChildren<QAction *>().size(), w.bar->count());
        QVERIFY(!w.bar->find(QStringLiteral("undo")));
        // Its shortcut is no item's any more: pressed, the bar chooses nothing.
        chosen.clear();
        QTest::keyClick(w.edit, Qt::Key_U, Qt::ControlModifier);
        QTest::qWait(0);
        QCOMPARE(chosen.size(), 0);
        // And it can be adopted again.
        if (adopted)
            QVERIFY(w.bar->addAction(nullptr, undo));
    }
}

// The numbers belong to the test's fixture, where File is item 1 and the adopted Mine is item 2.
// Captions appear in the warnings because an action from elsewhere has no number in this bar.
void tst_MenuBar::adoptionFailuresWarnAndChangeNothing_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("warning");

    QTest::newRow("no action") << "null" << "addAction: no action was given";
    QTest::newRow("already an item of this bar")
        << "twice" << "addAction: the action is already item 2 \\(\"Mine\", no key\\) of this menu bar";
    QTest::newRow("a bar's own item") << "own" << "addAction: the action is already item 1";
    QTest::newRow("an item of another bar") << "other" << "addAction: the action \"Other\" is an item of another menu bar";
    QTest::newRow("adopted by another bar") << "other adopted" << "addAction: the action \"Shared\" is an item of another menu bar";
    QTest::newRow("a menu of its own")
        << "menu" << "addAction: the action \"Menu\" has a menu of its own";
    QTest::newRow("a key already used") << "key" << "addAction: the key \"File\" is already used by item 1";
    QTest::newRow("insert before an action of no bar")
        << "insert" << "insertAction: the item to insert before is not an item of this menu bar";
}

// A refused adoption must leave the menus, the numbering and the action itself as they were, and
// must not disturb the other bar that may hold the action.
void tst_MenuBar::adoptionFailuresWarnAndChangeNothing()
{
    QFETCH(QString, call);
    QFETCH(QString, warning);

    Window w;
    Window other;
    QObject program;
    QAction *file = w.bar->addMenu(QStringLiteral("File"), QStringLiteral("File"));
    auto *mine = new QAction(QStringLiteral("Mine"), &program);
    QVERIFY(w.bar->addAction(file, mine));
    auto *shared = new QAction(QStringLiteral("Shared"), &program);
    QVERIFY(other.bar->addAction(nullptr, shared));
    QAction *foreign = other.bar->addItem(other.bar->addMenu(QStringLiteral("O")), QStringLiteral("Other"));
    QMenu menu(QStringLiteral("Menu"));
    // Belongs to no bar. It is the action to adopt in the row with a used key, and it also stands
    // in as the place to insert before, where it is refused for not being an item.
    auto *fresh = new QAction(QStringLiteral("Fresh"), &program);
    const QString before = w.outline();

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^zembra::MenuBar::") + warning));
    // A value that is not null and is never dereferenced. The comparison below passes only if the
    // call really returned null.
    QAction *result = reinterpret_cast<QAction *>(1);
    if (call == u"null")
        result = w.bar->addAction(file, nullptr);
    else if (call == u"twice")
        result = w.bar->addAction(nullptr, mine);
    else if (call == u"own")
        result = w.bar->addAction(nullptr, file);
    else if (call == u"other")
        result = w.bar->addAction(file, foreign);
    else if (call == u"other adopted")
        result = w.bar->addAction(file, shared);
    else if (call == u"menu")
        result = w.bar->addAction(file, menu.menuAction());
    else if (call == u"key")
        result = w.bar->addAction(file, fresh, QStringLiteral("File"));
    else if (call == u"insert")
        result = w.bar->insertAction(fresh, fresh);
    QCOMPARE(result, nullptr);
    QCOMPARE(w.outline(), before);
    w.checkLookups();
    QCOMPARE(other.outline(), "1 Shared 2 O(3 Other)");
    // An action attached to a menu before the failure was noticed would have that menu among its
    // associated objects.
    QVERIFY(fresh->associatedObjects().isEmpty());
}

// Seven rows for each of three keys and two more, 23 in all. The rule behind them is that, of the
// items that can be reached and have the shortcut, the one added earliest gets it.
void tst_MenuBar::oneOwnerPerShortcut_data()
{
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<QString>("change"); // what happens to the first holder once all are added
    QTest::addColumn<QString>("chooses");

    const QKeySequence plain(Qt::CTRL | Qt::Key_K);
    const QKeySequence selectAll(Qt::CTRL | Qt::Key_A); // the text box's own key too
    const QKeySequence sequence(QKeyCombination(Qt::CTRL | Qt::Key_K), QKeyCombination(Qt::CTRL | Qt::Key_L));
    for (const auto &[name, keys] : {std::pair{"Ctrl+K", plain}, std::pair{"Ctrl+A", selectAll},
                                     std::pair{"Ctrl+K, Ctrl+L", sequence}}) {
        QTest::addRow("%s: the earliest", name) << keys << "" << "First";
        QTest::addRow("%s: the earliest disabled, the next", name) << keys << "disabled" << "Second";
        QTest::addRow("%s: the earliest hidden, the next", name) << keys << "hidden" << "Second";
        QTest::addRow("%s: under a disabled head, the next", name) << keys << "head disabled" << "Second";
        QTest::addRow("%s: under a hidden head, the next", name) << keys << "head hidden" << "Second";
        QTest::addRow("%s: the earliest removed, the next", name) << keys << "removed" << "Second";
        QTest::addRow("%s: the earliest's shortcut changed, the next", name) << keys << "rebound" << "Second";
    }
    QTest::newRow("a later item given the key by setShortcut: still the earliest")
        << plain << "later rebound" << "First";
    QTest::newRow("the earliest's shortcut changed and changed back: the earliest again")
        << plain << "rebound and back" << "First";
}

// Four items share one shortcut, and something then happens to the first. The key is pressed
// twice, and both times the same owner must be chosen, without Qt finding the shortcut ambiguous.
void tst_MenuBar::oneOwnerPerShortcut()
{
    QFETCH(QKeySequence, shortcut);
    QFETCH(QString, change);
    QFETCH(QString, chooses);

    // Qt warns about an ambiguous shortcut, and chooses neither action, when two active ones hold
    // the same key. Any such warning fails the test, so the bar has to leave the key with a single
    // item at a time.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Ambiguous")));
    Window w;
    QAction *file = w.bar->addMenu(QStringLiteral("File"));
    QAction *more = w.bar->addItem(file, QStringLiteral("More"));
    QAction *first = w.bar->addItem(more, QStringLiteral("First"), shortcut);
    QAction *edit = w.bar->addMenu(QStringLiteral("Edit"));
    // The text goes into a regular expression, where the plus sign of "Ctrl+K" would otherwise
    // mean repetition.
    const QString keys = QRegularExpression::escape(shortcut.toString(QKeySequence::PortableText));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(
        QStringLiteral("^zembra::MenuBar: the shortcut %1 of item 5 \\(\"Second\", no key\\) is already used "
                       "by item 3 \\(\"First\", no key\\)").arg(keys)));
    QAction *second = w.bar->addItem(edit, QStringLiteral("Second"), shortcut);
    // The third item is told about item 3 and not item 5: the warning names the owner of the key,
    // not the latest item to ask for it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("of item 6 .* already used by item 3")));
    QAction *third = w.bar->addItem(edit, QStringLiteral("Third"), shortcut);
    // A disabled item is added without a word: it holds the key only when enabled.
    QVERIFY(w.bar->add(edit, {.text = QStringLiteral("Fourth"), .shortcuts = {shortcut}, .enabled = false}));
    QAction *later = w.bar->addItem(edit, QStringLiteral("Later"));

    if (change == u"disabled")
        first->setEnabled(false);
    else if (change == u"hidden")
        first->setVisible(false);
    else if (change == u"head disabled")
        more->setEnabled(false);
    else if (change == u"head hidden")
        more->setVisible(false);
    else if (change == u"removed")
        w.bar->remove(first);
    else if (change == u"rebound")
        first->setShortcut(QKeySequence(Qt::Key_F9));
    else if (change == u"rebound and back") {
        first->setShortcut(QKeySequence(Qt::Key_F9));
        // Getting the key back makes the first item its owner again, ahead of Second, which held
        // it meanwhile. What counts is the order of the items, not when the shortcut was set.
        first->setShortcut(shortcut);
    } else if (change == u"later rebound")
        later->setShortcut(shortcut);
    // Pressed in the focused text box: the rule under which an item's shortcut wins there
    // too, so that Ctrl+A tests the owner and not the box.
    w.bar->setEditingKeyRule(zembra::EditingKeyRule::ItemWins);
    QVERIFY(w.showWithFocusInBox());
    QSignalSpy chosen(w.bar, &MenuBar::itemChosen);

    for (int i = 0; i < shortcut.count(); ++i)
        QTest::keyClick(w.edit, shortcut[i].key(), shortcut[i].keyboardModifiers());
    QTRY_COMPARE(chosen.size(), 1);
    QCOMPARE(chosen[0][0].value<QAction *>()->text(), chooses);
    // Each press once, and again the same one.
    for (int i = 0; i < shortcut.count(); ++i)
        QTest::keyClick(w.edit, shortcut[i].key(), shortcut[i].keyboardModifiers());
    // The second round shows that ownership does not move on after a choice, as it would if Qt
    // cycled through the holders.
    QTRY_COMPARE(chosen.size(), 2);
    QCOMPARE(chosen[1][0].value<QAction *>()->text(), chooses);
    QCOMPARE(w.edit->text(), "text");
    Q_UNUSED(second);
    Q_UNUSED(third);
}

void tst_MenuBar::handlerMayRemoveItsItemOrDeleteTheBar_data()
{
    QTest::addColumn<QString>("deletes"); // "its item", "the bar", "the window"
    QTest::addColumn<bool>("byMouse");    // clicked in its open menu, else its shortcut
    for (const char *deletes : {"its item", "the bar", "the window"}) {
        QTest::addRow("shortcut, the handler deletes %s", deletes) << deletes << false;
        QTest::addRow("mouse, the handler deletes %s", deletes) << deletes << true;
    }
}

// The menu that reports a choice runs code of its own after the handler: whatever the
// handler deletes, nothing is touched after it is gone (tst_menubar_memcheck runs this
// under valgrind, which sees Qt's own reads of freed memory).
void tst_MenuBar::handlerMayRemoveItsItemOrDeleteTheBar()
{
    // The handler runs deep inside Qt's own handling of a key or a click. Everything the test
    // needs afterwards is therefore kept in guarded pointers or in locals that do not belong to
    // the window.
    QFETCH(QString, deletes);
    QFETCH(bool, byMouse);
    Window w;
    QAction *file = w.bar->addMenu(QStringLiteral("&File"));
    QAction *recent = w.bar->addItem(file, QStringLiteral("&Recent"));
    QAction *item = w.bar->addItem(recent, QStringLiteral("&Once"), QKeySequence(Qt::Key_F7));
    QVERIFY(w.showWithFocusInBox());
    QPointer<MenuBar> bar = w.bar;
    QPointer<QMenu> menu = recent->menu();
    int chosen = 0;
    // The test object is the connection's context, so the handler does not depend on anything it
    // deletes. Counting comes first, before the bar and perhaps the window are gone.
    connect(w.bar, &MenuBar::itemChosen, this, [&](QAction *action) {
        ++chosen;
        if (deletes == u"the window")
            w.window.reset();
        else if (deletes == u"the bar")
            delete bar.data();
        else
            bar->remove(action);
    });
    if (byMouse) {
        file->menu()->popup(QPoint(0, 0));
        QTRY_VERIFY(file->menu()->isVisible());
        // Opened to the side of its parent menu, so that the click lands in the submenu.
        menu->popup(QPoint(100, 0));
        QTRY_VERIFY(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    } else {
        QTest::keyClick(w.edit, Qt::Key_F7);
    }
    QCOMPARE(chosen, 1);
    QTest::qWait(0);
    // Carries out any deleteLater() still pending, so that the pointers below show the final
    // state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (deletes != u"its item") {
        QVERIFY(!bar);
        QVERIFY(!menu); // gone from the event loop at the latest
        if (w.window)
            QVERIFY(!w.window->menuBar()->actions().contains(file));
        return;
    }
    // File is 1, Recent 2 and the removed item 3, so two items are left. The second F7 then finds
    // nothing to choose, and the count stays at 1.
    QVERIFY(!bar->item(3));
    QCOMPARE(bar->count(), 2);
    QVERIFY(!recent->menu()); // its only child went
    QTest::keyClick(w.edit, Qt::Key_F7);
    QCOMPARE(chosen, 1);
}

// The comparison uses QApplication::font() with the widget, since Qt can have different default
// fonts for menu bars and menus.
void tst_MenuBar::applicationFontUntilTold()
{
    Window w;
    QAction *file = w.bar->addMenu(QStringLiteral("&File"));
    w.bar->addItem(file, QStringLiteral("&Open"));
    QCOMPARE(w.bar->font(), QApplication::font(w.bar->menuBar()));
    QCOMPARE(file->menu()->font(), QApplication::font(file->menu()));

    QFont big = QApplication::font();
    // A size that no default is likely to have, so a widget that was passed over stands out.
    big.setPointSizeF(21.5);
    w.bar->setFont(big);
    // Made after setFont(): the font has to be remembered for later menus, not just handed to
    // those that exist at the time of the call.
    QAction *edit = w.bar->addMenu(QStringLiteral("&Edit"));
    w.bar->addItem(edit, QStringLiteral("&Undo")); // a menu made afterwards
    for (const QWidget *view : {static_cast<QWidget *>(w.bar->menuBar()),
                                static_cast<QWidget *>(file->menu()),
                                static_cast<QWidget *>(edit->menu())})
        QCOMPARE(view->font().pointSizeF(), 21.5);
    QCOMPARE(w.bar->font().pointSizeF(), 21.5);

    w.bar->unsetFont();
    QCOMPARE(w.bar->menuBar()->font(), QApplication::font(w.bar->menuBar()));
    QCOMPARE(edit->menu()->font(), QApplication::font(edit->menu()));
}

// The numbers are File 1, the separator 2, New 3, Gone 4, Here 5 and Project 6. The first three
// entries of the menu are clicked without effect, then the last, which must be reported as 5.
void tst_MenuBar::mouseNeverChoosesSeparatorsHeadsOrDisabledItems()
{
    Window w;
    QAction *file = w.bar->addMenu(QStringLiteral("&File"));
    w.bar->addSeparator(file);
    QAction *newHead = w.bar->addItem(file, QStringLiteral("&New"));
    w.bar->add(file, {.text = QStringLiteral("&Gone"), .shortcuts = {QKeySequence(Qt::CTRL | Qt::Key_P)},
                      .enabled = false});
    QAction *here = w.bar->addItem(file, QStringLiteral("&Here"));
    w.bar->addItem(newHead, QStringLiteral("&Project..."));
    QVERIFY(w.showActive());
    QSignalSpy spy(w.bar, &MenuBar::itemChosen);

    QMenu *menu = file->menu();
    menu->popup(QPoint(0, 0));
    QTRY_VERIFY(menu->isVisible());
    const QList<QAction *> entries = menu->actions();
    for (QAction *action : {entries[0], entries[1], entries[2]}) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QCOMPARE(spy.size(), 0);
    }
    // The same menu is still used, so the clicks before must have left it open and working.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entries[3]).center());
    QCOMPARE(spy.size(), 1);
    QCOMPARE(w.numberOf(spy[0][0]), 5);
    QCOMPARE(spy[0][0].value<QAction *>(), here);
}

// An item on the bar itself that does not fit shows in the bar's overflow menu too, which
// reports its choices to the bar a second time.
void tst_MenuBar::anItemOnTheBarIsChosenOnceWhereverItShows()
{
    // Twelve titles and a window 160 pixels wide push the last title off the bar and into the
    // overflow menu.
    Window w;
    for (int title = 0; title < 12; ++title)
        w.bar->addItem(w.bar->addMenu(QStringLiteral("&Title %1").arg(title)), QStringLiteral("Entry"));
    QAction *last = w.bar->addMenu(QStringLiteral("&Last"));
    // This title has no children and so no menu, which makes it an item that can be chosen, here
    // with a shortcut of its own.
    last->setShortcut(QKeySequence(Qt::Key_F8));
    w.window->resize(160, 200);
    QVERIFY(w.showWithFocusInBox());
    const auto inOverflow = [&] {
        // The overflow button is a QToolButton that QMenuBar makes as its child; its menu lists
        // the actions that did not fit. The test waits until the layout has put `last` there, or
        // it would prove nothing.
        const auto *overflow = w.bar->menuBar()->findChild<QToolButton *>();
        return overflow && overflow->isVisible() && overflow->menu() &&
               overflow->menu()->actions().contains(last);
    };
    QTRY_VERIFY(inOverflow());
    QSignalSpy chosen(w.bar, &MenuBar::itemChosen);
    QTest::keyClick(w.edit, Qt::Key_F8);
    // Leaves time for a second report to arrive before the single choice is checked.
    QTest::qWait(0);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen[0][0].value<QAction *>(), last);
}

void tst_MenuBar::checkItemToggles()
{
    Window w;
    QAction *view = w.bar->addMenu(QStringLiteral("&View"));
    QAction *toolbars = w.bar->addItem(view, QStringLiteral("&Toolbars"));
    QAction *build = w.bar->addCheckItem(toolbars, QStringLiteral("Build"));
    QAction *table = w.bar->addCheckItem(toolbars, QStringLiteral("Table"), true);
    QVERIFY(build->isCheckable() && !build->isChecked());
    QVERIFY(table->isCheckable() && table->isChecked());

    QSignalSpy spy(w.bar, &MenuBar::itemChosen);
    // trigger() toggles a checkable action by itself, so Table goes from checked to unchecked and
    // is reported once, under number 4.
    table->trigger();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(w.numberOf(spy[0][0]), 4);
    QVERIFY(!table->isChecked());
    build->trigger();
    QVERIFY(build->isChecked());
}

void tst_MenuBar::barSpansTheWindow()
{
    Window w;
    w.bar->addMenu(QStringLiteral("&File"));
    QVERIFY(w.showActive());
    QMenuBar *bar = w.bar->menuBar();
    QCOMPARE(w.window->menuBar(), bar);
    QCOMPARE(bar->width(), w.window->width());
    w.window->resize(700, 300);
    // The bar follows the window's new width through the layout, which may need the event loop;
    // hence the repeated check.
    QTRY_COMPARE(bar->width(), 700);
    // Above the client area, so it never covers the text box.
    QVERIFY(bar->geometry().bottom() < w.edit->geometry().top());
}

void tst_MenuBar::searchPopupBelongsToTheBarsParentWidget()
{
    // A bar given to a widget of the window: its popup goes with that widget.
    Window w;
    auto *holder = new QWidget(w.window.get());
    // Moves only the MenuBar object. The popup is looked for below the holder, which shows that it
    // takes the bar's parent at the time of opening.
    w.bar->setParent(holder);
    w.bar->addMenu(QStringLiteral("&File"));
    QVERIFY(w.showActive());
    w.bar->openSearch();
    auto *popup = holder->findChild<QWidget *>(QStringLiteral("zembraSearch"));
    QVERIFY(popup && popup->isVisible());
    popup->close();

    // Otherwise it is the window's.
    Window plain;
    QVERIFY(plain.showActive());
    plain.bar->openSearch();
    popup = plain.window->findChild<QWidget *>(QStringLiteral("zembraSearch"));
    QVERIFY(popup && popup->parentWidget() == plain.window.get());
}

// These tests show real widgets, so they need a QApplication, which this macro creates.
QTEST_MAIN(tst_MenuBar)
#include "tst_menubar.moc"
