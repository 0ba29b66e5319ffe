// Shortcuts the user changes: the editor's list and filter, conflicts, the dialog driven by
// key presses, and the shortcuts saved in and restored from settings.
#include <zembra/menubar.h>
#include <zembra/shortcuteditor.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {

using Keys = QList<QKeySequence>;

// Turns text such as "Ctrl+S; F2" into a list of sequences, shortcut first, alternates after. The
// separator is a semicolon with a space, so "Ctrl+;; Ctrl+," splits at the second semicolon into
// "Ctrl+;" and "Ctrl+,", while the comma in "Ctrl+K, Ctrl+C" stays inside one sequence.
Keys keys(const QString &text)
{
    Keys list;
    // Splitting an empty string would give one empty part, and so a list holding one empty
    // sequence. The check makes empty text mean no shortcuts at all, which is what a cleared item
    // compares equal to.
    if (!text.isEmpty())
        for (const QString &part : text.split(QStringLiteral("; ")))
            list << QKeySequence::fromString(part, QKeySequence::PortableText);
    return list;
}

// A window whose bar holds one of each kind of item the editor meets.
struct Fixture {
    // Must stay declared before bar: members are initialised in declaration order, and bar's
    // initialiser uses window.get(). In the tests, editors and dialogs are locals declared after
    // the fixture, so they are destroyed before the window and the bar they refer to.
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    zembra::MenuBar *bar = new zembra::MenuBar(window.get());
    QAction *save, *saveAll, *notes, *quit, *redo, *hidden, *chord, *breakPoints;

    Fixture()
    {
        window->setCentralWidget(new QLineEdit);
        QAction *file = bar->addMenu(QStringLiteral("&File"), QStringLiteral("file"));
        save = bar->addItem(file, QStringLiteral("&Save"), QKeySequence(QStringLiteral("Ctrl+S")),
                            QStringLiteral("save"));
        saveAll = bar->addItem(file, QStringLiteral("Save A&ll"),
                               QKeySequence(QStringLiteral("Ctrl+Shift+S")), QStringLiteral("saveAll"));
        // Added like any other item, without a shortcut. It becomes a submenu head once notes.txt
        // is placed under it, which is why the list test does not expect it among the listed
        // items.
        QAction *recent = bar->addItem(file, QStringLiteral("Recent &Files"), {}, QStringLiteral("recent"));
        // The one listed item with neither a key nor a shortcut. Tests reach it through this
        // pointer, because there is no key to give to find(), and its changes are not expected to
        // be saved.
        notes = bar->addItem(recent, QStringLiteral("notes.txt"));
        bar->addSeparator(file);
        quit = bar->addItem(file, QStringLiteral("&Quit"), QKeySequence(QStringLiteral("Ctrl+Q")),
                            QStringLiteral("quit"));
        QAction *edit = bar->addMenu(QStringLiteral("&Edit"));
        // Disabled, yet its Ctrl+Shift+Z still counts: the conflict test expects a clash when
        // another item asks for it.
        redo = bar->add(edit, {.key = QStringLiteral("redo"), .text = QStringLiteral("&Redo"),
                               .shortcuts = keys(QStringLiteral("Ctrl+Shift+Z")), .enabled = false});
        hidden = bar->add(edit, {.key = QStringLiteral("hidden"), .text = QStringLiteral("&Hidden"),
                                 .shortcuts = keys(QStringLiteral("F6")), .visible = false});
        // A key with the characters QSettings reads as groups.
        chord = bar->add(edit, {.key = QStringLiteral("a/b\\c%d"), .text = QStringLiteral("&Chord"),
                                .shortcuts = keys(QStringLiteral("Ctrl+K, Ctrl+C; F9"))});
        QAction *debug = bar->addMenu(QStringLiteral("&Debug"));
        QAction *windows = bar->addItem(debug, QStringLiteral("&Windows"));
        breakPoints = bar->addItem(windows, QStringLiteral("&BreakPoints"),
                                   QKeySequence(QStringLiteral("Ctrl+Alt+B")), QStringLiteral("breakPoints"));
        window->resize(400, 300);
    }

    // Gives `item` new shortcuts as the user does: through the editor, applied.
    void change(QAction *item, const Keys &shortcuts)
    {
        zembra::ShortcutEditor editor(*bar);
        QVERIFY(editor.setPendingShortcuts(item, shortcuts));
        editor.apply();
        QCOMPARE(item->shortcuts(), shortcuts);
    }
};

