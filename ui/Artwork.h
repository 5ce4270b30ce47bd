#pragma once

#include <QPixmap>
#include <QString>

namespace dt {

// A picture of the skin by name: "main-background", "glyph-stop",
// "imagelist-2", "tool-save", "arrow-up" and so on.  The pictures are drawn
// when the program is built and embedded in it; an unknown name gives a
// null pixmap.
QPixmap artwork(const QString& name);

} // namespace dt
