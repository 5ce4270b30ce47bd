#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QSize>

class QPainter;

namespace dt::art {

// The skin's colours: a dark grey panel, light aluminium label plates (the
// window's captions are maroon, navy and black, so they need a light
// ground), round dark button faces with a light symbol, and amber for
// whatever is switched on.
namespace tone {
inline const QColor panel{0x2d, 0x30, 0x35};
inline const QColor panelLight{0x74, 0x7a, 0x83};
inline const QColor panelDark{0x0e, 0x0f, 0x11};
inline const QColor well{0x1c, 0x1e, 0x22};
inline const QColor plate{0xc9, 0xcd, 0xd2};
inline const QColor plateLight{0xf4, 0xf6, 0xf8};
inline const QColor plateDark{0x6e, 0x73, 0x7a};
inline const QColor faceTop{0x5c, 0x62, 0x6b};
inline const QColor faceBottom{0x1f, 0x22, 0x26};
inline const QColor symbol{0xee, 0xf0, 0xf3};
inline const QColor lit{0xff, 0xb2, 0x38};
inline const QColor screw{0x9a, 0xa0, 0xa8};
} // namespace tone

// A colour with `delta` added to each channel, kept within 0..255.
QColor shade(const QColor& colour, int delta);
QColor mix(const QColor& a, const QColor& b, double towardsB);

// Brushed metal: horizontal streaks from a fixed-seed hash, so the same
// picture comes out on every run.  `streak` and `grain` are channel steps.
QImage brushedMetal(QSize size, const QColor& base, double streak, double grain, quint32 seed);

// A faint engraved grid over a panel texture, one line every `pitch` pixels.
void addGrid(QImage& image, int pitch, int strength);

// Fills `path` with `fill` and gives it an edge `depth` pixels wide inside
// the path: light above-left and dark below-right when raised, the other way
// round when sunk.
void emboss(QPainter& painter, const QPainterPath& path, const QBrush& fill, bool raised, int depth,
            const QColor& light, const QColor& dark);
// Only the edge of `emboss`, leaving the inside as it is.
void edge(QPainter& painter, const QPainterPath& path, bool raised, int depth, const QColor& light, const QColor& dark);

// A slotted screw head seen from above.
void screw(QPainter& painter, QPointF centre, double radius, double slotDegrees);

// The sunk ring a round button sits in.
void socket(QPainter& painter, QPointF centre, double radius);

QPainterPath polygonPath(const QPolygonF& polygon);
QPainterPath roundedRect(const QRectF& rect, double radius);

} // namespace dt::art
