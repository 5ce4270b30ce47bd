/*
 * Sets up a window's model from the constructor's caption, size and visibility, and shows, raises
 * or centres it.
 */
#include "common/Window.h"

namespace dt {

TForm::TForm(Forms& forms_, const std::string& caption, int width, int height, bool visible, QObject* parent)
    : QObject(parent), forms(forms_)
{
    window.setCaption(caption);
    window.setSize(width, height);
    window.setVisible(visible);
}

void TForm::Show()
{
    window.setVisible(true);
    window.bringToFront();
}

void centreOnScreen(WindowModel& window, int screenWidth, int screenHeight)
{
    // An 800 by 600 window on a 1920 by 1080 screen goes to (560, 240).
    window.setPosition((screenWidth - window.width()) / 2, (screenHeight - window.height()) / 2);
}

} // namespace dt
