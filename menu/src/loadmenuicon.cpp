// The menu's icon loader. It reads exactly the named file, all of it, and only when it is
// a regular file of bounded size; it checks every image the directory lists against the
// image's own header before decoding any, then decodes each and checks what it shows, so
// that a file cut short or lying about its images is reported, not half used or drawn blank.
#include "menu/buildmenu.h"

#include <QAnyStringView>
#include <QBuffer>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStringBuilder>
#include <QtAlgorithms>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace menu {

QString applicationDirectory()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty()) {
        // Qt gives no folder when the program's path is not valid UTF-8. The path as
        // decoded (bad bytes shown as U+FFFD) lets the loader say so, naming the folder.
        char target[PATH_MAX];
        const ssize_t length = ::readlink("/proc/self/exe", target, sizeof target);
        if (length > 0 && length < ssize_t(sizeof target)) {
            const QString program = QFile::decodeName(QByteArray(target, length));
            dir = program.left(program.lastIndexOf(u'/'));
        }
    }
    return dir;
}

namespace {

// Control characters in a path (a folder name may hold a line break) are shown escaped,
// so the message stays one line.
QString printable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace

MenuIconError::MenuIconError(const QString &path, const QString &reason, Cause cause)
    : MenuIconError(path, reason, reason, cause)
{
}

namespace {

QString withDetail(const QString &reason, const QString &detail)
{
    return detail.isEmpty() ? reason : QStringLiteral("%1 (%2)").arg(reason, detail);
}

} // namespace

MenuIconError::MenuIconError(const QString &path, const QString &reason,
                             const QString &translatedReason, Cause cause,
                             const QString &detail, const QString &translatedDetail)
    : std::runtime_error(QStringLiteral("cannot load the menu icon \"%1\": %2")
                             .arg(printable(QDir::toNativeSeparators(path)),
                                  withDetail(reason, detail))
                             .toStdString()),
      m_path(path), m_reason(reason), m_translatedReason(translatedReason), m_detail(detail),
      m_translatedDetail(translatedDetail.isEmpty() ? detail : translatedDetail), m_cause(cause)
{
}

QString MenuIconError::translatedExplanation() const
{
    return withDetail(m_translatedReason, m_translatedDetail);
}

QString MenuIconError::displayPath() const
{
    return printable(QDir::toNativeSeparators(m_path));
}

namespace {

// Bounds on what one icon file may cost. Real menu icons are a few tens of kilobytes with
// a handful of images; these leave ample room and stop a forged file early.
constexpr qint64 kMaxFileBytes = 1024 * 1024;
constexpr int kMaxImages = 64;
constexpr int kMaxSide = 256;
// Every image is decoded at its listed size and kept as a pixmap of 4 bytes a pixel.
constexpr qint64 kMaxDecodedBytes = 8 * 1024 * 1024;
constexpr int kDecodedBytesPerPixel = 4;
constexpr int kReaderAllocationLimitMiB = 1; // one 256 x 256 ARGB image is 256 KiB

constexpr int kDirHeaderBytes = 6;
constexpr int kDirEntryBytes = 16;
constexpr quint32 kBitmapHeaderBytes = 40;
constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr int kPngSignatureBytes = 8;
constexpr int kPngHeaderBytes = kPngSignatureBytes + 8 + 13 + 4; // signature, IHDR and its CRC

// The sizes a menu draws its icons at, at every common screen scale.
constexpr int kDrawnSizes[] = {16, 24, 32, 48};

// A text in English, for what() and the log line, and in the user's language, for the
// dialog. Each text is marked where it is written so that lupdate finds it; `args` fill
// its %1, %2, ... in turn, `count` its %n.
struct Reason {
    QString english;
    QString translated;
};

Reason reason(const char *text, std::initializer_list<Reason> args = {}, int count = -1)
{
    Reason reason{QString::fromLatin1(text),
                  QCoreApplication::translate("MenuIconError", text, nullptr, count)};
    if (count >= 0)
        reason.english.replace(QStringLiteral("%n"), QString::number(count));
    for (const Reason &arg : args) {
        reason.english = reason.english.arg(arg.english);
        reason.translated = reason.translated.arg(arg.translated);
    }
    return reason;
}

// A number, the same in every language.
Reason number(qint64 value)
{
    const QString text = QString::number(value);
    return {text, text};
}

Reason tooLargeImage()
{
    return reason(QT_TRANSLATE_NOOP("MenuIconError", "an image in it is larger than %1 x %1 pixels"),
                  {number(kMaxSide)});
}

Reason cannotRead(int error)
{
    const QString why = QString::fromLocal8Bit(std::strerror(error));
    return reason(QT_TRANSLATE_NOOP("MenuIconError", "it cannot be read (%1)"), {{why, why}});
}

Reason tooLargeFile()
{
    return reason(QT_TRANSLATE_NOOP("MenuIconError", "the file is too large (over %1 MiB)"),
                  {number(kMaxFileBytes >> 20)});
}

// Where an icon file is: the program's folder as given, then Images/<name>.ico. Spelled out
// as a whole only for a message or an unusual name, as most loads never need it.
class IconPath {
public:
    IconPath(const QString &dir, QAnyStringView name) : m_dir(dir), m_name(name) {}

    const QString &dir() const { return m_dir; }
    QAnyStringView name() const { return m_name; }

