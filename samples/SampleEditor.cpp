#include "samples/SampleEditor.h"

#include "sequencer/Sequencer.h"

namespace dt {

TMainForm::TMainForm(Forms& forms_, QObject* parent)
    : TForm(forms_, "Sample1", 233, 122, false, parent)
{
    window.setStayOnTop(true);
}

void TMainForm::FormCreate()
{
    FormShow();
}

void TMainForm::FormShow()
{
    const auto& main = forms.Sequence->window;
    window.setPosition(main.left(), main.top());
}

} // namespace dt
