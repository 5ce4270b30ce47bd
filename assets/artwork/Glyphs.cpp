/*
 * Draws the skin's button faces and the symbols on them. Each symbol is a function painting on a
 * 27-unit square with a given ink; symbolLayer renders one into a transparent layer at the wanted
 * size, and stamp lays that layer onto a face with a drop shadow and, when lit, a blurred halo.
 * roundGlyph paints a round 27-pixel button on the dark panel colour, toolGlyph a rounded square
 * key on transparency, and arrowKey a small rectangular key with a triangle; the round and arrow
 * faces come back without alpha. Helpers such as loop, bin, cutOut, cross and listLines are shared
 * among several symbols.
 */
#include "Glyphs.h"
#include "Painting.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dt::art {

namespace {

// Every symbol's coordinates are on this 27-unit plan; symbolLayer and glyphSign scale from it.
constexpr int kGlyph = 27;
constexpr double kCentre = kGlyph / 2.0;

QPen inkPen(const QColor& ink, double width)
{
    return QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The same layer with every pixel in `colour`, keeping its coverage scaled
// by `opacity`.
QImage tinted(const QImage& layer, const QColor& colour, double opacity)
{
    QImage result(layer.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < layer.height(); ++y) {
        // Pixels are read as 32-bit words, which holds for the layers symbolLayer makes.
        const auto* from = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < layer.width(); ++x) {
            // Coverage is the source alpha times the opacity, rounded: alpha 200 at 0.75 gives
            // 150. The source colour is discarded.
            const int alpha = static_cast<int>(std::lround(qAlpha(from[x]) * opacity));
            to[x] = qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), alpha));
        }
    }
    return result;
}

// A soft copy of a premultiplied layer: a box blur of radius one, run
// `passes` times.
QImage blurred(const QImage& layer, int passes)
{
    QImage current = layer;
    for (int pass = 0; pass < passes; ++pass) {
        QImage next(current.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < current.height(); ++y) {
            auto* to = reinterpret_cast<QRgb*>(next.scanLine(y));
            for (int x = 0; x < current.width(); ++x) {
                // Each pass sets a pixel to the plain average of its 3 by 3 neighbourhood, with
                // the edge pixels repeated past the border; integer division rounds down.
                int sum[4] = {0, 0, 0, 0};
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int sx = std::clamp(x + dx, 0, current.width() - 1);
                        const int sy = std::clamp(y + dy, 0, current.height() - 1);
                        const QRgb c = reinterpret_cast<const QRgb*>(current.constScanLine(sy))[sx];
                        sum[0] += qRed(c);
                        sum[1] += qGreen(c);
                        sum[2] += qBlue(c);
                        sum[3] += qAlpha(c);
                    }
                }
                // Averaging premultiplied channels keeps every colour channel at or below alpha,
                // so the result stays a valid premultiplied pixel.
                to[x] = qRgba(sum[0] / 9, sum[1] / 9, sum[2] / 9, sum[3] / 9);
            }
        }
        // The next pass reads this pass's output, so two passes spread the halo about two pixels.
        current = next;
    }
    return current;
}