    // Qt's "/" is the separator on every platform; the folder's text is used as given.
    QString text() const
    {
        const QString name = m_name.toString();
        return m_dir.isEmpty() ? QString(u"Images/" % name % u".ico")
                               : QString(m_dir % u"/Images/" % name % u".ico");
    }

private:
    const QString &m_dir;
    QAnyStringView m_name;
};

[[noreturn]] void fail(const IconPath &path, const Reason &reason,
                       MenuIconError::Cause cause = MenuIconError::Cause::File)
{
    throw MenuIconError(path.text(), reason.english, reason.translated, cause);
}

// "The icon file is damaged", with what in it is wrong.
[[noreturn]] void damaged(const IconPath &path, const Reason &detail)
{
    const Reason damaged = reason(QT_TRANSLATE_NOOP("MenuIconError", "the icon file is damaged"));
    throw MenuIconError(path.text(), damaged.english, damaged.translated,
                        MenuIconError::Cause::File, detail.english, detail.translated);
}

Reason reasonForErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: // a part of the path is not a folder: the file is not there
        return reason(QT_TRANSLATE_NOOP("MenuIconError", "file not found"));
    case EACCES:
    case EPERM:
        return reason(QT_TRANSLATE_NOOP("MenuIconError", "permission denied"));
    case ENAMETOOLONG:
        return reason(
            QT_TRANSLATE_NOOP("MenuIconError", "its path is longer than the system allows"));
    case ELOOP:
        return reason(QT_TRANSLATE_NOOP("MenuIconError", "too many symbolic links in its path"));
    default:
        return cannotRead(error);
    }
}

Reason reasonForType(mode_t mode)
{
    if (S_ISDIR(mode))
        return reason(QT_TRANSLATE_NOOP("MenuIconError", "it is a folder, not a file"));
    if (S_ISFIFO(mode))
        return reason(
            QT_TRANSLATE_NOOP("MenuIconError", "not a regular file (it is a named pipe)"));
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return reason(QT_TRANSLATE_NOOP("MenuIconError", "not a regular file (it is a device)"));
    if (S_ISSOCK(mode))
        return reason(QT_TRANSLATE_NOOP("MenuIconError", "not a regular file (it is a socket)"));
    return reason(QT_TRANSLATE_NOOP("MenuIconError", "not a regular file"));
}

// The file's name as the system takes it, ending in a 0 byte.
struct NativePath {
    char bytes[PATH_MAX];
};

// Copies `count` characters to `to` as bytes; whether all of them are ASCII, which the
// local 8-bit encoding writes as they are.
template <typename Char>
bool copyAscii(const Char *from, qsizetype count, char *to)
{
    using Unit = std::make_unsigned_t<Char>;
    Unit high = 0;
    for (qsizetype i = 0; i < count; ++i) {
        high |= Unit(from[i]);
        to[i] = char(from[i]);
    }
    return high < 0x80;
}

bool copyAscii(QAnyStringView text, char *to)
{
    return text.visit([&](auto view) {
        if constexpr (std::is_same_v<decltype(view), QStringView>)
            return copyAscii(view.utf16(), view.size(), to);
        else
            return copyAscii(view.data(), view.size(), to);
    });
}

// The path of an ASCII folder and name, written straight into `native`; false for any
// other, which goes through Qt's encoding.
bool asciiNativePath(const IconPath &path, NativePath &native)
{
    static constexpr char kImages[] = "/Images/";
    static constexpr char kSuffix[] = ".ico";
    const qsizetype dirLength = path.dir().size();
    const qsizetype imagesLength = qsizetype(sizeof kImages) - 1;
    const qsizetype nameLength = path.name().size();
    const qsizetype suffixLength = qsizetype(sizeof kSuffix) - 1;
    if (dirLength + imagesLength + nameLength + suffixLength >= PATH_MAX)
        return false;
    char *at = native.bytes;
    if (!copyAscii(QStringView(path.dir()).utf16(), dirLength, at))
        return false;
    at += dirLength;
    std::memcpy(at, kImages, imagesLength);
    at += imagesLength;
    if (!copyAscii(path.name(), at))
        return false;
    at += nameLength;
    std::memcpy(at, kSuffix, suffixLength + 1);
    return true;
}

// Checks the program's folder and writes the file's name as the system takes it into
// `native`, or fails saying why the folder cannot serve. Nothing outside it is ever
// looked at: an empty or relative folder would make the path point elsewhere.
void checkProgramFolder(const IconPath &path, NativePath &native)
{
    using Cause = MenuIconError::Cause;
    const QString &dir = path.dir();
    if (dir.isEmpty())
        fail(path,
             reason(QT_TRANSLATE_NOOP("MenuIconError", "the program's own folder cannot be found")),
             Cause::ProgramFolder);
    // A leading "/" is a full path on Unix, which Qt would learn through a QFileInfo.
#ifdef Q_OS_UNIX
    const bool absolute = dir.startsWith(u'/') || QDir::isAbsolutePath(dir);
#else
    const bool absolute = QDir::isAbsolutePath(dir);
#endif
    if (!absolute)
        fail(path,
             reason(QT_TRANSLATE_NOOP("MenuIconError", "the program's folder is not a full path")),
             Cause::ProgramFolder);
    // An ASCII folder holds no U+FFFD and is encoded as it is written.
    if (asciiNativePath(path, native))
        return;
    // A name that is not valid UTF-8 comes back with U+FFFD in place of its bad bytes and
    // so names another folder, which is told apart from a real U+FFFD by its absence.
    struct stat info;
    if (dir.contains(QChar::ReplacementCharacter) &&
        ::stat(QFile::encodeName(dir).constData(), &info) != 0)
        fail(path,
             reason(QT_TRANSLATE_NOOP("MenuIconError",
                                      "the program's folder name is not valid UTF-8")),
             Cause::ProgramFolder);
    const QByteArray encoded = QFile::encodeName(path.text());
    if (encoded.size() >= PATH_MAX)
        fail(path,
             reason(QT_TRANSLATE_N_NOOP("MenuIconError", "in the program's folder, its path is "
                                                         "longer than the system allows "
                                                         "(%n bytes)"),
                    {}, PATH_MAX),
             Cause::ProgramFolder);
    std::memcpy(native.bytes, encoded.constData(), size_t(encoded.size()) + 1);
}

