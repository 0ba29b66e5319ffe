#include "menu/buildmenu.h"
#include "zembra/zembra.h"

#include "../support/zembrahost.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace zembra;
using testsupport::Host;

namespace {

QString shippedImages()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Images");
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read %s", qPrintable(path));
    QStringList lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n'))
        if (!line.isEmpty() && !line.startsWith(u'#'))
            lines << line;
    return lines;
}

// The menu as the user sees it, one line per entry, in the notation of the outline file.
void outline(const QList<QAction *> &actions, int depth, QStringList &lines)
{
    for (QAction *action : actions) {
        const QString indent(depth * 2, u' ');
        if (action->isSeparator()) {
            lines << indent + QStringLiteral("---");
            continue;
        }
        QString line = indent + action->text();
        if (!action->shortcut().isEmpty())
            line += QStringLiteral("  [%1]").arg(action->shortcut().toString());
        if (!action->icon().isNull())
            line += QStringLiteral("  icon");
        if (action->isCheckable())
            line += action->isChecked() ? QStringLiteral("  (x)") : QStringLiteral("  ( )");
        if (!action->isEnabled())
            line += QStringLiteral("  disabled");
        if (action->menu())
            line += QStringLiteral("  >");
        lines << line;
        if (action->menu())
            outline(action->menu()->actions(), depth + 1, lines);
    }
}

// A program directory holding a copy of the shipped icons, to be spoiled per case.
struct Fixture {
    QTemporaryDir dir;
    explicit Fixture(bool withImages = true)
    {
        if (!withImages)
            return;
        QDir().mkpath(dir.path() + "/Images");
        for (const QString &name : QDir(shippedImages()).entryList({"*.ico"}))
            QFile::copy(shippedImages() + "/" + name, dir.path() + "/Images/" + name);
    }
    QString icon(const QString &name) const { return dir.path() + "/Images/" + name + ".ico"; }
    menu::ProgramDirectory programDirectory() const
    {
        return [path = dir.path()] { return path; };
    }
};

} // namespace

class tst_BuildMenu : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyRowAsDesigned_data();
    void everyRowAsDesigned();
    void menusAsTheUserSeesThem();
    void fontAfterTheBuild();
    void noTwoEnabledItemsShareAShortcut();
    void failureStopsAtItsRow_data();
    void failureStopsAtItsRow();
    void iconHoldsEverySize();
    void iconPathIsBuiltAnewAndUnchanged();

private:
    Host m_built; // one full build, shared by the read-only checks
};

void tst_BuildMenu::initTestCase()
{
    QCOMPARE(QDir(shippedImages()).entryList({"*.ico"}).size(), 39);
    menu::BuildMenu(*m_built.zembra);
}

void tst_BuildMenu::everyRowAsDesigned_data()
{
    QTest::addColumn<QStringList>("expected");
    const QStringList rows = readLines(QStringLiteral(EXPECTED_MENU_TSV));
    QCOMPARE(rows.size(), 92);
    for (const QString &row : rows) {
        const QStringList fields = row.split(u'\t');
        QTest::addRow("row %s %s", qPrintable(fields[0]), qPrintable(fields[4])) << fields;
    }
}

void tst_BuildMenu::everyRowAsDesigned()
{
    QFETCH(QStringList, expected);
    QCOMPARE(expected.size(), 10);

    const qint32 index = expected[0].toInt();
    QCOMPARE(m_built.items()->Count(), 92);
    const ItemRecord item = m_built.items()->Item(index);
    const Variant parent = expected[1] == "0" ? Variant(0) : Variant(expected[1]);
    QCOMPARE(item.parent, parent);
    QCOMPARE(item.key, expected[2]);
    QCOMPARE(item.style, expected[3].toInt());
    QCOMPARE(item.caption, expected[4]);
    QCOMPARE(bool(item.picture), !expected[5].isEmpty());
    QCOMPARE(item.shift, expected[6].toInt());
    QCOMPARE(item.keyCode, expected[7].toInt());
    QCOMPARE(item.checked, expected[8].toInt());
    QCOMPARE(item.enabled, expected[9] == "1");
    QVERIFY(item.visible);
    QCOMPARE(m_built.items()->Caption(index), expected[4]);
    QCOMPARE(m_built.items()->Key(index), expected[2]);
}

void tst_BuildMenu::menusAsTheUserSeesThem()
{
    QStringList actual;
    outline(m_built.zembra->menuBarWidget()->actions(), 0, actual);
    const QStringList expected = readLines(QStringLiteral(EXPECTED_OUTLINE));
    QCOMPARE(actual, expected);

    QStringList titles;
    for (QAction *title : m_built.zembra->menuBarWidget()->actions())
        titles << title->text();
    QCOMPARE(titles, QStringList({"&File", "&Edit", "&View", "&Debug", "&Help"}));
}

void tst_BuildMenu::fontAfterTheBuild()
{
    FontDescription expected = testsupport::designedSettings().font;
    expected.name = "Ms Sans Serif";
    expected.pointSize = 9;
    QCOMPARE(m_built.zembra->Font().description(), expected);
    QCOMPARE(m_built.zembra->Font().description().charset, 178);

    QList<QWidget *> views{m_built.zembra->menuBarWidget()};
    for (QMenu *menu : m_built.zembra->menuBarWidget()->findChildren<QMenu *>())
        views << menu;
    QCOMPARE(views.size(), 1 + 5 + 7 + 1); // bar, menus, submenus, the bar's overflow menu
    for (QWidget *view : views) {
        QCOMPARE(view->font().family(), "Ms Sans Serif");
        QCOMPARE(view->font().pointSizeF(), 9.0);
    }

    // The name is set first, then the size, each once.
    Host host;
    QSignalSpy spy(&host.zembra->Font(), &ZembraFont::changed);
    menu::BuildMenu(*host.zembra);
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy[0][0].value<ZembraFont::Attribute>(), ZembraFont::Attribute::Name);
    QCOMPARE(spy[1][0].value<ZembraFont::Attribute>(), ZembraFont::Attribute::Size);
}

