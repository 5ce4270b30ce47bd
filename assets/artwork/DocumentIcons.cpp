/*
 * Paints the document icons for song, pattern and kit files and lists them under their desktop
 * names. documentIcon lays everything out on a 128-unit plan scaled by s, the size over 128: a
 * shadowed sheet with a folded flap, three writing lines, an embossed metal plate, and on it
 * either a button glyph's symbol scaled up from its 27-pixel plan or a lit three-by-three pad
 * grid. documentIcons calls it at 128 and 48 pixels for each type.
 */
#include "DocumentIcons.h"
#include "Glyphs.h"
#include "Painting.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace dt::art {

namespace {

// The pattern's sign: a three-by-three pad grid, some pads lit, as on the
// program icon.
void padGrid(QPainter& painter, const QRectF& area)
{
    // Corners and centre are lit, as on a five of dice.
    const bool lit[3][3] = {{true, false, true}, {false, true, false}, {true, false, true}};
    const double pitch = area.width() / 3.0;
    // Each pad fills 80% of its cell and is centred in it. Example: a 44-pixel area at size 128
    // gives a cell of about 14.67, a pad of about 11.73 and a margin of about 1.47 on each side.
    const double pad = pitch * 0.8;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF rect(area.left() + column * pitch + (pitch - pad) / 2,
                              area.top() + row * pitch + (pitch - pad) / 2, pad, pad);
            QLinearGradient face(rect.topLeft(), rect.bottomLeft());
            if (lit[row][column]) {
                face.setColorAt(0, mix(tone::lit, Qt::white, 0.35));
                face.setColorAt(1, shade(tone::lit, -40));
            } else {
                face.setColorAt(0, tone::faceTop);
                face.setColorAt(1, tone::faceBottom);
            }
            painter.fillPath(roundedRect(rect, pad * 0.2), face);
        }
    }
}

// A sign of the button glyphs, drawn at `area`'s size instead of 27 pixels.
void glyphSign(QPainter& painter, const QRectF& area, void (*sign)(QPainter&, const QColor&))
{
    painter.save();
    painter.translate(area.topLeft());
    // Maps the symbol's 27-unit plan onto the area: a 64-pixel area scales by about 2.37. save and
    // restore keep the transform from leaking into later painting.
    painter.scale(area.width() / 27.0, area.height() / 27.0);
    sign(painter, tone::lit);
    painter.restore();
}

} // namespace

QImage documentIcon(Document document, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // One unit of the 128-unit plan; at 48 pixels s is 0.375.
    const double s = size / 128.0;
    // Outlines keep at least one pixel, so the 48-pixel icon gets 1 instead of 0.5625.
    const double line = std::max(1.0, 1.5 * s);

    // The sheet, its top right corner folded down.
    const double left = 20 * s, right = 108 * s, top = 6 * s, bottom = 122 * s, fold = 24 * s;
    const QPainterPath sheet = polygonPath(
        QPolygonF({{left, top}, {right - fold, top}, {right, top + fold}, {right, bottom}, {left, bottom}}));
    // The shadow is the sheet's own outline, shifted 2 units down and drawn first so the paper
    // covers all but its lower edge.
    painter.fillPath(sheet.translated(0, 2 * s), QColor(0, 0, 0, 70));
    QLinearGradient paper(0, top, 0, bottom);
    paper.setColorAt(0, tone::plateLight);
    paper.setColorAt(1, tone::plate);
    painter.fillPath(sheet, paper);
    painter.strokePath(sheet, QPen(tone::plateDark, line));
    // The flap is the triangle cut from the sheet's top right corner, filled darker so it reads as
    // folded over.
    const QPainterPath flap =
        polygonPath(QPolygonF({{right - fold, top}, {right - fold, top + fold}, {right, top + fold}}));
    painter.fillPath(flap, shade(tone::plate, -25));
    painter.strokePath(flap, QPen(tone::plateDark, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    // Lines of writing above the plate.
    painter.setPen(QPen(shade(tone::plateDark, 20), std::max(1.0, 3 * s), Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        // Lines at 18, 27 and 36 units; the first stops at 62, the others at 74.
        const double y = (18 + 9 * i) * s;
        painter.drawLine(QPointF(30 * s, y), QPointF((i == 0 ? 62 : 74) * s, y));
    }

    // The dark plate and the type's sign on it.
    const QRectF plateRect(28 * s, 48 * s, 72 * s, 66 * s);
    const QPainterPath plate = roundedRect(plateRect, 9 * s);
    const QImage texture = brushedMetal(QSize(size, size), tone::panel, 5, 3, 0x2d0);
    // The bevel is two pixels only from 96 pixels up, so the small icon's plate is not swallowed
    // by its edge.
    emboss(painter, plate, QBrush(texture), true, size >= 96 ? 2 : 1, shade(tone::panelLight, 10), tone::panelDark);
    // The button glyphs leave a margin around their sign; the pad grid
    // fills its square.
    const auto signArea = [&](double side) {
        return QRectF(plateRect.center().x() - side / 2, plateRect.center().y() - side / 2, side, side);
    };
    switch (document) {
    case Document::Song:
        glyphSign(painter, signArea(64 * s), symbol::playList);
        break;
    case Document::Pattern:
        padGrid(painter, signArea(44 * s));
        break;
    case Document::Kit:
        glyphSign(painter, signArea(64 * s), symbol::drum);
        break;
    }
    painter.end();
    // Painting happens premultiplied; the result is handed out in straight alpha.
    return image.convertToFormat(QImage::Format_ARGB32);
}

std::vector<Picture> documentIcons()
{
    const struct {
        const char* name;
        Document document;
    } types[] = {
        {"application-x-drumtide-song", Document::Song},
        {"application-x-drumtide-pattern", Document::Pattern},
        {"application-x-drumtide-kit", Document::Kit},
    };
    std::vector<Picture> pictures;
    for (const auto& type : types) {
        pictures.push_back({type.name, documentIcon(type.document, 128)});
        // The 48-pixel copy takes the same name with "-48" added.
        pictures.push_back({QString::fromLatin1(type.name) + "-48", documentIcon(type.document, 48)});
    }
    return pictures;
}

} // namespace dt::art