// Returns what the widget last announced, read as the accessible name of a helper object among its
// direct children. With no such object or no accessible interface the result is an empty string,
// so callers that look for a text fail instead of crashing.
QString said(QWidget *owner)
{
    QObject *anchor = owner->findChild<QObject *>(QStringLiteral("zembraAnnouncement"),
                                                 Qt::FindDirectChildrenOnly);
    QAccessibleInterface *notice = anchor ? QAccessible::queryAccessibleInterface(anchor) : nullptr;
    return notice ? notice->text(QAccessible::Name) : QString();
}

// Finds a child by object name at any depth. It matches only if the child is also a T, and a miss
// ends the whole test program through qFatal, so callers use the result without a null check.
// Renaming a widget in the editor therefore stops every test that looks it up.
template <typename T>
T *part(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

} // namespace

// QTest runs each private slot as a test, in the order declared here. A slot named like a test
// with _data added is not a test itself; it fills the table, and the test runs once for each row.
class TestShortcutEditor : public QObject {
    Q_OBJECT

private slots:
    void listsItemsThatCarryShortcuts();
    void filterRanksPathsAndMatchesShortcuts();
    void conflicts_data();
    void conflicts();
    void consoleKeysWarn();
    void roundTrip_data();
    void roundTrip();
    void restoreFromSettings_data();
    void restoreFromSettings();
    void settingsThatCannotBeWritten();
    void dialogByKeys();
    void dialogConflictByKeys();
    void dialogCancelAndRestoreDefaults();
};

void TestShortcutEditor::listsItemsThatCarryShortcuts()
{
    Fixture f;
    zembra::ShortcutEditor editor(*f.bar);
    // Heads and separators are not listed; disabled, hidden and keyless items are.
    QCOMPARE(editor.listedItems(),
             (QList<QAction *>{f.save, f.saveAll, f.notes, f.quit, f.redo, f.hidden, f.chord,
                               f.breakPoints}));
    auto *list = part<QTreeView>(&editor, "zembraShortcutList");
    // Reads one cell as text. The row number is the item's place in listedItems(), so this relies
    // on the view's model keeping the same order as that list. As the checks below show, the
    // columns are path, shortcut, alternate, default and state.
    const auto row = [&](QAction *item, int column, int role = Qt::DisplayRole) {
        return list->model()->index(int(editor.listedItems().indexOf(item)), column).data(role).toString();
    };
    QCOMPARE(row(f.notes, 0), QStringLiteral("File ▸ Recent Files ▸ notes.txt"));
    QCOMPARE(row(f.chord, 1), QKeySequence(QStringLiteral("Ctrl+K, Ctrl+C")).toString(QKeySequence::NativeText));
    QCOMPARE(row(f.chord, 2), QStringLiteral("F9"));
    QCOMPARE(row(f.redo, 4), QStringLiteral("disabled"));
    QCOMPARE(row(f.hidden, 4), QStringLiteral("hidden"));
    // What a screen reader says for a row: path, shortcut and state.
    QCOMPARE(row(f.redo, 0, Qt::AccessibleTextRole),
             QStringLiteral("Edit ▸ Redo, %1, disabled")
                 .arg(QKeySequence(QStringLiteral("Ctrl+Shift+Z")).toString(QKeySequence::NativeText)));
    QCOMPARE(row(f.notes, 0, Qt::AccessibleTextRole), QStringLiteral("File ▸ Recent Files ▸ notes.txt, no shortcut"));

    // Pending changes show as "changed" and touch nothing until apply().
    QVERIFY(editor.setPendingShortcuts(f.save, keys(QStringLiteral("F2"))));
    QCOMPARE(row(f.save, 4), QStringLiteral("changed"));
    QCOMPARE(f.save->shortcuts(), keys(QStringLiteral("Ctrl+S")));
    QVERIFY(editor.hasChanges());
    editor.apply();
    QCOMPARE(f.save->shortcuts(), keys(QStringLiteral("F2")));
    // The default stays what the item was added with, even after apply() has changed the action.
    // Column 3 shows that default, so the user can still see Ctrl+S next to the new F2.
    QCOMPARE(zembra::defaultShortcuts(*f.save), keys(QStringLiteral("Ctrl+S")));
    QCOMPARE(row(f.save, 3), QStringLiteral("Ctrl+S"));
    QVERIFY(!editor.hasChanges());
    // The capture field says which item it is for and what it waits for, and gives readers
    // its whole sequence as one run of text (Orca drops the last character of a run of no
    // length).
    editor.setCurrentItem(f.chord);
    auto *primary = part<QLineEdit>(&editor, "zembraShortcutPrimary");
    QVERIFY(primary->accessibleDescription().startsWith(QStringLiteral("For Edit ▸ Chord. Press the keys")));
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(primary);
    QVERIFY(field && field->textInterface());
    const QString chord = QKeySequence(QStringLiteral("Ctrl+K, Ctrl+C")).toString(QKeySequence::NativeText);
    QCOMPARE(field->text(QAccessible::Value), chord);
    QCOMPARE(field->textInterface()->text(0, field->textInterface()->characterCount()), chord);
    // Both start at -1 so that an attributes() that leaves them unwritten fails the checks below.
    // The run must cover the whole text: where the native text is "Ctrl+K, Ctrl+C", that is from 0
    // to 14.
    int start = -1;
    int end = -1;
    field->textInterface()->attributes(0, &start, &end);
    QCOMPARE(start, 0);
    QCOMPARE(end, int(chord.size()));
    QVERIFY(field->state().editable);
}

