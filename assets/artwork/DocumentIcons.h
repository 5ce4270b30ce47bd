#pragma once

#include "Catalogue.h"

#include <QImage>

#include <vector>

namespace dt::art {

enum class Document { Song, Pattern, Kit };

// The icon of one of the program's file types, `size` pixels square on a
// transparent ground: a sheet of paper with a folded corner, carrying a
// dark plate with the type's sign in lamp light.
QImage documentIcon(Document document, int size);

// The file types' icons for the desktop, named after their MIME types'
// icons ("application-x-drumtide-song"), at 128 pixels and, with "-48"
// added to the name, at 48.  They are installed, not embedded.
std::vector<Picture> documentIcons();

} // namespace dt::art
