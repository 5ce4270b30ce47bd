/*
 * Drives the drawer of sample slot buttons. Button captions come from the slot bank and follow its
 * captionChanged signal. Choosing a slot updates the active-slot label, the main window's combo
 * box and the sample editor, and dropped files are loaded one slot at a time through that editor.
 * The mouse handlers slide the drawer sideways: a left press records x, moves shift the window
 * while its left edge stays within the main window's left minus kOutLeft up to that left, and
 * release snaps the window back into that range and lets moves slide it again.
 */
#include "samples/ExtraSamples.h"

#include "samples/SampleEditor.h"
#include "samples/SlotBank.h"
#include "sequencer/Sequencer.h"
#include "sound/AudioStream.h"
#include "sound/ConvertedSounds.h"

namespace dt {

TSamples::TSamples(Forms& forms_, QObject* parent) : TForm(forms_, "Extra samples", 130, 365, true, parent)
{
    Label2.setCaption("Active Sample");
    Label1.setCaption("1");
    for (int i = 1; i <= SlotCount; ++i)
        SampleButtons[static_cast<size_t>(i - 1)].setCaption("Sample " + std::to_string(i));
    // The captions are the slot bank's names of the slots.
    if (SlotBank* bank = forms.slotBank) {
        for (int i = 1; i <= SlotCount; ++i)
            SetSlotCaption(i, bank->caption(i));
        // The lambda keeps the bank pointer it was given here. SetSlotCaption ignores slot numbers
        // outside 1..SlotCount, so a stray number from the signal changes no button.
        connect(bank, &SlotBank::captionChanged, this,
                [this, bank](int slot) { SetSlotCaption(slot, bank->caption(slot)); });
    }
}

void TSamples::FormCreate()
{
    const auto& main = forms.Sequence->window;
    // The drawer first stands kCreatedLeft (92) pixels out, two pixels short of its fully-out
    // place at kOutLeft (94).
    window.setPosition(main.left() - kCreatedLeft, main.top() + kTop);
}

void TSamples::SetSlotCaption(int slot, const std::string& caption)
{
    if (slot >= 1 && slot <= SlotCount)
        SampleButtons[static_cast<size_t>(slot - 1)].setCaption(caption);
}

void TSamples::Select_Sample(int slot)
{
    const std::string number = std::to_string(slot);
    Label1.setCaption(number);
    TSequence& main = *forms.Sequence;
    main.ComboBox1.setText("Sample" + number);
    TMainForm* editor = forms.MainForm;
    // Without an editor, only the number label and the combo box change.
    if (!editor)
        return;
    // With no bank or an empty slot, no file name follows the " : " in the editor's caption.
    const TAudioFileStream* stream = forms.slotBank ? forms.slotBank->find(slot) : nullptr;
    // A sound converted for playing is named by the file the person chose.
    const std::string file = stream ? originalSoundFile(stream->FileName()) : std::string();
    editor->window.setCaption("Sample " + number + " : " + file);
    // ActiveSample is set before the settings are shown, because the editor's knob and bar
    // handlers send their changes to this slot.
    editor->ActiveSample = slot;
    editor->window.setPosition(main.window.left(), main.window.top());
    editor->Show();
    editor->Label3.setCaption(number);
    editor->ShowSampleSettings(slot);
}

void TSamples::DropFiles(int slot, const std::vector<std::string>& paths)
{
    // Several files fill this slot and the ones after it, each as if the
    // slot had been chosen and the file opened in the sample editor.
    for (const auto& path : paths) {
        // Files beyond the last slot are skipped: three files dropped on slot 31 fill slots 31 and
        // 32, and the third is ignored.
        if (slot > SlotCount)
            return;
        Select_Sample(slot);
        // Select_Sample has just made this slot active, so OpenIntoActiveSlot loads the file into
        // it.
        if (forms.MainForm)
            forms.MainForm->OpenIntoActiveSlot(path);
        ++slot;
    }
}

void TSamples::Select_number(int slot)
{
    Label1.setCaption(std::to_string(slot));
}

void TSamples::Image1MouseDown(MouseButton button, int x, int)
{
    // The press x is recorded for any button, but only a left press starts a drag.
    pressX_ = x;
    if (button == MouseButton::Left)
        dragging_ = true;
}

void TSamples::Image1MouseMove(int x, int)
{
    if (!dragging_ || !following_)
        return;
    const int mainLeft = forms.Sequence->window.left();
    const int left = window.left();
    // With the main window's left at 500, moves are applied while the drawer's left is within
    // 406..500. Once the drawer passes an edge, following_ freezes it there until release.
    if (left < mainLeft - kOutLeft || left > mainLeft)
        following_ = false;
    else
        window.setPosition(left + x - pressX_, window.top());
}

void TSamples::Image1MouseUp(MouseButton button)
{
    // Release clamps the drawer: a left of 400 becomes 406, and 520 becomes 500.
    const int mainLeft = forms.Sequence->window.left();
    if (window.left() < mainLeft - kOutLeft)
        window.setPosition(mainLeft - kOutLeft, window.top());
    if (window.left() >= mainLeft)
        window.setPosition(mainLeft, window.top());
    // Any release lets moves slide the drawer again, but only a left release ends the drag.
    following_ = true;
    if (button == MouseButton::Left)
        dragging_ = false;
}

} // namespace dt