// Something other than a folder named Images beside the program hides every icon; that
// is said rather than "file not found", which would send the user looking for one file.
void checkImagesFolder(const IconPath &path)
{
    const QString text = path.text();
    const QString images = text.left(text.lastIndexOf(u'/'));
    struct stat info;
    if (::stat(QFile::encodeName(images).constData(), &info) == 0 && !S_ISDIR(info.st_mode))
        fail(path, reason(QT_TRANSLATE_NOOP("MenuIconError", "\"Images\" is not a folder")));
}

bool sameSizeAndTime(const struct stat &a, const struct stat &b)
{
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The whole file, read once into one buffer through a descriptor that cannot block and
// that is checked to be a regular file of bounded size once it is open. A file that
// changes while it is read (written to, cut or grown) is refused: what was read may be
// half of one version and half of another.
QByteArray readIconFile(const IconPath &path, const char *name)
{
    struct stat info;
    // Asked first, so a pipe or a device is never opened at all.
    if (::stat(name, &info) != 0) {
        const int error = errno;
        if (error == ENOTDIR)
            checkImagesFolder(path);
        fail(path, reasonForErrno(error));
    }
    if (!S_ISREG(info.st_mode))
        fail(path, reasonForType(info.st_mode));

    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        fail(path, reasonForErrno(errno));
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // It may have been replaced between the two looks.
    struct stat before;
    if (::fstat(fd, &before) != 0)
        fail(path, cannotRead(errno));
    if (!S_ISREG(before.st_mode))
        fail(path, reasonForType(before.st_mode));
    if (before.st_size > kMaxFileBytes)
        fail(path, tooLargeFile());

    // One byte more than the file holds, so that a file grown meanwhile fills it.
    QByteArray data(qsizetype(before.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(path, cannotRead(errno));
        if (n == 0)
            break;
        got += n;
    }
    struct stat after;
    if (::fstat(fd, &after) != 0)
        fail(path, cannotRead(errno));
    if (got != before.st_size || !sameSizeAndTime(before, after))
        damaged(path, reason(QT_TRANSLATE_NOOP("MenuIconError", "it changed while it was read")));
    if (got == 0)
        fail(path, reason(QT_TRANSLATE_NOOP("MenuIconError", "the file is empty")));
    data.truncate(got);
    return data;
}

quint16 le16(QByteArrayView data, qsizetype at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}

quint32 le32(QByteArrayView data, qsizetype at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}

// One image as the directory lists it; checked against its own header before use.
struct Image {
    int number;          // from 1, in the directory's order
    int count;           // of the images the directory lists
    int width, height;   // as listed, 0 read as 256, the size it is decoded at; a PNG's own
    int bits;            // as listed, 0 when the directory does not say; then the header's
    quint32 offset, size;
    bool png = false;
    // A bitmap of 16, 24 or 32 bits a pixel is decoded here: where its pixels start, and
    // which bits of a pixel hold its red, green, blue and alpha (0: no alpha).
    qint64 pixelsAt = 0;
    quint32 masks[4] = {};
    bool throughMask = false; // no alpha, or alpha 0 throughout: drawn through its mask
    bool shows = false;       // known to show a pixel before it is decoded
};

// Built only for a message: formatting it for every image would cost more than reading it.
Reason nameOf(const Image &image)
{
    return reason(QT_TRANSLATE_NOOP("MenuIconError", "image %1 of %2"),
                  {number(image.number), number(image.count)});
}

Reason sizeText(qint64 width, qint64 height)
{
    return reason(QT_TRANSLATE_NOOP("MenuIconError", "%1 x %2"), {number(width), number(height)});
}

std::vector<Image> readDirectory(const IconPath &path, QByteArrayView data)
{
    // Reserved 0, type 1 (icon), the number of images, then 16 bytes for each.
    if (data.size() < kDirHeaderBytes || le16(data, 0) != 0 || le16(data, 2) != 1)
        fail(path, reason(QT_TRANSLATE_NOOP("MenuIconError", "not an icon file")));
    const int count = le16(data, 4);
    if (count == 0)
        damaged(path, reason(QT_TRANSLATE_NOOP("MenuIconError", "it lists no images")));
    if (count > kMaxImages)
        fail(path, reason(QT_TRANSLATE_N_NOOP("MenuIconError", "the file lists more than %n images"),
                          {}, kMaxImages));
    // Where the images may begin.
    const qint64 end = kDirHeaderBytes + qint64(count) * kDirEntryBytes;
    if (end > data.size())
        damaged(path, reason(QT_TRANSLATE_NOOP("MenuIconError", "it ends inside its directory")));

    std::vector<Image> images;
    images.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const qsizetype at = kDirHeaderBytes + qsizetype(i) * kDirEntryBytes;
        const auto side = [](quint8 stored) { return stored ? int(stored) : 256; };
        Image image{i + 1, count, side(quint8(data[at])), side(quint8(data[at + 1])),
                    le16(data, at + 6), le32(data, at + 12), le32(data, at + 8)};
        if (image.size == 0)
            damaged(path, reason(QT_TRANSLATE_NOOP("MenuIconError", "%1 has no bytes"),
                                 {nameOf(image)}));
        if (image.offset < end)
            damaged(path, reason(QT_TRANSLATE_NOOP("MenuIconError", "%1 starts inside the directory"),
                                 {nameOf(image)}));
        if (qint64(image.offset) + image.size > data.size())
            damaged(path,
                    reason(QT_TRANSLATE_NOOP("MenuIconError", "%1 runs past the end of the file"),
                           {nameOf(image)}));
        images.push_back(image);
    }

    // No two images share a byte: one image's bytes are never read as another's. The
    // images are taken by their offsets, most often the directory's own order.
    std::array<quint8, kMaxImages> byOffset;
    for (int i = 0; i < count; ++i)
        byOffset[size_t(i)] = quint8(i);
    const auto byStart = [&](quint8 a, quint8 b) { return images[a].offset < images[b].offset; };
    const auto listed = byOffset.begin() + count;
    if (!std::is_sorted(byOffset.begin(), listed, byStart))
        std::stable_sort(byOffset.begin(), listed, byStart);
    for (int i = 1; i < count; ++i) {
        const Image &previous = images[byOffset[size_t(i) - 1]];
        const Image &next = images[byOffset[size_t(i)]];
        if (qint64(previous.offset) + previous.size > next.offset)
            damaged(path, reason(QT_TRANSLATE_NOOP("MenuIconError", "images %1 and %2 overlap"),
                                 {number(std::min(previous.number, next.number)),
                                  number(std::max(previous.number, next.number))}));
    }
    return images;
}

// The size and depth a bitmap's own header declares must be those the directory lists:
// Qt sizes its buffers from one and reads the pixels by the other.
void checkAgreement(const IconPath &path, const Image &image, qint64 width, qint64 height,
                    int bits)
{
    if (width != image.width || height != image.height)
        damaged(path, reason(QT_TRANSLATE_NOOP("MenuIconError",
                                               "%1: the directory says %2 pixels, its header %3"),
                             {nameOf(image), sizeText(image.width, image.height),
                              sizeText(width, height)}));
    if (image.bits != 0 && image.bits != bits)
        damaged(path,
                reason(QT_TRANSLATE_NOOP("MenuIconError",
                                         "%1: the directory says %2 bits per pixel, its header %3"),
                       {nameOf(image), number(image.bits), number(bits)}));
}

// A PNG image's own header is the truth about it: the directory's size and depth are
// advisory (writers list 32 bits for a palette image), and the PNG reader decodes it
// from its own bytes alone.
void checkPngHeader(const IconPath &path, Image &image, QByteArrayView bytes)
{
    if (bytes.size() < kPngHeaderBytes || std::memcmp(bytes.constData() + 12, "IHDR", 4) != 0)
        damaged(path, reason(QT_TRANSLATE_NOOP("MenuIconError", "%1 is cut short"), {nameOf(image)}));
    // IHDR: width and height, big-endian, then bit depth and colour type.
    const quint32 width = qFromBigEndian<quint32>(bytes.constData() + 16);
    const quint32 height = qFromBigEndian<quint32>(bytes.constData() + 20);
    const int depth = quint8(bytes[24]);
    int channels = 0;
    switch (quint8(bytes[25])) {
    case 0: channels = 1; break; // grey
    case 2: channels = 3; break; // RGB
    case 3: channels = 1; break; // palette
    case 4: channels = 2; break; // grey and alpha
    case 6: channels = 4; break; // RGB and alpha
    }
    if (width == 0 || height == 0 || channels == 0)
        damaged(path, reason(QT_TRANSLATE_NOOP("MenuIconError", "%1: its header is not a PNG image's"),
                             {nameOf(image)}));
    if (width > quint32(kMaxSide) || height > quint32(kMaxSide))
        fail(path, tooLargeImage());
    image.width = int(width);
    image.height = int(height);
    image.bits = depth * channels;
}

// The compressions a bitmap's header may name.
enum Compression : quint32 {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitfields = 3,      // three masks (red, green, blue) follow the header
    kJpeg = 4,
    kPngBitmap = 5,
    kAlphaBitfields = 6, // four masks, alpha the fourth
};

// Whether a mask is one run of set bits.
bool contiguous(quint32 mask)
{
    if (mask == 0)
        return false;
    const quint32 run = mask >> qCountTrailingZeroBits(mask);
    return (run & (run + 1)) == 0;
}

// A pixel of 2, 3 or 4 bytes, stored little-endian.
quint32 pixelAt(const uchar *at, int bytes)
{
    quint32 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

// Whether any of `count` little-endian 32-bit pixels from `at` has a bit of `mask` set.
bool anyPixelHas(const uchar *at, qint64 count, quint32 mask)
{
    constexpr qint64 kBlock = 8;
    qint64 i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        quint32 any = 0;
        for (qint64 j = 0; j < kBlock; ++j)
            any |= qFromLittleEndian<quint32>(at + 4 * (i + j));
        if (any & mask)
            return true;
    }
    for (; i < count; ++i)
        if (qFromLittleEndian<quint32>(at + 4 * i) & mask)
            return true;
    return false;
}

// A bitmap as an icon stores it: a 40-byte header, the colour masks (for bit fields),
// the colour table (for 8 bits or fewer, and optionally for more), the colour rows, then
// the mask rows (one bit a pixel), which is why its height is twice the image's.
// The bytes are exactly those Qt's reader takes, so it never reads past the image.
void checkBitmapHeader(const IconPath &path, Image &image, QByteArrayView bytes)
{
    if (bytes.size() < qsizetype(kBitmapHeaderBytes))
        damaged(path, reason(QT_TRANSLATE_NOOP("MenuIconError", "%1 is cut short"), {nameOf(image)}));
    const quint32 headerSize = le32(bytes, 0);
    const qint32 width = qint32(le32(bytes, 4));
    const qint32 doubledHeight = qint32(le32(bytes, 8));
    const int bits = le16(bytes, 14);
    const quint32 compression = le32(bytes, 16);
    const quint32 colorsUsed = le32(bytes, 32);
    // Qt reads the colours right after the first 40 bytes, whatever the header says.
    if (headerSize != kBitmapHeaderBytes)
        damaged(path, reason(QT_TRANSLATE_NOOP("MenuIconError", "%1: its header is %2 bytes, not %3"),
                             {nameOf(image), number(headerSize), number(kBitmapHeaderBytes)}));
    if (width <= 0 || doubledHeight <= 0)
        damaged(path, reason(QT_TRANSLATE_NOOP("MenuIconError", "%1: its header gives no size"),
                             {nameOf(image)}));
    const qint64 height = doubledHeight / 2;
    if (width > kMaxSide || height > kMaxSide)
        fail(path, tooLargeImage());
    if (doubledHeight % 2 != 0)
        damaged(path, reason(QT_TRANSLATE_NOOP("MenuIconError", "%1: the height in its header, %2, "
                                                                "is not twice the image's"),
                             {nameOf(image), number(doubledHeight)}));
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        damaged(path, reason(QT_TRANSLATE_NOOP("MenuIconError", "%1: %2 bits per pixel"),
                             {nameOf(image), number(bits)}));
    checkAgreement(path, image, width, height, bits);
    image.bits = bits;

    int maskCount = 0;
    switch (compression) {
    case kRgb:
        break;
    case kBitfields:
    case kAlphaBitfields:
        if (bits != 16 && bits != 32)
            damaged(path, reason(QT_TRANSLATE_NOOP("MenuIconError", "%1: colour masks for %2 bits per pixel"),
                                 {nameOf(image), number(bits)}));
        maskCount = compression == kBitfields ? 3 : 4;
        break;
    case kRle8:
    case kRle4:
    case kJpeg:
    case kPngBitmap: {
        // Where such an image's mask lies is not settled: refused rather than guessed at.
        static const char *const kNames[] = {"", "RLE8", "RLE4", "", "JPEG", "PNG"};
        const QString method = QString::fromLatin1(kNames[compression]);
        const Reason unsupported =
            reason(QT_TRANSLATE_NOOP("MenuIconError", "compressed bitmaps are not supported"));
        const Reason detail = reason(QT_TRANSLATE_NOOP("MenuIconError", "%1 is compressed with %2"),
                                     {nameOf(image), {method, method}});
        throw MenuIconError(path.text(), unsupported.english, unsupported.translated,
                            MenuIconError::Cause::File, detail.english, detail.translated);
    }
    default:
        damaged(path, reason(QT_TRANSLATE_NOOP("MenuIconError", "%1: an unknown compression (%2)"),
                             {nameOf(image), number(compression)}));
    }

    qint64 colors = 0;
    qint64 pixels = kBitmapHeaderBytes;
    if (bits <= 8) {
        colors = colorsUsed ? qint64(colorsUsed) : (qint64(1) << bits);
        // Qt reads a one-bit image of other than two colours with rows a byte a pixel.
        if (colors > 256 || (bits == 1 && colors != 2))
            damaged(path, reason(QT_TRANSLATE_NOOP("MenuIconError", "%1: %2 colours for %3 bits per pixel"),
                                 {nameOf(image), number(colors), number(bits)}));
        pixels += colors * 4;
    } else {
        // Here a colour table only helps displays of few colours; the pixels follow it.
        pixels += maskCount * 4 + qint64(colorsUsed) * 4;
    }
    const qint64 colorRow = (qint64(width) * bits + 31) / 32 * 4;
    const qint64 maskRow = (qint64(width) + 31) / 32 * 4;
    const qint64 needed = pixels + (colorRow + maskRow) * height;
    // An image that names bit fields but leaves their masks out (as ImageMagick 6 writes
    // a 16-bit bitmap) is short by exactly their bytes.
    if (maskCount != 0 && needed - maskCount * 4 == bytes.size())
        damaged(path, reason(QT_TRANSLATE_NOOP("MenuIconError",
                                               "%1: its header calls for colour masks that are not there"),
                             {nameOf(image)}));
    if (needed > bytes.size())
        damaged(path, reason(QT_TRANSLATE_NOOP("MenuIconError", "%1 is cut short"), {nameOf(image)}));
    const auto *rows = reinterpret_cast<const uchar *>(bytes.constData()) + pixels;

    if (bits <= 8) {
        // Qt would draw a colour past the table as a transparent pixel.
        if (colors < (qint64(1) << bits)) {
            for (qint64 y = 0; y < height; ++y) {
                const uchar *row = rows + y * colorRow;
                for (qint32 x = 0; x < width; ++x) {
                    const int index = bits == 8 ? row[x]
                                      : bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0f
                                                  : (row[x / 8] >> (7 - x % 8)) & 1;
                    if (index >= colors)
                        damaged(path,
                                reason(QT_TRANSLATE_NOOP("MenuIconError",
                                                         "%1: a pixel's colour index, %2, is past "
                                                         "the end of its palette of %3 colours"),
                                       {nameOf(image), number(index), number(colors)}));
                }
            }
        }
        return;
    }

    // Without masks the format fixes them: 5 bits a colour at 16 bits, a byte a colour at
    // 24 and 32, and at 32 the fourth byte is alpha. With three masks the fourth byte is
    // alpha where no colour uses it, as without.
    quint32 *masks = image.masks;
    if (maskCount == 0) {
        if (bits == 16) {
            masks[0] = 0x7c00;
            masks[1] = 0x03e0;
            masks[2] = 0x001f;
        } else {
            masks[0] = 0x00ff0000;
            masks[1] = 0x0000ff00;
            masks[2] = 0x000000ff;
            masks[3] = bits == 32 ? 0xff000000 : 0;
        }
    } else {
        for (int i = 0; i < maskCount; ++i)
            masks[i] = le32(bytes, kBitmapHeaderBytes + 4 * i);
        if (maskCount == 3 && bits == 32 && ((masks[0] | masks[1] | masks[2]) & 0xff000000) == 0)
            masks[3] = 0xff000000;
        const quint32 inPixel = bits == 16 ? 0xffffu : 0xffffffffu;
        const bool apart = (masks[0] & masks[1]) == 0 && (masks[0] & masks[2]) == 0 &&
                           (masks[1] & masks[2]) == 0 &&
                           ((masks[0] | masks[1] | masks[2]) & masks[3]) == 0;
        const bool valid = apart && contiguous(masks[0]) && contiguous(masks[1]) &&
                           contiguous(masks[2]) && (masks[3] == 0 || contiguous(masks[3])) &&
                           ((masks[0] | masks[1] | masks[2] | masks[3]) & ~inPixel) == 0;
        if (!valid) {
            QStringList listed;
            for (int i = 0; i < maskCount; ++i)
                listed << QStringLiteral("0x%1").arg(masks[i], 8, 16, QLatin1Char('0'));
            const QString text = listed.join(QStringLiteral(", "));
            damaged(path, reason(QT_TRANSLATE_NOOP("MenuIconError",
                                                   "%1: its colour masks (%2) are not separate "
                                                   "runs of bits"),
                                 {nameOf(image), {text, text}}));
        }
    }
    image.pixelsAt = pixels;

    // Qt would draw an image by its alpha alone, so one pixel with alpha shows.
    image.throughMask = true;
    if (masks[3] != 0 && bits == 32) {
        // Rows of 32-bit pixels have no padding, so the image is one run of pixels: read
        // eight at a time, which is most of what the whole check costs at start-up. An
        // icon's edges are most often clear and its middle drawn, so the middle row on
        // is read first.
        const qint64 count = qint64(width) * height;
        const qint64 middle = qint64(width) * (height / 2);
        image.shows = anyPixelHas(rows + 4 * middle, count - middle, masks[3]) ||
                      anyPixelHas(rows, middle, masks[3]);
        image.throughMask = !image.shows;
    } else if (masks[3] != 0) {
        const int pixelBytes = bits / 8;
        for (qint64 y = 0; y < height && image.throughMask; ++y) {
            const uchar *row = rows + y * colorRow;
            for (qint32 x = 0; x < width; ++x) {
                const quint32 pixel = pixelBytes == 4 ? qFromLittleEndian<quint32>(row + 4 * x)
                                                      : pixelAt(row + x * pixelBytes, pixelBytes);
                if (pixel & masks[3]) {
                    image.throughMask = false;
                    image.shows = true;
                    break;
                }
            }
        }
    }
}

// One colour of a pixel, scaled from its mask's width to 0..255. The mask's shift and
// width are found once per image, not once per pixel.
class Channel {
public:
    explicit Channel(quint32 mask)
        : m_mask(mask), m_shift(mask ? qCountTrailingZeroBits(mask) : 0),
          m_width(qPopulationCount(mask)), m_top(m_width < 8 ? (quint32(1) << m_width) - 1 : 0)
    {
    }

    int operator()(quint32 pixel) const
    {
        if (m_mask == 0)
            return 0;
        const quint32 value = (pixel & m_mask) >> m_shift;
        if (m_width >= 8)
            return int(value >> (m_width - 8));
        return int((value * 255 + m_top / 2) / m_top);
    }

private:
    quint32 m_mask;
    int m_shift;
    int m_width;
    quint32 m_top;
};

// A bitmap of 16, 24 or 32 bits a pixel, decoded here: its rows run bottom to top, each
// pixel read by its masks. One without alpha, or with alpha 0 throughout (made for
// readers that draw it through its mask, as the format's older readers do; Qt's reader
// would use the alpha alone and show nothing), takes its alpha from the mask: opaque
// where its bit is 0.
QImage decodeDirect(QByteArrayView bytes, const Image &image)
{
    QImage decoded(image.width, image.height, QImage::Format_ARGB32);
    if (decoded.isNull())
        return decoded;
    const int pixelBytes = image.bits / 8;
    const qsizetype rowBytes = (qsizetype(image.width) * image.bits + 31) / 32 * 4;
    const uchar *rows = reinterpret_cast<const uchar *>(bytes.constData()) + image.pixelsAt;
    const uchar *mask = rows + rowBytes * image.height;
    const qsizetype maskRow = (image.width + 31) / 32 * 4;
    const Channel red(image.masks[0]), green(image.masks[1]), blue(image.masks[2]),
        alpha(image.masks[3]);
    const bool standard = image.bits == 32 && image.masks[0] == 0x00ff0000 &&
                          image.masks[1] == 0x0000ff00 && image.masks[2] == 0x000000ff &&
                          image.masks[3] == 0xff000000;
    uchar *top = decoded.bits();
    const qsizetype stride = decoded.bytesPerLine();
    for (int y = 0; y < image.height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(top + (image.height - 1 - y) * stride);
        const uchar *row = rows + y * rowBytes;
        const uchar *bits = mask + y * maskRow;
        if (standard) {
            // A byte a colour and alpha in the fourth: the pixel is already a QRgb, and
            // a row with alpha is copied as it is.
            if (!image.throughMask) {
                qFromLittleEndian<quint32>(row, image.width, line);
                continue;
            }
            for (int x = 0; x < image.width; ++x) {
                const quint32 pixel = qFromLittleEndian<quint32>(row + 4 * x);
                line[x] = (bits[x / 8] >> (7 - x % 8)) & 1 ? 0 : pixel | 0xff000000u;
            }
            continue;
        }
        for (int x = 0; x < image.width; ++x) {
            const quint32 pixel = pixelAt(row + x * pixelBytes, pixelBytes);
            const QRgb rgb = qRgb(red(pixel), green(pixel), blue(pixel));
            if (!image.throughMask)
                line[x] = (rgb & 0x00ffffffu) | QRgb(alpha(pixel)) << 24;
            else
                line[x] = (bits[x / 8] >> (7 - x % 8)) & 1 ? 0 : rgb;
        }
    }
    return decoded;
}

// The other images go to Qt's readers, each told its format so that it probes no other
// (probing loads every image plugin in turn), and each reading the file's own buffer:
// a PNG image from a view of its bytes, a bitmap of 8 bits or fewer through the icon
// reader, which finds it by the directory.
class Decoder {
public:
    explicit Decoder(const QByteArray &data) : m_data(data) {}

    QImage decode(const Image &image)
    {
        if (image.png) {
            QByteArray bytes = QByteArray::fromRawData(m_data.constData() + image.offset,
                                                       qsizetype(image.size));
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer, "png");
            configure(reader);
            return reader.read();
        }
        const QByteArrayView bytes = QByteArrayView(m_data).sliced(image.offset, image.size);
        if (image.bits > 8)
            return decodeDirect(bytes, image);
        if (!m_icoReader) {
            m_file.emplace(&m_data);
            m_file->open(QIODevice::ReadOnly);
            m_icoReader.emplace(&*m_file, "ico");
            configure(*m_icoReader);
        }
        if (!m_icoReader->jumpToImage(image.number - 1))
            return {};
        return m_icoReader->read();
    }

private:
    static void configure(QImageReader &reader)
    {
        reader.setAutoDetectImageFormat(false);
        reader.setAutoTransform(false);
        reader.setAllocationLimit(kReaderAllocationLimitMiB);
    }

    QByteArray m_data; // shares the file's buffer
    std::optional<QBuffer> m_file; // made for the first image the icon reader decodes
    std::optional<QImageReader> m_icoReader;
};

