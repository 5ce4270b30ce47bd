#include "kits/KitMaker.h"

namespace dt {

TMakit::TMakit(Forms& forms_, QObject* parent) : TForm(forms_, "Kit maker", 223, 401, false, parent)
{
    window.setStayOnTop(true);
    centreOnScreen(window, forms.screenWidth, forms.screenHeight);
}

} // namespace dt