QImage symbolLayer(const Symbol& symbol, const QColor& ink, int size)
{
    QImage layer(size, size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scaling lets the symbol code stay on the 27-unit plan whatever the layer's size.
    painter.scale(size / static_cast<double>(kGlyph), size / static_cast<double>(kGlyph));
    symbol(painter, ink);
    return layer;
}

// Puts a symbol layer onto a face: a dark drop shadow below it so it reads
// as raised lettering, and an amber halo when lit.
void stamp(QPainter& painter, const QImage& layer, Lamp lamp)
{
    // Shadow one pixel down at 75% coverage, drawn first so the symbol covers all but its lower
    // edge.
    painter.drawImage(QPointF(0, 1), tinted(layer, QColor(0, 0, 0), 0.75));
    if (lamp == Lamp::On) {
        // The halo is the lamp colour blurred twice, under the symbol itself.
        painter.drawImage(0, 0, blurred(tinted(layer, tone::lit, 0.9), 2));
    }
    painter.drawImage(0, 0, layer);
}

void mirrored(QPainter& p, const QColor& ink, void (*draw)(QPainter&, const QColor&))
{
    p.save();
    // Translate then flip maps x to 27 minus x: the right arrow's tip at 20.8 lands at 6.2.
    p.translate(kGlyph, 0);
    p.scale(-1, 1);
    draw(p, ink);
    p.restore();
}

void cutOut(QPainter& p, const QPainterPath& path)
{
    p.save();
    // Clear composition erases the layer to transparency under the path; it only works because
    // symbols paint on their own transparent layer, so the face below shows through the gap.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillPath(path, Qt::transparent);
    p.restore();
}

void cross(QPainter& p, const QColor& ink, QPointF centre, double half)
{
    p.setPen(inkPen(ink, 2.2));
    p.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
    p.drawLine(centre + QPointF(half, -half), centre + QPointF(-half, half));
}

void listLines(QPainter& p, const QColor& ink, double left, double right, double top, double pitch, int count,
               double width)
{
    p.setPen(inkPen(ink, width));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(left, top + i * pitch), QPointF(right, top + i * pitch));
}

void bin(QPainter& p, const QColor& ink, bool listRibs)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(inkPen(ink, 2.0));
    p.drawLine(QPointF(7.5, 8.5), QPointF(19.5, 8.5));
    p.setPen(inkPen(ink, 1.4));
    p.drawPolyline(QPolygonF({{11.2, 8.2}, {11.2, 6.2}, {15.8, 6.2}, {15.8, 8.2}}));
    p.setPen(inkPen(ink, 1.6));
    p.drawPolygon(QPolygonF({{8.7, 10.8}, {18.3, 10.8}, {17.3, 21.2}, {9.7, 21.2}}));
    p.setPen(inkPen(ink, 1.2));
    // The play-list bin has horizontal ribs, the library bin vertical ones.
    if (listRibs) {
        for (double y : {13.8, 16.2, 18.6})
            p.drawLine(QPointF(11.4, y), QPointF(15.6, y));
    } else {
        for (double x : {11.5, 13.5, 15.5})
            p.drawLine(QPointF(x, 13.0), QPointF(x, 19.0));
    }
}

// The repeat sign of a tape deck: a rounded loop whose upper run heads
// right and lower run heads left, each ending in an arrow head.
void loop(QPainter& p, const QColor& ink)
{
    p.setBrush(Qt::NoBrush);
    // Flat caps end the runs squarely where the arrow heads begin: the upper run stops at 16.5,
    // inside the head starting at 16.0.
    p.setPen(QPen(ink, 2.0, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    QPainterPath upper;
    upper.moveTo(6.0, 14.5);
    upper.lineTo(6.0, 11.0);
    upper.quadTo(6.0, 8.0, 9.0, 8.0);
    upper.lineTo(16.5, 8.0);
    QPainterPath lower;
    lower.moveTo(21.0, 12.5);
    lower.lineTo(21.0, 16.0);
    lower.quadTo(21.0, 19.0, 18.0, 19.0);
    lower.lineTo(10.5, 19.0);
    p.drawPath(upper);
    p.drawPath(lower);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({{16.0, 4.4}, {21.4, 8.0}, {16.0, 11.6}}));
    p.drawPolygon(QPolygonF({{11.0, 15.4}, {5.6, 19.0}, {11.0, 22.6}}));
}

QImage toRgb(const QImage& image)
{
    // Drops alpha; callers using this have already painted an opaque ground.
    return image.convertToFormat(QImage::Format_RGB888);
}

} // namespace

