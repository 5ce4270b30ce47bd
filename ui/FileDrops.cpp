/*
 * Turns dropped URLs into local file paths in the bytes the file system uses, via
 * QFile::encodeName. The paths keep the order the drag listed them in, and every URL that is not a
 * local file is skipped.
 */
#include "ui/FileDrops.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

namespace dt {

std::vector<std::string> droppedFiles(const QMimeData* data)
{
    std::vector<std::string> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QByteArray path = QFile::encodeName(url.toLocalFile());
        files.emplace_back(path.constData(), static_cast<size_t>(path.size()));
    }
    return files;
}

} // namespace dt