void TestShortcutEditor::filterRanksPathsAndMatchesShortcuts()
{
    Fixture f;
    zembra::ShortcutEditor editor(*f.bar);
    // The letters need only appear in order, not side by side: b, r, k, p and t are all found that
    // way in "BreakPoints". No other item's path matches, so the list holds just this one.
    editor.setFilter(QStringLiteral("brkpt"));
    QCOMPARE(editor.listedItems(), QList<QAction *>{f.breakPoints});
    // The item whose shortcut is typed first, then paths, then shortcuts that begin with it.
    editor.setFilter(QStringLiteral("ctrl+s"));
    // value(0) gives a null pointer for an empty list, so a filter that finds nothing fails the
    // comparison instead of hitting an out-of-range access.
    QCOMPARE(editor.listedItems().value(0), f.save);
    // Save All matches because its shortcut text, Ctrl+Shift+S, begins with "ctrl+s" when case is
    // ignored. Only its presence is checked here, not its place in the order.
    QVERIFY(editor.listedItems().contains(f.saveAll));
    // F9 is the second shortcut of Chord, so this shows that alternates are searched too. The
    // match also becomes the current item without being selected by the test.
    editor.setFilter(QStringLiteral("F9"));
    QCOMPARE(editor.listedItems(), QList<QAction *>{f.chord});
    QCOMPARE(editor.currentItem(), f.chord);
    editor.setFilter(QStringLiteral("nothing like it"));
    QVERIFY(editor.listedItems().isEmpty());
    // With nothing listed there is no item to record for, so the capture field must not accept
    // keys.
    QVERIFY(!part<QLineEdit>(&editor, "zembraShortcutPrimary")->isEnabled());
}

void TestShortcutEditor::conflicts_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("named"); // what the conflict message names; empty: none
    QTest::addColumn<QString>("loser"); // the item that loses on Reassign
    QTest::addColumn<QString>("loserLeft");

    // Save All asks for Ctrl+S, which Save holds. After Reassign, Save is left with an empty list,
    // written here as empty text.
    QTest::newRow("another item's shortcut") << "saveAll" << "Ctrl+S" << "File ▸ Save" << "save" << "";
    // Only the clashing sequence is taken away: Chord gives up F9 and keeps Ctrl+K, Ctrl+C.
    QTest::newRow("another item's alternate") << "save" << "F9" << "Edit ▸ Chord" << "a/b\\c%d"
                                              << "Ctrl+K, Ctrl+C";
    QTest::newRow("a disabled item's") << "save" << "Ctrl+Shift+Z" << "Edit ▸ Redo" << "redo" << "";
    QTest::newRow("a hidden item's") << "save" << "F6" << "Edit ▸ Hidden" << "hidden" << "";
    // Two sequences clash when one is the beginning of the other, not only when they are equal.
    // Ctrl+K alone starts Chord's Ctrl+K, Ctrl+C, so Reassign removes that whole sequence and
    // leaves F9.
    QTest::newRow("the start of another's sequence") << "save" << "Ctrl+K" << "Edit ▸ Chord"
                                                     << "a/b\\c%d" << "F9";
    QTest::newRow("the search shortcut") << "save" << "Ctrl+Alt+I" << "search" << "" << "";
    QTest::newRow("free keys") << "save" << "Ctrl+Alt+S" << "" << "" << "";
    // An item does not conflict with itself. Chord already has F9 as its alternate, and the
    // proposal replaces its whole list, so F9 moves to first place and Ctrl+K, Ctrl+C is dropped.
    QTest::newRow("its own alternate made the shortcut") << "a/b\\c%d" << "F9" << "" << "" << "";
}