QImage roundGlyph(const Symbol& symbol, Lamp lamp)
{
    QImage image(kGlyph, kGlyph, QImage::Format_RGB32);
    // The panel colour fills the corners outside the round face.
    image.fill(tone::panelDark);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    const QPointF centre(kCentre, kCentre);
    // The gradient's centre sits up and to the left of the face's, so the face looks lit from the
    // upper left.
    QRadialGradient face(centre - QPointF(4.5, 5.5), 19);
    face.setColorAt(0, tone::faceTop);
    face.setColorAt(1, tone::faceBottom);
    painter.setPen(Qt::NoPen);
    painter.setBrush(face);
    painter.drawEllipse(centre, kCentre, kCentre);

    // A rim: light on the upper left, dark on the lower right.
    const QRectF rim(1.2, 1.2, kGlyph - 2.4, kGlyph - 2.4);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 75), 1.1));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock: 60 to
    // 210 degrees is the upper left, 240 to 390 the lower right.
    painter.drawArc(rim, 60 * 16, 150 * 16);
    painter.setPen(QPen(QColor(0, 0, 0, 120), 1.1));
    painter.drawArc(rim, 240 * 16, 150 * 16);
    if (lamp == Lamp::On) {
        painter.setPen(QPen(QColor(tone::lit.red(), tone::lit.green(), tone::lit.blue(), 150), 1.4));
        // The lamp ring sits 2.2 pixels inside the rim.
        painter.drawEllipse(centre, kCentre - 2.2, kCentre - 2.2);
    }

    const QColor ink = lamp == Lamp::On ? mix(tone::lit, Qt::white, 0.3) : tone::symbol;
    stamp(painter, symbolLayer(symbol, ink, kGlyph), lamp);
    painter.end();
    return toRgb(image);
}

QImage toolGlyph(const Symbol& symbol, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline on pixel centres, so it stays sharp.
    const QRectF key(0.5, 0.5, size - 1.0, size - 1.0);
    QLinearGradient face(key.topLeft(), key.bottomLeft());
    face.setColorAt(0, tone::faceTop);
    face.setColorAt(1, tone::faceBottom);
    emboss(painter, roundedRect(key, size * 0.2), face, true, 1, QColor(0x8a, 0x90, 0x99), tone::panelDark);
    // Tool keys are never lit, so they carry no halo.
    stamp(painter, symbolLayer(symbol, tone::symbol, size), Lamp::Off);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage arrowKey(int width, int height, bool up)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient face(0, 0, 0, height);
    face.setColorAt(0, tone::faceTop);
    face.setColorAt(1, tone::faceBottom);
    // The gradient covers every pixel, so the image needs no fill first.
    painter.fillRect(image.rect(), face);
    // Light top and left edges and dark bottom and right edges make a one-pixel bevel.
    painter.setPen(QColor(0x8a, 0x90, 0x99));
    painter.drawLine(0, 0, width - 1, 0);
    painter.drawLine(0, 0, 0, height - 1);
    painter.setPen(tone::panelDark);
    painter.drawLine(0, height - 1, width - 1, height - 1);
    painter.drawLine(width - 1, 0, width - 1, height - 1);

    painter.setRenderHint(QPainter::Antialiasing);
    const double cx = width / 2.0;
    const double half = 3.5;
    // The head is 7 pixels wide and 4.5 tall around the key's centre: on a 13-pixel key it runs
    // from 4.3 to 8.8.
    const double top = height / 2.0 - 2.2;
    const double bottom = height / 2.0 + 2.3;
    const QPolygonF head = up ? QPolygonF({{cx - half, bottom}, {cx + half, bottom}, {cx, top}})
                              : QPolygonF({{cx - half, top}, {cx + half, top}, {cx, bottom}});
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 160));
    // The head's shadow, one pixel down, drawn before the head.
    painter.drawPolygon(head.translated(0, 1));
    painter.setBrush(tone::symbol);
    painter.drawPolygon(head);
    painter.end();
    return toRgb(image);
}

namespace symbol {

void arrowRight(QPainter& p, const QColor& ink)
{
    p.setPen(inkPen(ink, 0.8));
    p.setBrush(ink);
    // The shaft runs from 11.4 to 15.6 and the head from 6.8 to 20.2, both centred on 13.5.
    p.drawPolygon(QPolygonF({{6, 11.4}, {13, 11.4}, {13, 6.8}, {20.8, 13.5}, {13, 20.2}, {13, 15.6}, {6, 15.6}}));
}

void arrowLeft(QPainter& p, const QColor& ink)
{
    mirrored(p, ink, arrowRight);
}

void libraryBin(QPainter& p, const QColor& ink)
{
    bin(p, ink, false);
}

void playListBin(QPainter& p, const QColor& ink)
{
    bin(p, ink, true);
}

void play(QPainter& p, const QColor& ink)
{
    p.setPen(inkPen(ink, 1.2));
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({{10.2, 7.2}, {20.2, 13.5}, {10.2, 19.8}}));
}

