#include "menu/buildmenu.h"
#include "menu/menurows.h"
#include "zembra/zembra.h"

#include "../support/oracle.h"
#include "../support/zembrahost.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QPainter>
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

// The icon the loader makes of `contents` as Images/Icon.ico of an otherwise empty program
// folder; on failure a null picture and what failed in `error`.
Picture loadIconFile(const QByteArray &contents, QString &error)
{
    const Fixture fixture(false);
    if (!QDir().mkpath(fixture.dir.path() + "/Images") ||
        !writeFile(fixture.icon("Icon"), contents)) {
        error = "cannot write " + fixture.icon("Icon");
        return {};
    }
    try {
        return menu::LoadMenuIcon("Icon", fixture.programDirectory());
    } catch (const menu::MenuIconError &loadError) {
        error = QString::fromUtf8(loadError.what());
        return {};
    }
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

// An image as an icon file stores it: its header, the colour table (for 8 bits or fewer),
// the colour rows, the mask rows. Every colour byte is `fill`; the mask is opaque unless
// `maskTransparent`.
QByteArray bitmapOf(int width, int height, int bits = 32, char fill = '\x40',
                    bool maskTransparent = false)
{
    const int colors = bits <= 8 ? 1 << bits : 0;
    const int colorRow = (width * bits + 31) / 32 * 4;
    const int maskRow = (width + 31) / 32 * 4;
    QByteArray bitmap(40 + colors * 4 + colorRow * height, fill);
    qToLittleEndian<quint32>(40, bitmap.data());
    qToLittleEndian<qint32>(width, bitmap.data() + 4);
    qToLittleEndian<qint32>(2 * height, bitmap.data() + 8);
    qToLittleEndian<quint16>(1, bitmap.data() + 12);
    qToLittleEndian<quint16>(quint16(bits), bitmap.data() + 14);
    std::fill(bitmap.begin() + 16, bitmap.begin() + 40, '\0');
    return bitmap + QByteArray(maskRow * height, maskTransparent ? '\xff' : '\0');
}

// A bitmap's 40-byte header as an icon stores it: the height doubled for the mask.
QByteArray bitmapHeader(int width, int height, int bits, quint32 compression = 0,
                        quint32 colorsUsed = 0, quint32 imageBytes = 0)
{
    QByteArray header(40, '\0');
    qToLittleEndian<quint32>(40, header.data());
    qToLittleEndian<qint32>(width, header.data() + 4);
    qToLittleEndian<qint32>(2 * height, header.data() + 8);
    qToLittleEndian<quint16>(1, header.data() + 12);
    qToLittleEndian<quint16>(quint16(bits), header.data() + 14);
    qToLittleEndian<quint32>(compression, header.data() + 16);
    qToLittleEndian<quint32>(imageBytes, header.data() + 20);
    qToLittleEndian<quint32>(colorsUsed, header.data() + 32);
    return header;
}

QByteArray littleEndian(const QList<quint32> &words)
{
    QByteArray bytes(4 * words.size(), '\0');
    for (qsizetype i = 0; i < words.size(); ++i)
        qToLittleEndian<quint32>(words[i], bytes.data() + 4 * i);
    return bytes;
}

// A bitmap of 16, 24 or 32 bits a pixel and the image it must draw. `pixel` gives, for
// each place, the value stored and the colour expected there; where that is transparent
// (alpha 0) the mask's bit is set. A colour table of `colorsUsed` entries comes between
// the masks and the pixels.
struct Drawn {
    QByteArray bitmap;
    QImage expected;
};

Drawn directBitmap(int side, int bits, quint32 compression, const QList<quint32> &masks,
                   const std::function<std::pair<quint32, QRgb>(int x, int y)> &pixel,
                   quint32 colorsUsed = 0)
{
    Drawn drawn{bitmapHeader(side, side, bits, compression, colorsUsed) + littleEndian(masks) +
                    QByteArray(4 * colorsUsed, '\x7f'),
                QImage(side, side, QImage::Format_ARGB32)};
    const int colorRow = (side * bits + 31) / 32 * 4;
    const int maskRow = (side + 31) / 32 * 4;
    QByteArray mask;
    for (int y = side - 1; y >= 0; --y) { // bottom row first
        QByteArray row(colorRow, '\0');
        QByteArray maskBits(maskRow, '\0');
        for (int x = 0; x < side; ++x) {
            const auto [value, color] = pixel(x, y);
            for (int i = 0; i < bits / 8; ++i)
                row[x * bits / 8 + i] = char(value >> (8 * i));
            if (qAlpha(color) == 0)
                maskBits[x / 8] = char(maskBits[x / 8] | (0x80 >> (x % 8)));
            drawn.expected.setPixel(x, y, color);
        }
        drawn.bitmap += row;
        mask += maskBits;
    }
    drawn.bitmap += mask;
    return drawn;
}

// A colour of `width` bits as 8 bits, rounded to the nearest.
int widened(int value, int width)
{
    return qRound(value * 255.0 / ((1 << width) - 1));
}

// An 8-bit (or 4-bit) bitmap of 16 x 16 over a palette of `colors`, every pixel colour 1
// but the one at (x, y), which is `index`; its mask opaque.
QByteArray paletteBitmap(int bits, int colors, int x, int y, int index)
{
    const int colorRow = (16 * bits + 31) / 32 * 4;
    QByteArray rows;
    for (int row = 15; row >= 0; --row) {
        QByteArray line(colorRow, bits == 8 ? '\x01' : '\x11');
        if (row == y) {
            if (bits == 8)
                line[x] = char(index);
            else if (x % 2) // the low half of a byte is the right-hand pixel
                line[x / 2] = char((line[x / 2] & 0xf0) | index);
            else
                line[x / 2] = char((line[x / 2] & 0x0f) | index << 4);
        }
        rows += line;
    }
    return bitmapHeader(16, 16, bits, 0, quint32(colors)) + QByteArray(4 * colors, '\x60') + rows +
           QByteArray(4 * 16, '\0');
}

// A run-length encoded bitmap of 16 x 16, as the format writes one: each row a run of
// one colour and an end of line, then the end of the bitmap; its mask opaque.
QByteArray runLengthBitmap(int bits)
{
    QByteArray runs;
    for (int row = 0; row < 16; ++row)
        runs += QByteArray("\x10") + char(bits == 8 ? 0x05 : 0x55) + QByteArray("\0\0", 2);
    runs += QByteArray("\0\1", 2);
    const int colors = 1 << bits;
    return bitmapHeader(16, 16, bits, bits == 8 ? 1 : 2, 0, quint32(runs.size())) +
           QByteArray(4 * colors, '\x60') + runs + QByteArray(4 * 16, '\0');
}

// A PNG of colour type 3 (palette), as ImageMagick writes for an image of few colours.
QByteArray palettePngOf(const QImage &indexed)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    indexed.save(&buffer, "PNG");
    return png;
}