void TestShortcutEditor::conflicts()
{
    QFETCH(QString, item);
    QFETCH(QString, proposed);
    QFETCH(QString, named);
    QFETCH(QString, loser);
    QFETCH(QString, loserLeft);
    Fixture f;
    zembra::ShortcutEditor editor(*f.bar);
    QAction *action = f.bar->find(item);
    const Keys before = action->shortcuts();
    // Connected before the first proposal, so that the count of 0 further down proves a refused
    // proposal sent no pendingChanged.
    QSignalSpy pending(&editor, &zembra::ShortcutEditor::pendingChanged);
    // Rows that name no holder end here: the proposal is accepted at once and becomes pending,
    // with no conflict to answer.
    if (named.isEmpty()) {
        QVERIFY(editor.setPendingShortcuts(action, keys(proposed)));
        QVERIFY(!editor.hasPendingConflict());
        QCOMPARE(editor.pendingShortcuts(action), keys(proposed));
        return;
    }
    // Shown and announced at once, naming the other holder; nothing pending yet.
    QVERIFY(!editor.setPendingShortcuts(action, keys(proposed)));
    QVERIFY(editor.hasPendingConflict());
    auto *conflict = part<QFrame>(&editor, "zembraShortcutConflict");
    QVERIFY(!conflict->isHidden());
    QVERIFY2(conflict->findChild<QLabel *>()->text().contains(named),
             qPrintable(conflict->findChild<QLabel *>()->text()));
    QVERIFY(said(&editor).startsWith(QStringLiteral("Conflict: ")));
    QVERIFY(said(&editor).contains(named));
    QCOMPARE(editor.pendingShortcuts(action), before);
    QCOMPARE(pending.count(), 0);

    // Keep Old drops it; Reassign gives it and takes it from the other.
    part<QPushButton>(&editor, "zembraShortcutKeep")->click();
    QVERIFY(!editor.hasPendingConflict());
    QVERIFY(conflict->isHidden());
    QCOMPARE(editor.pendingShortcuts(action), before);
    // Keep Old has thrown the proposal away, so it has to be made again before Reassign has
    // anything to act on. It is refused again, which shows that Keep Old left the other holder's
    // claim in place.
    QVERIFY(!editor.setPendingShortcuts(action, keys(proposed)));
    part<QPushButton>(&editor, "zembraShortcutReassign")->click();
    QCOMPARE(editor.pendingShortcuts(action), keys(proposed));
    if (!loser.isEmpty())
        QCOMPARE(editor.pendingShortcuts(f.bar->find(loser)), keys(loserLeft));
    QVERIFY(said(&editor).startsWith(QStringLiteral("Reassigned")));
    // Given the search shortcut, the item wins over it; the bar's setting stays.
    editor.apply();
    QCOMPARE(action->shortcuts(), keys(proposed));
    QCOMPARE(f.bar->searchShortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+I")));
}

void TestShortcutEditor::consoleKeysWarn()
{
#if !defined(Q_OS_UNIX) || defined(Q_OS_DARWIN)
    QSKIP("Only Linux desktops keep Ctrl+Alt+F1..F12");
#endif
    Fixture f;
    zembra::ShortcutEditor editor(*f.bar);
    editor.setCurrentItem(f.save);
    // These keys only bring a warning. The proposal is still accepted and returns true, unlike a
    // conflict, which holds it back until the user answers.
    QVERIFY(editor.setPendingShortcuts(f.save, keys(QStringLiteral("Ctrl+Alt+F1"))));
    auto *warning = part<QLabel>(&editor, "zembraShortcutWarning");
    QVERIFY(!warning->isHidden());
    QVERIFY(warning->text().contains(QStringLiteral("text console")));
    QVERIFY(said(&editor).contains(QStringLiteral("text console")));
    // Two near misses: F13 lies outside F1 to F12, and Ctrl+F1 lacks Alt. Neither may warn, and
    // the warning left from the previous proposal must go away.
    QVERIFY(editor.setPendingShortcuts(f.save, keys(QStringLiteral("Ctrl+Alt+F13; Ctrl+F1"))));
    QVERIFY(warning->isHidden());
}

void TestShortcutEditor::roundTrip_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("shortcuts");
    QTest::addColumn<QString>("name");   // the value's name in the group; empty: not saved
    QTest::addColumn<QString>("stored");

    QTest::newRow("new shortcut") << "save" << "Ctrl+Alt+S" << "save" << "Ctrl+Alt+S";
    QTest::newRow("alternate sequence") << "save" << "Ctrl+S; F2" << "save" << "Ctrl+S; F2";
    // A cleared shortcut is saved as an empty value under the item's key. It must differ from a
    // missing value, which means the default applies; otherwise Save would come back with Ctrl+S.
    QTest::newRow("cleared") << "save" << "" << "save" << "";
    QTest::newRow("sequence of two combinations") << "quit" << "Ctrl+K, Ctrl+Q" << "quit" << "Ctrl+K, Ctrl+Q";
    QTest::newRow("semicolon key") << "quit" << "Ctrl+;; Ctrl+," << "quit" << "Ctrl+;; Ctrl+,";
    // An item whose shortcuts equal its defaults writes no value, so the group stays empty.
    QTest::newRow("default unchanged") << "save" << "Ctrl+S" << "" << "";
    // The key's text is a/b\c%d. The slash and backslash would be read by QSettings as group
    // separators, so they are saved as %2F and %5C. The percent sign becomes %25, so that a
    // literal % cannot be mistaken for the start of such a code.
    QTest::newRow("key with slashes") << "a/b\\c%d" << "F4" << "a%2Fb%5Cc%25d" << "F4";
    QTest::newRow("disabled item") << "redo" << "Ctrl+Y" << "redo" << "Ctrl+Y";
    QTest::newRow("keyless item") << "" << "F11" << "" << "";
}