void stop(QPainter& p, const QColor& ink)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(8.5, 8.5, 10, 10), 1.2, 1.2);
}

void repeat(QPainter& p, const QColor& ink)
{
    loop(p, ink);
}

void repeatPattern(QPainter& p, const QColor& ink)
{
    loop(p, ink);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Two dots between the loop's runs.
    p.drawRect(QRectF(9.0, 12.0, 3.0, 3.0));
    p.drawRect(QRectF(15.0, 12.0, 3.0, 3.0));
}

void repeatSong(QPainter& p, const QColor& ink)
{
    loop(p, ink);
    listLines(p, ink, 9.5, 17.5, 11.5, 4.0, 2, 1.2);
}

void drum(QPainter& p, const QColor& ink)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(inkPen(ink, 1.5));
    p.drawLine(QPointF(6.5, 13.5), QPointF(6.5, 18.2));
    p.drawLine(QPointF(20.5, 13.5), QPointF(20.5, 18.2));
    // The lower half of the shell, from 180 to 360 degrees.
    p.drawArc(QRectF(6.5, 15.5, 14, 5.4), 180 * 16, 180 * 16);
    p.setPen(inkPen(ink, 1.0));
    p.drawPolyline(QPolygonF({{6.5, 15.8}, {9.6, 19.6}, {12.6, 15.8}, {15.6, 20.2}, {18.5, 15.8}, {20.5, 18.4}}));
    p.setPen(inkPen(ink, 1.2));
    p.setBrush(ink);
    p.drawEllipse(QRectF(6.5, 11.0, 14, 5.0));
    p.setPen(inkPen(ink, 1.6));
    p.drawLine(QPointF(14.5, 11.8), QPointF(20.8, 5.2));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(20.8, 5.2), 1.5, 1.5);
}

void clearPattern(QPainter& p, const QColor& ink)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(inkPen(ink, 1.2));
    const QRectF grid(5.5, 7.5, 12, 12);
    p.drawRect(grid);
    // Lines at 4 and 8 units split the 12-unit square into three by three cells.
    for (double d : {4.0, 8.0}) {
        p.drawLine(QPointF(grid.left() + d, grid.top()), QPointF(grid.left() + d, grid.bottom()));
        p.drawLine(QPointF(grid.left(), grid.top() + d), QPointF(grid.right(), grid.top() + d));
    }
    QPainterPath clear;
    // A disc of radius 5.2 is erased around the badge point so the cross stands clear of the grid
    // corner it overlaps.
    clear.addEllipse(QPointF(18, 18), 5.2, 5.2);
    cutOut(p, clear);
    cross(p, ink, QPointF(18, 18), 2.8);
}

void playList(QPainter& p, const QColor& ink)
{
    listLines(p, ink, 5.8, 12.2, 8.8, 4.7, 3, 1.9);
    p.setPen(inkPen(ink, 1.0));
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({{14.6, 8.2}, {21.6, 13.5}, {14.6, 18.8}}));
}

void render(QPainter& p, const QColor& ink)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(inkPen(ink, 1.5));
    p.drawPolygon(QPolygonF({{7.8, 5.2}, {15.8, 5.2}, {19.8, 9.2}, {19.8, 21.8}, {7.8, 21.8}}));
    p.drawPolyline(QPolygonF({{15.6, 5.4}, {15.6, 9.4}, {19.6, 9.4}}));
    QPainterPath wave;
    wave.moveTo(9.8, 15.5);
    // 24 points over 8.2 units; the sine repeats every 12 steps, so two cycles, with amplitude
    // shrinking from about 2.9 to 3 times (1 minus 24/30), that is 0.6.
    for (int i = 1; i <= 24; ++i) {
        const double x = 9.8 + i * (8.2 / 24.0);
        const double envelope = 1.0 - i / 30.0;
        wave.lineTo(x, 15.5 - 3.0 * envelope * std::sin(i * std::numbers::pi / 6.0));
    }
    p.setPen(inkPen(ink, 1.3));
    p.drawPath(wave);
}

