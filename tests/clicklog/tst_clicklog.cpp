/*
 * Tests a log shown in a line edit that holds only the newest text, while older text is moved out
 * of the box and kept by the log. Most tests keep a plain string as a model, apply the same
 * prepends and edits to it, and compare it with the log's whole text, which is the box's text
 * followed by the moved-out text. Others check where a cut may fall, that large pastes by key,
 * menu or drop bypass the box, and that copying gives back the complete log.
 */
#include "clicklog/clicklog.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <algorithm>
#include <limits>

using clicklog::ClickLog;

namespace {

// True when the box's last character and the first moved-out one belong together.
bool splitsAPair(const QString &whole, qsizetype boxSize)
{
    // A cut at either end of the text has no character on one of its sides, so it can split
    // nothing. For "ab\r\n" a box of 3 characters splits the pair, while one of 4 holds it all.
    if (boxSize == 0 || boxSize >= whole.size())
        return false;
    const QChar before = whole.at(boxSize - 1);
    const QChar after = whole.at(boxSize);
    return (before == u'\r' && after == u'\n') ||
           (before.isHighSurrogate() && after.isLowSurrogate());
}

} // namespace

class tst_ClickLog : public QObject {
    Q_OBJECT

private slots:
    // Each slot ending in _data feeds the test of the same name without that ending; Qt Test
    // matches them by name.
    void cutPosition_data();
    void cutPosition();
    void boxStaysShortAndNothingIsLost_data();
    void boxStaysShortAndNothingIsLost();
    void editsInTheBoxStayWhereTheyAre();
    void aLongTextInTheBoxMovesOutWithTheNextLine_data();
    void aLongTextInTheBoxMovesOutWithTheNextLine();
    void aBigPasteMovesOutBeforeThePaint_data();
    void aBigPasteMovesOutBeforeThePaint();
    void copyWholeLogGivesBackATenMillionCharacterPaste();
};

void tst_ClickLog::cutPosition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("keep");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("cut");
    QTest::newRow("no longer than keep: nothing to cut") << "abcd" << 4 << 8 << 4;
    // The first line end stops at 6 + 2 = 8, which is past keep (4) and within limit (12), so the
    // cut is 8 and not the bare keep.
    QTest::newRow("just after the first line end past keep")
        << "abcdef\r\nghij\r\nkl" << 4 << 12 << 8;
    QTest::newRow("a line end ending right at keep") << "ab\r\ncdef" << 4 << 8 << 4;
    // Position 4 lies between the carriage return at 3 and the line feed at 4, so the cut moves on
    // to 5.
    QTest::newRow("a line end across keep stays whole") << "abc\r\ndefgh" << 4 << 8 << 5;
    // The line end would finish at 12, over the limit of 8, so it is ignored.
    QTest::newRow("a line end past the limit: cut at keep") << "abcdefghij\r\n" << 4 << 8 << 4;
    QTest::newRow("no line end: cut at keep") << "abcdefghij" << 4 << 8 << 4;
    // Positions count UTF-16 units: the emoji fills 3 and 4, so a cut at 4 would leave half a
    // character on each side.
    QTest::newRow("a surrogate pair across keep stays whole")
        << QString::fromUtf8("abc\U0001F600defghij") << 4 << 8 << 5;
    QTest::newRow("a surrogate pair ending at keep") << QString::fromUtf8("ab\U0001F600defghij")
                                                     << 4 << 8 << 4;
}

void tst_ClickLog::cutPosition()
{
    QFETCH(QString, text);
    QFETCH(int, keep);
    QFETCH(int, limit);
    QFETCH(int, cut);
    QCOMPARE(clicklog::cutPosition(text, keep, limit), qsizetype(cut));
}

void tst_ClickLog::boxStaysShortAndNothingIsLost_data()
{
    // Each line is prepended again and again with a growing prefix, so the cuts fall on
    // every offset of it.
    QTest::addColumn<QString>("line");
    QTest::newRow("log lines") << "Menu Item (16) = Save A&ll\r\n";
    QTest::newRow("surrogate pairs and no line end") << QString::fromUtf8("\U0001F600\U0001F4BE");
    // With its line end this line has kMoveAt + 9 characters, so a single prepend already exceeds
    // the threshold.
    QTest::newRow("a line longer than the box")
        << QString(int(ClickLog::kMoveAt) + 7, u'x') + "\r\n";
    QTest::newRow("lone carriage returns and line feeds") << "\r\r\n\n\r";
}

