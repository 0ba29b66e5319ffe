#include "menu/buildmenu.h"
#include "menu/menurows.h"
#include "zembra/zembra.h"

#include "../support/oracle.h"
#include "../support/zembrahost.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <optional>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zembra;
using testsupport::Host;

namespace {

QString shippedImages()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Images");
}

// The menu as the user sees it, one line per entry, in the notation of the outline file.
// Each entry is also checked against what the collection reports for it.
void outline(const Zembra &zembra, const QList<QAction *> &actions, const Variant &parent,
             int depth, QStringList &lines)
{
    const auto items = zembra.MenuItems();
    for (QAction *action : actions) {
        const qint32 index = zembra.indexOf(action);
        QString line = QString(depth * 2, u' ') + QString::number(index) + u' ';
        if (index == 0) {
            lines << line + QStringLiteral("not an item: ") + action->text();
            continue;
        }
        const ItemDescription item = items->Item(index);
        if (!(item.parent == parent) || items->Caption(index) != action->text() ||
            bool(item.picture) == action->icon().isNull())
            line += QStringLiteral("(collection disagrees) ");
        if (action->isSeparator()) {
            lines << line + QStringLiteral("---");
            continue;
        }
        line += action->text();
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
        if (!item.key.isEmpty())
            line += QStringLiteral("  key=") + item.key;
        if (item.style == StyleItem)
            line += QStringLiteral("  style=1");
        lines << line;
        if (action->menu())
            outline(zembra, action->menu()->actions(), item.key, depth + 1, lines);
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

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A 32-bit image as an icon file stores it: its header, the colour rows, the mask rows.
QByteArray bitmapOf(int width, int height)
{
    const int maskRow = (width + 31) / 32 * 4;
    QByteArray bitmap(40 + width * height * 4 + maskRow * height, '\x40');
    qToLittleEndian<quint32>(40, bitmap.data());
    qToLittleEndian<qint32>(width, bitmap.data() + 4);
    qToLittleEndian<qint32>(2 * height, bitmap.data() + 8);
    qToLittleEndian<quint16>(1, bitmap.data() + 12);
    qToLittleEndian<quint16>(32, bitmap.data() + 14);
    std::fill(bitmap.begin() + 16, bitmap.begin() + 40, '\0');
    return bitmap;
}

// An icon file whose directory lists `count` images that all share the bytes `image`.
QByteArray iconOf(const QByteArray &image, int count = 1, quint16 type = 1)
{
    QByteArray icon(6 + 16 * count, '\0');
    qToLittleEndian<quint16>(type, icon.data() + 2);
    qToLittleEndian<quint16>(quint16(count), icon.data() + 4);
    for (int i = 0; i < count; ++i) {
        char *entry = icon.data() + 6 + 16 * i;
        qToLittleEndian<quint16>(1, entry + 4);  // planes
        qToLittleEndian<quint16>(32, entry + 6); // bits
        qToLittleEndian<quint32>(quint32(image.size()), entry + 8);
        qToLittleEndian<quint32>(quint32(icon.size()), entry + 12);
    }
    return icon + image;
}

// Reads as someone other than the owner of the files: as root, the file-system identity
// is switched to "nobody" for the test's own thread, which drops the right to read past
// permissions; restored on the way out.
struct ReadAsNobody {
    bool active = false;
    ReadAsNobody()
    {
        if (geteuid() != 0)
            return;
        setfsuid(65534);
        active = setfsuid(uid_t(-1)) == 65534;
    }
    ~ReadAsNobody()
    {
        if (geteuid() == 0)
            setfsuid(0);
    }
};

// The ways an icon file can be wrong, each with the reason the user is told.
enum class Fault {
    Missing,
    Folder,
    Fifo,
    DeviceLink,
    NoPermission,
    Empty,
    Text,
    CutByOneByte,
    CutInsideDirectory,
    OversizedImageClaim,
    OverFileSizeBound,
    SiblingWithAnotherSuffix,
};

struct FaultKind {
    Fault fault;
    const char *name;
    const char *reason;
};

constexpr FaultKind kFaultKinds[] = {
    {Fault::Missing, "missing", "file not found"},
    {Fault::Folder, "a folder", "it is a folder, not a file"},
    {Fault::Fifo, "a named pipe", "not a regular file (it is a named pipe)"},
    {Fault::DeviceLink, "a link to /dev/null", "not a regular file (it is a device)"},
    {Fault::NoPermission, "not readable", "permission denied"},
    {Fault::Empty, "empty", "the file is empty"},
    {Fault::Text, "text", "not an icon file"},
    {Fault::CutByOneByte, "cut by one byte", "the icon file is damaged"},
    {Fault::CutInsideDirectory, "cut inside its directory", "the icon file is damaged"},
    {Fault::OversizedImageClaim, "an image claiming 4096 x 4096",
     "an image in it is larger than 256 x 256 pixels"},
    {Fault::OverFileSizeBound, "over 1 MiB", "the file is too large (over 1 MiB)"},
    {Fault::SiblingWithAnotherSuffix, "missing beside a .ico.png", "file not found"},
};

// Puts one fault in place of a pristine icon; the destructor puts the icon back.
class SpoiledIcon {
public:
    SpoiledIcon(const QString &icon, const QString &spare, Fault fault)
        : m_icon(icon), m_spare(spare)
    {
        const QByteArray pristine = readAll(icon);
        m_ok = QFile::rename(icon, spare) && spoil(fault, pristine);
    }
    ~SpoiledIcon()
    {
        std::remove(QFile::encodeName(m_icon).constData()); // a file, link, pipe or folder
        QFile::remove(m_icon + ".png");
        if (!QFile::rename(m_spare, m_icon))
            qFatal("cannot put back %s", qPrintable(m_icon));
    }
    bool ok() const { return m_ok; }

private:
    bool spoil(Fault fault, QByteArray bytes)
    {
        const QByteArray name = QFile::encodeName(m_icon);
        switch (fault) {
        case Fault::Missing:
            return true;
        case Fault::Folder:
            return QDir().mkdir(m_icon);
        case Fault::Fifo:
            return ::mkfifo(name.constData(), 0644) == 0;
        case Fault::DeviceLink:
            return ::symlink("/dev/null", name.constData()) == 0;
        case Fault::NoPermission:
            return writeFile(m_icon, bytes) && ::chmod(name.constData(), 0) == 0;
        case Fault::Empty:
            return writeFile(m_icon, {});
        case Fault::Text:
            return writeFile(m_icon, "not an icon\n");
        case Fault::CutByOneByte:
            bytes.chop(1);
            return writeFile(m_icon, bytes);
        case Fault::CutInsideDirectory:
            return writeFile(m_icon, bytes.left(20));
        case Fault::OversizedImageClaim: {
            // The first image's own header: width, then twice the height (colour and mask).
            const quint32 offset = qFromLittleEndian<quint32>(bytes.constData() + 18);
            qToLittleEndian<qint32>(4096, bytes.data() + offset + 4);
            qToLittleEndian<qint32>(2 * 4096, bytes.data() + offset + 8);
            return writeFile(m_icon, bytes);
        }
        case Fault::OverFileSizeBound:
            return writeFile(m_icon, bytes + QByteArray(1024 * 1024 + 1 - bytes.size(), '\0'));
        case Fault::SiblingWithAnotherSuffix:
            return writeFile(m_icon + ".png", pngOf(16, 16));
        }
        return false;
    }

    QString m_icon;
    QString m_spare;
    bool m_ok = false;
};

} // namespace

class tst_BuildMenu : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void menusAsTheUserSeesThem();
    void fontAfterTheBuild();
    void noTwoEnabledItemsShareAShortcut();
    void everyIconFaultStopsAtItsRow_data();
    void everyIconFaultStopsAtItsRow();
    void programFolderFaults_data();
    void programFolderFaults();
    void iconFileContents_data();
    void iconFileContents();
    void iconHoldsEverySize();
    void iconPathIsBuiltAnewAndUnchanged();

private:
    // Builds into a fresh host; on a MenuIconError checks where the build stopped.
    void checkStopsBefore(const menu::ProgramDirectory &programDirectory, int row,
                          const QString &path, const QString &reason);

    Host m_built;         // one full build, shared by the read-only checks
    Fixture m_pristine;   // the shipped icons, one spoiled at a time and put back
};