// An icon file whose directory lists `count` images of the given size and depth, all
// sharing the bytes `image` unless `apart` gives each its own copy.
QByteArray iconOf(const QByteArray &image, QSize size, int count = 1, quint16 type = 1,
                  int bits = 32, bool apart = false)
{
    QByteArray icon(6 + 16 * count, '\0');
    qToLittleEndian<quint16>(type, icon.data() + 2);
    qToLittleEndian<quint16>(quint16(count), icon.data() + 4);
    for (int i = 0; i < count; ++i) {
        char *entry = icon.data() + 6 + 16 * i;
        entry[0] = char(size.width() % 256); // 256 is stored as 0
        entry[1] = char(size.height() % 256);
        qToLittleEndian<quint16>(1, entry + 4);
        qToLittleEndian<quint16>(quint16(bits), entry + 6);
        qToLittleEndian<quint32>(quint32(image.size()), entry + 8);
        qToLittleEndian<quint32>(quint32(icon.size() + (apart ? i * image.size() : 0)),
                                 entry + 12);
    }
    for (int i = 0; i < (apart ? count : 1); ++i)
        icon += image;
    return icon;
}

// The shipped file with one field of every directory entry rewritten: `at` is the byte
// within the entry, `width` 1 or 4 bytes.
QByteArray withEntries(QByteArray icon, int at, const std::function<quint32(int)> &value,
                       int width = 1)
{
    const int count = qFromLittleEndian<quint16>(icon.constData() + 4);
    for (int i = 0; i < count; ++i) {
        char *field = icon.data() + 6 + 16 * i + at;
        if (width == 1)
            *field = char(value(i));
        else
            qToLittleEndian<quint32>(value(i), field);
    }
    return icon;
}

// An icon file of several images, each its own bytes, listed as the given sizes.
QByteArray iconOfImages(const QList<std::pair<QSize, QByteArray>> &images)
{
    QByteArray icon(6 + 16 * images.size(), '\0');
    qToLittleEndian<quint16>(1, icon.data() + 2);
    qToLittleEndian<quint16>(quint16(images.size()), icon.data() + 4);
    for (qsizetype i = 0; i < images.size(); ++i) {
        const auto &[size, bytes] = images[i];
        char *entry = icon.data() + 6 + 16 * i;
        entry[0] = char(size.width() % 256);
        entry[1] = char(size.height() % 256);
        qToLittleEndian<quint16>(1, entry + 4);
        qToLittleEndian<quint16>(quint16(qFromLittleEndian<quint16>(bytes.constData() + 14)), entry + 6);
        qToLittleEndian<quint32>(quint32(bytes.size()), entry + 8);
        qToLittleEndian<quint32>(quint32(icon.size()), entry + 12);
        icon += bytes;
    }
    return icon;
}

