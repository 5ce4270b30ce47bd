/*
 * Builds the skin's picture list in one fixed order: three panel backgrounds, one round face per
 * main-window button, the lit and unlit state faces, three tool keys, a play face, two arrow keys
 * and the program icon at two sizes. Each entry pairs a file name with an image drawn by the glyph
 * and panel painters; renderCatalogue only orders and names them.
 */
#include "Catalogue.h"
#include "Glyphs.h"
#include "Panels.h"

namespace dt::art {

std::vector<Picture> renderCatalogue()
{
    std::vector<Picture> pictures;
    pictures.push_back({"main-background", mainBackground()});
    pictures.push_back({"kitlist-background", kitListBackground()});
    pictures.push_back({"samples-background", samplesBackground()});

    // One face per round button of the main window, in the buttons' order.
    const struct {
        const char* name;
        Symbol symbol;
    } buttons[] = {
        {"glyph-add-to-playlist", symbol::arrowRight},
        {"glyph-take-off", symbol::arrowLeft},
        {"glyph-library-bin", symbol::libraryBin},
        {"glyph-playlist-bin", symbol::playListBin},
        {"glyph-play-pattern", symbol::play},
        {"glyph-repeat-pattern", symbol::repeatPattern},
        {"glyph-stop", symbol::stop},
        {"glyph-play-instrument", symbol::drum},
        {"glyph-clear-pattern", symbol::clearPattern},
        {"glyph-play-playlist", symbol::playList},
        {"glyph-repeat-song", symbol::repeatSong},
        {"glyph-render", symbol::render},
        {"glyph-global-speed", symbol::metronome},
        {"glyph-clear-all", symbol::clearAll},
        {"glyph-apply-time", symbol::applyTime},
        {"glyph-save-pattern", symbol::disk},
    };
    // Every button face is drawn unlit, at the round glyph's fixed size.
    for (const auto& button : buttons)
        pictures.push_back({button.name, roundGlyph(button.symbol)});

    // The state pictures the repeat and global speed buttons switch between.
    pictures.push_back({"imagelist-2", roundGlyph(symbol::repeat, Lamp::On)});
    pictures.push_back({"imagelist-3", roundGlyph(symbol::repeat, Lamp::Off)});
    pictures.push_back({"imagelist-8", roundGlyph(symbol::metronome, Lamp::Off)});
    pictures.push_back({"imagelist-9", roundGlyph(symbol::metronome, Lamp::On)});

    // Tool keys are square and take their size, here 20 pixels, unlike the fixed-size round faces.
    pictures.push_back({"tool-listen", toolGlyph(symbol::speaker, 20)});
    pictures.push_back({"tool-add", toolGlyph(symbol::plus, 20)});
    pictures.push_back({"tool-save", toolGlyph(symbol::disk, 20)});

    // The same play symbol as the pattern's play button, stored under a second name.
    pictures.push_back({"glyph-play-sound", roundGlyph(symbol::play)});
    // The two arrow keys differ in width, 13 and 17 pixels, and in which way the triangle points.
    pictures.push_back({"arrow-down", arrowKey(13, 13, false)});
    pictures.push_back({"arrow-up", arrowKey(17, 13, true)});

    pictures.push_back({"drumtide-icon", programIcon(128)});
    pictures.push_back({"drumtide-icon-48", programIcon(48)});
    return pictures;
}

} // namespace dt::art
