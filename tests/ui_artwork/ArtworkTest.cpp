/*
 * Checks the embedded artwork. Every picture in kPictures must load through artwork() at its
 * listed size, with no alpha where it is marked opaque, and unknown names must give null pixmaps.
 * The pictures must also pass readability checks, measured pixel by pixel through relative
 * luminance and contrast ratios. A second group runs the artwork generator twice into fresh
 * temporary folders: both runs must write identical bytes, and the generator must exit with 1 when
 * it cannot create its output folder.
 */
#include "ui/Artwork.h"
#include "TempFolder.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace dt {
namespace {

// One row per embedded picture. The tests below filter this table by name prefix and width.
struct Expected {
    const char* name;
    int width;
    int height;
    bool opaque; // a 24-bit picture with no alpha channel
};

const Expected kPictures[] = {
    {"main-background", 539, 499, true},
    {"kitlist-background", 109, 320, true},
    {"samples-background", 119, 320, true},
    {"glyph-add-to-playlist", 27, 27, true},
    {"glyph-take-off", 27, 27, true},
    {"glyph-library-bin", 27, 27, true},
    {"glyph-playlist-bin", 27, 27, true},
    {"glyph-play-pattern", 27, 27, true},
    {"glyph-repeat-pattern", 27, 27, true},
    {"glyph-stop", 27, 27, true},
    {"glyph-play-instrument", 27, 27, true},
    {"glyph-clear-pattern", 27, 27, true},
    {"glyph-play-playlist", 27, 27, true},
    {"glyph-repeat-song", 27, 27, true},
    {"glyph-render", 27, 27, true},
    {"glyph-global-speed", 27, 27, true},
    {"glyph-clear-all", 27, 27, true},
    {"glyph-apply-time", 27, 27, true},
    {"glyph-save-pattern", 27, 27, true},
    {"imagelist-2", 27, 27, true},
    {"imagelist-3", 27, 27, true},
    {"imagelist-8", 27, 27, true},
    {"imagelist-9", 27, 27, true},
    {"tool-listen", 20, 20, false},
    {"tool-add", 20, 20, false},
    {"tool-save", 20, 20, false},
    {"glyph-play-sound", 27, 27, true},
    {"arrow-down", 13, 13, true},
    {"arrow-up", 17, 13, true},
    {"drumtide-icon", 128, 128, false},
    {"drumtide-icon-48", 48, 48, false},
};

// Converted to QImage so that single pixels can be read.
QImage picture(const char* name)
{
    return artwork(QString::fromLatin1(name)).toImage();
}

// Relative luminance of an sRGB colour, as used for contrast ratios.
double luminance(QRgb colour)
{
    // Linearises one 8-bit channel: values up to 0.03928 use the straight segment and the rest the
    // 2.4 power curve. For example, 255 gives 1.0 and 0 gives 0.
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

double contrast(QRgb a, QRgb b)
{
    // The brighter colour goes on top, so the ratio is at least 1. Black against white gives (1 +
    // 0.05) / (0 + 0.05) = 21.
    double la = luminance(a), lb = luminance(b);
    if (la < lb)
        std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

// A bright, strongly coloured orange to yellow pixel: lamp light, where the
// rest of the skin is grey.
bool isAmber(QRgb c)
{
    const QColor colour = QColor::fromRgb(c);
    // The hue must lie between 20 and 55 degrees, with saturation at least 100 and value at least
    // 150 out of 255. Greys have saturation 0 and a hue of -1, so they never count.
    return colour.hsvHue() >= 20 && colour.hsvHue() <= 55 && colour.hsvSaturation() >= 100 && colour.value() >= 150;
}

int amberPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += isAmber(image.pixel(x, y)) ? 1 : 0;
    return count;
}

TEST(Artwork, EveryPictureIsEmbeddedAtItsSize)
{
    for (const Expected& expected : kPictures) {
        SCOPED_TRACE(expected.name);
        const QPixmap pixmap = artwork(QString::fromLatin1(expected.name));
        // ASSERT ends the whole test at the first missing picture, because the size checks on a
        // null pixmap would only add failures.
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_EQ(pixmap.width(), expected.width);
        EXPECT_EQ(pixmap.height(), expected.height);
        // Pictures not marked opaque may have an alpha channel or not.
        if (expected.opaque) {
            EXPECT_FALSE(pixmap.hasAlphaChannel());
        }
    }
}

TEST(Artwork, UnknownNameGivesNullPixmap)
{
    EXPECT_TRUE(artwork("no-such-picture").isNull());
    EXPECT_TRUE(artwork("").isNull());
}

// A button shows only the 28-pixel circle of its face, so the symbol must
// stand out from the face inside that circle: 3 to 1 is the usual least
// contrast for graphics.
TEST(Artwork, RoundGlyphsCarryAVisibleSymbolInsideTheCircle)
{
    for (const Expected& expected : kPictures) {
        const std::string name = expected.name;
        // Only 27-pixel pictures named glyph- or imagelist- count as round buttons. Arrows, tools
        // and icons are skipped.
        if (expected.width != 27 || (name.rfind("glyph-", 0) != 0 && name.rfind("imagelist-", 0) != 0))
            continue;
        SCOPED_TRACE(name);
        const QImage image = picture(expected.name);
        std::vector<double> inside;
        for (int y = 0; y < 27; ++y) {
            for (int x = 0; x < 27; ++x) {
                // Each pixel's centre is measured from the picture's centre at (13.5, 13.5). A
                // disc of radius 11 keeps the sampling inside the visible face.
                const double dx = x + 0.5 - 13.5, dy = y + 0.5 - 13.5;
                if (dx * dx + dy * dy <= 11.0 * 11.0)
                    inside.push_back(luminance(image.pixel(x, y)));
            }
        }
        // The symbol covers less than half the circle, so the median is face.
        std::vector<double> sorted = inside;
        // nth_element puts only the median in place; no full sort is needed.
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const double face = sorted[sorted.size() / 2];
        int symbolPixels = 0;
        for (double l : inside)
            symbolPixels += (std::max(l, face) + 0.05) / (std::min(l, face) + 0.05) >= 3.0 ? 1 : 0;
        EXPECT_GE(symbolPixels, 25);
    }
}

TEST(Artwork, MainWindowGlyphsAreAllDifferent)
{
    std::vector<std::pair<std::string, QImage>> glyphs;
    for (const Expected& expected : kPictures) {
        const std::string name = expected.name;
        // Leaving out glyph-play-sound leaves the 16 main-window glyphs that the next line
        // expects.
        if (name.rfind("glyph-", 0) == 0 && name != "glyph-play-sound")
            glyphs.emplace_back(name, picture(expected.name));
    }
    ASSERT_EQ(glyphs.size(), 16u);
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        for (std::size_t j = i + 1; j < glyphs.size(); ++j)
            EXPECT_NE(glyphs[i].second, glyphs[j].second) << glyphs[i].first << " and " << glyphs[j].first;
}

// Image 2 shows repeat switched on and image 9 global speed switched on;
// images 3 and 8 are the same symbols switched off.
TEST(Artwork, StatePicturesAreLitOnlyWhenOn)
{
    const struct {
        const char* on;
        const char* off;
    } pairs[] = {{"imagelist-2", "imagelist-3"}, {"imagelist-9", "imagelist-8"}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.on);
        // The lit picture needs at least 40 amber pixels, and its unlit twin must have none.
        EXPECT_GE(amberPixels(picture(pair.on)), 40);
        EXPECT_EQ(amberPixels(picture(pair.off)), 0);
    }
}

// The window's captions have fixed colours (maroon menu labels, black and
// navy captions), so the background behind them must be light enough to
// read them.
TEST(Artwork, CaptionsCanBeReadOnTheBackgrounds)
{
    const QRgb maroon = qRgb(128, 0, 0), navy = qRgb(0, 0, 128), black = qRgb(0, 0, 0);
    const struct {
        const char* picture;
        const char* what;
        QRect area;
        QRgb text;
    } captions[] = {
        {"main-background", "label menu bar", QRect(148, 4, 272, 15), maroon},
        {"main-background", "Pattern Library", QRect(120, 25, 95, 12), black},
        {"main-background", "Play List", QRect(288, 25, 55, 12), black},
        {"main-background", "BPM", QRect(456, 60, 26, 11), black},
        {"main-background", "knob mark _", QRect(408, 102, 7, 4), black},
        {"main-background", "knob mark +", QRect(449, 99, 7, 8), black},
        {"main-background", "captions under the grid", QRect(140, 452, 270, 14), navy},
        {"samples-background", "Active Sample", QRect(20, 12, 90, 11), black},
    };
    for (const auto& caption : captions) {
        SCOPED_TRACE(caption.what);
        const QImage image = picture(caption.picture);
        int readable = 0;
        // QRect's right() and bottom() are inclusive, hence the <=. For example, QRect(456, 60,
        // 26, 11) covers x from 456 to 481 and y from 60 to 70.
        for (int y = caption.area.top(); y <= caption.area.bottom(); ++y)
            for (int x = caption.area.left(); x <= caption.area.right(); ++x)
                readable += contrast(image.pixel(x, y), caption.text) >= 4.5 ? 1 : 0;
        // At least 95% of the area must reach 4.5 to 1 against the text colour. Integer division
        // rounds down: 26 * 11 = 286 pixels need 271.
        EXPECT_GE(readable, caption.area.width() * caption.area.height() * 95 / 100);
    }
}

struct GeneratorRun {
    int exitCode;
    QString errorText;
};

GeneratorRun runGenerator(const QStringList& arguments)
{
    QProcess process;
    // DRUMTIDE_MAKE_ARTWORK is a compile-time path to the generator, and the arguments name its
    // output folder.
    process.start(QString::fromLocal8Bit(DRUMTIDE_MAKE_ARTWORK), arguments);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // A timeout is reported, but the run continues.
    EXPECT_TRUE(process.waitForFinished(120000)) << "the generator did not finish";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

TEST(ArtworkGenerator, DrawsTheSameBytesOnEveryRun)
{
    // Two separate folders, so the second run cannot find or reuse the first run's files.
    test::TempFolder first, second;
    ASSERT_EQ(runGenerator({QString::fromStdString(first.path())}).exitCode, 0);
    ASSERT_EQ(runGenerator({QString::fromStdString(second.path())}).exitCode, 0);
    const QStringList written = QDir(QString::fromStdString(first.path())).entryList(QDir::Files, QDir::Name);
    // Both runs must write the same file names in name order before their bytes are compared one
    // by one.
    ASSERT_EQ(written, QDir(QString::fromStdString(second.path())).entryList(QDir::Files, QDir::Name));
    for (const Expected& expected : kPictures)
        EXPECT_TRUE(written.contains(QString::fromLatin1(expected.name) + ".png")) << expected.name;
    EXPECT_TRUE(written.contains("artwork.qrc"));
    for (const QString& name : written) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray bytes = bytesOf(QDir(QString::fromStdString(first.path())).filePath(name));
        EXPECT_FALSE(bytes.isEmpty());
        // Identical bytes from two runs mean nothing in the output may vary from run to run.
        EXPECT_EQ(bytes, bytesOf(QDir(QString::fromStdString(second.path())).filePath(name)));
    }
}

TEST(ArtworkGenerator, ReportsAnOutputFolderItCannotCreate)
{
    test::TempFolder folder;
    // A plain file named occupied makes occupied/art impossible to create as a folder.
    folder.write("occupied", std::string("a file, not a folder"));
    const GeneratorRun run = runGenerator({QString::fromStdString(folder.file("occupied") + "/art")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errorText.contains("Cannot create")) << run.errorText.toStdString();
}

} // namespace
} // namespace dt
