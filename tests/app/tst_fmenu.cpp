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
    form.load();
    form.showAtDesignedSize();
    QApplication::setActiveWindow(&form);
    return QTest::qWaitForWindowActive(&form) &&
           QTest::qWaitFor([&form] { return form.Text1->hasFocus(); });
}

} // namespace

class tst_FMenu : public QObject {
    Q_OBJECT

private slots:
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
};

void tst_FMenu::layoutAtStart()
{
    FMenu form;
    QVERIFY(!form.isVisible());
    // The children exist, in order, before the load; the menu is complete before showing.
    const QObjectList children = form.centralWidget()->children();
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
    QCOMPARE(form.Text1->maxLength(), std::numeric_limits<int>::max());
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.Text1);
    QCOMPARE(form.Text1->font(), QApplication::font(form.Text1));
}

void tst_FMenu::windowIconHoldsTheWindowSizes()
{
    const QIcon icon = app::windowIcon();
    QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {48, 48}}));
    for (const int size : {16, 32, 48}) {
        const QImage expected = QImage(QStringLiteral(":/icons/zembra-demo-%1.png").arg(size))
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY(!expected.isNull());
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        QCOMPARE(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
    }
    QCOMPARE(icon.pixmap(QSize(24, 24)).size(), QSize(24, 24));
}

void tst_FMenu::resizeMovesNothing()
{
    FMenu form;
    form.load();
    form.showAtDesignedSize();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(800, 600);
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
    QCOMPARE(form.Zembra1->MenuItems()->Count(), 92);
}

void tst_FMenu::choicesGoToTheTopOfText1()
{
    FMenu form;
    QVERIFY(loadAndShowActive(form));

    // A shortcut with the text box focused, then the keyboard path into a submenu.
    QTest::keyClick(form.Text1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form.Text1->text(), "Menu Item (16) = Save A&ll\r\nText1");
    QTest::keyClick(&form, Qt::Key_F, Qt::AltModifier);
    QMenu *file = form.menuBar()->actions()[0]->menu();
    QTRY_VERIFY(file->isVisible());
    QTest::keyClick(file, Qt::Key_N);
    QMenu *newMenu = findAction(form.menuBar(), "&File", "&New")->menu();
    QTRY_VERIFY(newMenu->isVisible());
    QTest::keyClick(newMenu, Qt::Key_P);
    QCOMPARE(form.Text1->text(),
             "Menu Item (24) = &Project...\r\nMenu Item (16) = Save A&ll\r\nText1");
    QCOMPARE(form.Text1->cursorPosition(), 0);

    // A check item logs like any other, and its mark toggles.
    QAction *toolbars = findAction(form.menuBar(), "&View", "&Toolbars");
    QAction *table = toolbars->menu()->actions()[7];
    QCOMPARE(table->text(), "Table");
    table->trigger();
    QVERIFY(!table->isChecked());
    QVERIFY(form.Text1->text().startsWith("Menu Item (70) = Table\r\nMenu Item (24)"));

    // A disabled item's shortcut does nothing of the menu's.
    QTest::keyClick(form.Text1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!form.Text1->text().contains("(39)"));
}

void tst_FMenu::logHasNoLengthCap()
{
    FMenu form;
    form.load();
    QAction *saveAll = findAction(form.menuBar(), "&File", "Save A&ll");
    QVERIFY(saveAll);
    const QString line = "Menu Item (16) = Save A&ll\r\n";
    const int choices = 32767 / int(line.size()) + 50;
    for (int i = 0; i < choices; ++i)
        saveAll->trigger();
    const QString whole = form.wholeLog();
    QVERIFY(whole.size() > 32767);
    QCOMPARE(whole, line.repeated(choices) + "Text1");
    // The box shows the newest part only, starting with the newest line.
    QVERIFY(form.Text1->text().size() < 32767);
    QVERIFY(whole.startsWith(form.Text1->text()));
}

