#include "ui/WindowFont.h"

#include <fontconfig/fontconfig.h>

#include <thread>

namespace dt {

namespace {

// Joined at the latest when the program ends, so that no thread is left
// inside the font library while it unloads.
struct FontConfigurationReader {
    std::thread thread;
    ~FontConfigurationReader()
    {
        if (thread.joinable())
            thread.join();
    }
};

FontConfigurationReader& reader()
{
    static FontConfigurationReader instance;
    return instance;
}

} // namespace

void readFontConfigurationAhead()
{
    // The font library makes its configuration once per process and is
    // safe to call from any thread; Qt's own first call then finds it made.
    if (!reader().thread.joinable())
        reader().thread = std::thread([] { FcInit(); });
}

void awaitFontConfiguration()
{
    if (reader().thread.joinable())
        reader().thread.join();
}

QFont windowFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace dt