// Whether at least one pixel is not fully transparent.
bool showsSomething(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return true;
    const QImage argb = image.format() == QImage::Format_ARGB32 ||
                                image.format() == QImage::Format_ARGB32_Premultiplied
                            ? image
                            : image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 0)
                return true;
    }
    return false;
}

// The images of one icon file, checked, made into pixmaps when something first asks for
// pixels: nothing in a closed menu is drawn, so none is converted at start-up. Each image
// is either decoded (by Qt's readers, which may fail, so at load) or waits in the file's
// buffer (a bitmap this loader decodes itself, which cannot fail once its header passed).
class IconImages {
public:
    // `decoded` is empty when every image waits, else one beside each image, null for one
    // that waits.
    IconImages(QByteArray data, std::vector<Image> images, std::vector<QImage> decoded)
        : m_data(std::move(data)), m_images(std::move(images)), m_decoded(std::move(decoded))
    {
    }

    // The same icon QIcon::addPixmap() makes of the images in the directory's order.
    const QIcon &icon()
    {
        if (!m_built) {
            for (size_t i = 0; i < m_images.size(); ++i) {
                const Image &image = m_images[i];
                QImage decoded =
                    m_decoded.empty() || m_decoded[i].isNull()
                        ? decodeDirect(QByteArrayView(m_data).sliced(image.offset, image.size),
                                       image)
                        : std::move(m_decoded[i]);
                m_icon.addPixmap(QPixmap::fromImage(std::move(decoded)));
            }
            m_images.clear();
            m_decoded.clear();
            m_data.clear();
            m_built = true;
        }
        return m_icon;
    }

private:
    QByteArray m_data;
    std::vector<Image> m_images;
    std::vector<QImage> m_decoded;
    QIcon m_icon;
    bool m_built = false;
};

