#include "menu/buildmenu.h"

#include "menu/menurows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

#include <algorithm>

namespace menu {

QString applicationDirectory()
{
    return QCoreApplication::applicationDirPath();
}

MenuIconError::MenuIconError(const QString &path, const QString &reason)
    : std::runtime_error(QStringLiteral("cannot load the menu icon \"%1\": %2")
                             .arg(QDir::toNativeSeparators(path), reason)
                             .toStdString()),
      m_path(path), m_reason(reason)
{
}

namespace {

// More images than any real icon holds; a forged header may claim far more.
constexpr int kMaxImagesPerIcon = 64;

QString reasonFor(const QImageReader &reader, const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || reader.error() == QImageReader::FileNotFoundError)
        return QStringLiteral("file not found");
    if (info.isDir())
        return QStringLiteral("it is a folder, not a file");
    if (!info.isReadable())
        return QStringLiteral("permission denied");
    if (info.size() == 0)
        return QStringLiteral("the file is empty");
    return QStringLiteral("not an image this program can read");
}

} // namespace

zembra::Picture LoadMenuIcon(const QString &name, const ProgramDirectory &programDirectory)
{
    // Qt's "/" is the separator on every platform; the directory is used as given.
    const QString path = programDirectory() + QStringLiteral("/Images/") + name +
                         QStringLiteral(".ico");

    QImageReader reader(path);
    reader.setAutoTransform(false);
    auto icon = std::make_shared<QIcon>();
    // read() in a loop returns the first .ico image again and again, so jump to each one;
    // the count comes from the file's header and is capped, since a header can lie.
    const int count = std::clamp(reader.imageCount(), 1, kMaxImagesPerIcon);
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        QImage image = reader.read();
        if (image.isNull())
            break;
        icon->addPixmap(QPixmap::fromImage(std::move(image)));
    }
    // A QIcon of a bad file is not null, so success is judged by the images read.
    if (icon->availableSizes().isEmpty())
        throw MenuIconError(path, reasonFor(reader, path));
    return icon;
}

void BuildMenu(zembra::Zembra &Zembra1, const ProgramDirectory &programDirectory)
{
    zembra::MenuItemsRef menuItems = Zembra1.MenuItems();
    for (const MenuRow &row : menuRows()) {
        zembra::ItemDescription item = row.item;
        if (row.icon)
            item.picture = LoadMenuIcon(QString::fromUtf8(row.icon), programDirectory);
        menuItems->Add(item);
    }
    menuItems.reset();

    Zembra1.Font().setName(QStringLiteral("Ms Sans Serif"));
    Zembra1.Font().setSize(9);
}

} // namespace menu
