/*
 * Builds the program's artwork at build time. main creates the output folder, asks renderCatalogue
 * for the skin's pictures and writes each one twice, as a PNG and as a pixel file, then writes
 * artwork.qrc listing only the pixel files. The document icons are written as PNGs only and stay
 * out of the resource list. With --sheet, every picture and icon is also laid out on one enlarged
 * contact sheet. Each writer throws std::runtime_error on failure; main reports it and returns 1,
 * while a wrong argument list returns 2.
 */
#include "Catalogue.h"
#include "DocumentIcons.h"
#include "PixelFile.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

void writePng(const QImage& image, const QString& path)
{
    // The format is always PNG, whatever extension the path has.
    QImageWriter writer(path, "png");
    if (!writer.write(image))
        throw std::runtime_error("Cannot create file " + path.toStdString() + ": "
                                 + writer.errorString().toStdString());
}

void writePixelFile(const QImage& image, const QString& path)
{
    const QByteArray bytes = dt::art::toPixelFile(image);
    QFile file(path);
    // A short write is treated like a failed open, so a partial pixel file never passes silently.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("Cannot create file " + path.toStdString());
}

// The resource list that embeds the pictures under ":/artwork/", in the
// form that is quickest to draw.
void writeResourceList(const std::vector<dt::art::Picture>& pictures, const QDir& folder)
{
    // Entries are relative paths, so the .qrc must stay in the same folder as the .pixels files it
    // names.
    QByteArray text = "<RCC>\n  <qresource prefix=\"/artwork\">\n";
    for (const auto& picture : pictures)
        text += "    <file>" + picture.name.toUtf8() + ".pixels</file>\n";
    text += "  </qresource>\n</RCC>\n";
    const QString path = folder.filePath("artwork.qrc");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        throw std::runtime_error("Cannot create file " + path.toStdString());
}

// Every picture side by side at three times its size, for looking at.
QImage contactSheet(const std::vector<dt::art::Picture>& pictures)
{
    const int zoom = 3;
    const int gap = 12;
    const int rowWidth = 1800;
    // Tallest first, so that the small pictures share rows.
    std::vector<const dt::art::Picture*> order;
    for (const auto& picture : pictures)
        order.push_back(&picture);
    // stable_sort keeps catalogue order among pictures of equal height, so the sheet's layout is
    // the same on every run.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto* a, const auto* b) { return a->image.height() > b->image.height(); });
    int x = gap, y = gap, rowHeight = 0, width = 0;
    std::vector<QPoint> places;
    for (const auto* picture : order) {
        const QSize size = picture->image.size() * zoom;
        // Starts a new row when the picture would cross rowWidth, but only if the row already
        // holds one; a picture wider than 1800 still gets a row of its own and widens the sheet.
        // Example: a 539-wide picture is 1617 at zoom 3 and fits (12 + 1617 + 12 = 1641); a
        // 109-wide one (327) then gives 1641 + 327 + 12 = 1980 > 1800 and wraps.
        if (x + size.width() + gap > rowWidth && x > gap) {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        places.emplace_back(x, y);
        x += size.width() + gap;
        // x already includes the trailing gap, so the sheet keeps a gap-wide margin on the right.
        width = std::max(width, x);
        rowHeight = std::max(rowHeight, size.height());
    }
    // The height is the top of the last row plus its tallest picture plus a bottom margin.
    QImage sheet(width, y + rowHeight + gap, QImage::Format_RGB32);
    sheet.fill(QColor(0x80, 0x80, 0x80));
    QPainter painter(&sheet);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const QImage& image = order[i]->image;
        const QSize zoomed = image.size() * zoom;
        // Nearest-neighbour scaling turns each pixel into a sharp 3 x 3 block; places[i] belongs
        // to order[i], not pictures[i].
        painter.drawImage(places[i], image.scaled(zoomed, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    return sheet;
}

} // namespace

// drumtide-make-artwork FOLDER [--sheet FILE]: draws the skin's pictures
// into FOLDER as PNG files and as the pixel files that artwork.qrc embeds,
// and the file types' icons, which are installed rather than embedded.
int main(int argc, char** argv)
{
    // Pictures are drawn off screen; the build machine may have no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // arguments[0] is the program, so the sheet form needs exactly four entries with "--sheet"
    // third.
    const bool withSheet = arguments.size() == 4 && arguments[2] == "--sheet";
    if (arguments.size() != 2 && !withSheet) {
        std::fprintf(stderr, "usage: drumtide-make-artwork OUTPUT-FOLDER [--sheet FILE]\n");
        return 2;
    }
    try {
        const QDir folder(arguments[1]);
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(folder.path()))
            throw std::runtime_error("Cannot create folder " + folder.path().toStdString());
        const std::vector<dt::art::Picture> pictures = dt::art::renderCatalogue();
        for (const auto& picture : pictures) {
            writePng(picture.image, folder.filePath(picture.name + ".png"));
            writePixelFile(picture.image, folder.filePath(picture.name + ".pixels"));
        }
        writeResourceList(pictures, folder);
        const std::vector<dt::art::Picture> icons = dt::art::documentIcons();
        for (const auto& icon : icons)
            writePng(icon.image, folder.filePath(icon.name + ".png"));
        if (withSheet) {
            // A copy, so that the icons appear on the sheet beside the embedded pictures.
            std::vector<dt::art::Picture> everything = pictures;
            everything.insert(everything.end(), icons.begin(), icons.end());
            writePng(contactSheet(everything), arguments[3]);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "drumtide-make-artwork: %s\n", e.what());
        return 1;
    }
    return 0;
}