void tst_FMenu::wholeLogAfterManyChoicesAndTyping()
{
    FMenu form;
    form.load();
    // Every enabled item that is no submenu head and does not end the program.
    QList<QAction *> choosable;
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
    connect(form.Zembra1, &zembra::Zembra::ItemClick, this, [&](qint32 index) { chosen = index; });

    QString model = "Text1";
    QRandomGenerator random(12);
    for (int i = 0; i < 20000; ++i) {
        QAction *action = choosable[random.bounded(int(choosable.size()))];
        chosen = 0;
        action->trigger();
        QVERIFY(chosen > 0);
        model.prepend(QStringLiteral("Menu Item (%1) = %2\r\n")
                          .arg(chosen, 2, 10, QLatin1Char('0'))
                          .arg(items->Caption(chosen)));

        if (i % 97 == 0) {
            // Typed somewhere in the box: at the start, inside or at its very end.
            const int size = int(form.Text1->text().size());
            const int where = i % 3 == 0 ? size : i % 3 == 1 ? 0 : random.bounded(size + 1);
            const QString typed = QStringLiteral("typed%1 ").arg(i);
            form.Text1->setCursorPosition(where);
            QTest::keyClicks(form.Text1, typed);
            model.insert(where, typed);
            if (i % 2 == 0 && where + typed.size() > 2) {
                QTest::keyClick(form.Text1, Qt::Key_Backspace);
                model.remove(where + typed.size() - 1, 1);
            }
        }
    }
    const QString whole = form.wholeLog();
    QVERIFY(whole.size() > 400000);
    QVERIFY(form.Text1->text().size() < 5000);
    if (whole != model) {
        qsizetype at = 0;
        while (at < whole.size() && at < model.size() && whole[at] == model[at])
            ++at;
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
    QVERIFY(whole.size() > form.Text1->text().size());
    QGuiApplication::clipboard()->setText("before");

    if (byKeyboard) {
        QTest::keyClick(form.Text1, Qt::Key_F10, Qt::ShiftModifier);
    } else {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                form.Text1->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(form.Text1, &event);
    }
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QAction *copyWhole = menu->findChild<QAction *>("copyWholeLog");
    QVERIFY(copyWhole);
    QCOMPARE(copyWhole->text(), "Copy &Whole Log");
    QCOMPARE(menu->actions().last(), copyWhole);
    // The box's own entries are still there.
    QVERIFY(menu->actions().size() > 2);
    copyWhole->trigger();
    menu->close();
    QCOMPARE(QGuiApplication::clipboard()->text(), whole);
}

void tst_FMenu::text1ReadsToAScreenReaderAsShown()
{
    FMenu form;
    form.load();
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(form.Text1);
    QVERIFY(box && box->textInterface() && box->editableTextInterface());
    QCOMPARE(box->role(), QAccessible::EditableText);
    QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Click log"));
    QVERIFY(box->state().editable);
    QAccessibleTextInterface *text = box->textInterface();

    // A reader joins attribute runs into what it says: each must reach the end of the
    // text, or the last character goes unsaid ("Text" for "Text1").
    const auto everyRunIsWhole = [&] {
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
    QCOMPARE(text->textAtOffset(int(line.size()) + 1, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("Text1"));
    // Words are AT-SPI's, from one word's start to the next's: Orca reads what Ctrl+Right
    // passed over from them, and a word that stops short of the next leaves it silent.
    QCOMPARE(text->textAtOffset(0, QAccessible::WordBoundary, &start, &end), QStringLiteral("Menu "));
    QCOMPARE(std::pair(start, end), std::pair(0, 5));
    QCOMPARE(text->textAtOffset(-2, QAccessible::WordBoundary, &start, &end), QStringLiteral("Menu "));
    QCOMPARE(text->textAtOffset(7, QAccessible::WordBoundary, &start, &end),
             QStringLiteral("Item ("));
    QCOMPARE(text->textAtOffset(20, QAccessible::WordBoundary, &start, &end),
             QStringLiteral("t\r\n")); // the word after "&", to the next line's first word
    QCOMPARE(text->textAfterOffset(20, QAccessible::WordBoundary, &start, &end),
             QStringLiteral("Text1"));
    QCOMPARE(std::pair(start, end), std::pair(23, 28));
    QCOMPARE(text->textBeforeOffset(5, QAccessible::WordBoundary, &start, &end),
             QStringLiteral("Menu "));
    QCOMPARE(text->textBeforeOffset(0, QAccessible::WordBoundary, &start, &end), QString());
    QCOMPARE(text->textAtOffset(int(text->characterCount()), QAccessible::WordBoundary, &start,
                                &end), QString());
    QCOMPARE(text->textAtOffset(-2, QAccessible::CharBoundary, &start, &end), QStringLiteral("M"));
    QVERIFY(everyRunIsWhole());

    // Edits through the reader go through the box's own editing, and the log keeps them.
    box->editableTextInterface()->insertText(0, QStringLiteral("> "));
    QVERIFY(form.wholeLog().startsWith(QStringLiteral("> Menu Item (41)")));
}

QTEST_MAIN(tst_FMenu)
#include "tst_fmenu.moc"