void tst_ClickLog::boxStaysShortAndNothingIsLost()
{
    QFETCH(QString, line);
    QLineEdit box("Text1");
    // QLineEdit holds 32767 characters by default and cuts off the rest, which would look like
    // text lost by the log.
    box.setMaxLength(std::numeric_limits<int>::max());
    ClickLog log(box);
    QString model = "Text1";
    for (int i = 0; i < 600; ++i) {
        const QString next = QString(i % 5, u'a') + line;
        log.prepend(next);
        model.prepend(next);
        // The box may pass its threshold by one new line at most. For a line that is itself longer
        // than kMoveAt, the bound is twice that line.
        QVERIFY(box.text().size() <= std::max(ClickLog::kMoveAt, next.size()) + next.size());
        QVERIFY(box.text().startsWith(next));
        QCOMPARE(box.cursorPosition(), 0);
        const QString whole = log.wholeText();
        // Whole text starts with the box's text, so the box's size is the offset of the cut in it.
        QVERIFY2(!splitsAPair(whole, box.text().size()), qPrintable(QString::number(i)));
        QCOMPARE(log.size(), model.size());
        // Comparing by hand reports the number of lines at which the log first went wrong, rather
        // than two long strings.
        if (whole != model)
            QFAIL(qPrintable(QStringLiteral("after %1 lines the log differs").arg(i + 1)));
    }
    // Without this the checks above could pass with everything still in the box and no cut ever
    // made.
    QVERIFY(log.movedOutSize() > 0);
}

void tst_ClickLog::editsInTheBoxStayWhereTheyAre()
{
    QLineEdit box("Text1");
    box.setMaxLength(std::numeric_limits<int>::max());
    ClickLog log(box);
    QString model = "Text1";
    const QString line = "Menu Item (07) = &Close\r\n";
    const auto prepend = [&] {
        log.prepend(line);
        model.prepend(line);
    };
    for (int i = 0; i < 200; ++i)
        prepend();
    QVERIFY(log.movedOutSize() > 0);

    // Typed at the end of the box: it goes in front of the moved-out text.
    box.setCursorPosition(box.text().size());
    QTest::keyClicks(&box, "end");
    // The box has already grown by the three typed characters, so its size less 3 is where they
    // began. In the model that is the border between the box's text and the moved-out text.
    model.insert(box.text().size() - 3, "end");
    QCOMPARE(log.wholeText(), model);

    // Emptying the box keeps only the moved-out text; the next line goes in front of it.
    box.setCursorPosition(box.text().size());
    // The size has to be taken before the deletion, as the model must lose exactly this many
    // characters from its front.
    const qsizetype shown = box.text().size();
    box.cursorBackward(true, int(shown));
    QTest::keyClick(&box, Qt::Key_Backspace);
    model.remove(0, shown);
    QCOMPARE(box.text(), QString());
    QCOMPARE(log.wholeText(), model);
    for (int i = 0; i < 100; ++i)
        prepend();
    QCOMPARE(log.wholeText(), model);
}

void tst_ClickLog::aLongTextInTheBoxMovesOutWithTheNextLine_data()
{
    // Set by the program, so no edit moved it out before the next line.
    QTest::addColumn<QString>("text");
    QTest::newRow("log lines") << QString("Menu Item (07) = &Close\r\n").repeated(20000);
    QTest::newRow("no line end") << QString(300000, u'x');
    // With the line end, this is kKeep + 4099 characters, and the first line end comes only after
    // kKeep + 4097 of them.
    QTest::newRow("just over what is copied")
        << QString(int(ClickLog::kKeep + 4097), u'y') + "\r\n";
}

void tst_ClickLog::aLongTextInTheBoxMovesOutWithTheNextLine()
{
    QFETCH(QString, text);
    QLineEdit box;
    box.setMaxLength(std::numeric_limits<int>::max());
    ClickLog log(box);
    log.prepend("Menu Item (01) = &New\r\n");
    // The old box text is put back behind the new text, so the line logged first stays in the log.
    box.setText(text + box.text());
    const QString before = log.wholeText();
    const QString line = "Menu Item (16) = Save A&ll\r\n";
    for (int i = 0; i < 3; ++i) {
        log.prepend(line);
        // The limit must hold after the very first prepend, not just once several lines have
        // worked the long text down.
        QVERIFY(box.text().size() <= ClickLog::kMoveAt);
    }
    QCOMPARE(log.wholeText(), line.repeated(3) + before);
    QCOMPARE(log.size(), 3 * line.size() + before.size());
}

