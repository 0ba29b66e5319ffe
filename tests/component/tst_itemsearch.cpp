// Ranking rules of the search popup, on the paths the demo's menu offers.
#include "common/caption.h"
#include "search/itemsearch.h"

#include "../support/demosearchpaths.h"

#include <QTest>

namespace {

using testsupport::demoSearchPaths;

using testsupport::shownPath;

// match() answers with positions in the list the search was built from, best match first. path()
// turns each one back into its text, so the order is kept and a failed comparison prints readable
// paths.
QStringList ranked(const zembra::detail::ItemSearch &search, const QString &query)
{
    QStringList paths;
    for (const qsizetype position : search.match(query))
        paths << search.path(position);
    return paths;
}

} // namespace

class TestItemSearch : public QObject {
    Q_OBJECT

private slots:
    void firstMatch_data();
    void firstMatch();
    void matchCount_data();
    void matchCount();
    void accessMarks_data();
    void accessMarks();
    void caseFoldsBeyondAscii();
    void statusTipsRankBelowCaptionsAndPaths_data();
    void statusTipsRankBelowCaptionsAndPaths();
};

// The expected paths are written with a plain " > " for easy reading; firstMatch() passes them
// through shownPath() before comparing. They depend on the demo's menus, so a change there can
// change the right answer here.
void TestItemSearch::firstMatch_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("first");

    QTest::newRow("letters in order with gaps") << "brkpt" << "Debug > Windows > BreakPoints";
    QTest::newRow("case does not matter") << "BRKPT" << "Debug > Windows > BreakPoints";
    QTest::newRow("words in any order") << "points break" << "Debug > Windows > BreakPoints";
    QTest::newRow("words across titles") << "windows debug inm" << "Debug > Windows > Inmediate";
    QTest::newRow("own caption above a menu title")
        << "file" << "File > New > File...";
    QTest::newRow("own caption above a submenu title")
        << "replace" << "Edit > Find and Replace > Replace";
    QTest::newRow("whole word above a word inside another")
        << "on" << "Help > Help on Help";
    QTest::newRow("prefix above letters with gaps") << "sym" << "Edit > Find and Replace > Find Symbol";
    QTest::newRow("whole word above prefix of a longer word")
        << "control" << "View > Toolbars > Source Control";
    // "Save All" holds the same word at the same place, so neither caption is the better match and
    // the one listed earlier comes first. The next row adds "all", which "Save Form1.vb" cannot
    // match.
    QTest::newRow("ties keep menu order") << "save" << "File > Save Form1.vb";
    QTest::newRow("two words narrow") << "save all" << "File > Save All";
    QTest::newRow("punctuation inside a word") << "form1.resx"
        << "File > Recent Files > 2 C:...\\My Documents\\Visual Studio Projects\\HelloWorld\\Form1.resx";
    // Two blanks, not an empty string: a query without a word in it filters nothing out. The empty
    // string itself is covered by matchCount_data().
    QTest::newRow("blank query keeps menu order") << "  " << "File > New > Project...";
}

void TestItemSearch::firstMatch()
{
    QFETCH(QString, query);
    QFETCH(QString, first);
    const zembra::detail::ItemSearch search(demoSearchPaths());
    const QStringList found = ranked(search, query);
    // Stops the test here when nothing matched, since first() must not be called on an empty list,
    // and names the query in the message.
    QVERIFY2(!found.isEmpty(), qPrintable(QStringLiteral("nothing matched \"%1\"").arg(query)));
    QCOMPARE(found.first(), shownPath(first));
}

void TestItemSearch::matchCount_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("count");

    // This count is taken from the menu data itself, while the 11 of the last row is written out
    // and has to be adjusted when the toolbars submenu changes.
    QTest::newRow("blank query: every path") << "" << int(demoSearchPaths().size());
    // "save" alone finds items, as the rows of firstMatch_data() show, so the 0 comes from "xyz":
    // one word without a match rules a path out.
    QTest::newRow("every word must match") << "save xyz" << 0;
    QTest::newRow("no such letters") << "qqq" << 0;
    QTest::newRow("one submenu") << "toolbars" << 11;
}

void TestItemSearch::matchCount()
{
    QFETCH(QString, query);
    QFETCH(int, count);
    const zembra::detail::ItemSearch search(demoSearchPaths());
    // match() returns a std::vector, whose size is a size_t. QCOMPARE wants the same type on both
    // sides, hence the cast.
    QCOMPARE(search.match(query).size(), size_t(count));
}

