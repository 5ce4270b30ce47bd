/*
 * Sets up the options window on top of the others and centred, and on OK stores the typed cell
 * jump in the sequencer and hides the window.
 */
#include "app/Options.h"

#include "common/Numbers.h"
#include "sequencer/Sequencer.h"

namespace dt {

TForm2::TForm2(Forms& forms_, QObject* parent) : TForm(forms_, "Options", 191, 106, false, parent)
{
    window.setStayOnTop(true);
    centreOnScreen(window, forms.screenWidth, forms.screenHeight);
    Label1.setCaption("Cell Jump");
    SpinEdit1.setText("0");
    Button1.setCaption("OK");
}

void TForm2::FormShow()
{
    window.bringToFront();
}

void TForm2::Button1Click()
{
    int value = strToIntDef(SpinEdit1.text(), 0);
    // A negative entry such as -3 is stored as 0, and the box is reset to show 0.
    if (value < 0) {
        SpinEdit1.setText("0");
        value = 0;
    }
    forms.Sequence->CellJump = value;
    window.setVisible(false);
}

} // namespace dt
