#include "ui/Artwork.h"

#include "assets/artwork/PixelFile.h"

#include <QPixmapCache>
#include <QResource>

// The resource is compiled into a static library, so nothing would pull
// its object file into the program unless it is registered by name.
static void registerArtwork()
{
    Q_INIT_RESOURCE(artwork);
}

namespace dt {

QPixmap artwork(const QString& name)
{
    static const bool registered = (registerArtwork(), true);
    (void)registered;
    const QString path = QStringLiteral(":/artwork/") + name + QStringLiteral(".pixels");
    QPixmap pixmap;
    if (QPixmapCache::find(path, &pixmap))
        return pixmap;
    const QResource resource(path);
    if (!resource.isValid())
        return pixmap;
    pixmap = QPixmap::fromImage(art::fromPixelFile(resource.uncompressedData()));
    if (!pixmap.isNull())
        QPixmapCache::insert(path, pixmap);
    return pixmap;
}

} // namespace dt