void tst_BuildMenu::initTestCase()
{
    QCOMPARE(QDir(shippedImages()).entryList({"*.ico"}).size(), 39);
    menu::BuildMenu(*m_built.zembra);
    // Open to other users, so that one of them can be denied a single file.
    const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                      QFile::ReadGroup | QFile::ReadOther;
    const auto openFolder = open | QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup |
                            QFile::ExeOther;
    QVERIFY(QFile::setPermissions(m_pristine.dir.path(), openFolder));
    QVERIFY(QFile::setPermissions(m_pristine.dir.path() + "/Images", openFolder));
    for (const QString &name : QDir(m_pristine.dir.path() + "/Images").entryList(QDir::Files))
        QVERIFY(QFile::setPermissions(m_pristine.dir.path() + "/Images/" + name, open));
    QVERIFY(QDir().mkdir(m_pristine.dir.path() + "/spare"));
}

void tst_BuildMenu::menusAsTheUserSeesThem()
{
    QStringList actual;
    outline(*m_built.zembra, m_built.zembra->menuBarWidget()->actions(), 0, 0, actual);
    const QStringList expected = testsupport::readOracleLines(QStringLiteral(EXPECTED_OUTLINE));
    QCOMPARE(actual, expected);

    // Every item is on screen exactly once, and every one is visible.
    QCOMPARE(m_built.items()->Count(), 92);
    QCOMPARE(m_built.zembra->findChildren<QAction *>().size(), 92);
    for (qint32 index = 1; index <= 92; ++index)
        QVERIFY(m_built.items()->Item(index).visible);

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

    // The name is set first, then the size, each once; the bar takes both at once.
    Host host;
    QSignalSpy spy(&host.zembra->Font(), &ZembraFont::changed);
    QSignalSpy settled(&host.zembra->Font(), &ZembraFont::settled);
    menu::BuildMenu(*host.zembra);
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy[0][0].value<ZembraFont::Attribute>(), ZembraFont::Attribute::Name);
    QCOMPARE(spy[1][0].value<ZembraFont::Attribute>(), ZembraFont::Attribute::Size);
    QCOMPARE(settled.size(), 1);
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