// Whichever of two sizes Qt's pixmap icon draws for a request of `wanted`: the smaller of
// them if both cover its area, else the larger; `newer` on a tie.
const QSize &betterFit(const QSize &wanted, const QSize &newer, const QSize &older)
{
    const int want = wanted.width() * wanted.height();
    const int a = newer.width() * newer.height();
    const int b = older.width() * older.height();
    const int chosen = std::min(a, b) >= want ? std::min(a, b) : std::max(a, b);
    return chosen == a ? newer : older;
}

// The entry Qt's pixmap icon picks for `wanted` among `sizes`, all of one mode and state.
const QSize *bestOf(const QList<QSize> &sizes, const QSize &wanted)
{
    const QSize *best = nullptr;
    for (const QSize &size : sizes)
        best = best ? &betterFit(wanted, size, *best) : &size;
    return best;
}

// A QIconEngine that answers as the icon QIcon::addPixmap() makes of the same images
// (Qt's pixmap engine) does, without making a pixmap until one is asked for. The sizes,
// and the size an icon is drawn at, come from the images' sizes as Qt's engine works them
// out for pixmaps of one mode and state; pixmaps come from that very icon, made once and
// shared by copies. A copy a program adds its own pixmaps or files to becomes that icon
// with them added, and answers as it does.
class MenuIconEngine final : public QIconEngine {
public:
    MenuIconEngine(std::shared_ptr<IconImages> images, QList<QSize> sizes)
        : m_images(std::move(images)), m_sizes(std::move(sizes))
    {
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        if (m_extended) {
            // QIcon::actualSize() asks Qt's engine as it is at a ratio of 1, and scales
            // above; the pixmap it would draw has that size but where one side is 0.
            if (!(qApp->devicePixelRatio() > 1.0))
                return m_extended->actualSize(size, mode, state);
            return m_extended->pixmap(size, 1.0, mode, state).size();
        }
        const QSize *best = bestOf(m_sizes, size);
        if (!best)
            return {};
        QSize actual = *best;
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        if (m_extended)
            return m_extended->availableSizes(mode, state);
        return mode == QIcon::Normal && state == QIcon::Off ? m_sizes : QList<QSize>();
    }

