#include "kits/KitList.h"

#include "sequencer/Sequencer.h"

namespace dt {

std::string bareInstrumentName(const std::string& stored)
{
    std::string name = stored.size() > 3 ? stored.substr(0, stored.size() - 3) : std::string();
    const auto first = name.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const auto last = name.find_last_not_of(' ');
    return name.substr(first, last - first + 1);
}

TKit_List::TKit_List(Forms& forms_, QObject* parent)
    : TForm(forms_, "Kit List", 127, 371, true, parent)
{
}

void TKit_List::FormCreate()
{
    const auto& main = forms.Sequence->window;
    window.setPosition(main.left() + 508, main.top() + 68);
    PaintLabels();
}

void TKit_List::PaintLabels()
{
    Labels.clear();
    const auto& items = forms.Sequence->DXWaveList1.Items();
    for (int k = 0; k + 2 <= items.Count(); ++k) {
        auto label = std::make_unique<LabelModel>();
        label->setCaption(bareInstrumentName(items.Items(k + 1).Name()));
        Labels.push_back(std::move(label));
    }
    emit labelsRebuilt();
}

} // namespace dt