void tst_BuildMenu::checkStopsBefore(const menu::ProgramDirectory &programDirectory, int row,
                                     const QString &path, const QString &reason)
{
    Host host;
    try {
        menu::BuildMenu(*host.zembra, programDirectory);
        QFAIL("the build succeeded with a spoiled icon");
    } catch (const menu::MenuIconError &error) {
        QCOMPARE(error.path(), path);
        QCOMPARE(error.reason(), reason);
        const QString message = QString::fromUtf8(error.what());
        QCOMPARE(message, QStringLiteral("cannot load the menu icon \"%1\": %2").arg(path, reason));
    }
    // Exactly the rows before the failing one, as designed; the font as it was saved.
    QCOMPARE(host.items()->Count(), row - 1);
    for (int index = 1; index < row; ++index) {
        QCOMPARE(host.items()->Caption(index), m_built.items()->Caption(index));
        QCOMPARE(host.items()->Key(index), m_built.items()->Key(index));
    }
    QCOMPARE(host.zembra->Font().description(), testsupport::designedSettings().font);
}

void tst_BuildMenu::everyIconFaultStopsAtItsRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<int>("kind");

    int icons = 0;
    const auto rows = menu::menuRows();
    for (int row = 1; row <= int(rows.size()); ++row) {
        if (!rows[row - 1].icon)
            continue;
        ++icons;
        const QString icon = QString::fromUtf8(rows[row - 1].icon);
        for (int kind = 0; kind < int(std::size(kFaultKinds)); ++kind)
            QTest::addRow("row %d %s.ico %s", row, qPrintable(icon), kFaultKinds[kind].name)
                << row << icon << kind;
    }
    QCOMPARE(icons, 39);
}