void tst_ClickLog::aBigPasteMovesOutBeforeThePaint_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<int>("at"); // where the caret is in the box when pasting; -1: its end
    QTest::addColumn<int>("selected"); // characters selected from there on
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("movesOut");
    const QString line = "Menu Item (16) = Save A&ll\r\n";
    // Rounds up to whole lines: for 300000 characters and a line of 28 it repeats 10714 + 1 times,
    // giving 300020.
    const auto lines = [&](qsizetype chars) { return line.repeated(int(chars / line.size()) + 1); };
    QTest::newRow("a paste the box can hold stays in it, caret and all")
        << lines(ClickLog::kEditLimit / 2) << 3 << 0 << "Ctrl+V" << false;
    QTest::newRow("the same from the context menu")
        << lines(ClickLog::kEditLimit / 2) << 3 << 0 << "menu" << false;
    QTest::newRow("log lines at the start") << lines(300000) << 0 << 0 << "Ctrl+V" << true;
    QTest::newRow("log lines inside the box") << lines(300000) << 40 << 0 << "Ctrl+V" << true;
    QTest::newRow("at the end of the box, in front of the moved-out text")
        << lines(300000) << -1 << 0 << "Ctrl+V" << true;
    // Each emoji takes two UTF-16 units, so this paste is twice kEditLimit long.
    QTest::newRow("no line end, surrogate pairs")
        << QString::fromUtf8("\U0001F600").repeated(int(ClickLog::kEditLimit)) << 1 << 0
        << "Ctrl+V" << true;
    // The box's lines are 25 characters long, so a selection from 10 to 40 runs across the first
    // line end.
    QTest::newRow("over a selection, by Shift+Insert")
        << lines(300000) << 10 << 30 << "Shift+Insert" << true;
    QTest::newRow("over a selection past the box's head, from the context menu")
        << lines(300000) << 600 << 100 << "menu" << true;
    QTest::newRow("dropped in from another program")
        << lines(300000) << 40 << 0 << "drop" << true;
    // The paste alone is as long as kEditLimit; the text already in the box takes the total over
    // it.
    QTest::newRow("just too long for the box, at its end")
        << QString(int(ClickLog::kEditLimit), u'z') << -1 << 0 << "Ctrl+V" << true;
}

