// The search popup over a plain menu bar: what it offers, and the keys that drive it.
#include "search/searchpopup.h"
#include "common/translation.h"

#include "../support/demosearchpaths.h"
#include "../support/windowsleft.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

namespace {

using testsupport::shownPath;

// Reaches the delegate's style option, which decides how a row is drawn.
struct Probe : QStyledItemDelegate {
    // initStyleOption() is protected, but a derived class may take its address through its own
    // name. The resulting member pointer works on any QStyledItemDelegate, and as the function is
    // virtual the call still lands in the popup's own delegate.
    static void init(QStyledItemDelegate *delegate, QStyleOptionViewItem *option,
                     const QModelIndex &index)
    {
        (delegate->*(&Probe::initStyleOption))(option, index);
    }
};

// A window with a text box and a small menu holding one of every kind of row.
struct Fixture {
    // The window owns the text box once setCentralWidget() has taken it, so the fixture deletes
    // nothing but the window itself.
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    QLineEdit *edit = new QLineEdit;
    zembra::detail::SearchPopup *popup = nullptr;
    QAction *breakPoints = nullptr;
    QAction *table = nullptr;
    QAction *start = nullptr;

    Fixture()
    {
        // Has to stand before the Edit menu is made: from there on the local variable edit hides
        // the member of the same name.
        window->setCentralWidget(edit);
        QMenuBar *bar = window->menuBar();

        QMenu *edit = bar->addMenu(QStringLiteral("&Edit"));
        edit->addAction(QStringLiteral("&Undo"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
        // A disabled item stays in the list, greyed, whereas the hidden one below must not appear
        // at all.
        edit->addAction(QStringLiteral("&Redo"))->setEnabled(false);
        edit->addSeparator();
        // A doubled ampersand stands for a real one and a single one marks the access key, so the
        // path must read Fish & Chips.
        edit->addAction(QStringLiteral("Fish && &Chips"));
        edit->addAction(QStringLiteral("Hidden"))->setVisible(false);
        QMenu *closed = edit->addMenu(QStringLiteral("&Closed"));
        // Only the head is disabled; the item below it is still enabled by itself. The popup has
        // to take the head into account to know that the item is out of reach.
        closed->menuAction()->setEnabled(false);
        closed->addAction(QStringLiteral("Behind a disabled head"));

        QMenu *view = bar->addMenu(QStringLiteral("&View"));
        QMenu *toolbars = view->addMenu(QStringLiteral("&Toolbars"));
        table = toolbars->addAction(QStringLiteral("Table"));
        table->setCheckable(true);
        table->setChecked(true);

        QMenu *debug = bar->addMenu(QStringLiteral("&Debug"));
        QMenu *windows = debug->addMenu(QStringLiteral("&Windows"));
        breakPoints = windows->addAction(QStringLiteral("&BreakPoints"));
        breakPoints->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+B")));
        QPixmap red(16, 16);
        // Filling the pixmap gives a real icon without an image file, so the test can tell a row
        // with an icon from one without.
        red.fill(Qt::red);
        breakPoints->setIcon(QIcon(red));
        windows->addAction(QStringLiteral("&Inmediate"));
        debug->addSeparator();
        start = debug->addAction(QStringLiteral("&Start"));

        // A title with no menu is an item in its own right and is listed as a path of one part.
        bar->addAction(QStringLiteral("&Lone title"));
        bar->addAction(QStringLiteral("Hidden title"))->setVisible(false);

        popup = new zembra::detail::SearchPopup(window.get());
        window->resize(424, 240);
    }

    // The focus is set only after the window is active, because hasFocus() is false in an inactive
    // window. A false result means the keys of the test would go nowhere useful, so the tests
    // check it before going on.
    bool showActive()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get()))
            return false;
        edit->setFocus();
        return edit->hasFocus();
    }

    // The bar is handed over at each opening, so changes made to its menus while the popup is
    // closed are picked up.
    void open() { popup->open(*window->menuBar(), window.get()); }

    QStringList listed() const
    {
        QStringList paths;
        const QAbstractItemModel *model = popup->list()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            paths << model->index(row, 0).data().toString();
        return paths;
    }

    // Empty when no row is current.
    QString current() const { return popup->list()->currentIndex().data().toString(); }

