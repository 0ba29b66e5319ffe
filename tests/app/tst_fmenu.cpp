/*
 * Drives the menu form through real actions, shortcuts, typed keys and accessibility queries, then
 * compares the log in Text1 and the full log from wholeLog() with expected text. Each test builds
 * its own FMenu, and most call load() first; tests that need focus, access keys or pixel positions
 * also show the window and wait for it. Newer log lines go above older ones, and Text1 may hold
 * just the newest part, so several tests compare the box with the start of the whole log. The
 * boundary and line-move tests take their cases from tables of offsets into one fixed three-line
 * log. Expected offsets count UTF-16 units, and a line end counts as two.
 */
#include "appicon.h"
#include "fmenu.h"
#include "zembra/zembra.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <limits>

namespace {

// The action for an item, found through the bar the way a user would reach it.
QAction *findAction(QMenuBar *bar, const QString &title, const QString &caption)
{
    // The first exact match wins, and texts must include their ampersands, as in "&File". Only the
    // menu's direct entries are compared, so an item inside a submenu is not found here; callers
    // take the submenu's head and go on from its menu().
    for (QAction *top : bar->actions()) {
        if (top->text() != title || !top->menu())
            continue;
        for (QAction *action : top->menu()->actions())
            if (action->text() == caption)
                return action;
    }
    return nullptr;
}

// Loads and shows the window, makes it active and waits for the focus in Text1, as
// shortcuts and access keys need. False when that never happens; callers QVERIFY it.
[[nodiscard]] bool loadAndShowActive(FMenu &form)
{
    // The load comes before the show so that the window appears with its menu complete. The focus
    // wait starts only once the window is active, because a widget cannot have the keyboard focus
    // in an inactive window.
    form.load();
    form.showAtDesignedSize();
    QApplication::setActiveWindow(&form);
    return QTest::qWaitForWindowActive(&form) &&
           QTest::qWaitFor([&form] { return form.Text1->hasFocus(); });
}

// Three log lines as the log writes them: "\r\n" at 21 and 50, the last line from 52 to 57.
const QString kLog = QStringLiteral("Menu Item (41) = Cu&t\r\nMenu Item (65) = Formatting\r\n"
                                    "Text1");

// Chooses which of the reader's three calls a table row exercises: textAtOffset, textBeforeOffset
// or textAfterOffset.
enum class Relation { At, Before, After };

} // namespace

// Qt Test runs the private slots in declaration order. A slot whose name ends in _data fills a
// table, and the slot of the same name without the ending then runs once per row, so the two names
// must stay in step.
class tst_FMenu : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other slots. Without the animation a menu is fully open as soon as it
    // is shown, so keys sent right after the visibility check do not meet a half-opened menu.
    void initTestCase() { QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false); }
    void layoutAtStart();
    void windowIconHoldsTheWindowSizes();
    void resizeMovesNothing();
    void loadRunsOnce();
    void choicesGoToTheTopOfText1();
    void logHasNoLengthCap();
    void wholeLogAfterManyChoicesAndTyping();
    void contextMenuCopiesTheWholeLog_data();
    void contextMenuCopiesTheWholeLog();
    void text1ReadsToAScreenReaderAsShown();
    void text1ReadsByLogLine_data();
    void text1ReadsByLogLine();
    void text1PlacesEachLogLineOnARow();
    void upAndDownMoveByLogLine_data();
    void upAndDownMoveByLogLine();
};

