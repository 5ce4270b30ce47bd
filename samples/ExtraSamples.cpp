#include "samples/ExtraSamples.h"

#include "sequencer/Sequencer.h"

namespace dt {

TSamples::TSamples(Forms& forms_, QObject* parent)
    : TForm(forms_, "Extra samples", 130, 365, true, parent)
{
    for (int i = 1; i <= SlotCount; ++i)
        SampleButtons[static_cast<size_t>(i - 1)].setCaption("Sample " + std::to_string(i));
}

void TSamples::SetSlotCaption(int slot, const std::string& caption)
{
    if (slot >= 1 && slot <= SlotCount)
        SampleButtons[static_cast<size_t>(slot - 1)].setCaption(caption);
}

void TSamples::FormCreate()
{
    const auto& main = forms.Sequence->window;
    window.setPosition(main.left() - 92, main.top() + 67);
}

} // namespace dt