QString sizeText(const QSize &size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

// The pixels of `pixmap` as premultiplied ARGB, as a painter blends them.
QImage premultipliedPixels(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The pixels of the picture drawn at `side` that show at all.
int shownPixels(const Picture &picture, int side)
{
    const QImage image =
        picture->pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
    int shown = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            shown += qAlpha(image.pixel(x, y)) != 0;
    return shown;
}

// A forged file: 64 entries over one image whose header says 1 x 1, each listing a size of
// its own (255 x 255 down to 255 x 192), with bytes enough behind it for Qt, which decodes
// an image at the size its entry lists: 16 MiB of pixels for a file of 263 KiB.
QByteArray manySizesOverOneImage()
{
    const QByteArray image = bitmapOf(1, 1) + QByteArray(255 * 255 * 4 + 255 * 32, '\x40');
    return withEntries(withEntries(iconOf(image, QSize(1, 1), 64), 0, [](int) { return 255; }),
                       1, [](int i) { return quint32(255 - i); });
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
    DirectoryDisagrees,
    EveryHeightOne,
    TwoImagesAtOneOffset,
    ManySizesOverOneImage,
    SizeChangesWhileRead,
};

struct FaultKind {
    Fault fault;
    const char *name;
    const char *reason;
    const char *detail = "";
};

constexpr FaultKind kFaultKinds[] = {
    {Fault::Missing, "missing", "file not found"},
    {Fault::Folder, "a folder", "it is a folder, not a file"},
    {Fault::Fifo, "a named pipe", "not a regular file (it is a named pipe)"},
    {Fault::DeviceLink, "a link to /dev/null", "not a regular file (it is a device)"},
    {Fault::NoPermission, "not readable", "permission denied"},
    {Fault::Empty, "empty", "the file is empty"},
    {Fault::Text, "text", "not an icon file"},
    {Fault::CutByOneByte, "cut by one byte", "the icon file is damaged",
     "image 4 of 4 runs past the end of the file"},
    {Fault::CutInsideDirectory, "cut inside its directory", "the icon file is damaged",
     "it ends inside its directory"},
    {Fault::OversizedImageClaim, "an image claiming 4096 x 4096",
     "an image in it is larger than 256 x 256 pixels"},
    {Fault::OverFileSizeBound, "over 1 MiB", "the file is too large (over 1 MiB)"},
    {Fault::SiblingWithAnotherSuffix, "missing beside a .ico.png", "file not found"},
    {Fault::DirectoryDisagrees, "a directory size of 203 x 1 over a 16 x 16 image",
     "the icon file is damaged", "image 1 of 4: the directory says 203 x 1 pixels, its header 16 x 16"},
    {Fault::EveryHeightOne, "every directory height 1", "the icon file is damaged",
     "image 1 of 4: the directory says 16 x 1 pixels, its header 16 x 16"},
    {Fault::TwoImagesAtOneOffset, "two images at one offset", "the icon file is damaged",
     "images 1 and 2 overlap"},
    {Fault::ManySizesOverOneImage, "64 sizes listed over one 1 x 1 image",
     "the icon file is damaged", "images 1 and 2 overlap"},
    // A file of /proc says it holds nothing and reads as more: what a file grown while
    // it is read looks like, without a race.
    {Fault::SizeChangesWhileRead, "a size that changes while it is read",
     "the icon file is damaged", "it changed while it was read"},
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
        case Fault::DirectoryDisagrees:
            bytes[6] = char(203);
            bytes[7] = 1;
            return writeFile(m_icon, bytes);
        case Fault::EveryHeightOne:
            return writeFile(m_icon, withEntries(bytes, 1, [](int) { return 1; }));
        case Fault::TwoImagesAtOneOffset:
            return writeFile(m_icon, withEntries(bytes, 12, [&](int i) {
                                 return qFromLittleEndian<quint32>(bytes.constData() + 18 +
                                                                   16 * (i == 1 ? 0 : i));
                             }, 4));
        case Fault::ManySizesOverOneImage:
            return writeFile(m_icon, manySizesOverOneImage());
        case Fault::SizeChangesWhileRead:
            return ::symlink("/proc/self/status", name.constData()) == 0;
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
    void iconDrawsEveryPixel_data();
    void iconDrawsEveryPixel();
    void iconHoldsEverySize();
    void shippedIconsDrawAsQtReadsThem();
    void iconAnswersAsQtsOwn_data();
    void iconAnswersAsQtsOwn();
    void iconPathIsBuiltAnewAndUnchanged();

private:
    // Builds into a fresh host; on a MenuIconError checks where the build stopped.
    void checkStopsBefore(const menu::ProgramDirectory &programDirectory, int row,
                          const QString &path, const QString &reason,
                          const QString &detail = {});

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
                                     const QString &path, const QString &reason,
                                     const QString &detail)
{
    Host host;
    try {
        menu::BuildMenu(*host.zembra, programDirectory);
        QFAIL("the build succeeded with a spoiled icon");
    } catch (const menu::MenuIconError &error) {
        QCOMPARE(error.path(), path);
        QCOMPARE(error.reason(), reason);
        QCOMPARE(error.detail(), detail);
        const QString message = QString::fromUtf8(error.what());
        const QString explained =
            detail.isEmpty() ? reason : QStringLiteral("%1 (%2)").arg(reason, detail);
        QCOMPARE(message, QStringLiteral("cannot load the menu icon \"%1\": %2").arg(path, explained));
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
                     QString::fromUtf8(fault.reason), QString::fromUtf8(fault.detail));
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
    QTest::newRow("Images a file, not a folder")
        << Make([](const QString &dir) {
               writeFile(dir + "/Images", "not a folder\n");
               return dir;
           })
        << false << "/Images/AddNewItem.ico" << "\"Images\" is not a folder" << 6;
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
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("images");     // the sizes it holds, when it loads
    QTest::addColumn<int>("shownAt16");  // pixels showing at 16 px; -1 for any but none

    const QByteArray shipped = readAll(shippedImages() + "/Print.ico");
    const QByteArray png = pngOf(32, 32);
    const QSize size32(32, 32);
    const QString damaged = QStringLiteral("the icon file is damaged");

    QTest::newRow("the shipped file") << shipped << "" << "" << 4 << -1;
    QTest::newRow("a PNG-compressed image") << iconOf(png, size32) << "" << "" << 1 << 256;
    QTest::newRow("a 256 x 256 PNG image")
        << iconOf(pngOf(256, 256), QSize(256, 256)) << "" << "" << 1 << 256;
    QTest::newRow("a 256 x 256 bitmap image")
        << iconOf(bitmapOf(256, 256), QSize(256, 256)) << "" << "" << 1 << 256;
    QTest::newRow("a 1-bit bitmap")
        << iconOf(bitmapOf(16, 16, 1, '\x5a'), QSize(16, 16), 1, 1, 1) << "" << "" << 1 << 256;
    QTest::newRow("an 8-bit bitmap")
        << iconOf(bitmapOf(24, 24, 8, '\x01'), QSize(24, 24), 1, 1, 8) << "" << "" << 1 << 256;
    // Its alpha is not used, as the format's older readers do: the opaque mask shows it all.
    QTest::newRow("a 32-bit bitmap with alpha 0 throughout is drawn through its mask")
        << iconOf(bitmapOf(16, 16, 32, '\0'), QSize(16, 16)) << "" << "" << 1 << 256;
    QTest::newRow("a 32-bit bitmap with alpha 0 throughout and a transparent mask")
        << iconOf(bitmapOf(16, 16, 32, '\0', true), QSize(16, 16)) << damaged
        << "image 1 of 1 shows nothing: all of it is transparent" << 0 << 0;
    QTest::newRow("an 8-bit bitmap with a transparent mask")
        << iconOf(bitmapOf(16, 16, 8, '\x01', true), QSize(16, 16), 1, 1, 8) << damaged
        << "image 1 of 1 shows nothing: all of it is transparent" << 0 << 0;
    QTest::newRow("a 257 x 256 bitmap image")
        << iconOf(bitmapOf(257, 256), QSize(257, 256))
        << "an image in it is larger than 256 x 256 pixels" << "" << 0 << 0;
    QTest::newRow("a PNG image claiming 4096 x 4096")
        << iconOf(pngOf(4096, 1), QSize(256, 1)) << "an image in it is larger than 256 x 256 pixels"
        << "" << 0 << 0;
    QTest::newRow("33 images of 256 x 256 decode past 8 MiB")
        << iconOf(pngOf(256, 256), QSize(256, 256), 33, 1, 32, true)
        << "its images need more than 8 MiB of memory" << "" << 0 << 0;
    QTest::newRow("64 sizes listed over one 1 x 1 image")
        << manySizesOverOneImage() << damaged << "images 1 and 2 overlap" << 0 << 0;
    QTest::newRow("65 images")
        << iconOf(png, size32, 65) << "the file lists more than 64 images" << "" << 0 << 0;
    QTest::newRow("a cursor file") << iconOf(png, size32, 1, 2) << "not an icon file" << "" << 0 << 0;
    QTest::newRow("a directory of no images")
        << iconOf({}, size32, 0) << damaged << "it lists no images" << 0 << 0;
    QByteArray tail = iconOf(png, size32);
    tail.replace(tail.indexOf("IEND"), 4, "XXXX");
    QTest::newRow("a PNG image with a broken end")
        << tail << damaged << "image 1 of 1 does not decode" << 0 << 0;

    // The directory and the image's own header disagree. Qt would decode the size the
    // directory lists and read the pixels by the header.
    QTest::newRow("a size in the directory that its header does not have")
        << iconOf(bitmapOf(16, 16), QSize(203, 1)) << damaged
        << "image 1 of 1: the directory says 203 x 1 pixels, its header 16 x 16" << 0 << 0;
    QTest::newRow("every height in the directory 1")
        << withEntries(shipped, 1, [](int) { return 1; }) << damaged
        << "image 1 of 4: the directory says 16 x 1 pixels, its header 16 x 16" << 0 << 0;
    // The directory's size and depth are advisory for a PNG image: its own header decides.
    QTest::newRow("a PNG's own size, not the directory's, decides")
        << iconOf(png, QSize(48, 48), 1, 1, 8) << "" << "" << 1 << 256;
    QTest::newRow("a depth in the directory that its header does not have")
        << withEntries(shipped, 6, [](int) { return 8; }, 1) << damaged
        << "image 1 of 4: the directory says 8 bits per pixel, its header 32" << 0 << 0;
    QByteArray undoubled = iconOf(bitmapOf(16, 16), QSize(16, 16));
    qToLittleEndian<qint32>(16, undoubled.data() + 22 + 8);
    QTest::newRow("a bitmap whose height does not count its mask")
        << undoubled << damaged
        << "image 1 of 1: the directory says 16 x 16 pixels, its header 16 x 8" << 0 << 0;
    // Thin enough that scaled to fit 16 x 16 it is less than a pixel high.
    QTest::newRow("an image too thin to draw at 16 px")
        << iconOf(pngOf(48, 1), QSize(48, 1)) << damaged
        << "it draws nothing at 16 x 16 pixels" << 0 << 0;
    // Qt never draws an image larger than it is: at 16 px these would be specks.
    QTest::newRow("64 images of 1 x 1")
        << iconOf(bitmapOf(1, 1), QSize(1, 1), 64, 1, 32, true)
        << "its images are too small: at 16 x 16 pixels it draws only 1 x 1" << "" << 0 << 0;
    QTest::newRow("an image of 15 x 15")
        << iconOf(pngOf(15, 15), QSize(15, 15))
        << "its images are too small: at 16 x 16 pixels it draws only 15 x 15" << "" << 0 << 0;
    QTest::newRow("an image 16 px wide and 1 px high fills the width at 16 px")
        << iconOf(pngOf(16, 1), QSize(16, 1)) << "" << "" << 1 << 16;

    // Compression and colour masks.
    const QString unsupported = QStringLiteral("compressed bitmaps are not supported");
    QTest::newRow("an RLE8 bitmap")
        << iconOf(runLengthBitmap(8), QSize(16, 16), 1, 1, 8) << unsupported
        << "image 1 of 1 is compressed with RLE8" << 0 << 0;
    QTest::newRow("an RLE4 bitmap")
        << iconOf(runLengthBitmap(4), QSize(16, 16), 1, 1, 4) << unsupported
        << "image 1 of 1 is compressed with RLE4" << 0 << 0;
    QByteArray unknownCompression = bitmapOf(16, 16);
    qToLittleEndian<quint32>(7, unknownCompression.data() + 16);
    QTest::newRow("a compression the format does not know")
        << iconOf(unknownCompression, QSize(16, 16)) << damaged
        << "image 1 of 1: an unknown compression (7)" << 0 << 0;
    // Bit fields as the header says, but the masks left out: the image is short by them.
    QByteArray unmasked = bitmapOf(16, 16);
    qToLittleEndian<quint32>(3, unmasked.data() + 16);
    QTest::newRow("32-bit bit fields without their masks")
        << iconOf(unmasked, QSize(16, 16)) << damaged
        << "image 1 of 1: its header calls for colour masks that are not there" << 0 << 0;
    QByteArray unmasked16 = bitmapOf(16, 16, 16);
    qToLittleEndian<quint32>(6, unmasked16.data() + 16);
    QTest::newRow("16-bit bit fields without their four masks")
        << iconOf(unmasked16, QSize(16, 16), 1, 1, 16) << damaged
        << "image 1 of 1: its header calls for colour masks that are not there" << 0 << 0;
    QTest::newRow("32-bit bit fields with their masks but cut short")
        << iconOf(bitmapHeader(16, 16, 32, 3) + littleEndian({0xff, 0xff00, 0xff0000}) +
                      unmasked.mid(40).chopped(1),
                  QSize(16, 16))
        << damaged << "image 1 of 1 is cut short" << 0 << 0;
    const auto withMasks = [](const QList<quint32> &masks) {
        const QByteArray plain = bitmapOf(16, 16);
        return iconOf(bitmapHeader(16, 16, 32, masks.size() == 4 ? 6 : 3) + littleEndian(masks) +
                          plain.mid(40),
                      QSize(16, 16));
    };
    QTest::newRow("32-bit bit fields whose masks are zero")
        << withMasks({0, 0, 0}) << damaged
        << "image 1 of 1: its colour masks (0x00000000, 0x00000000, 0x00000000) are not "
           "separate runs of bits"
        << 0 << 0;
    QTest::newRow("32-bit bit fields whose masks overlap")
        << withMasks({0x00ffff00, 0x0000ffff, 0x000000ff}) << damaged
        << "image 1 of 1: its colour masks (0x00ffff00, 0x0000ffff, 0x000000ff) are not "
           "separate runs of bits"
        << 0 << 0;
    QTest::newRow("32-bit bit fields whose alpha mask overlaps green")
        << withMasks({0x00ff0000, 0x0000ff00, 0x000000ff, 0xff00ff00}) << damaged
        << "image 1 of 1: its colour masks (0x00ff0000, 0x0000ff00, 0x000000ff, 0xff00ff00) are "
           "not separate runs of bits"
        << 0 << 0;
    QByteArray fieldsAt8 = bitmapOf(16, 16, 8, '\x01');
    qToLittleEndian<quint32>(3, fieldsAt8.data() + 16);
    QTest::newRow("bit fields at 8 bits per pixel")
        << iconOf(fieldsAt8, QSize(16, 16), 1, 1, 8) << damaged
        << "image 1 of 1: colour masks for 8 bits per pixel" << 0 << 0;

    // A pixel whose colour is not in the palette. Qt would draw it transparent.
    QTest::newRow("an 8-bit bitmap with a colour past its palette")
        << iconOf(paletteBitmap(8, 16, 3, 5, 200), QSize(16, 16), 1, 1, 8) << damaged
        << "image 1 of 1: a pixel's colour index, 200, is past the end of its palette of 16 colours"
        << 0 << 0;
    QTest::newRow("a 4-bit bitmap with a colour past its palette in a byte's low half")
        << iconOf(paletteBitmap(4, 4, 7, 0, 9), QSize(16, 16), 1, 1, 4) << damaged
        << "image 1 of 1: a pixel's colour index, 9, is past the end of its palette of 4 colours"
        << 0 << 0;
    QTest::newRow("a 4-bit bitmap that uses its whole palette of 4")
        << iconOf(paletteBitmap(4, 4, 7, 0, 3), QSize(16, 16), 1, 1, 4) << "" << "" << 1 << 256;

    // Where the images lie.
    QTest::newRow("two images at the same offset")
        << withEntries(shipped, 12, [&](int i) {
               return qFromLittleEndian<quint32>(shipped.constData() + 18 + 16 * (i == 1 ? 0 : i));
           }, 4)
        << damaged << "images 1 and 2 overlap" << 0 << 0;
    // The directory gives the first image fewer bytes than its own header needs: the
    // decoder must not read on into the next image.
    QByteArray shortEntry = shipped;
    qToLittleEndian<quint32>(qFromLittleEndian<quint32>(shipped.constData() + 14) - 1,
                             shortEntry.data() + 14);
    QTest::newRow("an image shorter than its header says")
        << shortEntry << damaged << "image 1 of 4 is cut short" << 0 << 0;
    QByteArray past = shipped;
    qToLittleEndian<quint32>(quint32(shipped.size()), past.data() + 18);
    QTest::newRow("an image that starts at the end of the file")
        << past << damaged << "image 1 of 4 runs past the end of the file" << 0 << 0;
    QByteArray overDirectory = shipped;
    qToLittleEndian<quint32>(2, overDirectory.data() + 18);
    QTest::newRow("an image inside the directory")
        << overDirectory << damaged << "image 1 of 4 starts inside the directory" << 0 << 0;
}

void tst_BuildMenu::iconFileContents()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);
    QFETCH(QString, detail);
    QFETCH(int, images);
    QFETCH(int, shownAt16);

    const Fixture fixture(false);
    QVERIFY(QDir().mkpath(fixture.dir.path() + "/Images"));
    QVERIFY(writeFile(fixture.icon("Icon"), contents));
    try {
        const Picture picture = menu::LoadMenuIcon("Icon", fixture.programDirectory());
        QVERIFY2(reason.isEmpty(), "the icon loaded");
        QCOMPARE(picture->availableSizes().size(), images);
        // Whatever it holds, it draws at every size a menu asks for.
        for (const int side : {16, 24, 32, 48})
            QVERIFY2(shownPixels(picture, side) > 0, qPrintable(QString::number(side)));
        if (shownAt16 >= 0)
            QCOMPARE(shownPixels(picture, 16), shownAt16);
    } catch (const menu::MenuIconError &error) {
        QCOMPARE(error.path(), fixture.icon("Icon"));
        QCOMPARE(error.reason(), reason);
        QCOMPARE(error.detail(), detail);
    }
}