void TestShortcutEditor::roundTrip()
{
    QFETCH(QString, item);
    QFETCH(QString, shortcuts);
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("settings.ini"));
    Fixture f;
    QAction *action = item.isEmpty() ? f.notes : f.bar->find(item);
    f.change(action, keys(shortcuts));
    {
        // The inner scope ends this object's life, and its destructor writes any remaining changes
        // to the file before the checks open it again.
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Shortcuts/stale"), QStringLiteral("F1")); // replaced
        settings.setValue(QStringLiteral("other"), 7);                             // kept
        QVERIFY(f.bar->saveShortcuts(settings));
    }
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Shortcuts"));
    // The whole list of names is compared, so this also proves that the stale entry is gone:
    // saving rewrites the group instead of adding to it.
    QCOMPARE(settings.allKeys(), name.isEmpty() ? QStringList() : QStringList{name});
    if (!name.isEmpty())
        QCOMPARE(settings.value(name).toString(), stored);
    // The group must be closed here. "other" lies outside it, and restoreShortcuts() below enters
    // "Shortcuts" itself, so with the group still open it would look one level too deep.
    settings.endGroup();
    QCOMPARE(settings.value(QStringLiteral("other")).toInt(), 7);

    // A fresh program: the same bar, restored.
    Fixture fresh;
    QAction *again = item.isEmpty() ? fresh.notes : fresh.bar->find(item);
    // Shows that restoring also resets. Quit has no saved value in most rows, so its F3 must give
    // way to the default Ctrl+Q; in the rows that saved Quit, the saved shortcuts are checked
    // instead.
    fresh.change(fresh.quit, keys(QStringLiteral("F3"))); // changed after the save
    QVERIFY(fresh.bar->restoreShortcuts(settings));
    // The keyless item was never saved, so in the fresh bar it has no shortcut, although F11 was
    // applied to it in the first one.
    QCOMPARE(again->shortcuts(), item.isEmpty() ? Keys() : keys(shortcuts));
    if (item != QStringLiteral("quit"))
        QCOMPARE(fresh.quit->shortcuts(), keys(QStringLiteral("Ctrl+Q")));
    // Saved again, the settings are the same.
    QVERIFY(fresh.bar->saveShortcuts(settings));
    settings.beginGroup(QStringLiteral("Shortcuts"));
    QCOMPARE(settings.allKeys(), name.isEmpty() ? QStringList() : QStringList{name});
}

