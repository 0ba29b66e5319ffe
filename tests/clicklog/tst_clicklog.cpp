#include "clicklog/clicklog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <limits>

using clicklog::ClickLog;

namespace {

// True when the box's last character and the first moved-out one belong together.
bool splitsAPair(const QString &whole, qsizetype boxSize)
{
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
    void cutPosition_data();
    void cutPosition();
    void boxStaysShortAndNothingIsLost_data();
    void boxStaysShortAndNothingIsLost();
    void editsInTheBoxStayWhereTheyAre();
    void aLongTextInTheBoxMovesOutWithTheNextLine_data();
    void aLongTextInTheBoxMovesOutWithTheNextLine();
    void aBigPasteMovesOutBeforeThePaint_data();
    void aBigPasteMovesOutBeforeThePaint();
};

void tst_ClickLog::cutPosition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("keep");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("cut");
    QTest::newRow("no longer than keep: nothing to cut") << "abcd" << 4 << 8 << 4;
    QTest::newRow("just after the first line end past keep")
        << "abcdef\r\nghij\r\nkl" << 4 << 12 << 8;
    QTest::newRow("a line end ending right at keep") << "ab\r\ncdef" << 4 << 8 << 4;
    QTest::newRow("a line end across keep stays whole") << "abc\r\ndefgh" << 4 << 8 << 5;
    QTest::newRow("a line end past the limit: cut at keep") << "abcdefghij\r\n" << 4 << 8 << 4;
    QTest::newRow("no line end: cut at keep") << "abcdefghij" << 4 << 8 << 4;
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
    QTest::newRow("a line longer than the box")
        << QString(int(ClickLog::kMoveAt) + 7, u'x') + "\r\n";
    QTest::newRow("lone carriage returns and line feeds") << "\r\r\n\n\r";
}

void tst_ClickLog::boxStaysShortAndNothingIsLost()
{
    QFETCH(QString, line);
    QLineEdit box("Text1");
    box.setMaxLength(std::numeric_limits<int>::max());
    ClickLog log(box);
    QString model = "Text1";
    for (int i = 0; i < 600; ++i) {
        const QString next = QString(i % 5, u'a') + line;
        log.prepend(next);
        model.prepend(next);
        QVERIFY(box.text().size() <= std::max(ClickLog::kMoveAt, next.size()) + next.size());
        QVERIFY(box.text().startsWith(next));
        QCOMPARE(box.cursorPosition(), 0);
        const QString whole = log.wholeText();
        QVERIFY2(!splitsAPair(whole, box.text().size()), qPrintable(QString::number(i)));
        QCOMPARE(log.size(), model.size());
        if (whole != model)
            QFAIL(qPrintable(QStringLiteral("after %1 lines the log differs").arg(i + 1)));
    }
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
    model.insert(box.text().size() - 3, "end");
    QCOMPARE(log.wholeText(), model);

    // Emptying the box keeps only the moved-out text; the next line goes in front of it.
    box.setCursorPosition(box.text().size());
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
    box.setText(text + box.text());
    const QString before = log.wholeText();
    const QString line = "Menu Item (16) = Save A&ll\r\n";
    for (int i = 0; i < 3; ++i) {
        log.prepend(line);
        QVERIFY(box.text().size() <= ClickLog::kMoveAt);
    }
    QCOMPARE(log.wholeText(), line.repeated(3) + before);
    QCOMPARE(log.size(), 3 * line.size() + before.size());
}

void tst_ClickLog::aBigPasteMovesOutBeforeThePaint_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<int>("at"); // where the caret is in the box when pasting; -1: its end
    QTest::addColumn<bool>("movesOut");
    const QString line = "Menu Item (16) = Save A&ll\r\n";
    const auto lines = [&](qsizetype chars) { return line.repeated(int(chars / line.size()) + 1); };
    QTest::newRow("a paste the box can hold stays in it, caret and all")
        << lines(ClickLog::kEditLimit / 2) << 3 << false;
    QTest::newRow("log lines at the start") << lines(300000) << 0 << true;
    QTest::newRow("log lines inside the box") << lines(300000) << 40 << true;
    QTest::newRow("at the end of the box, in front of the moved-out text")
        << lines(300000) << -1 << true;
    QTest::newRow("no line end, surrogate pairs")
        << QString::fromUtf8("\U0001F600").repeated(int(ClickLog::kEditLimit)) << 1 << true;
}

void tst_ClickLog::aBigPasteMovesOutBeforeThePaint()
{
    QFETCH(QString, pasted);
    QFETCH(int, at);
    QFETCH(bool, movesOut);
    QLineEdit box("Text1");
    box.setMaxLength(std::numeric_limits<int>::max());
    ClickLog log(box);
    for (int i = 0; i < 40; ++i)
        log.prepend("Menu Item (07) = &Close\r\n");
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    // Every paint of the box sees no more than an edit may leave in it.
    qsizetype longestPainted = 0;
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

    const int caret = at < 0 ? int(box.text().size()) : at;
    box.setCursorPosition(caret);
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    const QString afterPaste = log.wholeText();
    QCOMPARE(afterPaste.mid(caret, pasted.size()), pasted);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    box.repaint();

    QCOMPARE(log.wholeText(), afterPaste);
    QVERIFY(afterPaste.startsWith(box.text()));
    QVERIFY(!splitsAPair(afterPaste, box.text().size()));
    QVERIFY(longestPainted > 0);
    if (movesOut) {
        QVERIFY(box.text().size() <= ClickLog::kMoveAt);
        QVERIFY(longestPainted <= ClickLog::kMoveAt);
        QCOMPARE(box.cursorPosition(), std::min(caret + int(pasted.size()), int(box.text().size())));
    } else {
        QCOMPARE(box.text().size(), afterPaste.size() - log.movedOutSize());
        QCOMPARE(box.cursorPosition(), caret + int(pasted.size()));
    }
    // The log goes on exactly from there.
    log.prepend("Menu Item (16) = Save A&ll\r\n");
    QCOMPARE(log.wholeText(), "Menu Item (16) = Save A&ll\r\n" + afterPaste);
}

QTEST_MAIN(tst_ClickLog)
#include "tst_clicklog.moc"
