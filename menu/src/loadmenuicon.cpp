// The menu's icon loader. It reads exactly the named file, all of it, and only when it is
// a regular file of bounded size, then decodes every image its directory lists, each on
// its own, so that a file cut short or lying about its images is reported, not half used.
#include "menu/buildmenu.h"

#include <QBuffer>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>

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

MenuIconError::MenuIconError(const QString &path, const QString &reason,
                             const QString &translatedReason, Cause cause)
    : std::runtime_error(QStringLiteral("cannot load the menu icon \"%1\": %2")
                             .arg(printable(QDir::toNativeSeparators(path)), reason)
                             .toStdString()),
      m_path(path), m_reason(reason), m_translatedReason(translatedReason), m_cause(cause)
{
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
constexpr qint64 kMaxDecodedBytes = 8 * 1024 * 1024;
constexpr int kReaderAllocationLimitMiB = 1; // one 256 x 256 ARGB image is 256 KiB

constexpr int kDirHeaderBytes = 6;
constexpr int kDirEntryBytes = 16;
constexpr int kBitmapHeaderBytes = 40;
constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr int kPngSignatureBytes = 8;

// A reason in English, for what() and the log line, and in the user's language, for the
// dialog. Each text is marked where it is written so that lupdate finds it; `arg` fills
// its %1, `count` its %n.
struct Reason {
    QString english;
    QString translated;
};

Reason reason(const char *text, const QString &arg = QString(), int count = -1)
{
    Reason reason{QString::fromLatin1(text),
                  QCoreApplication::translate("MenuIconError", text, nullptr, count)};
    if (count >= 0)
        reason.english.replace(QStringLiteral("%n"), QString::number(count));
    if (!arg.isNull()) {
        reason.english = reason.english.arg(arg);
        reason.translated = reason.translated.arg(arg);
    }
    return reason;
}

Reason damaged()
{
    return reason(QT_TRANSLATE_NOOP("MenuIconError", "the icon file is damaged"));
}

Reason tooLargeImage()
{
    return reason(
        QT_TRANSLATE_NOOP("MenuIconError", "an image in it is larger than %1 x %1 pixels"),
        QString::number(kMaxSide));
}

Reason cannotRead(const QString &why)
{
    return reason(QT_TRANSLATE_NOOP("MenuIconError", "it cannot be read (%1)"), why);
}

Reason tooLargeFile()
{
    return reason(QT_TRANSLATE_NOOP("MenuIconError", "the file is too large (over %1 MiB)"),
                  QString::number(kMaxFileBytes >> 20));
}

[[noreturn]] void fail(const QString &path, const Reason &reason,
                       MenuIconError::Cause cause = MenuIconError::Cause::File)
{
    throw MenuIconError(path, reason.english, reason.translated, cause);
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
        return cannotRead(QString::fromLocal8Bit(std::strerror(error)));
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

// The program's folder, or a failure saying why it cannot serve. Nothing outside it is
// ever looked at: an empty or relative folder would make the path point elsewhere.
void checkProgramFolder(const QString &dir, const QString &path)
{
    using Cause = MenuIconError::Cause;
    if (dir.isEmpty())
        fail(path,
             reason(QT_TRANSLATE_NOOP("MenuIconError", "the program's own folder cannot be found")),
             Cause::ProgramFolder);
    if (!QDir::isAbsolutePath(dir))
        fail(path,
             reason(QT_TRANSLATE_NOOP("MenuIconError", "the program's folder is not a full path")),
             Cause::ProgramFolder);
    // A name that is not valid UTF-8 comes back with U+FFFD in place of its bad bytes and
    // so names another folder, which is told apart from a real U+FFFD by its absence.
    const QByteArray encoded = QFile::encodeName(dir);
    struct stat info;
    if (dir.contains(QChar::ReplacementCharacter) && ::stat(encoded.constData(), &info) != 0)
        fail(path,
             reason(QT_TRANSLATE_NOOP("MenuIconError",
                                      "the program's folder name is not valid UTF-8")),
             Cause::ProgramFolder);
    if (QFile::encodeName(path).size() >= PATH_MAX)
        fail(path,
             reason(QT_TRANSLATE_N_NOOP("MenuIconError", "in the program's folder, its path is "
                                                         "longer than the system allows "
                                                         "(%n bytes)"),
                    QString(), PATH_MAX),
             Cause::ProgramFolder);
}

// The whole file, read through a descriptor that cannot block and that is checked to be
// a regular file of bounded size once it is open.
QByteArray readIconFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    // Asked first, so a pipe or a device is never opened at all.
    if (::stat(name.constData(), &info) != 0)
        fail(path, reasonForErrno(errno));
    if (!S_ISREG(info.st_mode))
        fail(path, reasonForType(info.st_mode));

    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        fail(path, reasonForErrno(errno));
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        fail(path, cannotRead(file.errorString()));
    }
    // It may have been replaced between the two looks.
    if (::fstat(fd, &info) != 0)
        fail(path, reasonForErrno(errno));
    if (!S_ISREG(info.st_mode))
        fail(path, reasonForType(info.st_mode));
    if (info.st_size > kMaxFileBytes)
        fail(path, tooLargeFile());

    // Read to the end rather than trusting the size: a file that grows past the bound
    // is refused all the same.
    QByteArray data;
    data.reserve(qsizetype(info.st_size) + 1);
    char chunk[16384];
    for (;;) {
        const qint64 got = file.read(chunk, sizeof chunk);
        if (got < 0)
            fail(path, cannotRead(file.errorString()));
        if (got == 0)
            break;
        if (data.size() + got > kMaxFileBytes)
            fail(path, tooLargeFile());
        data.append(chunk, qsizetype(got));
    }
    if (data.isEmpty())
        fail(path, reason(QT_TRANSLATE_NOOP("MenuIconError", "the file is empty")));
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

struct DirEntry {
    QByteArray bytes; // the 16 bytes as stored
    quint32 size;
    quint32 offset;
};

// The width and height one image's own header declares, checked against the bounds and
// against the bytes the directory gives it. Qt sizes its buffers from these headers.
QSize checkImageHeader(const QString &path, QByteArrayView image)
{
    if (image.size() >= kPngSignatureBytes + 16 &&
        std::memcmp(image.constData(), kPngSignature, kPngSignatureBytes) == 0) {
        // IHDR comes first: length, type, then width and height, big-endian.
        if (std::memcmp(image.constData() + 12, "IHDR", 4) != 0)
            fail(path, damaged());
        const quint32 width = qFromBigEndian<quint32>(image.constData() + 16);
        const quint32 height = qFromBigEndian<quint32>(image.constData() + 20);
        if (width == 0 || height == 0)
            fail(path, damaged());
        if (width > quint32(kMaxSide) || height > quint32(kMaxSide))
            fail(path, tooLargeImage());
        return QSize(int(width), int(height));
    }

    if (image.size() < kBitmapHeaderBytes)
        fail(path, damaged());
    const quint32 headerSize = le32(image, 0);
    const qint32 width = qint32(le32(image, 4));
    const qint32 doubledHeight = qint32(le32(image, 8)); // colour rows plus mask rows
    const quint16 bits = le16(image, 14);
    const quint32 colorsUsed = le32(image, 32);
    if (headerSize < quint32(kBitmapHeaderBytes) || headerSize > quint32(image.size()))
        fail(path, damaged());
    if (width <= 0 || doubledHeight <= 0)
        fail(path, damaged());
    const qint64 height = doubledHeight / 2;
    if (width > kMaxSide || height > kMaxSide)
        fail(path, tooLargeImage());
    if (height == 0)
        fail(path, damaged());
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        fail(path, damaged());

    qint64 colors = 0;
    if (bits <= 8)
        colors = colorsUsed ? qint64(colorsUsed) : (qint64(1) << bits);
    if (colors > 256)
        fail(path, damaged());
    const qint64 colorRow = (qint64(width) * bits + 31) / 32 * 4;
    const qint64 maskRow = (qint64(width) + 31) / 32 * 4;
    const qint64 needed = headerSize + colors * 4 + (colorRow + maskRow) * height;
    if (needed > image.size())
        fail(path, damaged());
    return QSize(width, int(height));
}

// An image's bytes, in place: the entry was checked to lie inside the file.
QByteArrayView imageBytes(const QByteArray &data, const DirEntry &entry)
{
    return QByteArrayView(data).sliced(entry.offset, entry.size);
}

// One image of the file as an icon file of its own, so the decoder sees that image's
// bytes and nothing beyond them.
QByteArray singleImageIcon(const DirEntry &entry, QByteArrayView image)
{
    QByteArray icon;
    icon.reserve(kDirHeaderBytes + kDirEntryBytes + image.size());
    const char header[kDirHeaderBytes] = {0, 0, 1, 0, 1, 0};
    icon.append(header, kDirHeaderBytes);
    QByteArray stored = entry.bytes;
    qToLittleEndian<quint32>(kDirHeaderBytes + kDirEntryBytes, stored.data() + 12);
    icon.append(stored);
    icon.append(image);
    return icon;
}

QImage decode(const QString &path, const DirEntry &entry, QByteArrayView image)
{
    QByteArray icon = singleImageIcon(entry, image);
    QBuffer buffer(&icon);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader;
    reader.setDevice(&buffer);
    reader.setFormat("ico");
    reader.setAutoTransform(false);
    reader.setAllocationLimit(kReaderAllocationLimitMiB);
    QImage decoded = reader.read();
    if (decoded.isNull())
        fail(path, damaged());
    if (decoded.width() > kMaxSide || decoded.height() > kMaxSide)
        fail(path, tooLargeImage());
    return decoded;
}

} // namespace

