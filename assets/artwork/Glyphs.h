#pragma once

#include <QColor>
#include <QImage>

#include <functional>

class QPainter;

namespace dt::art {

// Draws a symbol in `ink` on a transparent layer, in the coordinates of a
// 27 x 27 glyph.
using Symbol = std::function<void(QPainter&, const QColor& ink)>;

enum class Lamp { Off, On };

// A 27 x 27, 24-bit round button face carrying `symbol`; with the lamp on
// the symbol glows amber, as a switched-on state.
QImage roundGlyph(const Symbol& symbol, Lamp lamp = Lamp::Off);
// A small square key with transparent corners, for a tool bar.
QImage toolGlyph(const Symbol& symbol, int size);
// A flat 24-bit key with an arrow head pointing up or down.
QImage arrowKey(int width, int height, bool up);

namespace symbol {
void arrowRight(QPainter& p, const QColor& ink);
void arrowLeft(QPainter& p, const QColor& ink);
void libraryBin(QPainter& p, const QColor& ink);
void playListBin(QPainter& p, const QColor& ink);
void play(QPainter& p, const QColor& ink);
void stop(QPainter& p, const QColor& ink);
void repeat(QPainter& p, const QColor& ink);
void repeatPattern(QPainter& p, const QColor& ink);
void repeatSong(QPainter& p, const QColor& ink);
void drum(QPainter& p, const QColor& ink);
void clearPattern(QPainter& p, const QColor& ink);
void playList(QPainter& p, const QColor& ink);
void render(QPainter& p, const QColor& ink);
void metronome(QPainter& p, const QColor& ink);
void clearAll(QPainter& p, const QColor& ink);
void applyTime(QPainter& p, const QColor& ink);
void disk(QPainter& p, const QColor& ink);
void speaker(QPainter& p, const QColor& ink);
void plus(QPainter& p, const QColor& ink);
} // namespace symbol

} // namespace dt::art
