// The committed application icon: the .ico read byte by byte and by Qt, and the theme PNGs.

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include <optional>

namespace {

const QString kIconDir = QStringLiteral(ZEMBRA_APP_ICON_DIR);
const QString kIcoPath = kIconDir + QStringLiteral("/zembra-demo.ico");

// QRgb is laid out as alpha, red, green, blue. The alpha of ff matches what qRgb() gives the
// decoded palette, so the two compare directly.
constexpr QRgb kBlack = 0xff000000, kWhite = 0xffffffff, kCyan = 0xff00ffff,
               kGrey = 0xff808080;

// Pads to eight digits so that alpha shows in failure messages: kCyan gives #ff00ffff and a clear
// pixel #00000000.
QString hex(QRgb colour)
{
    return QStringLiteral("#%1").arg(colour, 8, 16, QLatin1Char('0'));
}

// A QSet has no fixed order, so the names are sorted; equal sets then give equal lists, and a
// failed comparison names a colour that differs.
QStringList names(const QSet<QRgb> &colours)
{
    QStringList list;
    for (const QRgb colour : colours)
        list.append(hex(colour));
    list.sort();
    return list;
}

// Reads a little-endian number of up to four bytes, working from the last byte down. Bytes 20 00
// with width 2 give 0, then 0x20, which is 32. The quint8 cast stops a signed char from spreading
// its sign bit. The caller must keep at + width inside the array.
quint32 le(const QByteArray &bytes, qsizetype at, int width)
{
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// The fields follow the order of the 16 bytes on disk, four of one byte, two of two and two of
// four, and directory() fills them by position, so reordering them breaks it.
struct DirectoryEntry {
    int width, height, colours, reserved, planes, bitCount;
    quint32 size, offset;
};

// One classic icon image, decoded from its bytes: top row first.
struct BitmapImage {
    quint32 headerSize, width, height, planes, bitCount, compression;
    QList<QRgb> palette;
    // This list and the next share one order, with pixel (x, y) at y * width + x. Both stay empty
    // when the bitmaps would run past the end of the file.
    QList<int> indices;     // palette index per pixel
    QList<bool> transparent; // the AND mask per pixel
    qsizetype bytesUsed;     // header, palette and both bitmaps
};

// Bytes in one bitmap row, which is padded to a multiple of 32 bits. A 32 pixel row at 4 bits
// takes 16 bytes; a 16 pixel row at 1 bit still takes 4, although 2 would hold its pixels.
qsizetype stride(int width, int bitsPerPixel)
{
    return qsizetype((width * bitsPerPixel + 31) / 32) * 4;
}

// An empty optional means the file could not be opened; a file with nothing in it gives an empty
// array instead.
std::optional<QByteArray> readIco()
{
    QFile file(kIcoPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QList<DirectoryEntry> directory(const QByteArray &ico)
{
    QList<DirectoryEntry> entries;
    const int count = int(le(ico, 4, 2));
    // The six header bytes come first, then 16 per entry. The loop stops at the end of the file
    // even if the count promises more, so the result can be shorter than the count and callers
    // check its size.
    for (int i = 0; i < count && 6 + 16 * (i + 1) <= ico.size(); ++i) {
        const qsizetype at = 6 + 16 * i;
        entries.append({int(quint8(ico.at(at))), int(quint8(ico.at(at + 1))),
                        int(quint8(ico.at(at + 2))), int(quint8(ico.at(at + 3))),
                        int(le(ico, at + 4, 2)), int(le(ico, at + 6, 2)), le(ico, at + 8, 4),
                        le(ico, at + 12, 4)});
    }
    return entries;
}

// Reads the image an entry points at; the caller has checked that it lies in the file.
BitmapImage decode(const QByteArray &ico, const DirectoryEntry &entry)
{
    const qsizetype base = entry.offset;
    BitmapImage image{le(ico, base, 4),      le(ico, base + 4, 4),  le(ico, base + 8, 4),
                      le(ico, base + 12, 2), le(ico, base + 14, 2), le(ico, base + 16, 4),
                      {}, {}, {}, 0};
    const int bpp = int(image.bitCount);
    const int size = int(image.width);
    qsizetype at = base + image.headerSize;
    // A palette entry is stored as blue, green, red and a spare byte, hence the reversed order.
    // There are 2 entries at 1 bit and 16 at 4 bits, and afterwards at points to the colour
    // bitmap.
    for (int i = 0; i < (1 << bpp); ++i, at += 4)
        image.palette.append(qRgb(quint8(ico.at(at + 2)), quint8(ico.at(at + 1)),
                                  quint8(ico.at(at))));
    const qsizetype colourBytes = stride(size, bpp) * size;
    const qsizetype maskBytes = stride(size, 1) * size;
    // For 32 pixels at 1 bit this is 40 + 8 for header and palette, 128 for colours and 128 for
    // the mask, 304 in all. At 4 bits it is 40 + 64 + 512 + 128, or 744.
    image.bytesUsed = at - base + colourBytes + maskBytes;
    // Without this the loops below would read past the end. The early return leaves indices empty,
    // which the count check in images() catches.
    if (base + image.bytesUsed > ico.size())
        return image;
    const qsizetype colourAt = at, maskAt = at + colourBytes;
    for (int row = 0; row < size; ++row) {
        const int line = size - 1 - row; // bitmaps are stored bottom row first
        for (int column = 0; column < size; ++column) {
            const int bit = column * bpp;
            const quint8 byte = quint8(ico.at(colourAt + line * stride(size, bpp) + bit / 8));
            // The leftmost pixel sits in the highest bits of its byte. At 4 bits, column 2 starts
            // at bit 8 and is shifted by 4, the high half of byte 1; column 3 starts at bit 12 and
            // is shifted by 0, the low half.
            image.indices.append((byte >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1));
            const quint8 maskByte =
                quint8(ico.at(maskAt + line * stride(size, 1) + column / 8));
            image.transparent.append((maskByte >> (7 - column % 8)) & 1);
        }
    }
    return image;
}

} // namespace

class TestAppIcon : public QObject {
    Q_OBJECT

private slots:
    // QTest runs the slots in the order declared here, and a slot ending in _data supplies the
    // rows for the one it is named after.
    void directoryHoldsThreeImagesInTheFile();
    void images_data();
    void images();
    void icotoolAgrees();
    void themePngs_data();
    void themePngs();
};

void TestAppIcon::directoryHoldsThreeImagesInTheFile()
{
    const auto ico = readIco();
    QVERIFY2(ico, qPrintable(kIcoPath + QStringLiteral(" cannot be read")));
    QVERIFY(ico->size() >= 6);
    QCOMPARE(le(*ico, 0, 2), 0u);
    QCOMPARE(le(*ico, 2, 2), 1u); // an icon, not a cursor
    QCOMPARE(le(*ico, 4, 2), 3u);

    // Each image lies after the directory, inside the file, and apart from the others.
    const QList<DirectoryEntry> entries = directory(*ico);
    // The header's count alone does not prove this, since directory() drops entries that the file
    // is too short to hold.
    QCOMPARE(entries.size(), 3);
    // The first free byte, 54 at the start. It moves to the end of each image in turn, so the
    // images must also be stored in directory order.
    quint32 end = 6 + 16 * 3;
    for (const DirectoryEntry &entry : entries) {
        QVERIFY2(entry.offset >= end, "an image overlaps the directory or the one before it");
        QVERIFY(entry.size > 0);
        end = entry.offset + entry.size;
    }
    // The last image has to finish exactly at the end of the file, with no bytes left over.
    QCOMPARE(qsizetype(end), ico->size());
}

void TestAppIcon::images_data()
{
    // The column names and types must match the QFETCH lines in images(). The index counts from 0,
    // in directory order.
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("bitsPerPixel");
    QTest::addColumn<QSet<QRgb>>("opaqueColours");

    QTest::newRow("first: 32 px, 2 colours, black outline on white")
        << 0 << 32 << 1 << QSet<QRgb>{kBlack, kWhite};
    QTest::newRow("second: 32 px, 16 colours, outline, cyan title, grey shadow")
        << 1 << 32 << 4 << QSet<QRgb>{kBlack, kWhite, kCyan, kGrey};
    QTest::newRow("third: 16 px, 16 colours, outline, cyan title, grey shadow")
        << 2 << 16 << 4 << QSet<QRgb>{kBlack, kWhite, kCyan, kGrey};
}

void TestAppIcon::images()
{
    QFETCH(int, index);
    QFETCH(int, size);
    QFETCH(int, bitsPerPixel);
    QFETCH(QSet<QRgb>, opaqueColours);

    const auto ico = readIco();
    QVERIFY(ico);
    const QList<DirectoryEntry> entries = directory(*ico);
    QVERIFY(index < entries.size());
    const DirectoryEntry &entry = entries.at(index);
    QCOMPARE(entry.width, size);
    QCOMPARE(entry.height, size);
    QCOMPARE(entry.colours, 1 << bitsPerPixel);
    QCOMPARE(entry.reserved, 0);
    QCOMPARE(entry.planes, 1);
    QCOMPARE(entry.bitCount, bitsPerPixel);
    // decode() reads the header fields without checking, so those 40 bytes must lie in the file
    // first.
    QVERIFY(qsizetype(entry.offset) + 40 <= ico->size());

    // A classic bitmap entry, not an embedded PNG; its height counts both bitmaps.
    const BitmapImage image = decode(*ico, entry);
    QCOMPARE(image.headerSize, 40u);
    QCOMPARE(image.width, quint32(size));
    QCOMPARE(image.height, quint32(size * 2));
    QCOMPARE(image.planes, 1u);
    QCOMPARE(image.bitCount, quint32(bitsPerPixel));
    QCOMPARE(image.compression, 0u);
    QCOMPARE(image.palette.size(), 1 << bitsPerPixel);
    // The entry's size leaves room for exactly the colour bitmap and the AND mask.
    QCOMPARE(qsizetype(entry.size), image.bytesUsed);
    QCOMPARE(image.indices.size(), qsizetype(size) * size);

    // Collects only colours seen on opaque pixels, so a palette entry that no visible pixel uses
    // does not count.
    QSet<QRgb> used;
    int clear = 0;
    for (qsizetype i = 0; i < image.indices.size(); ++i) {
        const QRgb colour = image.palette.at(image.indices.at(i));
        if (!image.transparent.at(i)) {
            used.insert(colour);
            continue;
        }
        ++clear;
        // Anything but black under a set mask bit would invert the screen there.
        if (colour != kBlack)
            QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is transparent but %3, not black")
                                 .arg(i % size).arg(i / size).arg(hex(colour))));
    }
    QVERIFY2(clear > 0 && clear < size * size, "wants both transparent and opaque pixels");
    QCOMPARE(names(used), names(opaqueColours));
    // As list positions the corners of a 32 pixel image are 0, 31, 992 and 1023.
    for (const int corner : {0, size - 1, size * (size - 1), size * size - 1})
        QVERIFY2(image.transparent.at(corner), "the picture should not reach the corners");
    // Row size / 2, column size / 2: position 528 at 32 pixels and 136 at 16.
    const int centre = size / 2 * size + size / 2;
    QVERIFY(!image.transparent.at(centre));
    QCOMPARE(hex(image.palette.at(image.indices.at(centre))), hex(kWhite));

    // Qt, which shows the icon, must see the same pixels: this also pins the row order.
    QImageReader reader(kIcoPath);
    QCOMPARE(reader.imageCount(), 3);
    QVERIFY(reader.jumpToImage(index));
    const QImage decoded = reader.read().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(decoded.size(), QSize(size, size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const qsizetype i = qsizetype(y) * size + x;
            const QRgb expected =
                image.transparent.at(i) ? 0u : image.palette.at(image.indices.at(i));
            // A fully transparent pixel counts as 0 whatever colour Qt keeps in it, because that
            // colour is never seen.
            const QRgb actual = decoded.pixel(x, y);
            if ((qAlpha(actual) == 0 ? 0u : actual) != expected)
                QFAIL(qPrintable(QStringLiteral("Qt reads pixel (%1, %2) as %3, not %4")
                                     .arg(x).arg(y).arg(hex(actual), hex(expected))));
        }
    }
}

void TestAppIcon::icotoolAgrees()
{
    const QString icotool = QStandardPaths::findExecutable(QStringLiteral("icotool"));
    if (icotool.isEmpty())
        QSKIP("icotool not found; scripts/setup.sh installs it (package icoutils)");
    QProcess process;
    process.start(icotool, {QStringLiteral("-l"), kIcoPath});
    // Also false if the program could not start or is still running after 30 seconds; the exit
    // code means something only once it has finished.
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    // icotool numbers images from 1, so its index 1 is row 0 of images_data(). The whole output is
    // compared, so an extra line or another order fails too.
    const QString expected = QStringLiteral(
        "--icon --index=1 --width=32 --height=32 --bit-depth=1 --palette-size=2\n"
        "--icon --index=2 --width=32 --height=32 --bit-depth=4 --palette-size=16\n"
        "--icon --index=3 --width=16 --height=16 --bit-depth=4 --palette-size=16\n");
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), expected);
}

