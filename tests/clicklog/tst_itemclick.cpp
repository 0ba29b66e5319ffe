/*
 * Checks what happens when a menu item is chosen: a line with the item's index and caption goes in
 * front of the text in a line edit, and a callback runs if the item's key is exactly keyExit. The
 * two formatting functions are tested on plain values. ItemClick then runs against a real menu
 * from Host, where items are numbered from 1 in the order of adding, and against FakeItems, which
 * writes each Caption and Key call into a list shared with the test, so that order and failures
 * can be compared.
 */
#include "clicklog/itemclick.h"
#include "zembra/keytable.h"

#include "../support/zembrahost.h"

#include <QLineEdit>
#include <QTest>

#include <limits>

using namespace zembra;
using testsupport::Host;

namespace {

// A collection that records what the handler asks, and can be told to fail.
class FakeItems final {
public:
    // Both pointers are borrowed and must be set before Caption or Key is called, as those
    // dereference them. The test's locals they point to are declared before the fake and so
    // outlive it.
    QStringList *calls = nullptr;
    QLineEdit *text = nullptr;
    QString caption = QStringLiteral("E&xit");
    QString key = QStringLiteral("keyExit");
    bool captionFails = false;
    bool keyFails = false;

    Variant Add(const ItemDescription &) { return 0; }
    // Records the call before it may throw, so a failing call still appears in the list. The
    // length of the text at that moment shows whether the line was already written.
    QString Caption(const Variant &index) const
    {
        *calls << QStringLiteral("Caption(%1) text=%2").arg(index.toInteger()).arg(text->text().size());
        if (captionFails)
            throw ZembraError(Status::OutOfRange, QStringLiteral("no such item"));
        return caption;
    }
    QString Key(const Variant &index) const
    {
        *calls << QStringLiteral("Key(%1) text=%2").arg(index.toInteger()).arg(text->text().size());
        if (keyFails)
            throw ZembraError(Status::OutOfRange, QStringLiteral("no such item"));
        return key;
    }
    ItemDescription Item(const Variant &) const { return {}; }
    qint32 Count() const { return 1; }
};

} // namespace

class tst_ItemClick : public QObject {
    Q_OBJECT

private slots:
    void formatIndex_data();
    void formatIndex();
    void logLine_data();
    void logLine();
    void newestFirstAndCaretAtStart();
    void onlyExactKeyExitEnds_data();
    void onlyExactKeyExitEnds();
    void callsInOrderAndFailures_data();
    void callsInOrderAndFailures();
};

void tst_ItemClick::formatIndex_data()
{
    QTest::addColumn<qint32>("index");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0 is padded") << 0 << "00";
    QTest::newRow("5 is padded") << 5 << "05";
    QTest::newRow("12 as is") << 12 << "12";
    QTest::newRow("99 as is") << 99 << "99";
    QTest::newRow("100 keeps three digits") << 100 << "100";
    QTest::newRow("1234 has no grouping") << 1234 << "1234";
    QTest::newRow("largest") << std::numeric_limits<qint32>::max() << "2147483647";
    // Plain zero padding to a width of two would count the sign and leave -5 as it is; here the
    // digits alone are padded.
    QTest::newRow("-5 keeps its sign before two digits") << -5 << "-05";
    QTest::newRow("-123") << -123 << "-123";
    // The magnitude 2147483648 does not fit in a qint32, so negating the index in that type would
    // overflow.
    QTest::newRow("smallest") << std::numeric_limits<qint32>::min() << "-2147483648";
}

void tst_ItemClick::formatIndex()
{
    QFETCH(qint32, index);
    QFETCH(QString, expected);
    QCOMPARE(clicklog::formatIndex(index), expected);
}

void tst_ItemClick::logLine_data()
{
    QTest::addColumn<qint32>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("expected");
    QTest::newRow("access marker stays") << 16 << "Save A&ll" << "Menu Item (16) = Save A&ll\r\n";
    QTest::newRow("single digit") << 6 << "Add Ne&w Item..." << "Menu Item (06) = Add Ne&w Item...\r\n";
    QTest::newRow("recent file with backslashes")
        << 33 << "&1 C:...\\My Documents\\Visual Studio Projects\\HelloWorld\\Form1.vb"
        << "Menu Item (33) = &1 C:...\\My Documents\\Visual Studio Projects\\HelloWorld\\Form1.vb\r\n";
    QTest::newRow("empty caption of a separator") << 5 << "" << "Menu Item (05) = \r\n";
    QTest::newRow("spaces are not trimmed") << 7 << " x " << "Menu Item (07) =  x \r\n";
}

void tst_ItemClick::logLine()
{
    QFETCH(qint32, index);
    QFETCH(QString, caption);
    QFETCH(QString, expected);
    QCOMPARE(clicklog::logLine(index, caption), expected);
}

