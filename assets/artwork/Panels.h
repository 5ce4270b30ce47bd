#pragma once

#include <QImage>

namespace dt::art {

// The main window's background, 539 x 499, shaped to the window's outline.
QImage mainBackground();
// The kit list panel, 109 x 320, docked at the main window's right side.
QImage kitListBackground();
// The extra samples drawer, 119 x 320, docked at the main window's left side.
QImage samplesBackground();
// The program icon at `size` pixels square, drawn on a transparent ground.
QImage programIcon(int size);

} // namespace dt::art
