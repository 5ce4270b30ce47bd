#pragma once

#include <QFont>

namespace dt {

// The windows were laid out for a narrow 8-point sans serif: captions sit
// at fixed places with little room between them.  A condensed face at
// sizes in pixels keeps every caption whole, and, being in pixels, it grows
// with the rest of the window when the desktop scales it.
QFont windowFont(int pixelSize = 11, bool bold = false);

// Reading the desktop's font configuration is a good part of the start-up
// and needs nothing of the program: it starts at once beside the rest, and
// the first window waits for it before it measures any text.  Waiting when
// it was never started does nothing.
void readFontConfigurationAhead();
void awaitFontConfiguration();

} // namespace dt