void metronome(QPainter& p, const QColor& ink)
{
    // A tapered case with a solid foot and the pendulum swung to the right.
    const QPolygonF body({{7.4, 21.5}, {19.6, 21.5}, {16.0, 5.0}, {11.0, 5.0}});
    p.setBrush(Qt::NoBrush);
    p.setPen(inkPen(ink, 1.5));
    p.drawPolygon(body);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // The solid foot covers the case's lower part.
    p.drawPolygon(QPolygonF({{7.4, 21.5}, {19.6, 21.5}, {18.6, 17.0}, {8.4, 17.0}}));
    p.setPen(inkPen(ink, 1.5));
    p.drawLine(QPointF(13.5, 17.0), QPointF(16.6, 7.6));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(13.6, 10.0, 3.2, 2.2), 0.6, 0.6);
}

void clearAll(QPainter& p, const QColor& ink)
{
    listLines(p, ink, 5.5, 17.5, 8.0, 4.2, 3, 1.9);
    QPainterPath clear;
    clear.addEllipse(QPointF(18, 18), 5.2, 5.2);
    // The same cleared badge and cross as clearPattern, over list lines instead of a grid.
    cutOut(p, clear);
    cross(p, ink, QPointF(18, 18), 2.8);
}

void applyTime(QPainter& p, const QColor& ink)
{
    p.setPen(inkPen(ink, 1.3));
    p.drawLine(QPointF(6, 20.5), QPointF(21, 20.5));
    for (double x : {6.0, 11.0, 16.0, 21.0}) {
        // The end ticks stand taller than the inner ones.
        const double top = (x == 6.0 || x == 21.0) ? 16.5 : 18.0;
        p.drawLine(QPointF(x, top), QPointF(x, 20.5));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(inkPen(ink, 2.4));
    p.drawPolyline(QPolygonF({{8.2, 10.2}, {11.8, 13.8}, {19, 6.4}}));
}

void disk(QPainter& p, const QColor& ink)
{
    p.setPen(inkPen(ink, 0.8));
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({{6.5, 6.5}, {18.2, 6.5}, {20.5, 8.8}, {20.5, 20.5}, {6.5, 20.5}}));
    QPainterPath shutter;
    shutter.addRect(QRectF(9.5, 6.2, 7.5, 4.6));
    QPainterPath label;
    label.addRoundedRect(QRectF(9.0, 13.2, 9.0, 7.6), 0.8, 0.8);
    // Shutter and label are erased as one path, then the shutter's slot is painted back inside the
    // gap.
    cutOut(p, shutter.united(label));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(14.2, 7.0, 1.8, 3.0));
    p.setPen(inkPen(ink, 1.0));
    p.drawLine(QPointF(10.8, 15.8), QPointF(16.2, 15.8));
    p.drawLine(QPointF(10.8, 18.2), QPointF(16.2, 18.2));
}

void speaker(QPainter& p, const QColor& ink)
{
    p.setPen(inkPen(ink, 0.8));
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({{4.5, 10.8}, {8.5, 10.8}, {13.5, 6.0}, {13.5, 21.0}, {8.5, 16.2}, {4.5, 16.2}}));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
    // Both arcs span from minus 50 to plus 50 degrees, opening to the right of the cone.
    p.drawArc(QRectF(11.0, 9.0, 9.0, 9.0), -50 * 16, 100 * 16);
    p.drawArc(QRectF(8.5, 5.0, 15.0, 17.0), -50 * 16, 100 * 16);
}

void plus(QPainter& p, const QColor& ink)
{
    p.setPen(inkPen(ink, 3.0));
    p.drawLine(QPointF(13.5, 6.5), QPointF(13.5, 20.5));
    p.drawLine(QPointF(6.5, 13.5), QPointF(20.5, 13.5));
}

} // namespace symbol

} // namespace dt::art
