#include "Panels.h"
#include "Painting.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace dt::art {

namespace {

QImage aluminium(QSize size)
{
    return brushedMetal(size, tone::plate, 7, 4, 0xa11);
}

// A light label plate standing slightly proud of the panel.
void labelPlate(QPainter& painter, const QPainterPath& path, const QImage& metal)
{
    painter.fillPath(path.translated(1, 1.5), QColor(0, 0, 0, 110));
    emboss(painter, path, QBrush(metal), true, 1, tone::plateLight, tone::plateDark);
}

// A calm dark recess for a control to sit in.
void well(QPainter& painter, const QPainterPath& path)
{
    emboss(painter, path, tone::well, false, 2, shade(tone::panelLight, -20), tone::panelDark);
    edge(painter, path, false, 1, tone::panelLight, QColor(0, 0, 0));
}

// The outline's own bevel: a soft wide band and a crisp narrow one.
void bevel(QPainter& painter, const QPainterPath& outline)
{
    edge(painter, outline, true, 4, shade(tone::panel, 28), shade(tone::panel, -18));
    edge(painter, outline, true, 1, tone::panelLight, tone::panelDark);
}

// Tick marks around a knob along its sweep, which leaves a 1-radian gap at
// the bottom (the knob's indicator runs from lower left to lower right).
void knobScale(QPainter& painter, QPointF centre, double inner, double outer, int ticks, const QColor& colour,
               double width)
{
    painter.save();
    for (int i = 0; i < ticks; ++i) {
        const double f = static_cast<double>(i) / (ticks - 1);
        const double theta = 0.5 + f * (2 * std::numbers::pi - 1);
        const bool major = i == 0 || i == ticks - 1 || 2 * i == ticks - 1;
        const double from = major ? inner - 1 : inner;
        const QPointF direction(-std::sin(theta), std::cos(theta));
        painter.setPen(QPen(colour, major ? width * 1.4 : width, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(centre + direction * from, centre + direction * outer);
    }
    painter.restore();
}

// Centre of a round button placed at (left, top): its face is the circle
// (5, 5)-(33, 33) of its 37 x 37 square.
QPointF buttonCentre(int left, int top)
{
    return QPointF(left + 19, top + 19);
}

// A vertical grille of sunk slots, as on the side of a rack unit.
void grille(QPainter& painter, double left, double top, double width, int count, double pitch)
{
    for (int i = 0; i < count; ++i) {
        const QRectF slot(left, top + i * pitch, width, 3);
        emboss(painter, roundedRect(slot, 1.5), QColor(0x10, 0x11, 0x13), false, 1, tone::panelDark,
               shade(tone::panelLight, -15));
    }
}

void led(QPainter& painter, QPointF centre, double radius)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    QRadialGradient glow(centre, radius * 3);
    glow.setColorAt(0, QColor(tone::lit.red(), tone::lit.green(), tone::lit.blue(), 90));
    glow.setColorAt(1, QColor(tone::lit.red(), tone::lit.green(), tone::lit.blue(), 0));
    painter.setBrush(glow);
    painter.drawEllipse(centre, radius * 3, radius * 3);
    painter.setBrush(tone::panelDark);
    painter.drawEllipse(centre, radius + 1, radius + 1);
    QRadialGradient lens(centre - QPointF(radius * 0.3, radius * 0.3), radius);
    lens.setColorAt(0, QColor(0xff, 0xf0, 0xc8));
    lens.setColorAt(0.5, tone::lit);
    lens.setColorAt(1, shade(tone::lit, -60));
    painter.setBrush(lens);
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

QImage sidePanelBase(QSize size, quint32 seed)
{
    QImage image = brushedMetal(size, tone::panel, 5, 3, seed);
    addGrid(image, 8, 4);
    return image;
}

} // namespace

QImage mainBackground()
{
    const QSize size(539, 499);
    QImage image = brushedMetal(size, tone::panel, 5, 3, 0x5eed);
    addGrid(image, 8, 4);
    const QImage metal = aluminium(size);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // The window's outline, with its far edges on the picture's last pixels.
    const QPolygonF outline({{128, 0},
                             {412, 0},
                             {539, 80},
                             {539, 90},
                             {520, 90},
                             {520, 410},
                             {539, 410},
                             {539, 420},
                             {412, 499},
                             {128, 499},
                             {0, 420},
                             {0, 410},
                             {20, 410},
                             {20, 90},
                             {0, 90},
                             {0, 80}});
    const QPainterPath shape = polygonPath(outline);
    QPainterPath whole;
    whole.addRect(0, 0, size.width(), size.height());
    painter.fillPath(whole.subtracted(shape), tone::panelDark);
    bevel(painter, shape);

    // The label menu bar; its right end follows the diagonal corner.
    labelPlate(painter, polygonPath(QPolygonF({{144, 3}, {405, 3}, {424, 15}, {424, 21}, {144, 21}})), metal);

    // Captions over the two lists, then the lists and grid in one recess.
    labelPlate(painter, roundedRect(QRectF(100, 23, 125, 15), 2), metal);
    labelPlate(painter, roundedRect(QRectF(252, 23, 125, 15), 2), metal);
    QPainterPath bay = roundedRect(QRectF(59, 169, 424, 278), 4);
    bay = bay.united(roundedRect(QRectF(97, 38, 131, 140), 3));
    bay = bay.united(roundedRect(QRectF(249, 38, 131, 140), 3));
    well(painter, bay);
    well(painter, roundedRect(QRectF(378, 42, 20, 53), 2));

    // The tempo section: knob, its scale and the BPM readout on one plate.
    const QPointF delay(430.5, 82.5);
    labelPlate(painter, polygonPath(QPolygonF({{400, 50}, {480, 50}, {500, 62.5}, {500, 114}, {400, 114}})), metal);
    socket(painter, delay, 24.5);
    knobScale(painter, delay, 26, 28.5, 11, QColor(0x22, 0x24, 0x28), 1.2);

    const QPointF pan(454.5, 146.5);
    socket(painter, pan, 16.5);
    knobScale(painter, pan, 18.5, 21.5, 3, shade(tone::panelLight, 30), 1.2);

    // Rails for the two columns of transport buttons.
    well(painter, roundedRect(QRectF(27, 206, 32, 162), 16));
    well(painter, roundedRect(QRectF(483, 206, 32, 162), 16));

    // The row under the grid: captions and edit boxes on one plate.
    labelPlate(painter, polygonPath(QPolygonF({{134, 449}, {420, 449}, {420, 488}, {410, 494}, {134, 494}})), metal);

    const QPointF sockets[] = {buttonCentre(220, 60),  buttonCentre(220, 96),  buttonCentre(68, 132),
                               buttonCentre(372, 132), buttonCentre(196, 460), buttonCentre(316, 460)};
    for (const QPointF& centre : sockets)
        socket(painter, centre, 15.5);

    screw(painter, {50, 64}, 4.5, 32);
    screw(painter, {444, 34}, 4.5, -18);
    screw(painter, {50, 436}, 4.5, 71);
    screw(painter, {490, 436}, 4.5, 12);
    return image;
}

QImage kitListBackground()
{
    const QSize size(109, 320);
    QImage image = sidePanelBase(size, 0x1c17);
    const QImage texture = image.copy();
    image.fill(tone::panelDark);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = roundedRect(QRectF(0, 0, 109, 320), 10);
    emboss(painter, shape, QBrush(texture), true, 3, shade(tone::panel, 28), shade(tone::panel, -18));
    edge(painter, shape, true, 1, tone::panelLight, tone::panelDark);

    // The instrument list's panel sits at (8, 8), 77 x 301.
    well(painter, roundedRect(QRectF(6, 6, 81, 305), 3));
    led(painter, {98, 32}, 2.5);
    grille(painter, 92, 48, 12, 24, 10);
    screw(painter, {98, 13}, 3.5, 40);
    screw(painter, {98, 307}, 3.5, -25);
    return image;
}

QImage samplesBackground()
{
    const QSize size(119, 320);
    QImage image = sidePanelBase(size, 0x5a3b);
    const QImage texture = image.copy();
    const QImage metal = aluminium(size);
    image.fill(tone::panelDark);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = roundedRect(QRectF(0, 0, 119, 320), 10);
    emboss(painter, shape, QBrush(texture), true, 3, shade(tone::panel, 28), shade(tone::panel, -18));
    edge(painter, shape, true, 1, tone::panelLight, tone::panelDark);

    // "Active Sample" and the slot number stand at y 12, just above the slot
    // buttons' scroll box at (16, 24), 96 x 281, which covers the well's top.
    labelPlate(painter, roundedRect(QRectF(14, 3, 100, 21), 2), metal);
    well(painter, roundedRect(QRectF(14, 24, 100, 283), 3));
    led(painter, {7, 32}, 2.5);
    grille(painter, 2, 48, 10, 24, 10);
    screw(painter, {7, 13}, 3.5, -35);
    screw(painter, {7, 307}, 3.5, 20);
    return image;
}

QImage programIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QImage texture = brushedMetal(QSize(size, size), tone::panel, 5, 3, 0x1c0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size / 128.0;
    const int depth = size >= 96 ? 3 : 1;

    const QPainterPath body = roundedRect(QRectF(4 * s, 4 * s, 120 * s, 120 * s), 22 * s);
    painter.fillPath(body.translated(0, 2 * s), QColor(0, 0, 0, 90));
    emboss(painter, body, QBrush(texture), true, depth, shade(tone::panelLight, 10), tone::panelDark);

    // A four-by-four pad grid: four instruments over four steps, the played
    // steps lit.
    const bool lit[4][4] = {{true, false, true, false},
                            {false, false, true, false},
                            {true, false, false, true},
                            {false, true, false, true}};
    const double pad = 17 * s;
    const double pitch = 21 * s;
    const double origin = 64 * s - (3 * pitch + pad) / 2;
    well(
        painter,
        roundedRect(QRectF(origin - 5 * s, origin - 5 * s, 3 * pitch + pad + 10 * s, 3 * pitch + pad + 10 * s), 6 * s));
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const QRectF rect(origin + column * pitch, origin + row * pitch, pad, pad);
            const QPainterPath padPath = roundedRect(rect, 3.5 * s);
            QLinearGradient face(rect.topLeft(), rect.bottomLeft());
            if (lit[row][column]) {
                face.setColorAt(0, mix(tone::lit, Qt::white, 0.35));
                face.setColorAt(1, shade(tone::lit, -40));
            } else {
                face.setColorAt(0, tone::faceTop);
                face.setColorAt(1, tone::faceBottom);
            }
            emboss(painter, padPath, face, true, 1, QColor(255, 255, 255, 70), QColor(0, 0, 0, 140));
        }
    }
    if (size >= 96) {
        const double inset = 13 * s;
        screw(painter, {inset, inset}, 3.5 * s, 30);
        screw(painter, {size - inset, inset}, 3.5 * s, -20);
        screw(painter, {inset, size - inset}, 3.5 * s, 70);
        screw(painter, {size - inset, size - inset}, 3.5 * s, 5);
    }
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace dt::art