void tst_FMenu::layoutAtStart()
{
    FMenu form;
    // Constructing the form must not show it; showing is a separate step after the load.
    QVERIFY(!form.isVisible());
    // The children exist, in order, before the load; the menu is complete before showing.
    const QObjectList children = form.centralWidget()->children();
    // A parent lists its children in the order they were added, so these indexes pin the creation
    // order: Zembra1 first, then Text1.
    QCOMPARE(children.indexOf(form.Zembra1), 0);
    QCOMPARE(children.indexOf(form.Text1), 1);
    form.load();
    QCOMPARE(form.Zembra1->MenuItems()->Count(), 92);
    form.showAtDesignedSize();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(form.windowTitle(), "Form1");
    QCOMPARE(form.windowState(), Qt::WindowNoState);
    QCOMPARE(form.centralWidget()->size(), QSize(424, 213));
    QCOMPARE(form.menuBar(), form.Zembra1->menuBarWidget());
    QCOMPARE(form.menuBar()->width(), form.width());
    QCOMPARE(form.Zembra1->geometry(), QRect(0, 0, 57, 25));
    QCOMPARE(form.Text1->geometry(), QRect(72, 96, 161, 57));
    QCOMPARE(form.Text1->text(), "Text1");
    QVERIFY(form.Text1->isEnabled() && !form.Text1->isReadOnly());
    // A line edit holds 32767 characters by default and would cut a longer log, so the limit has
    // to be raised to the largest int.
    QCOMPARE(form.Text1->maxLength(), std::numeric_limits<int>::max());
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // No test code sets the focus, so this shows that the form itself gives it to Text1 once its
    // window is active.
    QCOMPARE(QApplication::focusWidget(), form.Text1);
    QCOMPARE(form.Text1->font(), QApplication::font(form.Text1));
}

void tst_FMenu::windowIconHoldsTheWindowSizes()
{
    const QIcon icon = app::windowIcon();
    // The order counts as well as the sizes, since two lists are compared. The icon holds no 256
    // px image.
    QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {48, 48}}));
    for (const int size : {16, 32, 48}) {
        // Both sides are converted to one pixel format, so a difference in how the images are
        // stored cannot fail a comparison meant for their pixels.
        const QImage expected = QImage(QStringLiteral(":/icons/zembra-demo-%1.png").arg(size))
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // A wrong resource path gives a null image rather than an error, so it is caught here
        // before the comparison.
        QVERIFY(!expected.isNull());
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        QCOMPARE(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
    }
    // 24 px is not among the held sizes; a request for it must still give exactly 24 by 24 and not
    // the nearest stored image.
    QCOMPARE(icon.pixmap(QSize(24, 24)).size(), QSize(24, 24));
}

void tst_FMenu::resizeMovesNothing()
{
    FMenu form;
    form.load();
    form.showAtDesignedSize();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(800, 600);
    // The menu bar gets its new width when the layout handles the resize in the event loop, so
    // this check retries. Once it passes, the fixed geometries below are compared after the layout
    // has run.
    QTRY_COMPARE(form.menuBar()->width(), 800);
    QCOMPARE(form.Text1->geometry(), QRect(72, 96, 161, 57));
    QCOMPARE(form.Zembra1->geometry(), QRect(0, 0, 57, 25));
    form.showMaximized();
    QCOMPARE(form.Text1->geometry(), QRect(72, 96, 161, 57));
}

void tst_FMenu::loadRunsOnce()
{
    FMenu form;
    form.load();
    form.load();
    // A second load that filled the menu again would give 184 items instead of 92.
    QCOMPARE(form.Zembra1->MenuItems()->Count(), 92);
}