    // The listed paths drawn greyed: their rows are painted without the enabled state.
    QStringList unavailable() const
    {
        QStringList paths;
        QListView *list = popup->list();
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            QStyleOptionViewItem option;
            option.initFrom(list);
            // Enabled is set first, so that only the delegate can take it away. A state copied
            // from a disabled list would otherwise make all rows look unavailable.
            option.state |= QStyle::State_Enabled;
            const QModelIndex index = list->model()->index(row, 0);
            // The cast relies on the popup's delegate being derived from QStyledItemDelegate;
            // another kind of delegate would need another way to ask.
            auto *delegate = static_cast<QStyledItemDelegate *>(list->itemDelegateForIndex(index));
            Probe::init(delegate, &option, index);
            if (!(option.state & QStyle::State_Enabled))
                paths << index.data().toString();
        }
        return paths;
    }
};

} // namespace

class TestSearchPopup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false); }
    void cleanup() { testsupport::verifyNoWindowLeft(); }
    void offersWhatItsMenusShow();
    void unavailableMatchIsRankedButNotChosen();
    void opensBelowTheBarLikeAMenu();
    void showsIconShortcutAndMark();
    void filtersAndChoosesWithEnter();
    void movesWithArrowsAndPages();
    void checkItemTogglesOnce();
    void escapeChoosesNothing();
    void clickChooses();
    void screenReaderHearsNamesMatchAndCount();
    void builtInEnglishPluralsMatchTheTranslation_data();
    void builtInEnglishPluralsMatchTheTranslation();
};

void TestSearchPopup::offersWhatItsMenusShow()
{
    Fixture f;
    QVERIFY(f.showActive());
    f.open();
    QVERIFY(f.popup->isVisible());
    // Disabled items and the items under a disabled head are listed, as their menus show
    // them, but cannot be chosen.
    QCOMPARE(f.listed(), (QStringList{shownPath("Edit > Undo"), shownPath("Edit > Redo"),
                                      shownPath("Edit > Fish & Chips"),
                                      shownPath("Edit > Closed > Behind a disabled head"),
                                      shownPath("View > Toolbars > Table"),
                                      shownPath("Debug > Windows > BreakPoints"),
                                      shownPath("Debug > Windows > Inmediate"), shownPath("Debug > Start"),
                                      shownPath("Lone title")}));
    QCOMPARE(f.unavailable(), (QStringList{shownPath("Edit > Redo"),
                                           shownPath("Edit > Closed > Behind a disabled head")}));
    // Four from Edit, one from View, three from Debug and the lone title make 9. Separators,
    // hidden entries and the heads themselves do not count.
    QCOMPARE(f.popup->list()->accessibleDescription(), QStringLiteral("9 matches"));
    QCOMPARE(f.current(), shownPath("Edit > Undo"));

    // The list is read afresh on each open.
    f.popup->close();
    // Changed while the popup is closed, so only a fresh reading of the menus can show it.
    f.start->setEnabled(false);
    f.open();
    QVERIFY(f.unavailable().contains(shownPath("Debug > Start")));
    // Disabling an item greys its row but does not remove it, so the total is unchanged.
    QCOMPARE(f.popup->matchCount(), 9);
}

void TestSearchPopup::unavailableMatchIsRankedButNotChosen()
{
    Fixture f;
    QVERIFY(f.showActive());
    // The second entry of the first title, which is Redo.
    QAction *redo = f.window->menuBar()->actions().at(0)->menu()->actions().at(1);
    QSignalSpy chosen(redo, &QAction::triggered);
    // The bar reports a choice from any of its menus, so this would also catch another item being
    // chosen in place of Redo.
    QSignalSpy anything(f.window->menuBar(), &QMenuBar::triggered);
    f.open();
    QTest::keyClicks(f.popup->filterLine(), QStringLiteral("redo"));
    QCOMPARE(f.current(), shownPath("Edit > Redo"));
    QCOMPARE(f.popup->filterLine()->accessibleDescription(),
             shownPath("Edit > Redo") + ", unavailable, 1 of 1");
    // Neither Enter nor a click chooses it; the popup stays open for another try.
    QTest::keyClick(f.popup->filterLine(), Qt::Key_Return);
    QListView *list = f.popup->list();
    // Row 0 is the only match, and its rectangle is in viewport coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    // Nothing is expected to happen, so there is no condition to wait for. The short pause gives a
    // choice that comes late from the event loop time to show up in the spies.
    QTest::qWait(20);
    QVERIFY(f.popup->isVisible());
    QCOMPARE(chosen.count(), 0);
    QCOMPARE(anything.count(), 0);
    // The click on the list did not take the focus either, so typing can go on at once.
    QCOMPARE(QApplication::focusWidget(), f.popup->filterLine());
}