    bool isNull() override { return m_extended ? m_extended->isNull() : m_sizes.isEmpty(); }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // At a ratio of 1, QIcon hands the request to its engine as it is.
        return icon().pixmap(size, 1.0, mode, state);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        // The images are all of ratio 1, so Qt's engine picks by size alone, as pixmap().
        if (m_extended && scale > 1.0) {
            const QSize logical = size / scale;
            if (logical * scale == size)
                return m_extended->pixmap(logical, scale, mode, state);
        }
        return pixmap(size, mode, state);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // As Qt's pixmap engine paints: a pixmap for the device's pixels, drawn into `rect`.
        const QPaintDevice *device = painter->device();
        const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }

    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        extended().addPixmap(pixmap, mode, state);
    }

    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode,
                 QIcon::State state) override
    {
        extended().addFile(fileName, size, mode, state);
    }

    QString key() const override { return QStringLiteral("QPixmapIconEngine"); }

    QIconEngine *clone() const override { return new MenuIconEngine(*this); }

    // Streamed as Qt's engine streams the same icon, so that it reads back as one.
    bool write(QDataStream &out) const override
    {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(out.version());
        stream << const_cast<MenuIconEngine *>(this)->icon();
        QDataStream read(bytes);
        read.setVersion(out.version());
        QString key;
        read >> key; // what QIcon wrote before the engine's own part
        const qint64 at = read.device()->pos();
        return out.writeRawData(bytes.constData() + at, int(bytes.size() - at)) ==
               bytes.size() - at;
    }