void tst_BuildMenu::iconDrawsEveryPixel_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QImage>("expected");

    // Colours that differ in every pixel, so that a shift or a swap shows.
    const auto bitFields32 = directBitmap(16, 32, 3, {0x000000ff, 0x0000ff00, 0x00ff0000},
                                          [](int x, int y) {
        const int r = x * 16, g = y * 16, b = (x + y) * 8, a = 0x40 + x * 8 + y;
        return std::pair{quint32(r | g << 8 | b << 16 | a << 24), qRgba(r, g, b, a)};
    });
    QTest::newRow("32-bit bit fields in blue, green, red order, alpha in the fourth byte")
        << iconOf(bitFields32.bitmap, QSize(16, 16)) << bitFields32.expected;
    // The masks use the fourth byte: no alpha, so the mask decides.
    const auto tenBits = directBitmap(16, 32, 3, {0x3ff00000, 0x000ffc00, 0x000003ff},
                                      [](int x, int y) {
        const int r = x * 64 + y, g = y * 64 + 3, b = 1023 - x * 60;
        return std::pair{quint32(r << 20 | g << 10 | b),
                         x == y ? qRgba(0, 0, 0, 0) : qRgb(r >> 2, g >> 2, b >> 2)};
    });
    QTest::newRow("32-bit bit fields of 10 bits a colour, drawn through the mask")
        << iconOf(tenBits.bitmap, QSize(16, 16)) << tenBits.expected;
    const auto alphaFields = directBitmap(16, 32, 6, {0xff000000, 0x00ff0000, 0x0000ff00, 0x000000ff},
                                          [](int x, int y) {
        const int r = x * 16, g = y * 16, b = 255 - x * 16, a = 0xff - y * 8;
        return std::pair{quint32(r << 24 | g << 16 | b << 8 | a), qRgba(r, g, b, a)};
    });
    QTest::newRow("32-bit bit fields with a fourth mask for alpha in the low byte")
        << iconOf(alphaFields.bitmap, QSize(16, 16)) << alphaFields.expected;
    const auto fields565 = directBitmap(16, 16, 3, {0xf800, 0x07e0, 0x001f}, [](int x, int y) {
        const int r = x * 2, g = y * 4, b = x + y;
        return std::pair{quint32(r << 11 | g << 5 | b),
                         x == 15 - y ? qRgba(0, 0, 0, 0)
                                     : qRgb(widened(r, 5), widened(g, 6), widened(b, 5))};
    });
    QTest::newRow("16-bit bit fields of 5, 6 and 5 bits")
        << iconOf(fields565.bitmap, QSize(16, 16), 1, 1, 16) << fields565.expected;
    // Without masks: 5 bits a colour, the top bit unused (set here in every other column).
    const auto plain555 = directBitmap(16, 16, 0, {}, [](int x, int y) {
        const int r = x * 2, g = y * 2, b = 31 - x;
        return std::pair{quint32((x % 2) << 15 | r << 10 | g << 5 | b),
                         x == y ? qRgba(0, 0, 0, 0)
                                : qRgb(widened(r, 5), widened(g, 5), widened(b, 5))};
    });
    QTest::newRow("16-bit without masks, 5 bits a colour")
        << iconOf(plain555.bitmap, QSize(16, 16), 1, 1, 16) << plain555.expected;
    // A width whose rows need padding to 4 bytes, and a colour table to skip.
    const auto table24 = directBitmap(17, 24, 0, {}, [](int x, int y) {
        const int r = x * 15, g = y * 15, b = (x * y) % 256;
        return std::pair{quint32(b | g << 8 | r << 16),
                         x == y ? qRgba(0, 0, 0, 0) : qRgb(r, g, b)};
    }, 3);
    QTest::newRow("24-bit with a colour table before its pixels, rows padded")
        << iconOf(table24.bitmap, QSize(17, 17), 1, 1, 24) << table24.expected;
    // 289 pixels, and alpha only in the last one stored (the top row's last): drawn by its
    // alpha, not through the mask, which shows every pixel.
    const auto lastAlpha = directBitmap(17, 32, 0, {}, [](int x, int y) {
        const bool last = x == 16 && y == 0;
        return std::pair{quint32(last ? 0x80204060 : 0x00204060),
                         last ? qRgba(0x20, 0x40, 0x60, 0x80) : qRgba(0, 0, 0, 0)};
    });
    QTest::newRow("32-bit whose one pixel with alpha is the last stored")
        << iconOf(lastAlpha.bitmap, QSize(17, 17)) << lastAlpha.expected;
    // And only in the first one stored (the bottom row's first), read last.
    const auto firstAlpha = directBitmap(17, 32, 0, {}, [](int x, int y) {
        const bool first = x == 0 && y == 16;
        return std::pair{quint32(first ? 0x80204060 : 0x00204060),
                         first ? qRgba(0x20, 0x40, 0x60, 0x80) : qRgba(0, 0, 0, 0)};
    });
    QTest::newRow("32-bit whose one pixel with alpha is the first stored")
        << iconOf(firstAlpha.bitmap, QSize(17, 17)) << firstAlpha.expected;

    // ImageMagick lists 32 bits in the directory for a PNG of a palette of 1 bit.
    QImage indexed(16, 16, QImage::Format_Mono);
    indexed.setColorTable({qRgb(0x20, 0x80, 0x80), qRgb(0xf0, 0xe0, 0x10)});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            indexed.setPixel(x, y, (x * y + x) % 3 == 0);
    const QByteArray palettePng = palettePngOf(indexed);
    QCOMPARE(int(palettePng[25]), 3); // colour type: palette
    QCOMPARE(int(palettePng[24]), 1); // bit depth
    QTest::newRow("a palette PNG whose directory says 32 bits")
        << iconOf(palettePng, QSize(16, 16), 1, 1, 32)
        << indexed.convertToFormat(QImage::Format_ARGB32);
}