void TestSearchPopup::opensBelowTheBarLikeAMenu()
{
    Fixture f;
    f.window->move(200, 150);
    QVERIFY(f.showActive());
    f.open();
    QVERIFY(QTest::qWaitForWindowExposed(f.popup));
    const QPoint client = f.window->mapToGlobal(QPoint(0, 0));
    const QMenuBar *bar = f.window->menuBar();
    QCOMPARE(f.popup->geometry().left(), client.x());
    // bottom() is the last row of pixels inside the bar, so the popup starts one below it. A bar
    // from 0 to 21 puts it 22 below the window's client area top.
    QCOMPARE(f.popup->geometry().top(), client.y() + bar->geometry().bottom() + 1);
    QVERIFY(f.popup->screen()->availableGeometry().contains(f.popup->geometry()));

    // Near the right edge of the screen it moves left to stay on it.
    f.popup->close();
    const QRect screen = f.window->screen()->availableGeometry();
    // The window is wider than the 100 pixels left to it here, so it hangs over the edge and a
    // popup placed at its left side may have to move.
    f.window->move(screen.right() - 100, 150);
    // The window system may carry out the move later. The limit of 200 leaves room for the frame,
    // since move() places the frame while this measures the client area.
    QTRY_COMPARE(f.window->mapToGlobal(QPoint(0, 0)).x() > screen.right() - 200, true);
    f.open();
    QVERIFY(screen.contains(f.popup->geometry()));
}

void TestSearchPopup::showsIconShortcutAndMark()
{
    Fixture f;
    QVERIFY(f.showActive());
    f.open();
    const QAbstractItemModel *model = f.popup->list()->model();
    // Finds a row by its path, because its number depends on the whole menu. A missing path gives
    // an invalid index, which the check below catches before any data is read.
    const auto row = [&](const char *path) {
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->index(r, 0).data().toString() == shownPath(path))
                return model->index(r, 0);
        }
        return QModelIndex();
    };
    const QModelIndex breakPoints = row("Debug > Windows > BreakPoints");
    const QModelIndex table = row("View > Toolbars > Table");
    const QModelIndex undo = row("Edit > Undo");
    QVERIFY(breakPoints.isValid() && table.isValid() && undo.isValid());
    QVERIFY(!breakPoints.data(Qt::DecorationRole).value<QIcon>().isNull());
    // Shortcuts are written differently on each platform, so the expected text comes from Qt as
    // well and is not spelled out.
    QCOMPARE(breakPoints.data(Qt::AccessibleDescriptionRole).toString(),
             QKeySequence(QStringLiteral("Ctrl+Alt+B")).toString(QKeySequence::NativeText));
    QCOMPARE(table.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    // An item that cannot be checked must give no value at all. An unchecked state would make the
    // view draw an empty box beside it.
    QVERIFY(!undo.data(Qt::CheckStateRole).isValid());
    // With this flag a click on the mark would make the delegate change the row by itself, apart
    // from the action it stands for.
    QVERIFY(!(table.flags() & Qt::ItemIsUserCheckable));
}

void TestSearchPopup::filtersAndChoosesWithEnter()
{
    Fixture f;
    QVERIFY(f.showActive());
    QSignalSpy chosen(f.breakPoints, &QAction::triggered);
    f.open();
    QCOMPARE(QApplication::focusWidget(), f.popup->filterLine());
    QTest::keyClicks(f.popup->filterLine(), QStringLiteral("brkpt"));
    QCOMPARE(f.listed(), QStringList{shownPath("Debug > Windows > BreakPoints")});
    // The singular form, which applies to a count of 1 only.
    QCOMPARE(f.popup->list()->accessibleDescription(), QStringLiteral("1 match"));
    const QString shortcut =
        QKeySequence(QStringLiteral("Ctrl+Alt+B")).toString(QKeySequence::NativeText);
    // The order is path, shortcut, then position among the matches. The window title repeats the
    // same text after the popup's name.
    const QString said = shownPath("Debug > Windows > BreakPoints") + ", " + shortcut + ", 1 of 1";
    QCOMPARE(f.popup->windowTitle(), "Find a menu item: " + said);
    QCOMPARE(f.popup->filterLine()->accessibleDescription(), said);

    QTest::keyClick(f.popup->filterLine(), Qt::Key_Return);
    // Checked without waiting: Enter has chosen the item by the time the key event returns.
    QCOMPARE(chosen.count(), 1);
    QVERIFY(!f.popup->isVisible());
    // The focus is waited for, as it may return to the text box only after the popup has closed.
    QTRY_COMPARE(QApplication::focusWidget(), f.edit);
}