private:
    MenuIconEngine(const MenuIconEngine &other) = default;

    const QIcon &icon() { return m_extended ? *m_extended : m_images->icon(); }

    QIcon &extended()
    {
        if (!m_extended)
            m_extended = m_images->icon(); // a copy, which detaches as it is added to
        return *m_extended;
    }

    std::shared_ptr<IconImages> m_images;
    QList<QSize> m_sizes; // of Qt's engine's entries, in its order
    std::optional<QIcon> m_extended;
};

} // namespace

zembra::Picture LoadMenuIcon(QAnyStringView name, const ProgramDirectory &programDirectory)
{
    const QString dir = programDirectory();
    const IconPath path(dir, name);
    NativePath native;
    checkProgramFolder(path, native);
    QByteArray data = readIconFile(path, native.bytes);
    std::vector<Image> images = readDirectory(path, data);

    // Every header is checked before anything is decoded, so a claim past the bounds
    // costs nothing.
    qint64 decodedBytes = 0;
    for (Image &image : images) {
        const QByteArrayView bytes = QByteArrayView(data).sliced(image.offset, image.size);
        image.png = bytes.size() >= kPngSignatureBytes &&
                    std::memcmp(bytes.constData(), kPngSignature, kPngSignatureBytes) == 0;
        if (image.png)
            checkPngHeader(path, image, bytes);
        else
            checkBitmapHeader(path, image, bytes);
        decodedBytes += qint64(image.width) * image.height * kDecodedBytesPerPixel;
    }
    if (decodedBytes > kMaxDecodedBytes)
        fail(path, reason(QT_TRANSLATE_NOOP("MenuIconError",
                                            "its images need more than %1 MiB of memory"),
                          {number(kMaxDecodedBytes >> 20)}));
    // The images never overlap, so each is decoded from the file's own buffer. A bitmap
    // this loader decodes itself waits there when it is known to show something: nothing
    // about it can fail any more.
    std::optional<Decoder> decoder;
    std::vector<QImage> decoded; // made for the first image that does not wait
    QList<QSize> sizes; // as Qt's engine keeps them: one of a size replaces the earlier
    sizes.reserve(qsizetype(images.size()));
    unsigned drawnSquares = 0; // bit i: an image of kDrawnSizes[i] squared
    for (size_t i = 0; i < images.size(); ++i) {
        const Image &image = images[i];
        if (!(image.shows && !image.png && image.bits > 8)) {
            if (!decoder)
                decoder.emplace(data);
            QImage read = decoder->decode(image);
            if (read.isNull())
                damaged(path, reason(QT_TRANSLATE_NOOP("MenuIconError", "%1 does not decode"),
                                     {nameOf(image)}));
            if (read.size() != QSize(image.width, image.height))
                damaged(path, reason(QT_TRANSLATE_NOOP("MenuIconError", "%1 decodes to %2 pixels, not %3"),
                                     {nameOf(image), sizeText(read.width(), read.height()),
                                      sizeText(image.width, image.height)}));
            if (!image.shows && !showsSomething(read))
                damaged(path, reason(QT_TRANSLATE_NOOP("MenuIconError",
                                                       "%1 shows nothing: all of it is transparent"),
                                     {nameOf(image)}));
            if (decoded.empty())
                decoded.resize(images.size());
            decoded[i] = std::move(read);
        }
        const QSize size(image.width, image.height);
        if (const QSize *best = bestOf(sizes, size); !best || *best != size)
            sizes << size;
        if (image.width == image.height)
            for (size_t at = 0; at < std::size(kDrawnSizes); ++at)
                if (image.width == kDrawnSizes[at])
                    drawnSquares |= 1u << at;
    }
    auto icon = std::make_shared<QIcon>(new MenuIconEngine(
        std::make_shared<IconImages>(std::move(data), std::move(images), std::move(decoded)),
        std::move(sizes)));
    // A menu draws the icon scaled to fit a square: an image of that very size is drawn
    // as it is; any other is scaled, which can leave nothing of a thin or sparse one.
    for (size_t at = 0; at < std::size(kDrawnSizes); ++at) {
        if (drawnSquares & (1u << at))
            continue;
        const int side = kDrawnSizes[at];
        const QPixmap drawn = icon->pixmap(QSize(side, side));
        if (drawn.isNull() || !showsSomething(drawn.toImage()))
            damaged(path, reason(QT_TRANSLATE_NOOP("MenuIconError", "it draws nothing at %1 pixels"),
                                 {sizeText(side, side)}));
    }
    // Qt never draws an image larger than it is, so an icon whose images are all smaller
    // than the smallest size a menu draws is drawn as a speck there.
    const int smallest = kDrawnSizes[0];
    const QSize drawn = icon->actualSize(QSize(smallest, smallest));
    if (drawn.width() < smallest && drawn.height() < smallest)
        fail(path, reason(QT_TRANSLATE_NOOP("MenuIconError",
                                            "its images are too small: at %1 pixels it draws only %2"),
                          {sizeText(smallest, smallest), sizeText(drawn.width(), drawn.height())}));
    return icon;
}

} // namespace menu
