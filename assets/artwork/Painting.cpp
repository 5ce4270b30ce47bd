/*
 * Turns fixed-seed hash noise into deterministic brushed-metal and grid textures, and paints the
 * bevels, screws and sockets that lie over them. `hashNoise` feeds `brushedMetal`, which writes
 * RGB32 scanlines directly. `addGrid` then shifts those pixels in place. `emboss` fills a path and
 * calls `edge`, which builds its light and dark bands from the path and shifted copies of it.
 * `screw` and `socket` draw through a caller's QPainter, and the colours come from `tone`.
 */
#include "Painting.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <vector>

namespace dt::art {

namespace {

quint32 mixBits(quint32 x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// A value in [0, 1) that depends only on its arguments.
double hashNoise(int x, int y, quint32 seed)
{
    // The y coordinate and seed are mixed first, then combined with the scaled x, so neighbouring
    // pixels and different seeds give unrelated keys.
    const quint32 key = mixBits(static_cast<quint32>(x) * 0x9e3779b1U ^ mixBits(static_cast<quint32>(y) + seed));
    // Dividing the 32-bit key by 2^32 keeps the result below 1.
    return static_cast<double>(key) / 4294967296.0;
}

int clampChannel(double value)
{
    // Rounds to the nearest integer before clamping, so 255.6 gives 255 and -0.4 gives 0.
    return std::clamp(static_cast<int>(std::lround(value)), 0, 255);
}

} // namespace

QColor shade(const QColor& colour, int delta)
{
    // Built from three channels only, so the result is opaque whatever alpha the input had.
    return QColor(std::clamp(colour.red() + delta, 0, 255), std::clamp(colour.green() + delta, 0, 255),
                  std::clamp(colour.blue() + delta, 0, 255));
}

QColor mix(const QColor& a, const QColor& b, double towardsB)
{
    // An out-of-range factor stops at an end colour: 1.5 gives b. A red channel going from 0 to
    // 255 at t 0.35 gives 89.25, which rounds to 89.
    const double t = std::clamp(towardsB, 0.0, 1.0);
    return QColor(clampChannel(a.red() + (b.red() - a.red()) * t),
                  clampChannel(a.green() + (b.green() - a.green()) * t),
                  clampChannel(a.blue() + (b.blue() - a.blue()) * t));
}

QImage brushedMetal(QSize size, const QColor& base, double streak, double grain, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    const int width = size.width();
    // Streaks are noise smeared along the row; a box blur of this width
    // gives the long, soft marks of a brushed finish.
    const int smear = 21;
    // Holds `smear` extra samples, so the sliding window can still read `x + smear` at the last
    // pixel.
    std::vector<double> row(static_cast<std::size_t>(width + smear));
    for (int y = 0; y < size.height(); ++y) {
        // One offset for the whole row, so rows differ in brightness as a brushed surface does.
        const double rowShift = (hashNoise(-1, y, seed) - 0.5) * streak;
        for (int x = 0; x < width + smear; ++x)
            row[static_cast<std::size_t>(x)] = hashNoise(x, y, seed + 1);
        double sum = 0;
        for (int x = 0; x < smear; ++x)
            sum += row[static_cast<std::size_t>(x)];
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // `sum` always holds the `smear` samples starting at x, so this is their mean, centred
            // on zero.
            const double smeared = sum / smear - 0.5;
            const double fine = hashNoise(x, y, seed + 2) - 0.5;
            const double delta = rowShift + smeared * grain * 3.0 + fine * grain * 0.6;
            line[x] = qRgb(clampChannel(base.red() + delta), clampChannel(base.green() + delta),
                           clampChannel(base.blue() + delta * 1.05));
            // Slides the window one pixel right by adding the next sample and dropping the oldest.
            sum += row[static_cast<std::size_t>(x + smear)] - row[static_cast<std::size_t>(x)];
        }
    }
    return image;
}

void addGrid(QImage& image, int pitch, int strength)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            int delta = 0;
            // With pitch 8 and strength 4, columns and rows 0, 8, 16 and so on darken by 4. The
            // ones right after them lighten by 2, which gives an engraved line with a highlight. A
            // pixel on a dark line stays dark even when it is also next to one.
            if (y % pitch == 0 || x % pitch == 0)
                delta = -strength;
            else if (y % pitch == 1 || x % pitch == 1)
                delta = strength / 2;
            // Pixels between lines are left untouched.
            if (delta == 0)
                continue;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + delta, 0, 255), std::clamp(qGreen(c) + delta, 0, 255),
                           std::clamp(qBlue(c) + delta, 0, 255));
        }
    }
}

void edge(QPainter& painter, const QPainterPath& path, bool raised, int depth, const QColor& light, const QColor& dark)
{
    // The path shifted down-right leaves out the band along the upper-left
    // edges; shifted up-left, the band along the lower-right ones.
    const QPainterPath lowerRight = path.intersected(path.translated(depth, depth));
    const QPainterPath inner = lowerRight.intersected(path.translated(-depth, -depth));
    painter.fillPath(path.subtracted(lowerRight), raised ? light : dark);
    painter.fillPath(lowerRight.subtracted(inner), raised ? dark : light);
}

void emboss(QPainter& painter, const QPainterPath& path, const QBrush& fill, bool raised, int depth,
            const QColor& light, const QColor& dark)
{
    // The fill goes first, so the edge bands paint over its border.
    painter.fillPath(path, fill);
    edge(painter, path, raised, depth, light, dark);
}

void screw(QPainter& painter, QPointF centre, double radius, double slotDegrees)
{
    // The matching restore undoes the pen, brush, translate and rotate, so the caller's painter
    // state is unchanged.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 110));
    // A soft, slightly larger shadow offset down and right, drawn before the head so the head
    // covers most of it.
    painter.drawEllipse(centre + QPointF(0.6, 0.8), radius + 0.8, radius + 0.8);
    QRadialGradient head(centre - QPointF(radius * 0.4, radius * 0.45), radius * 1.6);
    head.setColorAt(0, shade(tone::screw, 45));
    head.setColorAt(0.55, tone::screw);
    head.setColorAt(1, shade(tone::screw, -70));
    painter.setBrush(head);
    painter.setPen(QPen(shade(tone::panelDark, 10), 0.8));
    painter.drawEllipse(centre, radius, radius);
    painter.translate(centre);
    painter.rotate(slotDegrees);
    const double half = radius * 0.78;
    // The slot is drawn in the rotated frame, so `slotDegrees` turns it about the screw's centre.
    // A faint line just below it catches the light.
    painter.setPen(QPen(QColor(0x26, 0x28, 0x2c), radius * 0.34, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(-half, 0), QPointF(half, 0));
    painter.setPen(QPen(QColor(255, 255, 255, 70), 0.6, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(-half, radius * 0.2), QPointF(half, radius * 0.2));
    painter.restore();
}

void socket(QPainter& painter, QPointF centre, double radius)
{
    QPainterPath ring;
    ring.addEllipse(centre, radius, radius);
    emboss(painter, ring, tone::well, false, 1, shade(tone::panelLight, -10), tone::panelDark);
}

QPainterPath polygonPath(const QPolygonF& polygon)
{
    QPainterPath path;
    path.addPolygon(polygon);
    // Closes the outline even if the polygon's last point differs from its first.
    path.closeSubpath();
    return path;
}

QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace dt::art