zembra::Picture LoadMenuIcon(const QString &name, const ProgramDirectory &programDirectory)
{
    const QString dir = programDirectory();
    // Qt's "/" is the separator on every platform; the folder's text is used as given.
    const QString path = dir.isEmpty()
                             ? QStringLiteral("Images/") + name + QStringLiteral(".ico")
                             : dir + QStringLiteral("/Images/") + name + QStringLiteral(".ico");
    checkProgramFolder(dir, path);

    const QByteArray data = readIconFile(path);

    // The directory: reserved 0, type 1 (icon), the number of images, then 16 bytes each.
    if (data.size() < kDirHeaderBytes || le16(data, 0) != 0 || le16(data, 2) != 1)
        fail(path, reason(QT_TRANSLATE_NOOP("MenuIconError", "not an icon file")));
    const int count = le16(data, 4);
    if (count == 0)
        fail(path, damaged());
    if (count > kMaxImages)
        fail(path, reason(QT_TRANSLATE_N_NOOP("MenuIconError",
                                              "the file lists more than %n images"),
                          QString(), kMaxImages));
    const qint64 directoryEnd = kDirHeaderBytes + qint64(count) * kDirEntryBytes;
    if (directoryEnd > data.size())
        fail(path, damaged());

    QList<DirEntry> entries;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = kDirHeaderBytes + qsizetype(i) * kDirEntryBytes;
        DirEntry entry{data.mid(at, kDirEntryBytes), le32(data, at + 8), le32(data, at + 12)};
        // Every image lies inside the file, after the directory.
        if (entry.size == 0 || entry.offset < directoryEnd ||
            qint64(entry.offset) + entry.size > data.size())
            fail(path, damaged());
        entries << entry;
    }

    // Every header is checked before anything is decoded, so a claim past the bounds
    // costs nothing.
    qint64 decodedBytes = 0;
    for (const DirEntry &entry : entries) {
        const QSize size = checkImageHeader(path, imageBytes(data, entry));
        decodedBytes += qint64(size.width()) * size.height() * 4;
    }
    if (decodedBytes > kMaxDecodedBytes)
        fail(path, reason(QT_TRANSLATE_NOOP("MenuIconError",
                                            "its images need more than %1 MiB of memory"),
                          QString::number(kMaxDecodedBytes >> 20)));

    auto icon = std::make_shared<QIcon>();
    for (const DirEntry &entry : entries)
        icon->addPixmap(QPixmap::fromImage(decode(path, entry, imageBytes(data, entry))));
    return icon;
}

} // namespace menu
