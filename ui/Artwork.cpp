#include "ui/Artwork.h"

#include <QPixmapCache>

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
    const QString path = QStringLiteral(":/artwork/") + name + QStringLiteral(".png");
    QPixmap pixmap;
    if (!QPixmapCache::find(path, &pixmap) && pixmap.load(path))
        QPixmapCache::insert(path, pixmap);
    return pixmap;
}

} // namespace dt