void tst_BuildMenu::everyIconFaultStopsAtItsRow()
{
    QFETCH(int, row);
    QFETCH(QString, icon);
    QFETCH(int, kind);
    const FaultKind &fault = kFaultKinds[kind];

    const SpoiledIcon spoiled(m_pristine.icon(icon),
                              m_pristine.dir.path() + "/spare/" + icon + ".ico", fault.fault);
    QVERIFY(spoiled.ok());
    std::optional<ReadAsNobody> nobody;
    if (fault.fault == Fault::NoPermission) {
        nobody.emplace();
        if (geteuid() == 0 && !nobody->active)
            QSKIP("running as root and the file-system identity cannot be changed");
    }
    checkStopsBefore(m_pristine.programDirectory(), row, m_pristine.icon(icon),
                     QString::fromUtf8(fault.reason));
}

void tst_BuildMenu::programFolderFaults_data()
{
    // How the folder is made from a fresh temporary one (with a copy of the icons in it,
    // unless the case says otherwise); the reason, or "" for a build that completes.
    QTest::addColumn<std::function<QString(const QString &)>>("folder");
    QTest::addColumn<bool>("withImages");
    QTest::addColumn<QString>("path"); // relative to the folder made
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("row"); // where the build stops

    using Make = std::function<QString(const QString &)>;
    const Make same = [](const QString &dir) { return dir; };
    QTest::newRow("no Images folder") << same << false << "/Images/AddNewItem.ico"
                                      << "file not found" << 6;
    QTest::newRow("folder unknown")
        << Make([](const QString &) { return QString(); }) << true << "Images/AddNewItem.ico"
        << "the program's own folder cannot be found" << 6;
    QTest::newRow("folder not a full path")
        << Make([](const QString &) { return QStringLiteral("relative"); }) << true
        << "relative/Images/AddNewItem.ico" << "the program's folder is not a full path" << 6;
    // A name with bytes that are not UTF-8 comes back with U+FFFD and names nothing.
    QTest::newRow("folder name not valid UTF-8")
        << Make([](const QString &dir) { return dir + QStringLiteral("/bad\uFFFDname"); })
        << true << "/bad\uFFFDname/Images/AddNewItem.ico"
        << "the program's folder name is not valid UTF-8" << 6;
    QTest::newRow("folder path longer than the system allows")
        << Make([](const QString &dir) { return dir + "/" + QString(PATH_MAX, u'a'); })
        << true << "/" + QString(PATH_MAX, u'a') + "/Images/AddNewItem.ico"
        << QStringLiteral("in the program's folder, its path is longer than the system allows (%1 bytes)")
               .arg(PATH_MAX)
        << 6;
    // A real U+FFFD in a folder's name is a valid name like any other.
    QTest::newRow("folder really named with U+FFFD loads")
        << Make([](const QString &dir) {
               const QString named = dir + QStringLiteral("/ok \uFFFD folder");
               QDir().mkpath(named + "/Images");
               for (const QString &name : QDir(dir + "/Images").entryList({"*.ico"}))
                   QFile::copy(dir + "/Images/" + name, named + "/Images/" + name);
               return named;
           })
        << true << "" << "" << 0;
    // The icon's name picks the file, not the caption.
    QTest::newRow("ViewOpen missing though Open.ico is there")
        << Make([](const QString &dir) {
               QFile::remove(dir + "/Images/ViewOpen.ico");
               QFile::copy(dir + "/Images/OpenFile.ico", dir + "/Images/Open.ico");
               return dir;
           })
        << true << "/Images/ViewOpen.ico" << "file not found" << 58;
}