void TestAppIcon::themePngs_data()
{
    QTest::addColumn<int>("size");
    for (const int size : {16, 32, 48, 256})
        QTest::addRow("%d px", size) << size;
}

void TestAppIcon::themePngs()
{
    QFETCH(int, size);
    const QString path = kIconDir + QStringLiteral("/zembra-demo-%1.png").arg(size);
    QImage image;
    QVERIFY2(image.load(path, "PNG"), qPrintable(path + QStringLiteral(" cannot be read")));
    QCOMPARE(image.size(), QSize(size, size));
    // Alpha and depth are checked before the conversion below, which would give any image an alpha
    // channel and 32 bits.
    QVERIFY(image.hasAlphaChannel());
    QVERIFY(image.depth() >= 32);
    image = image.convertToFormat(QImage::Format_ARGB32);

    for (const QPoint corner : {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1),
                                QPoint(size - 1, size - 1)})
        QCOMPARE(qAlpha(image.pixel(corner)), 0);

    // The same picture at every size: points on the 32 unit grid the icon is drawn on,
    // each well inside one part of it.
    const auto at = [&](double x, double y) {
        // Scales a grid point to this image and drops the fraction. Point (19, 7) becomes pixel
        // (9, 3) at 16 pixels, (28, 10) at 48 and (152, 56) at 256.
        return image.pixel(int(x * size / 32), int(y * size / 32));
    };
    // The comparisons are exact and include alpha, so each point must land on a fully opaque pixel
    // that is not blended with a neighbouring part.
    QCOMPARE(hex(at(16, 16)), hex(kWhite)); // the window's body
    QCOMPARE(hex(at(19, 7)), hex(kCyan));   // its title strip
    QCOMPARE(hex(at(17, 25)), hex(kGrey));  // the shadow below it
}

QTEST_MAIN(TestAppIcon)
#include "tst_app_icon.moc"