void TestShortcutEditor::restoreFromSettings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    // The expected return value of restoreShortcuts(): false when some saved entry could not be
    // applied. The other entries are applied all the same.
    QTest::addColumn<bool>("everything");
    QTest::addColumn<QString>("warning"); // a pattern; empty: none
    QTest::addColumn<QString>("save");    // Save's shortcuts afterwards

    QTest::newRow("applied") << "save" << QVariant(QStringLiteral("F2")) << true << "" << "F2";
    QTest::newRow("stale key") << "gone" << QVariant(QStringLiteral("F2")) << false
                               << "item \"gone\", which this menu does not have" << "Ctrl+S";
    QTest::newRow("bad sequence") << "save" << QVariant(QStringLiteral("Ctrl+Bogus")) << false
                                  << "\"Ctrl\\+Bogus\" of the item \"save\" is not a key sequence"
                                  << "Ctrl+S";
    // One bad part refuses the whole value. Save keeps Ctrl+S and does not take the valid F2 on
    // its own.
    QTest::newRow("bad second sequence") << "save" << QVariant(QStringLiteral("F2; Nope")) << false
                                         << "\"Nope\" of the item \"save\"" << "Ctrl+S";
    // A QKeySequence holds at most four combinations, so a fifth makes the text invalid; it is not
    // cut down to the first four.
    QTest::newRow("five combinations") << "save" << QVariant(QStringLiteral("A, B, C, D, E")) << false
                                       << "not a key sequence" << "Ctrl+S";
    // The value is a number, not text. It is refused even though "5" written as text would name a
    // key.
    QTest::newRow("not text") << "save" << QVariant(5) << false << "not a key sequence" << "Ctrl+S";
    QTest::newRow("a head") << "file" << QVariant(QStringLiteral("F2")) << false
                            << "\"file\" is a separator or a submenu head" << "Ctrl+S";
    // In an INI file, QSettings reads an unquoted comma as a list separator, so Ctrl+K, Ctrl+S
    // written by hand arrives as two strings. They must be joined again into one sequence, not
    // taken as two shortcuts.
    QTest::newRow("hand-edited, unquoted") << "save" << QVariant(QStringList{"Ctrl+K", "Ctrl+S"})
                                           << true << "" << "Ctrl+K, Ctrl+S";
    QTest::newRow("empty: no shortcut") << "save" << QVariant(QString()) << true << "" << "";
    // A clash is reported but not refused: Save gets Ctrl+Shift+S, the result is true, and sorting
    // out the clash is left to the user.
    QTest::newRow("clashes with another's default")
        << "save" << QVariant(QStringLiteral("Ctrl+Shift+S")) << true
        << "saved shortcut Ctrl\\+Shift\\+S of the item \"save\" clashes with Ctrl\\+Shift\\+S of the "
           "item \"saveAll\"; give one of them another shortcut"
        << "Ctrl+Shift+S";
}

void TestShortcutEditor::restoreFromSettings()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(bool, everything);
    QFETCH(QString, warning);
    QFETCH(QString, save);
    QTemporaryDir folder;
    QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Shortcuts"));
    settings.setValue(name, value);
    settings.setValue(QStringLiteral("quit"), QStringLiteral("F12")); // the rest applies
    settings.endGroup();
    Fixture f;
    // Has to be set up before the call that warns. QTest also fails the test if the expected
    // message never comes, so this checks that the warning is given as well as keeping it out of
    // the log.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    QCOMPARE(f.bar->restoreShortcuts(settings), everything);
    QCOMPARE(f.save->shortcuts(), keys(save));
    QCOMPARE(f.quit->shortcuts(), keys(QStringLiteral("F12")));
    // Restoring changes the current shortcuts only; the default must survive, or Restore Defaults
    // would have nothing to go back to.
    QCOMPARE(zembra::defaultShortcuts(*f.quit), keys(QStringLiteral("Ctrl+Q")));
}

void TestShortcutEditor::settingsThatCannotBeWritten()
{
    // A file where the settings' folder should be: no user, root included, can write there.
    QTemporaryDir folder;
    QFile blocker(folder.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Fixture f;
    f.change(f.save, keys(QStringLiteral("F2")));
    // The path runs through a regular file, so neither the folder nor settings.ini can be created.
    // saveShortcuts() must find this out before it returns, not leave it to a later write by
    // QSettings.
    QSettings settings(blocker.fileName() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("saveShortcuts: .*blocker")));
    QVERIFY(!f.bar->saveShortcuts(settings));
}