void tst_FMenu::choicesGoToTheTopOfText1()
{
    FMenu form;
    QVERIFY(loadAndShowActive(form));

    // A shortcut with the text box focused, then the keyboard path into a submenu.
    QTest::keyClick(form.Text1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    // The new line goes above the text already there. It carries the item's number and its caption
    // with the ampersand kept, not the caption as the menu draws it.
    QCOMPARE(form.Text1->text(), "Menu Item (16) = Save A&ll\r\nText1");
    QTest::keyClick(&form, Qt::Key_F, Qt::AltModifier);
    QMenu *file = form.menuBar()->actions()[0]->menu();
    // The next key is sent to the menu itself, so the menu must be open first. The same wait is
    // needed for the submenu before its access key is pressed.
    QTRY_VERIFY(file->isVisible());
    QTest::keyClick(file, Qt::Key_N);
    QMenu *newMenu = findAction(form.menuBar(), "&File", "&New")->menu();
    QTRY_VERIFY(newMenu->isVisible());
    QTest::keyClick(newMenu, Qt::Key_P);
    QCOMPARE(form.Text1->text(),
             "Menu Item (24) = &Project...\r\nMenu Item (16) = Save A&ll\r\nText1");
    // After each choice the caret is at the very start, where the newest line begins.
    QCOMPARE(form.Text1->cursorPosition(), 0);

    // A check item logs like any other, and its mark toggles.
    QAction *toolbars = findAction(form.menuBar(), "&View", "&Toolbars");
    // The entry is taken by position, counted from 0, so the caption check that follows guards
    // against a reordered submenu.
    QAction *table = toolbars->menu()->actions()[7];
    QCOMPARE(table->text(), "Table");
    table->trigger();
    // The item starts out checked, so one trigger must leave it unchecked.
    QVERIFY(!table->isChecked());
    QVERIFY(form.Text1->text().startsWith("Menu Item (70) = Table\r\nMenu Item (24)"));

    // A disabled item's shortcut does nothing of the menu's.
    QTest::keyClick(form.Text1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    // Only the absence of item number 39 is tested, not the whole text, because the box may handle
    // this key combination itself.
    QVERIFY(!form.Text1->text().contains("(39)"));
}

void tst_FMenu::logHasNoLengthCap()
{
    FMenu form;
    form.load();
    QAction *saveAll = findAction(form.menuBar(), "&File", "Save A&ll");
    QVERIFY(saveAll);
    const QString line = "Menu Item (16) = Save A&ll\r\n";
    // The line has 28 characters, so 32767 / 28 gives 1170, and 50 more make 1220 choices. The log
    // then has 1220 * 28 + 5 = 34165 characters, safely past a line edit's default limit.
    const int choices = 32767 / int(line.size()) + 50;
    for (int i = 0; i < choices; ++i)
        saveAll->trigger();
    const QString whole = form.wholeLog();
    QVERIFY(whole.size() > 32767);
    QCOMPARE(whole, line.repeated(choices) + "Text1");
    // The box shows the newest part only, starting with the newest line.
    QVERIFY(form.Text1->text().size() < 32767);
    // What the box shows must be an exact prefix of the whole log, so a position in the box is the
    // same position in the log.
    QVERIFY(whole.startsWith(form.Text1->text()));
}

void tst_FMenu::wholeLogAfterManyChoicesAndTyping()
{
    FMenu form;
    form.load();
    // Every enabled item that is no submenu head and does not end the program.
    QList<QAction *> choosable;
    // A lambda cannot refer to itself by name while it is being initialised, so it receives itself
    // as the first argument and passes itself on for each submenu. That walks the menu tree to any
    // depth.
    const auto collect = [&](auto &&self, const QList<QAction *> &actions) -> void {
        for (QAction *action : actions) {
            if (action->menu())
                self(self, action->menu()->actions());
            else if (!action->isSeparator() && action->isEnabled() &&
                     !action->text().startsWith("E&xit"))
                choosable << action;
        }
    };
    collect(collect, form.menuBar()->actions());
    QVERIFY(choosable.size() > 50);

    const zembra::MenuItemsRef items = form.Zembra1->MenuItems();
    qint32 chosen = 0;
    // The test learns each item's number from the same signal other users of Zembra1 receive, and
    // builds the expected line from it.
    connect(form.Zembra1, &zembra::Zembra::ItemClick, this, [&](qint32 index) { chosen = index; });

    QString model = "Text1";
    // The fixed seed gives the same choices and typing positions on every run, so a failure can be
    // repeated.
    QRandomGenerator random(12);
    for (int i = 0; i < 20000; ++i) {
        QAction *action = choosable[random.bounded(int(choosable.size()))];
        // Item numbers are above 0, so resetting to 0 exposes a trigger that sends no ItemClick;
        // otherwise the previous number would be used again.
        chosen = 0;
        action->trigger();
        QVERIFY(chosen > 0);
        // The number is padded with zeros to two digits, so item 7 is logged as (07). The model is
        // one plain string holding everything, with none of the split between shown and hidden
        // text that it is compared against.
        model.prepend(QStringLiteral("Menu Item (%1) = %2\r\n")
                          .arg(chosen, 2, 10, QLatin1Char('0'))
                          .arg(items->Caption(chosen)));

        // Typing happens in 207 of the 20000 rounds, so edits fall between long stretches of
        // choices and must survive while their surroundings move out of the box.
        if (i % 97 == 0) {
            // Typed somewhere in the box: at the start, inside or at its very end.
            const int size = int(form.Text1->text().size());
            // The remainder by 3 picks the place: round 0 types at the end, round 97 at the start,
            // round 194 at a random position. The end of the box is the delicate one, as the text
            // must land between the shown part and the older log behind it.
            const int where = i % 3 == 0 ? size : i % 3 == 1 ? 0 : random.bounded(size + 1);
            const QString typed = QStringLiteral("typed%1 ").arg(i);
            form.Text1->setCursorPosition(where);
            QTest::keyClicks(form.Text1, typed);
            // The box's position serves for the model unchanged, because the shown text is the
            // start of the whole log.
            model.insert(where, typed);
            if (i % 2 == 0 && where + typed.size() > 2) {
                QTest::keyClick(form.Text1, Qt::Key_Backspace);
                // The caret stands right after the typed text, so Backspace takes its trailing
                // space: "typed0 " becomes "typed0".
                model.remove(where + typed.size() - 1, 1);
            }
        }
    }
    const QString whole = form.wholeLog();
    // A line has 17 characters before the caption, at least one in it and 2 for the line end.
    // 20000 lines therefore exceed 400000 characters with the text below them, while the box must
    // stay under 5000.
    QVERIFY(whole.size() > 400000);
    QVERIFY(form.Text1->text().size() < 5000);
    // A failed comparison of strings this long would be unreadable, so the first differing
    // position is looked up and 40 characters from each side are reported.
    if (whole != model) {
        qsizetype at = 0;
        while (at < whole.size() && at < model.size() && whole[at] == model[at])
            ++at;
        // Both excerpts go in through a single arg call, so a percent marker inside the first
        // cannot be replaced by the second.
        QFAIL(qPrintable(QStringLiteral("the logs differ from character %1: %2 / %3")
                             .arg(at)
                             .arg(whole.mid(at, 40), model.mid(at, 40))));
    }
}

void tst_FMenu::contextMenuCopiesTheWholeLog_data()
{
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("opened by the mouse") << false;
    QTest::newRow("opened by Shift+F10") << true;
}

void tst_FMenu::contextMenuCopiesTheWholeLog()
{
    QFETCH(bool, byKeyboard);
    FMenu form;
    QVERIFY(loadAndShowActive(form));
    QAction *saveAll = findAction(form.menuBar(), "&File", "Save A&ll");
    for (int i = 0; i < 500; ++i)
        saveAll->trigger();
    const QString whole = form.wholeLog();
    // The 500 choices must have pushed part of the log out of the box; otherwise copying only the
    // shown text would pass too.
    QVERIFY(whole.size() > form.Text1->text().size());
    // A known text replaces whatever the clipboard held, so a copy that does nothing cannot pass
    // on old contents.
    QGuiApplication::clipboard()->setText("before");

    if (byKeyboard) {
        QTest::keyClick(form.Text1, Qt::Key_F10, Qt::ShiftModifier);
    } else {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                form.Text1->mapToGlobal(QPoint(5, 5)));
        // sendEvent returns only when the handler is done. The menu must therefore open without
        // running an event loop of its own, or the test would never get to the lines below.
        QApplication::sendEvent(form.Text1, &event);
    }
    QMenu *menu = nullptr;
    // The assignment sits inside the retried condition, so the popup is looked up anew on each try
    // until it is a menu. The extra parentheses mark the assignment as intended.
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    // The entry is looked up by object name, so a changed caption fails the text check below and
    // not the search.
    QAction *copyWhole = menu->findChild<QAction *>("copyWholeLog");
    QVERIFY(copyWhole);
    QCOMPARE(copyWhole->text(), "Copy &Whole Log");
    QCOMPARE(menu->actions().last(), copyWhole);
    // The box's own entries are still there.
    QVERIFY(menu->actions().size() > 2);
    copyWhole->trigger();
    // Triggering the action from code does not close the popup as a click would, so it is closed
    // by hand before the form goes away.
    menu->close();
    QCOMPARE(QGuiApplication::clipboard()->text(), whole);
}

void tst_FMenu::text1ReadsToAScreenReaderAsShown()
{
    FMenu form;
    form.load();
    // Qt keeps and owns the interface it returns, so the test does not delete it.
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(form.Text1);
    QVERIFY(box && box->textInterface() && box->editableTextInterface());
    QCOMPARE(box->role(), QAccessible::EditableText);
    QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Click log"));
    QVERIFY(box->state().editable);
    QAccessibleTextInterface *text = box->textInterface();

    // A reader joins attribute runs into what it says: each must reach the end of the
    // text, or the last character goes unsaid ("Text" for "Text1").
    const auto everyRunIsWhole = [&] {
        // Every offset must report one run from 0 to the full length. The result is returned as a
        // bool because a QVERIFY in here would only leave the lambda and let the test go on.
        const int count = text->characterCount();
        for (int offset = 0; offset < count; ++offset) {
            int start = -1, end = -1;
            text->attributes(offset, &start, &end);
            if (start != 0 || end != count)
                return false;
        }
        return true;
    };
    QCOMPARE(text->characterCount(), 5);
    QVERIFY(everyRunIsWhole());

    // Lines are the log's lines; Orca strips the line end it is given.
    form.Zembra1->action(41)->trigger();
    const QString line = QStringLiteral("Menu Item (41) = Cu&t\r\n");
    int start = -1, end = -1;
    QCOMPARE(text->textAtOffset(3, QAccessible::LineBoundary, &start, &end), line);
    QCOMPARE(std::pair(start, end), std::pair(0, int(line.size())));
    // The second line starts at 23, so this offset of 24 lies inside "Text1", which has no line
    // end to include.
    QCOMPARE(text->textAtOffset(int(line.size()) + 1, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("Text1"));
    // Words are AT-SPI's, from one word's start to the next's: Orca reads what Ctrl+Right
    // passed over from them, and a word that stops short of the next leaves it silent.
    QCOMPARE(text->textAtOffset(0, QAccessible::WordBoundary, &start, &end), QStringLiteral("Menu "));
    QCOMPARE(std::pair(start, end), std::pair(0, 5));
    // The offset -2 stands for the caret, which the menu choice has just put at 0.
    QCOMPARE(text->textAtOffset(-2, QAccessible::WordBoundary, &start, &end), QStringLiteral("Menu "));
    // "Item" starts at 5 and the next word, "41", at 11, so the space and the bracket between them
    // belong to this word.
    QCOMPARE(text->textAtOffset(7, QAccessible::WordBoundary, &start, &end),
             QStringLiteral("Item ("));
    QCOMPARE(text->textAtOffset(20, QAccessible::WordBoundary, &start, &end),
             QStringLiteral("t\r\n")); // the word after "&", to the next line's first word
    QCOMPARE(text->textAfterOffset(20, QAccessible::WordBoundary, &start, &end),
             QStringLiteral("Text1"));
    QCOMPARE(std::pair(start, end), std::pair(23, 28));
    QCOMPARE(text->textBeforeOffset(5, QAccessible::WordBoundary, &start, &end),
             QStringLiteral("Menu "));
    // Nothing comes before the first word and nothing starts at the text's end, so both queries
    // give an empty string.
    QCOMPARE(text->textBeforeOffset(0, QAccessible::WordBoundary, &start, &end), QString());
    QCOMPARE(text->textAtOffset(int(text->characterCount()), QAccessible::WordBoundary, &start,
                                &end), QString());
    QCOMPARE(text->textAtOffset(-2, QAccessible::CharBoundary, &start, &end), QStringLiteral("M"));
    QVERIFY(everyRunIsWhole());

    // Edits through the reader go through the box's own editing, and the log keeps them.
    box->editableTextInterface()->insertText(0, QStringLiteral("> "));
    QVERIFY(form.wholeLog().startsWith(QStringLiteral("> Menu Item (41)")));
}

void tst_FMenu::text1ReadsByLogLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QAccessible::TextBoundaryType>("unit");
    QTest::addColumn<Relation>("relation");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");

    const auto line = QAccessible::LineBoundary;
    const auto word = QAccessible::WordBoundary;
    const auto character = QAccessible::CharBoundary;
    // The line end belongs to the line before it: the first line covers 0 to 23 and the second 23
    // to 52, each with its "\r\n".
    const QString first = kLog.left(23);
    const QString second = kLog.mid(23, 29);
    // The caret is at 30, on the second line.
    QTest::newRow("line at the start") << kLog << 0 << line << Relation::At << first << 0 << 23;
    QTest::newRow("line in the middle") << kLog << 30 << line << Relation::At << second << 23 << 52;
    QTest::newRow("line on its CR") << kLog << 21 << line << Relation::At << first << 0 << 23;
    QTest::newRow("line on its LF") << kLog << 22 << line << Relation::At << first << 0 << 23;
    QTest::newRow("line just after a line end") << kLog << 23 << line << Relation::At << second
                                                << 23 << 52;
    QTest::newRow("line at the end is the last") << kLog << 57 << line << Relation::At << "Text1"
                                                 << 52 << 57;
    // A text that ends in a line end has one more line after it, empty and starting at the text's
    // length, here 4.
    QTest::newRow("line at the end after a line end is empty")
        << QStringLiteral("Ab\r\n") << 4 << line << Relation::At << QString() << 4 << 4;
    QTest::newRow("line of the caret (-2)") << kLog << -2 << line << Relation::At << second << 23
                                            << 52;
    QTest::newRow("line before the first") << kLog << 5 << line << Relation::Before << QString()
                                           << 0 << 0;
    QTest::newRow("line before, from an LF") << kLog << 51 << line << Relation::Before << first
                                             << 0 << 23;
    QTest::newRow("line before the end") << kLog << 57 << line << Relation::Before << second
                                         << 23 << 52;
    QTest::newRow("line after, from a CR") << kLog << 21 << line << Relation::After << second
                                           << 23 << 52;
    QTest::newRow("line after the last") << kLog << 53 << line << Relation::After << QString()
                                         << 57 << 57;
    // Offset 57 equals the length and still reads the last line; 58 is outside the text and must
    // give -1 for both ends, not an empty range.
    QTest::newRow("line past the end") << kLog << 58 << line << Relation::At << QString() << -1
                                       << -1;

    QTest::newRow("word at the start") << kLog << 0 << word << Relation::At << "Menu " << 0 << 5;
    QTest::newRow("word on a CR keeps the line end") << kLog << 21 << word << Relation::At
                                                     << "t\r\n" << 20 << 23;
    QTest::newRow("word after, across a line end") << kLog << 21 << word << Relation::After
                                                   << "Menu " << 23 << 28;
    QTest::newRow("word before, across a line end") << kLog << 23 << word << Relation::Before
                                                    << "t\r\n" << 20 << 23;
    // Unlike a line, a word at the text's end is empty: no word starts at 57.
    QTest::newRow("word at the end") << kLog << 57 << word << Relation::At << QString() << 57
                                     << 57;

    QTest::newRow("character at the start") << kLog << 0 << character << Relation::At << "M" << 0
                                            << 1;
    QTest::newRow("character on a CR") << kLog << 21 << character << Relation::At << "\r" << 21
                                       << 22;
    QTest::newRow("character on an LF") << kLog << 22 << character << Relation::At << "\n" << 22
                                        << 23;
    QTest::newRow("character after a CR") << kLog << 21 << character << Relation::After << "\n"
                                          << 22 << 23;
    QTest::newRow("character before a line's start") << kLog << 23 << character
                                                     << Relation::Before << "\n" << 22 << 23;
    QTest::newRow("character at the end") << kLog << 57 << character << Relation::At << QString()
                                          << 57 << 57;
    QTest::newRow("character before the end") << kLog << 57 << character << Relation::Before
                                              << "1" << 56 << 57;
    QTest::newRow("character after the last") << kLog << 56 << character << Relation::After
                                              << QString() << 57 << 57;
    // The emoji takes units 1 and 2, so asking from its second half at 2 must widen to the whole
    // pair, 1 to 3.
    QTest::newRow("character on a surrogate pair's second half")
        << QString::fromUtf8("a\U0001F600b") << 2 << character << Relation::At
        << QString::fromUtf8("\U0001F600") << 1 << 3;
    QTest::newRow("character with a combining mark")
        << QString::fromUtf8("e\u0301x") << 0 << character << Relation::At
        << QString::fromUtf8("e\u0301") << 0 << 2;

    // In an empty text offset 0 is still valid, so the answers are empty ranges at 0 and not the
    // -1 of an offset outside.
    QTest::newRow("empty log: line") << QString() << 0 << line << Relation::At << QString() << 0
                                     << 0;
    QTest::newRow("empty log: line after") << QString() << 0 << line << Relation::After
                                           << QString() << 0 << 0;
    QTest::newRow("empty log: word") << QString() << 0 << word << Relation::At << QString() << 0
                                     << 0;
    QTest::newRow("empty log: character") << QString() << 0 << character << Relation::Before
                                          << QString() << 0 << 0;
}

// Orca reads the line, word and character at the caret, and at any offset it reviews,
// from these boundaries.
void tst_FMenu::text1ReadsByLogLine()
{
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(QAccessible::TextBoundaryType, unit);
    QFETCH(Relation, relation);
    QFETCH(QString, expected);
    QFETCH(int, start);
    QFETCH(int, end);

    // The form is neither loaded nor shown, as text boundaries depend on the text and the caret
    // alone.
    FMenu form;
    form.Text1->setText(text);
    form.Text1->setCursorPosition(30);
    QAccessibleTextInterface *reader =
        QAccessible::queryAccessibleInterface(form.Text1)->textInterface();
    // No row expects -3, so an output the reader leaves untouched is noticed; -1 would pass for
    // the result of an offset past the end.
    int from = -3, to = -3;
    const QString read = relation == Relation::At
                             ? reader->textAtOffset(offset, unit, &from, &to)
                             : relation == Relation::Before
                                   ? reader->textBeforeOffset(offset, unit, &from, &to)
                                   : reader->textAfterOffset(offset, unit, &from, &to);
    QCOMPARE(read, expected);
    QCOMPARE(std::pair(from, to), std::pair(start, end));
}

// Flat review finds lines by the rows their characters are on: each log line gets its own
// row, the caret's where the box draws it, and a point on a character reads as that character.
void tst_FMenu::text1PlacesEachLogLineOnARow()
{
    FMenu form;
    QVERIFY(loadAndShowActive(form));
    QLineEdit *box = form.Text1;
    box->setText(kLog);
    box->setCursorPosition(30);
    box->repaint(); // the box scrolls to its caret as it paints
    QAccessibleTextInterface *reader = QAccessible::queryAccessibleInterface(box)->textInterface();

    // The caret's row is the fixed point: the rows of the other lines are computed from it, one
    // row height up or down.
    const QRect caretRow = reader->characterRect(30);
    const int height = caretRow.height();
    QVERIFY(height > 0);
    const int starts[] = {0, 23, 52};
    int shownOnCaretRow = 0;
    for (int offset = 0; offset < int(kLog.size()); ++offset) {
        // Offsets 0 to 22 belong one row above the caret's, 23 to 51 on it and 52 to 56 one below.
        // Offset 52, for example, must have its top exactly one height under the caret's row.
        const int row = offset < 23 ? -1 : offset < 52 ? 0 : 1;
        const QRect rect = reader->characterRect(offset);
        QCOMPARE(rect.height(), height);
        QCOMPARE(rect.top(), caretRow.top() + row * height);
        // The two line end characters need a width as well, or a reader could not place them.
        QVERIFY(rect.width() > 0);
        const QPoint local = box->mapFromGlobal(rect.center());
        // The box is narrower than a log line, so some characters are scrolled out of it. They
        // keep a rectangle, but a point there is outside the box and cannot be looked up.
        if (!box->rect().contains(local))
            continue;
        QCOMPARE(reader->offsetAtPoint(rect.center()), offset);
        // The caret's line is where the box draws it: a click just inside a character's
        // left edge puts the caret before it.
        if (row == 0 && kLog.at(offset) != u'\r' && kLog.at(offset) != u'\n') {
            QCOMPARE(box->cursorPositionAt(QPoint(box->mapFromGlobal(rect.topLeft()).x() + 1,
                                                  local.y())),
                     offset);
            ++shownOnCaretRow;
        }
    }
    // The checks inside the loop are skipped for characters out of view, so this makes sure that
    // enough of them really ran.
    QVERIFY(shownOnCaretRow >= 5);
    // Every line starts where the caret's line does.
    for (const int start : starts)
        QCOMPARE(reader->characterRect(start).left(), reader->characterRect(23).left());
    // The offset at the text's end has no character, so its rectangle is null.
    QCOMPARE(reader->characterRect(int(kLog.size())), QRect());
    QCOMPARE(reader->offsetAtPoint(box->mapToGlobal(QPoint(-1, 0))), -1);

    // Below the last line, still inside the box, there is no character.
    box->setCursorPosition(54);
    // With the caret at 54 the last line becomes the caret's row, so the rectangles taken before
    // this point no longer hold and are asked for again.
    box->repaint();
    const QRect last = reader->characterRect(53);
    const QPoint below = last.center() + QPoint(0, height);
    // The point must lie inside the box; otherwise the -1 below would only repeat the check for a
    // point outside.
    QVERIFY(box->rect().contains(box->mapFromGlobal(below)));
    QCOMPARE(reader->offsetAtPoint(below), -1);
    QCOMPARE(reader->offsetAtPoint(last.center()), 53);
}

void tst_FMenu::upAndDownMoveByLogLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<int>("expected");

    const QKeyCombination up(Qt::Key_Up);
    const QKeyCombination down(Qt::Key_Down);
    // The caret is in column 5 of the first line; the second starts at 23, so it lands on 28.
    QTest::newRow("down keeps the column") << kLog << 5 << down << 28;
    QTest::newRow("down from a line's end") << kLog << 21 << down << 44;
    // Offset 43 is column 20 of the second line. The last line has 5 characters, so the caret
    // stops at its end, 52 + 5 = 57.
    QTest::newRow("down to a shorter line stops at its end") << kLog << 43 << down << 57;
    QTest::newRow("up keeps the column") << kLog << 30 << up << 7;
    // Offset 48 is column 25, but the first line has 21 characters, so the caret stops at 21, in
    // front of the "\r\n".
    QTest::newRow("up to a shorter line stops before its line end") << kLog << 48 << up << 21;
    QTest::newRow("up on the first line stays") << kLog << 3 << up << 3;
    QTest::newRow("down on the last line stays") << kLog << 54 << down << 54;
    QTest::newRow("down onto the empty line after a line end")
        << QStringLiteral("Ab\r\n") << 1 << down << 4;
    QTest::newRow("up from the empty line after a line end")
        << QStringLiteral("Ab\r\n") << 4 << up << 0;
    // Column 2 of the second line would be 4 + 2 = 6, between the halves of the emoji at 5 and 6,
    // so the caret goes back to 5.
    QTest::newRow("never inside a character")
        << QString::fromUtf8("ab\r\na\U0001F600c") << 2 << down << 5;
    QTest::newRow("a box of one line stays") << QStringLiteral("Text1") << 2 << down << 2;
    // The same key with the keypad modifier must leave the caret at 5.
    QTest::newRow("the keypad's 2 is a reader's, not a line move")
        << kLog << 5 << (Qt::KeypadModifier | Qt::Key_Down) << 5;
}

// Orca says the line the caret moves to with Up and Down; typing then goes on from there.
void tst_FMenu::upAndDownMoveByLogLine()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QKeyCombination, key);
    QFETCH(int, expected);

    FMenu form;
    QVERIFY(loadAndShowActive(form));
    QLineEdit *box = form.Text1;
    box->setText(text);
    box->setCursorPosition(caret);
    QTest::keyClick(box, key.key(), key.keyboardModifiers());
    QCOMPARE(box->cursorPosition(), expected);
    // The move must carry the caret alone; with a selection the character typed next would replace
    // text.
    QVERIFY(!box->hasSelectedText());
    QTest::keyClick(box, Qt::Key_NumberSign);
    // Comparing the whole text shows both that typing continues at the new caret and that the
    // arrow key itself changed nothing.
    QCOMPARE(box->text(), QString(text).insert(expected, u'#'));
}

// The macro supplies main with a QApplication, which widgets need before they are created. As the
// class is defined in this source file, its moc output has to be included here, after the class.
QTEST_MAIN(tst_FMenu)
#include "tst_fmenu.moc"