void TestItemSearch::accessMarks_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("plain");

    QTest::newRow("mark at the start") << "&BreakPoints" << "BreakPoints";
    QTest::newRow("mark inside") << "Save Form1.vb &As..." << "Save Form1.vb As...";
    // The pair "&&" stands for one literal ampersand, while the single one before "Chips" is a
    // mark and goes: "Fish && &Chips" becomes "Fish & Chips".
    QTest::newRow("doubled ampersand is one") << "Fish && &Chips" << "Fish & Chips";
    QTest::newRow("mark at the end") << "Odd&" << "Odd";
    QTest::newRow("no mark") << "Table" << "Table";
}

void TestItemSearch::accessMarks()
{
    QFETCH(QString, caption);
    QFETCH(QString, plain);
    QCOMPARE(zembra::detail::withoutAccessMarks(caption), plain);
}

void TestItemSearch::caseFoldsBeyondAscii()
{
    // Each query below fits just one of these paths, so the expected vectors hold a single
    // position: 0, 1 or 2 in this list.
    const zembra::detail::ItemSearch search({QStringLiteral("Datei \u25B8 \u00D6ffnen"),
                                     QStringLiteral("Datei \u25B8 Schlie\u00DFen"),
                                     QStringLiteral("\u00C9dition \u25B8 Coller")});
    // A small o with diaeresis finds the capital one of the path. The next line is the reverse for
    // the plain letters: "FF" typed in capitals finds "ff".
    QCOMPARE(search.match(QStringLiteral("\u00F6ff")), std::vector<qsizetype>{0});
    QCOMPARE(search.match(QStringLiteral("\u00D6FF")), std::vector<qsizetype>{0});
    QCOMPARE(search.match(QStringLiteral("schlie\u00DF")), std::vector<qsizetype>{1});
    QCOMPARE(search.match(QStringLiteral("\u00E9dition coller")), std::vector<qsizetype>{2});
}

void TestItemSearch::statusTipsRankBelowCaptionsAndPaths_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("ranked");

    // Items and their status tips: a word found in a tip ranks below the same kind of match
    // in a caption or a menu title.
    QTest::newRow("a caption above tips, tips in menu order")
        << "image" << QStringList{"Image Size", "Open...", "Export", "Print"};
    QTest::newRow("a whole word of a tip") << "copy" << QStringList{"Export"};
    QTest::newRow("a word in the title and a tip counts once, menu order") << "file"
        << QStringList{"Open...", "Image Size", "Export", "Print"};
    QTest::newRow("every word in the tip") << "copy image" << QStringList{"Export"};
    // "cpy" would fit "copy" in Export's tip if gaps were allowed there, as they are for captions
    // ("brkpt" finds BreakPoints). The empty result pins that difference.
    QTest::newRow("tips are not searched for letters with gaps") << "cpy" << QStringList{};
    QTest::newRow("words across caption and tip") << "open image" << QStringList{"Open..."};
}

void TestItemSearch::statusTipsRankBelowCaptionsAndPaths()
{
    QFETCH(QString, query);
    QFETCH(QStringList, ranked);
    // Built from kPathSeparator, so that mid(file.size()) below cuts off exactly this prefix and
    // leaves the bare caption to compare.
    const QString file = QStringLiteral("File") + zembra::detail::kPathSeparator.toString();
    QStringList paths;
    for (const char *caption : {"Open...", "Image Size", "Export", "Print"})
        paths << file + QLatin1String(caption);
    // The second list runs parallel to the paths: the tip at a position belongs to the path at the
    // same position. Image Size has no tip, and its empty string keeps those of Export and Print
    // in step.
    const zembra::detail::ItemSearch search(
        paths,
        {QStringLiteral("Open an image file"), QString(),
         QStringLiteral("Save a copy as an image"), QStringLiteral("Print the image on paper")});
    QStringList found;
    for (const qsizetype position : search.match(query))
        found << search.path(position).mid(file.size());
    QCOMPARE(found, ranked);
}

// No application object is created: these tests use strings and lists, not widgets or an event
// loop.
QTEST_APPLESS_MAIN(TestItemSearch)
#include "tst_itemsearch.moc"
