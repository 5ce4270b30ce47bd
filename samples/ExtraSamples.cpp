#include "samples/ExtraSamples.h"

#include "sequencer/Sequencer.h"

namespace dt {

TSamples::TSamples(Forms& forms_, QObject* parent)
    : TForm(forms_, "Extra samples", 130, 365, true, parent)
{
}

void TSamples::FormCreate()
{
    const auto& main = forms.Sequence->window;
    window.setPosition(main.left() - 92, main.top() + 67);
}

} // namespace dt
