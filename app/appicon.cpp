/*
 * Supplies the window icon through an icon engine that holds no picture until Qt needs one. The
 * size list comes from a constant, while measuring, fetching pixmaps and painting go through one
 * accessor that builds an ordinary QIcon and forwards to it.
 */
#include "appicon.h"

#include <QIconEngine>
#include <QPainter>

#include <array>
#include <memory>

namespace app {

namespace {

constexpr std::array kSizes{16, 32, 48};

// Answers the sizes at once and decodes the files on the first request for pixels.
// QIcon::addFile decodes each file as it is added, even when nobody draws the icon.
class DeferredIconEngine final : public QIconEngine {
public:
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int size : kSizes)
            sizes << QSize(size, size);
        return sizes;
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
               QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    // The copy starts unloaded and builds its own QIcon on first use, because m_icon has a single
    // owner.
    QIconEngine *clone() const override { return new DeferredIconEngine; }
    QString key() const override { return QStringLiteral("zembra-deferred"); }

private:
    // Later calls return the same object, so the files are added once per engine.
    const QIcon &icon()
    {
        if (!m_icon) {
            m_icon = std::make_unique<QIcon>();
            for (const int size : kSizes)
                m_icon->addFile(QStringLiteral(":/icons/zembra-demo-%1.png").arg(size),
                                QSize(size, size));
        }
        return *m_icon;
    }

    std::unique_ptr<QIcon> m_icon;
};

} // namespace

QIcon windowIcon()
{
    // QIcon takes ownership of the engine and deletes it with the last copy.
    return QIcon(new DeferredIconEngine);
}

} // namespace app