void tst_BuildMenu::programFolderFaults()
{
    QFETCH(std::function<QString(const QString &)>, folder);
    QFETCH(bool, withImages);
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QFETCH(int, row);

    const Fixture fixture(withImages);
    const QString dir = folder(fixture.dir.path());
    const menu::ProgramDirectory programDirectory = [dir] { return dir; };
    if (reason.isEmpty()) {
        Host host;
        menu::BuildMenu(*host.zembra, programDirectory);
        QCOMPARE(host.items()->Count(), 92);
        return;
    }
    const QString expected = path.startsWith(u'/') ? fixture.dir.path() + path : path;
    checkStopsBefore(programDirectory, row, expected, reason);
}

void tst_BuildMenu::iconFileContents_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("reason"); // "" when it loads
    QTest::addColumn<int>("images");

    const QByteArray shipped = readAll(shippedImages() + "/Print.ico");
    const QByteArray png = pngOf(32, 32);

    QTest::newRow("the shipped file") << shipped << "" << 4;
    QTest::newRow("a PNG-compressed image") << iconOf(png) << "" << 1;
    QTest::newRow("a 256 x 256 PNG image") << iconOf(pngOf(256, 256)) << "" << 1;
    QTest::newRow("a 256 x 256 bitmap image") << iconOf(bitmapOf(256, 256)) << "" << 1;
    QTest::newRow("a 257 x 256 bitmap image")
        << iconOf(bitmapOf(257, 256)) << "an image in it is larger than 256 x 256 pixels" << 0;
    QTest::newRow("a PNG image claiming 4096 x 4096")
        << iconOf(pngOf(4096, 1)) << "an image in it is larger than 256 x 256 pixels" << 0;
    QTest::newRow("33 images of 256 x 256 decode past 8 MiB")
        << iconOf(pngOf(256, 256), 33) << "its images need more than 8 MiB of memory" << 0;
    QTest::newRow("65 images") << iconOf(png, 65) << "the file lists more than 64 images" << 0;
    QTest::newRow("a cursor file") << iconOf(png, 1, 2) << "not an icon file" << 0;
    QTest::newRow("a directory of no images") << iconOf({}, 0) << "the icon file is damaged" << 0;
    QByteArray tail = iconOf(png);
    tail.replace(tail.indexOf("IEND"), 4, "XXXX");
    QTest::newRow("a PNG image with a broken end") << tail << "the icon file is damaged" << 0;
    // The directory gives the first image fewer bytes than its own header needs: the
    // decoder must not read on into the next image.
    QByteArray shortEntry = shipped;
    qToLittleEndian<quint32>(qFromLittleEndian<quint32>(shipped.constData() + 14) - 1,
                             shortEntry.data() + 14);
    QTest::newRow("an image shorter than its header says")
        << shortEntry << "the icon file is damaged" << 0;
    QByteArray past = shipped;
    qToLittleEndian<quint32>(quint32(shipped.size()), past.data() + 18);
    QTest::newRow("an image that starts at the end of the file")
        << past << "the icon file is damaged" << 0;
    QByteArray overDirectory = shipped;
    qToLittleEndian<quint32>(2, overDirectory.data() + 18);
    QTest::newRow("an image inside the directory")
        << overDirectory << "the icon file is damaged" << 0;
}

void tst_BuildMenu::iconFileContents()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);
    QFETCH(int, images);

    const Fixture fixture(false);
    QVERIFY(QDir().mkpath(fixture.dir.path() + "/Images"));
    QVERIFY(writeFile(fixture.icon("Icon"), contents));
    try {
        const Picture picture = menu::LoadMenuIcon("Icon", fixture.programDirectory());
        QVERIFY2(reason.isEmpty(), "the icon loaded");
        QCOMPARE(picture->availableSizes().size(), images);
    } catch (const menu::MenuIconError &error) {
        QCOMPARE(error.path(), fixture.icon("Icon"));
        QCOMPARE(error.reason(), reason);
    }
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
        QCOMPARE(error.reason(), "the file lists more than 64 images");
    }
}

QTEST_MAIN(tst_BuildMenu)
#include "tst_buildmenu.moc"