void tst_ClickLog::aBigPasteMovesOutBeforeThePaint()
{
    QFETCH(QString, pasted);
    QFETCH(int, at);
    QFETCH(int, selected);
    QFETCH(QString, how);
    QFETCH(bool, movesOut);
    QLineEdit box("Text1");
    box.setMaxLength(std::numeric_limits<int>::max());
    ClickLog log(box);
    for (int i = 0; i < 40; ++i)
        log.prepend("Menu Item (07) = &Close\r\n");
    // A box of more than kMoveAt characters, typed in, so its head is cut off as well.
    box.setCursorPosition(box.text().size());
    QTest::keyClicks(&box, QString(int(ClickLog::kMoveAt), u't'));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    // Every paint of the box sees no more than an edit may leave in it.
    qsizetype longestPainted = 0;
    // A filter installed later is called earlier, so this one sees the text as the paint event
    // arrives. Returning false lets the event go on to the box.
    struct PaintWatch : QObject {
        qsizetype *longest;
        explicit PaintWatch(qsizetype *l) : longest(l) {}
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                *longest = std::max(*longest, static_cast<QLineEdit *>(watched)->text().size());
            return false;
        }
    } watch(&longestPainted);
    box.installEventFilter(&watch);
    qsizetype longestHeld = 0;
    // Connected after the setup typing, so only changes from here on count. A paste that bypasses
    // the box adds nothing of its length.
    connect(&box, &QLineEdit::textChanged, &box,
            [&](const QString &text) { longestHeld = std::max(longestHeld, text.size()); });

    int caret = at < 0 ? int(box.text().size()) : at;
    if (selected > 0)
        box.setSelection(caret, selected);
    else
        box.setCursorPosition(caret);
    // A drop goes in at the character boundary nearest to where it lands.
    const QPoint dropPoint = box.inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    // The drop point is the centre of the caret's rectangle, which need not map back to the same
    // index. The caret is therefore read again from the point, or the expected text could be off
    // by one.
    if (how == "drop")
        caret = box.cursorPositionAt(dropPoint);
    QString expected = log.wholeText();
    // An offset in the box is the same offset in the whole text. With nothing selected the
    // replacement is a pure insertion, and at the box's end it lands just before the moved-out
    // text.
    expected.replace(caret, selected, pasted);
    QGuiApplication::clipboard()->setText(pasted);
    if (how == "drop") {
        QMimeData dragged;
        dragged.setText(pasted);
        // As a drag from another program arrives: it enters, moves, and drops.
        QDragEnterEvent enter(dropPoint, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&box, &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(dropPoint, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&box, &move);
        QDropEvent drop(dropPoint, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&box, &drop);
        QVERIFY(drop.isAccepted());
    } else if (how == "menu") {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                box.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&box, &event);
        QMenu *menu = nullptr;
        // The popup may not be up as soon as the event returns, so this retries until a menu is
        // active.
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QAction *paste = menu->findChild<QAction *>("paste");
        QVERIFY(paste);
        paste->trigger();
        menu->close();
    } else if (how == "Shift+Insert") {
        QTest::keyClick(&box, Qt::Key_Insert, Qt::ShiftModifier);
    } else {
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    }
    const QString afterPaste = log.wholeText();
    QCOMPARE(afterPaste.size(), expected.size());
    // A failed QVERIFY prints only the expression, while QCOMPARE would format both of these very
    // long strings.
    QVERIFY(afterPaste == expected);
    // Handles queued work and forces a paint, so that anything the log puts off until after the
    // paste has happened before the checks below.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    box.repaint();

    QCOMPARE(log.wholeText(), afterPaste);
    QVERIFY(afterPaste.startsWith(box.text()));
    QVERIFY(!splitsAPair(afterPaste, box.text().size()));
    // Had no paint been seen, the bound on the painted length would hold without proving anything.
    QVERIFY(longestPainted > 0);
    const int pastedEnd = caret + int(pasted.size());
    if (movesOut) {
        // The pasted text never went through the box, nor into its undo history.
        QVERIFY(longestHeld <= ClickLog::kMoveAt);
        QVERIFY(longestPainted <= ClickLog::kMoveAt);
        // This covers the characters typed during setup too: their undo steps are gone along with
        // the paste.
        QVERIFY(!box.isUndoAvailable());
        // The caret belongs after the pasted text, but when that point has moved out of the box,
        // the box's end is the nearest place left.
        QCOMPARE(box.cursorPosition(), std::min(pastedEnd, int(box.text().size())));
    } else {
        // A paste that fits leaves the caret right behind it and can be undone like any ordinary
        // edit.
        QCOMPARE(box.text().size(), afterPaste.size() - log.movedOutSize());
        QCOMPARE(box.cursorPosition(), pastedEnd);
        QVERIFY(box.isUndoAvailable());
    }
    // The log goes on exactly from there.
    log.prepend("Menu Item (16) = Save A&ll\r\n");
    QCOMPARE(log.wholeText(), "Menu Item (16) = Save A&ll\r\n" + afterPaste);
}

void tst_ClickLog::copyWholeLogGivesBackATenMillionCharacterPaste()
{
    QLineEdit box("Text1");
    box.setMaxLength(std::numeric_limits<int>::max());
    ClickLog log(box);
    const QString line = "Menu Item (16) = Save A&ll\r\n";
    log.prepend(line);
    // Log lines, with a character outside the BMP in each so a cut could split a pair.
    QString pasted = QString(line + QString::fromUtf8("\U0001F4BE")).repeated(10000000 / 30);
    pasted += QString(10000000 - pasted.size(), u'x');
    QCOMPARE(pasted.size(), 10000000);
    QGuiApplication::clipboard()->setText(pasted);
    box.setCursorPosition(5);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    log.prepend(line);
    QVERIFY(box.text().size() <= ClickLog::kMoveAt);

    // Replaces the pasted text on the clipboard, so the result read below can only come from
    // copyWholeLog().
    QGuiApplication::clipboard()->setText("before");
    log.copyWholeLog();
    // What was copied stays as it was, whatever the log does next.
    log.prepend(line);
    QTest::keyClicks(&box, "typed");
    const QString whole = QGuiApplication::clipboard()->text();
    // The paste went in at caret 5, between "Menu " and "Item", and one more line was prepended
    // after it. The line and the typing that follow the copy must not show up.
    const QString expected = line + line.left(5) + pasted + line.mid(5) + "Text1";
    QCOMPARE(whole.size(), expected.size());
    QVERIFY(whole == expected);
}

// QLineEdit needs a QApplication, which QTEST_MAIN creates in a build with Qt Widgets. The moc
// output is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(tst_ClickLog)
#include "tst_clicklog.moc"