void TestSearchPopup::movesWithArrowsAndPages()
{
    Fixture f;
    QVERIFY(f.showActive());
    QSignalSpy chosen(f.start, &QAction::triggered);
    f.open();
    QLineEdit *filter = f.popup->filterLine();
    // An unavailable match is a row like any other for the arrows.
    QTest::keyClick(filter, Qt::Key_Down);
    QCOMPARE(f.current(), shownPath("Edit > Redo"));
    QTest::keyClick(filter, Qt::Key_PageDown);
    // One page reaches from row 1 to the last row, row 8, and the next key goes back to row 0.
    QCOMPARE(f.current(), shownPath("Lone title"));
    QTest::keyClick(filter, Qt::Key_PageUp);
    QCOMPARE(f.current(), shownPath("Edit > Undo"));
    QTest::keyClick(filter, Qt::Key_Down);
    QTest::keyClick(filter, Qt::Key_Down);
    // From row 0 the three keys lead to rows 1, 2 and back to 1.
    QTest::keyClick(filter, Qt::Key_Up);
    QCOMPARE(f.current(), shownPath("Edit > Redo"));
    // The spoken position counts from one, so row 1 is said as 2 of 9.
    QCOMPARE(f.popup->windowTitle(),
             "Find a menu item: " + shownPath("Edit > Redo") + ", unavailable, 2 of 9");
    // Tab and Shift+Tab step through the matches as Down and Up do; the focus stays.
    QTest::keyClick(filter, Qt::Key_Tab);
    QCOMPARE(f.current(), shownPath("Edit > Fish & Chips"));
    // Qt reports Shift+Tab as a key of its own, Backtab, with Shift still held. Two of them go
    // from row 2 back to row 0.
    QTest::keyClick(filter, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(filter, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(f.current(), shownPath("Edit > Undo"));
    QVERIFY(filter->hasFocus());
    QTest::keyClick(filter, Qt::Key_Down);
    // The keys moved the list and left the typed text alone.
    QCOMPARE(filter->text(), QString());

    QTest::keyClicks(filter, QStringLiteral("st"));
    // BreakPoints, under Windows, also has an s followed by a t and comes earlier in the menus.
    // Start is current because matches are ranked, not kept in menu order.
    QCOMPARE(f.current(), shownPath("Debug > Start"));
    // Enter on the keypad is a different key code from Return, so it needs its own try.
    QTest::keyClick(filter, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(chosen.count(), 1);
}

void TestSearchPopup::checkItemTogglesOnce()
{
    Fixture f;
    QVERIFY(f.showActive());
    QSignalSpy chosen(f.table, &QAction::triggered);
    f.open();
    QTest::keyClicks(f.popup->filterLine(), QStringLiteral("table"));
    QCOMPARE(f.current(), shownPath("View > Toolbars > Table"));
    // "Edit > Closed > Behind a disabled head" holds t-a-b-l-e too, further apart.
    QCOMPARE(f.popup->filterLine()->accessibleDescription(),
             shownPath("View > Toolbars > Table") + ", checked, 1 of 2");
    QTest::keyClick(f.popup->filterLine(), Qt::Key_Return);
    QCOMPARE(chosen.count(), 1);
    // It started checked, so a second toggle would have set it back to checked. The spy alone
    // would not show a change made without the signal.
    QVERIFY(!f.table->isChecked());

    f.open();
    QTest::keyClicks(f.popup->filterLine(), QStringLiteral("table"));
    // The new state is read on reopening. A check item that is off says so, whereas an ordinary
    // item says nothing about a mark.
    QCOMPARE(f.popup->filterLine()->accessibleDescription(),
             shownPath("View > Toolbars > Table") + ", not checked, 1 of 2");
}

void TestSearchPopup::escapeChoosesNothing()
{
    Fixture f;
    QVERIFY(f.showActive());
    // Watches the whole bar, so a choice of some other item would be noticed as well as one of
    // BreakPoints.
    QSignalSpy anything(f.window->menuBar(), &QMenuBar::triggered);
    QSignalSpy chosen(f.breakPoints, &QAction::triggered);
    f.open();
    QTest::keyClicks(f.popup->filterLine(), QStringLiteral("brkpt"));
    QTest::keyClick(f.popup->filterLine(), Qt::Key_Escape);
    QVERIFY(!f.popup->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), f.edit);
    QCOMPARE(chosen.count(), 0);

    // Opens again empty, with every item back.
    f.open();
    QCOMPARE(f.popup->filterLine()->text(), QString());
    // The filter from the last opening is gone, so all 9 rows match again.
    QCOMPARE(f.popup->matchCount(), 9);
}

void TestSearchPopup::clickChooses()
{
    Fixture f;
    QVERIFY(f.showActive());
    QSignalSpy chosen(f.start, &QAction::triggered);
    f.open();
    QTest::keyClicks(f.popup->filterLine(), QStringLiteral("start"));
    QListView *list = f.popup->list();
    const QRect first = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    // The click may be acted on after the event has returned, so unlike the choice with Enter this
    // one is waited for.
    QTRY_COMPARE(chosen.count(), 1);
    QVERIFY(!f.popup->isVisible());
}

void TestSearchPopup::screenReaderHearsNamesMatchAndCount()
{
    Fixture f;
    QVERIFY(f.showActive());
    f.open();
    // The word is in the path of two items but in the caption of neither, so both are found
    // through the head above them. Down then moves to the second.
    QTest::keyClicks(f.popup->filterLine(), QStringLiteral("windows"));
    QTest::keyClick(f.popup->filterLine(), Qt::Key_Down);

    QAccessibleInterface *filter = QAccessible::queryAccessibleInterface(f.popup->filterLine());
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(f.popup->list());
    QVERIFY(filter && list);
    QCOMPARE(filter->role(), QAccessible::EditableText);
    QCOMPARE(filter->text(QAccessible::Name), QStringLiteral("Find a menu item"));
    // The popup is a pane of its window for readers, which then stay in the window they
    // are in as it opens.
    QAccessibleInterface *popup = filter->parent();
    QCOMPARE(popup->role(), QAccessible::Pane);
    // Qt keeps one interface per object, so comparing the pointers is enough to show that the
    // window is the parent.
    QCOMPARE(popup->parent(), QAccessible::queryAccessibleInterface(f.window.get()));
    QCOMPARE(filter->text(QAccessible::Description),
             shownPath("Debug > Windows > Inmediate") + ", 2 of 2");
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Matching menu items"));
    QCOMPARE(list->text(QAccessible::Description), QStringLiteral("2 matches"));
    // A reader finds only the rows that match, not all the items of the menus.
    QCOMPARE(list->childCount(), 2);
    QCOMPARE(list->child(1)->text(QAccessible::Name), shownPath("Debug > Windows > Inmediate"));
    QVERIFY(list->child(1)->state().selected);
}

// English sessions, and a library built without its translations, count with the English
// forms built into the code: they must be the ones zembra_en.ts gives (Qt's English rule:
// the first form for 1, the second for any other count).
void TestSearchPopup::builtInEnglishPluralsMatchTheTranslation_data()
{
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QFile file(QStringLiteral(ZEMBRA_EN_TS));
    // A failure in this function ends it before any rows are added, so a missing file is reported
    // and not passed over.
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    QXmlStreamReader ts(&file);
    QByteArray context;
    QByteArray source;
    QStringList forms;
    int messages = 0;
    // The context's name comes once, ahead of its messages, and is kept for all of them. The
    // source and the plural forms are gathered until the end of their message, where the rows are
    // made.
    while (!ts.atEnd()) {
        ts.readNext();
        if (ts.isStartElement() && ts.name() == u"name")
            context = ts.readElementText().toUtf8();
        else if (ts.isStartElement() && ts.name() == u"source")
            source = ts.readElementText().toUtf8();
        else if (ts.isStartElement() && ts.name() == u"numerusform")
            forms << ts.readElementText();
        else if (ts.isEndElement() && ts.name() == u"message") {
            // Both the first and the second form are read below, so a message with fewer or more
            // would give wrong rows or run past the end of the list.
            QCOMPARE(forms.size(), 2);
            // 1 takes the first form; 0, 2 and 11 take the second. 11 would expose a rule that
            // looks only at the last digit.
            for (int count : {0, 1, 2, 11})
                QTest::addRow("%s %d", source.constData(), count)
                    << context << source << count << forms.at(count == 1 ? 0 : 1);
            // Otherwise the next message would start with these two forms and end up with four.
            forms.clear();
            ++messages;
        }
    }
    // The loop also ends on a parse error, so without this check a damaged file would just give
    // fewer rows.
    QVERIFY2(!ts.hasError(), qPrintable(ts.errorString()));
    // A file without messages would otherwise pass with nothing compared.
    QVERIFY(messages > 0);
}

void TestSearchPopup::builtInEnglishPluralsMatchTheTranslation()
{
    QFETCH(QByteArray, context);
    QFETCH(QByteArray, source);
    QFETCH(int, count);
    QFETCH(QString, expected);
    const QString builtIn = zembra::detail::builtInEnglishPlural(context, source, count);
    // A null string means that the code has no form of its own for this count, and the source text
    // is then what must equal the translation.
    QCOMPARE(builtIn.isNull() ? QString::fromUtf8(source) : builtIn, expected);
}

QTEST_MAIN(TestSearchPopup)
#include "tst_searchpopup.moc"
