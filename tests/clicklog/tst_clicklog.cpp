#include "clicklog/clicklog.h"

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

QTEST_MAIN(tst_ClickLog)
#include "tst_clicklog.moc"