void TestShortcutEditor::dialogByKeys()
{
    Fixture f;
    f.window->show();
    zembra::ShortcutsDialog dialog(*f.bar, f.window.get());
    dialog.show();
    // Key presses and focus checks depend on the dialog being the active window, and activation
    // comes from the window system some time after show().
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    zembra::ShortcutEditor *editor = dialog.editor();
    auto *filter = part<QLineEdit>(editor, "zembraShortcutFilter");
    auto *primary = part<QLineEdit>(editor, "zembraShortcutPrimary");
    auto *alternate = part<QLineEdit>(editor, "zembraShortcutAlternate");
    QTRY_COMPARE(QApplication::focusWidget(), filter);

    // Type to find, Down to move, Tab into the list and on to the capture field.
    QTest::keyClicks(filter, QStringLiteral("save"));
    QCOMPARE(editor->currentItem(), f.save);
    // A reader in the filter line hears the match and its place after each key.
    const QString ctrlS = QKeySequence(QStringLiteral("Ctrl+S")).toString(QKeySequence::NativeText);
    QCOMPARE(said(editor), QStringLiteral("File ▸ Save, %1; 1 of 2").arg(ctrlS));
    QCOMPARE(filter->accessibleDescription(), said(editor));
    QTest::keyClick(filter, Qt::Key_Down);
    QCOMPARE(editor->currentItem(), f.saveAll);
    // Goes back to Save, so that the recordings below are made for Save and not for Save All.
    QTest::keyClick(filter, Qt::Key_Up);
    // Enter goes on to the shortcut field, not to OK; so does Tab, through the list.
    QTest::keyClick(filter, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), primary);
    QVERIFY(dialog.isVisible());
    filter->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), primary);

    // Keys pressed are recorded, Enter ends the sequence; Shift is left out of "+".
    QTest::keyClick(primary, Qt::Key_K, Qt::ControlModifier);
    // The trailing "…" shows that the recording is still open and that another combination may
    // follow.
    QCOMPARE(primary->text(), QStringLiteral("Ctrl+K, …"));
    QTest::keyClick(primary, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(primary, Qt::Key_Return);
    QCOMPARE(editor->pendingShortcuts(f.save), keys(QStringLiteral("Ctrl+K, Ctrl++")));
    // Escape while recording keeps what was there, and the dialog stays open.
    QTest::keyClick(primary, Qt::Key_F2);
    QTest::keyClick(primary, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QCOMPARE(editor->pendingShortcuts(f.save), keys(QStringLiteral("Ctrl+K, Ctrl++")));
    // Tab ends a recording and moves on: past Clear to the alternate.
    QTest::keyClick(primary, Qt::Key_F2);
    QTest::keyClick(primary, Qt::Key_Tab);
    QCOMPARE(editor->pendingShortcuts(f.save), keys(QStringLiteral("F2")));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("zembraShortcutClearPrimary"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), alternate);
    QTest::keyClick(alternate, Qt::Key_F3, Qt::AltModifier);
    QTest::keyClick(alternate, Qt::Key_Return);
    // The two fields feed one list, shortcut first and alternate second. The action itself still
    // has Ctrl+S, since nothing is applied before OK.
    QCOMPARE(editor->pendingShortcuts(f.save), keys(QStringLiteral("F2; Alt+F3")));
    QCOMPARE(f.save->shortcuts(), keys(QStringLiteral("Ctrl+S")));

    // Enter outside a recording is the dialog's OK.
    QTest::keyClick(alternate, Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(f.save->shortcuts(), keys(QStringLiteral("F2; Alt+F3")));
}

void TestShortcutEditor::dialogConflictByKeys()
{
    Fixture f;
    f.window->show();
    zembra::ShortcutsDialog dialog(*f.bar, f.window.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    zembra::ShortcutEditor *editor = dialog.editor();
    auto *primary = part<QLineEdit>(editor, "zembraShortcutPrimary");
    QTest::keyClicks(part<QLineEdit>(editor, "zembraShortcutFilter"), QStringLiteral("save all"));
    QCOMPARE(editor->currentItem(), f.saveAll);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier); // &Shortcut
    QCOMPARE(QApplication::focusWidget(), primary);

    // The conflict is shown at once and takes the focus to Reassign; Escape keeps the old.
    QTest::keyClick(primary, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(primary, Qt::Key_Return);
    QVERIFY(editor->hasPendingConflict());
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("zembraShortcutReassign"));
    QVERIFY(QApplication::focusWidget()->accessibleDescription().contains(QStringLiteral("File ▸ Save")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QVERIFY(!editor->hasPendingConflict());
    QCOMPARE(primary->text(), QKeySequence(QStringLiteral("Ctrl+Shift+S")).toString(QKeySequence::NativeText));
    QCOMPARE(QApplication::focusWidget(), primary);

    // From the alternate field the focus comes back there.
    auto *alternate = part<QLineEdit>(editor, "zembraShortcutAlternate");
    // Quit holds Ctrl+Q, so this proposal clashes as well. The focus must return to the field that
    // made it, not to a fixed one.
    alternate->setFocus();
    QTest::keyClick(alternate, Qt::Key_Q, Qt::ControlModifier);
    QTest::keyClick(alternate, Qt::Key_Return);
    QVERIFY(editor->hasPendingConflict());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), alternate);
    primary->setFocus();

    // Again, and Enter on Reassign presses it, not OK: Save loses Ctrl+S; OK applies both.
    QTest::keyClick(primary, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(primary, Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QVERIFY(!editor->hasPendingConflict());
    QCOMPARE(editor->pendingShortcuts(f.saveAll), keys(QStringLiteral("Ctrl+S")));
    QCOMPARE(editor->pendingShortcuts(f.save), Keys());
    // With no recording and no conflict open, Return now reaches the dialog's OK. The same key has
    // meant three things in a row: end the sequence, press Reassign, accept.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(f.saveAll->shortcuts(), keys(QStringLiteral("Ctrl+S")));
    QCOMPARE(f.save->shortcuts(), Keys());
}

void TestShortcutEditor::dialogCancelAndRestoreDefaults()
{
    Fixture f;
    // Both changes are applied before any dialog opens, so F2 and F3 are the current shortcuts,
    // while Ctrl+S and Ctrl+Q remain the defaults to be restored.
    f.change(f.save, keys(QStringLiteral("F2")));
    f.change(f.quit, keys(QStringLiteral("F3")));
    f.window->show();
    {
        // Cancel (Escape) changes nothing.
        zembra::ShortcutsDialog dialog(*f.bar, f.window.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *primary = part<QLineEdit>(dialog.editor(), "zembraShortcutPrimary");
        dialog.editor()->setCurrentItem(f.breakPoints);
        primary->setFocus();
        QTest::keyClick(primary, Qt::Key_F8);
        // Ends the recording, so that the Escape below falls outside one. During a recording,
        // Escape would only drop the keys and leave the dialog open.
        QTest::keyClick(primary, Qt::Key_Return);
        QCOMPARE(dialog.editor()->pendingShortcuts(f.breakPoints), keys(QStringLiteral("F8")));
        QTest::keyClick(primary, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(f.breakPoints->shortcuts(), keys(QStringLiteral("Ctrl+Alt+B")));
    }
    zembra::ShortcutsDialog dialog(*f.bar, f.window.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    zembra::ShortcutEditor *editor = dialog.editor();
    // Restore Default of one item: Save only.
    editor->setCurrentItem(f.save);
    auto *restoreItem = part<QPushButton>(editor, "zembraShortcutRestoreItem");
    // Enabled because Save's F2 differs from its default Ctrl+S.
    QVERIFY(restoreItem->isEnabled());
    restoreItem->setFocus();
    QTest::keyClick(restoreItem, Qt::Key_Space);
    QCOMPARE(editor->pendingShortcuts(f.save), keys(QStringLiteral("Ctrl+S")));
    QCOMPARE(editor->pendingShortcuts(f.quit), keys(QStringLiteral("F3")));
    // The focus must stay on the button although Save is now back at its default; losing it would
    // leave a keyboard user without a place in the dialog.
    QCOMPARE(QApplication::focusWidget(), restoreItem);
    // Restore Defaults (Alt+T) for every item, applied by OK.
    // A button's access key clicks it once its pressed look has shown.
    QTest::keyClick(dialog.windowHandle(), Qt::Key_T, Qt::AltModifier);
    QTRY_COMPARE(editor->pendingShortcuts(f.quit), keys(QStringLiteral("Ctrl+Q")));
    QCOMPARE(f.quit->shortcuts(), keys(QStringLiteral("F3")));
    // Enter on the focused button would press it again; from the shortcut field it is OK.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("zembraShortcutPrimary"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(f.save->shortcuts(), keys(QStringLiteral("Ctrl+S")));
    QCOMPARE(f.quit->shortcuts(), keys(QStringLiteral("Ctrl+Q")));
}

// Supplies main() with a QApplication, which the widgets need. The .moc file has to be included
// after the class because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TestShortcutEditor)
#include "tst_shortcuteditor.moc"