void tst_BuildMenu::noTwoEnabledItemsShareAShortcut()
{
    // Qt fires neither of two enabled actions that share a shortcut.
    QHash<QKeySequence, QString> owner;
    for (QAction *action : m_built.zembra->findChildren<QAction *>()) {
        if (action->shortcut().isEmpty() || !action->isEnabled())
            continue;
        QVERIFY2(!owner.contains(action->shortcut()),
                 qPrintable(action->text() + " and " + owner.value(action->shortcut())));
        owner.insert(action->shortcut(), action->text());
    }
    QCOMPARE(owner.size(), 31);
}

void tst_BuildMenu::failureStopsAtItsRow_data()
{
    QTest::addColumn<QString>("spoil");   // icon to remove or spoil, "" for the whole folder
    QTest::addColumn<QByteArray>("contents"); // replacement bytes; null to remove the file
    QTest::addColumn<QString>("failing"); // icon file named in the error
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("rowsAdded");
    QTest::addColumn<int>("titles");

    const QByteArray removed;
    QTest::newRow("no Images folder") << "" << removed << "AddNewItem" << "file not found" << 5 << 1;
    QTest::newRow("Print missing") << "Print" << removed << "Print" << "file not found" << 18 << 1;
    QTest::newRow("Save.ico empty") << "Save" << QByteArray("") << "Save" << "the file is empty" << 12 << 1;
    QTest::newRow("Save.ico is text") << "Save" << QByteArray("not an icon\n") << "Save"
                                      << "not an image this program can read" << 12 << 1;
    QTest::newRow("Undo missing") << "Undo" << removed << "Undo" << "file not found" << 37 << 2;
    QTest::newRow("ViewOpen missing though the caption is &Open")
        << "ViewOpen" << removed << "ViewOpen" << "file not found" << 57 << 3;
    QTest::newRow("Inmediate missing") << "Inmediate" << removed << "Inmediate" << "file not found" << 82 << 4;
}

void tst_BuildMenu::failureStopsAtItsRow()
{
    QFETCH(QString, spoil);
    QFETCH(QByteArray, contents);
    QFETCH(QString, failing);
    QFETCH(QString, reason);
    QFETCH(int, rowsAdded);
    QFETCH(int, titles);

    Fixture fixture(!spoil.isEmpty());
    if (!spoil.isEmpty()) {
        QVERIFY(QFile::remove(fixture.icon(spoil)));
        if (!contents.isNull()) {
            QFile file(fixture.icon(spoil));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
    }
    // A file named after the caption must not stand in for the icon's own.
    if (failing == "ViewOpen")
        QVERIFY(QFile::copy(shippedImages() + "/OpenFile.ico", fixture.icon("Open")));

    Host host;
    try {
        menu::BuildMenu(*host.zembra, fixture.programDirectory());
        QFAIL("the build succeeded with a spoiled icon");
    } catch (const menu::MenuIconError &error) {
        QCOMPARE(error.path(), fixture.icon(failing));
        QCOMPARE(error.reason(), reason);
        const QString message = QString::fromUtf8(error.what());
        QVERIFY2(message.contains(fixture.icon(failing)) && message.contains(reason),
                 qPrintable(message));
    }
    QCOMPARE(host.items()->Count(), rowsAdded);
    QCOMPARE(host.zembra->menuBarWidget()->actions().size(), titles);
    QCOMPARE(host.zembra->Font().description(), testsupport::designedSettings().font);
}

void tst_BuildMenu::iconHoldsEverySize()
{
    const Picture picture = menu::LoadMenuIcon("Print");
    QVERIFY(picture);
    QList<int> widths;
    for (const QSize &size : picture->availableSizes())
        widths << size.width();
    std::sort(widths.begin(), widths.end());
    QCOMPARE(widths, QList<int>({16, 24, 32, 48}));
}

void tst_BuildMenu::iconPathIsBuiltAnewAndUnchanged()
{
    Fixture fixture;
    int asked = 0;
    const auto trailingSeparator = [&] { ++asked; return fixture.dir.path() + "/"; };
    QVERIFY(menu::LoadMenuIcon("Print", trailingSeparator));
    QVERIFY(menu::LoadMenuIcon("Save", trailingSeparator));
    QCOMPARE(asked, 2);

    // The name goes in as given: no case folding, and the folder's text is kept as it is.
    try {
        menu::LoadMenuIcon("print", trailingSeparator);
        QFAIL("a differently cased name found the icon");
    } catch (const menu::MenuIconError &error) {
        QCOMPARE(error.path(), fixture.dir.path() + "//Images/print.ico");
    }

    // A forged header claiming thousands of images neither hangs nor reads past the data.
    QFile source(fixture.icon("Print"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray forged = source.readAll();
    forged[4] = char(0xFF);
    forged[5] = char(0xFF);
    QFile target(fixture.icon("Forged"));
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.write(forged);
    target.close();
    try {
        const Picture picture = menu::LoadMenuIcon("Forged", fixture.programDirectory());
        QVERIFY(!picture->availableSizes().isEmpty());
    } catch (const menu::MenuIconError &error) {
        QCOMPARE(error.reason(), "not an image this program can read");
    }
}

QTEST_MAIN(tst_BuildMenu)
#include "tst_buildmenu.moc"
