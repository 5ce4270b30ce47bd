#include "render/RenderWindow.h"

namespace dt {

TForm1::TForm1(Forms& forms_, QObject* parent) : TForm(forms_, "Render", 313, 115, false, parent)
{
    window.setStayOnTop(true);
    centreOnScreen(window, forms.screenWidth, forms.screenHeight);
    Label1.setCaption("Now Adding:");
}

} // namespace dt