void tst_ItemClick::newestFirstAndCaretAtStart()
{
    Host host;
    host.add({.key = "keyFile", .caption = "&File"});
    host.add({.parent = "keyFile", .style = StyleItem, .caption = "Save A&ll"});
    host.add({.parent = "keyFile", .style = StyleItem, .caption = "&Project..."});
    host.edit->setText("Text1");
    clicklog::ClickLog log(*host.edit);
    int ended = 0;
    // Counting from 1, index 2 is Save A&ll and 3 is &Project... Neither is given a key, so ended
    // must stay 0.
    const auto choose = [&](qint32 index) {
        clicklog::ItemClick([&] { return host.items(); }, log, index, [&] { ++ended; });
    };

    choose(2);
    QCOMPARE(host.edit->text(), "Menu Item (02) = Save A&ll\r\nText1");
    QCOMPARE(host.edit->cursorPosition(), 0);
    choose(2);
    host.edit->setCursorPosition(0);
    // Typing at position 0 lands in front of the newest line. The next choice must go in front of
    // that too, which shows that a new line is added to the edit's current text and not to a copy
    // kept by the log.
    QTest::keyClicks(host.edit, "typed ");
    choose(3);
    QCOMPARE(host.edit->text(), "Menu Item (03) = &Project...\r\n"
                                "typed Menu Item (02) = Save A&ll\r\n"
                                "Menu Item (02) = Save A&ll\r\n"
                                "Text1");
    QCOMPARE(host.edit->cursorPosition(), 0);
    QCOMPARE(ended, 0);
}

void tst_ItemClick::onlyExactKeyExitEnds_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("ends");
    QTest::newRow("keyExit") << "keyExit" << 1;
    QTest::newRow("KeyExit, other case") << "KeyExit" << 0;
    QTest::newRow("keyexit, other case") << "keyexit" << 0;
    QTest::newRow("trailing space") << "keyExit " << 0;
    QTest::newRow("leading space") << " keyExit" << 0;
    QTest::newRow("empty key") << "" << 0;
    QTest::newRow("keyClose") << "keyClose" << 0;
}

void tst_ItemClick::onlyExactKeyExitEnds()
{
    QFETCH(QString, key);
    QFETCH(int, ends);

    Host host;
    host.add({.key = "keyFile", .caption = "&File"});
    // Caption, shift and key code are the same for each row, so the key alone decides whether the
    // callback runs.
    host.add({.parent = "keyFile", .key = key, .caption = "E&xit", .shift = keys::Alt, .keyCode = 'Q'});
    host.edit->setText("Text1");
    clicklog::ClickLog log(*host.edit);
    int ended = 0;
    QString textWhenEnded;
    clicklog::ItemClick([&] { return host.items(); }, log, 2, [&] {
        ++ended;
        // Takes the text at the moment of the callback; had the line been written later, this
        // would hold Text1 alone.
        textWhenEnded = host.edit->text();
    });
    QCOMPARE(ended, ends);
    QCOMPARE(host.edit->text(), "Menu Item (02) = E&xit\r\nText1");
    if (ends)
        QCOMPARE(textWhenEnded, host.edit->text()); // the line was written before the end
}

void tst_ItemClick::callsInOrderAndFailures_data()
{
    QTest::addColumn<bool>("captionFails");
    QTest::addColumn<bool>("keyFails");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ends");

    // The part up to the caption is 17 characters, E&xit is 5, the line end 2 and Text1 5: 29 in
    // all, the size Key must see, while Caption still sees 5.
    const QString written = "Menu Item (23) = E&xit\r\nText1";
    QTest::newRow("caption, write, then key")
        << false << false << QStringList{"MenuItems", "Caption(23) text=5", "Key(23) text=29"}
        << written << 1;
    QTest::newRow("failing key keeps the line and does not end")
        << false << true << QStringList{"MenuItems", "Caption(23) text=5", "Key(23) text=29"}
        << written << 0;
    QTest::newRow("failing caption writes nothing")
        << true << false << QStringList{"MenuItems", "Caption(23) text=5"} << "Text1" << 0;
}

void tst_ItemClick::callsInOrderAndFailures()
{
    QFETCH(bool, captionFails);
    QFETCH(bool, keyFails);
    QFETCH(QStringList, calls);
    QFETCH(QString, text);
    QFETCH(int, ends);

    QLineEdit text1("Text1");
    clicklog::ClickLog log(text1);
    QStringList seen;
    auto fake = std::make_shared<FakeItems>();
    fake->calls = &seen;
    fake->text = &text1;
    fake->captionFails = captionFails;
    fake->keyFails = keyFails;
    int ended = 0;

    const bool fails = captionFails || keyFails;
    try {
        // The provider logs MenuItems itself, so fetching the collection a second time would show
        // as an extra entry.
        clicklog::ItemClick([&] { seen << "MenuItems"; return fake; }, log, 23,
                            [&] { ++ended; });
        // Reached only when ItemClick returns normally, so an error that it swallowed would fail
        // the test here.
        QVERIFY(!fails);
    } catch (const ZembraError &) {
        QVERIFY(fails);
    }
    QCOMPARE(seen, calls);
    QCOMPARE(text1.text(), text);
    QCOMPARE(ended, ends);
}

QTEST_MAIN(tst_ItemClick)
#include "tst_itemclick.moc"