// Each image as it is drawn at its own size, compared pixel by pixel with what it holds.
void tst_BuildMenu::iconDrawsEveryPixel()
{
    QFETCH(QByteArray, contents);
    QFETCH(QImage, expected);

    QString error;
    const Picture picture = loadIconFile(contents, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(picture->availableSizes(), QList<QSize>{expected.size()});
    const auto premultiplied = [](const QImage &image) {
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const QImage drawn = premultiplied(picture->pixmap(expected.size()).toImage());
    const QImage want = premultiplied(expected);
    QCOMPARE(drawn.size(), want.size());
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if (drawn.pixel(x, y) != want.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, not %4")
                                     .arg(x).arg(y)
                                     .arg(drawn.pixel(x, y), 8, 16, QLatin1Char('0'))
                                     .arg(want.pixel(x, y), 8, 16, QLatin1Char('0'))));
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

void tst_BuildMenu::shippedIconsDrawAsQtReadsThem()
{
    // The loader decodes 32-bit images itself; every pixel must be what Qt's own icon
    // reader makes of them.
    const auto premultiplied = [](const QImage &image) {
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    for (const QString &file : QDir(shippedImages()).entryList({"*.ico"})) {
        const Picture picture = menu::LoadMenuIcon(file.chopped(4));
        QImageReader reader(shippedImages() + "/" + file, "ico");
        QCOMPARE(reader.imageCount(), 4);
        for (int i = 0; i < reader.imageCount(); ++i) {
            QVERIFY(reader.jumpToImage(i));
            const QImage expected = premultiplied(reader.read());
            QVERIFY2(!expected.isNull(), qPrintable(file));
            const QImage drawn = premultiplied(picture->pixmap(expected.size()).toImage());
            QVERIFY2(drawn == expected, qPrintable(QStringLiteral("%1 at %2 px")
                                                       .arg(file).arg(expected.width())));
        }
    }
}

void tst_BuildMenu::iconAnswersAsQtsOwn_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("the shipped Print icon") << readAll(shippedImages() + "/Print.ico");
    // Sizes Qt picks between by area, and one scaled to fit a square.
    QTest::newRow("a wide image beside two squares")
        << iconOfImages({{{16, 16}, bitmapOf(16, 16, 32, '\x30')},
                         {{48, 24}, bitmapOf(48, 24, 32, '\x60')},
                         {{22, 22}, bitmapOf(22, 22, 32, '\x90')}});
    // Qt keeps one image of a size, the later one, in the earlier one's place; of two of
    // the same area it takes the later.
    QTest::newRow("two images of one size, two of one area")
        << iconOfImages({{{16, 16}, bitmapOf(16, 16, 32, '\x30')},
                         {{32, 8}, bitmapOf(32, 8, 32, '\x50')},
                         {{16, 16}, bitmapOf(16, 16, 32, '\x70')},
                         {{16, 16}, bitmapOf(16, 16, 32, '\xa0')}});
    // Images Qt's readers decode (at load) beside ones the loader decodes (when drawn).
    QTest::newRow("palette and direct bitmaps")
        << iconOfImages({{{16, 16}, paletteBitmap(8, 256, 3, 3, 7)},
                         {{24, 24}, bitmapOf(24, 24, 32, '\x50')},
                         {{32, 32}, bitmapOf(32, 32, 24, '\x50')}});
}

// The loader's icon makes no pixmap before one is asked for, but answers everything as the
// icon Qt makes of the same images does: its sizes, the size it draws at for any request,
// mode and state, its pixmaps, its painting at a device ratio of 1 and 2, its stream, and
// what a program adds to a copy of it.
void tst_BuildMenu::iconAnswersAsQtsOwn()
{
    QFETCH(QByteArray, contents);
    QString error;
    const Picture picture = loadIconFile(contents, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Qt's own: every image the loader reads, as it reads it, added in the file's order.
    QIcon qts;
    {
        QBuffer buffer(&contents);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "ico");
        for (int i = 0; i < reader.imageCount(); ++i) {
            QVERIFY(reader.jumpToImage(i));
            QImage image = reader.read();
            QVERIFY(!image.isNull());
            qts.addPixmap(QPixmap::fromImage(image));
        }
    }

    const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected};
    const QIcon::State states[] = {QIcon::Off, QIcon::On};
    const auto sameSizes = [&](const QIcon &ours, const QIcon &theirs) {
        QCOMPARE(ours.isNull(), theirs.isNull());
        for (const QIcon::Mode mode : modes) {
            for (const QIcon::State state : states) {
                QCOMPARE(ours.availableSizes(mode, state), theirs.availableSizes(mode, state));
                for (int w = 1; w <= 64; ++w)
                    for (int h = 1; h <= 64; ++h)
                        if (ours.actualSize(QSize(w, h), mode, state) !=
                            theirs.actualSize(QSize(w, h), mode, state))
                            QFAIL(qPrintable(QStringLiteral("at %1 x %2 (mode %3, state %4) it draws %5, Qt's %6")
                                                 .arg(w).arg(h).arg(int(mode)).arg(int(state))
                                                 .arg(sizeText(ours.actualSize(QSize(w, h), mode, state)),
                                                      sizeText(theirs.actualSize(QSize(w, h), mode, state)))));
            }
        }
    };
    const auto samePixels = [&](const QIcon &ours, const QIcon &theirs) {
        for (const QIcon::Mode mode : modes) {
            for (const int side : {8, 16, 20, 24, 30, 32, 40, 48, 64}) {
                for (const qreal ratio : {1.0, 2.0}) {
                    const QPixmap mine = ours.pixmap(QSize(side, side), ratio, mode);
                    const QPixmap qt = theirs.pixmap(QSize(side, side), ratio, mode);
                    QCOMPARE(mine.devicePixelRatio(), qt.devicePixelRatio());
                    QVERIFY2(premultipliedPixels(mine) == premultipliedPixels(qt),
                             qPrintable(QStringLiteral("%1 px at %2").arg(side).arg(ratio)));
                }
            }
        }
        for (const qreal ratio : {1.0, 2.0}) {
            QImage mine(QSize(70, 50) * ratio, QImage::Format_ARGB32_Premultiplied);
            mine.setDevicePixelRatio(ratio);
            mine.fill(Qt::transparent);
            QImage qt = mine;
            {
                QPainter painter(&mine);
                ours.paint(&painter, QRect(3, 2, 33, 21));
            }
            {
                QPainter painter(&qt);
                theirs.paint(&painter, QRect(3, 2, 33, 21));
            }
            QVERIFY2(mine == qt, qPrintable(QStringLiteral("painted at %1").arg(ratio)));
        }
    };

    sameSizes(*picture, qts); // before a single pixmap is made
    samePixels(*picture, qts);
    if (QTest::currentTestFailed())
        return;

    QByteArray streamed;
    {
        QDataStream out(&streamed, QIODevice::WriteOnly);
        out << *picture;
    }
    QIcon back;
    QDataStream in(streamed);
    in >> back;
    sameSizes(back, qts);
    samePixels(back, qts);
    if (QTest::currentTestFailed())
        return;

    // A copy a program adds to is its own, and the loaded icon stays as it was.
    QIcon copy = *picture;
    QIcon qtsCopy = qts;
    QPixmap added(40, 20);
    added.fill(Qt::red);
    copy.addPixmap(added, QIcon::Disabled);
    qtsCopy.addPixmap(added, QIcon::Disabled);
    sameSizes(copy, qtsCopy);
    samePixels(copy, qtsCopy);
    sameSizes(*picture, qts);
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
    // A name outside ASCII finds its own file, given in UTF-16 or in UTF-8.
    QVERIFY(QFile::copy(fixture.icon("Print"), fixture.icon(QStringLiteral("Dr\u00fccken"))));
    QVERIFY(menu::LoadMenuIcon(QStringLiteral("Dr\u00fccken"), fixture.programDirectory()));
    QVERIFY(menu::LoadMenuIcon("Dr\xc3\xbc" "cken", fixture.programDirectory()));

    // A forged header claiming 65,535 images is refused before any of them is looked at.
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
        menu::LoadMenuIcon("Forged", fixture.programDirectory());
        QFAIL("a file claiming 65,535 images loaded");
    } catch (const menu::MenuIconError &error) {
        QCOMPARE(error.path(), fixture.icon("Forged"));
        QCOMPARE(error.reason(), "the file lists more than 64 images");
    }
}

QTEST_MAIN(tst_BuildMenu)
#include "tst_buildmenu.moc"
