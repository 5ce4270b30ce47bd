/*
 * Drives the kit list panel from the main window's kit. PaintLabels makes one label per kit item
 * after the placeholder and emits labelsRebuilt so a view can redraw. SelectInstrument makes one
 * of them the main window's current instrument. The three Image1 mouse handlers share dragging_,
 * following_ and the press point to slide the panel beside the main window, and a release snaps it
 * back into its band.
 */
#include "kits/KitList.h"

#include "sequencer/Sequencer.h"

namespace dt {

TKit_List::TKit_List(Forms& forms_, QObject* parent) : TForm(forms_, "Kit List", 127, 371, true, parent)
{
}

void TKit_List::FormCreate()
{
    const auto& main = forms.Sequence->window;
    window.setPosition(main.left() + kDockedLeft, main.top() + kDockedTop);
    PaintLabels();
}

void TKit_List::PaintLabels()
{
    Labels.clear();
    const auto& items = forms.Sequence->DXWaveList1.Items();
    // k + 2 <= Count skips item 0, the placeholder: a kit of 5 items gives 4 labels, label k
    // showing item k + 1, and an empty kit gives none.
    for (int k = 0; k + 2 <= items.Count(); ++k) {
        auto label = std::make_unique<LabelModel>();
        label->setCaption(bareInstrumentName(items.Items(k + 1).Name()));
        Labels.push_back(std::move(label));
    }
    emit labelsRebuilt();
}

void TKit_List::SelectInstrument(int tag)
{
    for (auto& label : Labels)
        label->setColor(-1);
    TSequence& main = *forms.Sequence;
    // Combo entry tag + 1 is kit item tag + 1, since the combo lists the kit's items with the
    // placeholder first.
    const std::string& name = main.ComboBox1.item(tag + 1);
    main.ComboBox1.setText(name);
    main.Panning.SetValue(main.DXWaveList1.Items().Find(name).Pan());
    Labels.at(static_cast<size_t>(tag))->setColor(Red);
}

void TKit_List::Image1MouseDown(MouseButton button, int x, int y)
{
    pressX_ = x;
    pressY_ = y;
    if (button == MouseButton::Left)
        dragging_ = true;
}

void TKit_List::Image1MouseMove(int x, int)
{
    if (!dragging_ || !following_)
        return;
    const int mainLeft = forms.Sequence->window.left();
    const int left = window.left();
    // Once the panel leaves the band it stops following the mouse, and the release resets
    // following_.
    if (left >= mainLeft + kSlideLeftmost && left <= mainLeft + kDockedLeft)
        window.setPosition(left - pressX_ + x, window.top());
    else
        following_ = false;
}

void TKit_List::Image1MouseUp(MouseButton button)
{
    const int mainLeft = forms.Sequence->window.left();
    if (window.left() > mainLeft + kDockedLeft)
        window.setPosition(mainLeft + kDockedLeft, window.top());
    if (window.left() < mainLeft + kSnapLimit)
        window.setPosition(mainLeft + kPulledInLeft, window.top());
    following_ = true;
    if (button == MouseButton::Left)
        dragging_ = false;
}

} // namespace dt
