/*
 * Handles the person's edits on the pattern grid: clicks that put the chosen instrument into a
 * cell or cycle its level, digit keys, Delete over a selection, the pan knob and the audition
 * button. A cell's text holds a kit sound's level as a digit at position 11, and a space there
 * reads as level 1. Combo box positions 1 .. KitLastIndex are kit sounds, previewed through the
 * wave list. Later positions are sample slots, slot n at KitLastIndex + n, played through the slot
 * bank.
 */
#include "sequencer/Sequencer.h"

#include "app/Options.h"
#include "common/Numbers.h"
#include "samples/SlotBank.h"
#include "sound/AudioStream.h"

namespace dt {

namespace {

const int DeleteKey = 46;

} // namespace

int TSequence::InstrumentIndex(const std::string& name) const
{
    return ComboBox1.indexOf(name);
}

void TSequence::StringGrid1MouseUp(MouseButton button)
{
    if (button == MouseButton::Right)
        SampleVolume(StringGrid1.col(), StringGrid1.row());
    else
        ToggleCurrentCell(true);
}

void TSequence::ToggleCurrentCell(bool preview)
{
    const int column = StringGrid1.col();
    const int row = StringGrid1.row();
    const std::string& instrument = ComboBox1.text();
    // Equality includes the level digit, so a cell holding the same sound at another level is
    // overwritten rather than cleared.
    if (StringGrid1.cell(column, row) == instrument) {
        StringGrid1.setCell(column, row, "");
        return;
    }
    StringGrid1.setCell(column, row, instrument);
    if (!preview)
        return;
    const int i = InstrumentIndex(instrument);
    if (i > 0 && i <= KitLastIndex)
        PreviewKitSound(i, [&] { DXWaveList1.Items().Find(instrument).Play(false); });
}

void TSequence::Insertinstrument1Click()
{
    StringGrid1.focus();
    ToggleCurrentCell(false);
}

void TSequence::SampleVolume(int column, int row)
{
    std::string text = StringGrid1.cell(column, row);
    if (text.size() < 12)
        return;
    // Example: a blank digit counts as 1 and becomes 2; a 9 wraps round to 1.
    int level = text[11] == ' ' ? 1 : strToInt(std::string(1, text[11]));
    if (++level > 9)
        level = 1;
    text[11] = static_cast<char>('0' + level);
    StringGrid1.setCell(column, row, text);
}

void TSequence::FormKeyPress(char key)
{
    if (key < '1' || key > '9')
        return;
    const int column = StringGrid1.col();
    const int row = StringGrid1.row();
    if (StringGrid1.cell(column, row).empty())
        StringGrid1.setCell(column, row, ComboBox1.text());
    std::string text = StringGrid1.cell(column, row);
    if (text.size() < 10)
        return;
    // A text of 10 or 11 characters has no level position and keeps its text, but the cursor still
    // moves; under 10 characters nothing moves.
    if (text.size() >= 12) {
        text[11] = key;
        StringGrid1.setCell(column, row, text);
    }
    // The cursor steps down by CellJump rows only when the target row exists; near the bottom it
    // stays put.
    if (row + CellJump < StringGrid1.rowCount())
        StringGrid1.setCurrent(column, row + CellJump);
}

bool TSequence::StringGrid1KeyDown(int key)
{
    if (key != DeleteKey)
        return false;
    const auto& selection = StringGrid1.selection();
    for (int column = selection.left; column <= selection.right; ++column)
        for (int row = selection.top; row <= selection.bottom; ++row)
            StringGrid1.setCell(column, row, "");
    return true;
}

void TSequence::CellJump1Click()
{
    if (forms.Form2) {
        forms.Form2->Show();
        forms.Form2->FormShow();
    }
}

void TSequence::PanningMouseDown()
{
    // Positions within the wave list are kit sounds, whose pan the knob sets on move; only the
    // later sample positions get the message.
    if (InstrumentIndex(ComboBox1.text()) <= DXWaveList1.Items().Count() - 1)
        return;
    // The message box takes the release: the press ends here, or the knob
    // would go on turning under a mouse with no button held.
    Panning.MouseUp(TBJKnob::Button::Left);
    dialogs().message("Use the sample importer (Edit/Sample#) to change your imported samples panning",
                      "Sample Panning");
}

void TSequence::PanningMouseMove()
{
    // A sample's pan is set in the sample editor; a press on the knob says
    // so (a box that opened under a passing mouse would be a trap).
    const int i = InstrumentIndex(ComboBox1.text());
    if (i > DXWaveList1.Items().Count() - 1)
        return;
    if (i >= 0 && !ComboBox1.item(i).empty())
        DXWaveList1.Items().Find(ComboBox1.item(i)).SetPan(roundHalfEvenInt(Panning.Value()));
}

void TSequence::BitBtn11Click()
{
    // Auditioning is best effort: a sound that cannot play stays silent.
    try {
        int i = InstrumentIndex(ComboBox1.text());
        // A negative position falls back to the last kit sound. Position 0 stays 0 and is
        // previewed only if its item is non-blank.
        if (i < 0)
            i = KitLastIndex;
        if (i < 1)
            i = 0;
        if (i <= KitLastIndex) {
            if (!ComboBox1.item(i).empty())
                PreviewKitSound(i, [&] { DXWaveList1.Items().Find(ComboBox1.item(i)).Play(false); });
        } else if (forms.slotBank) {
            // find() checks both the slot number and that the bank is open, so an unopened bank
            // stays silent instead of throwing.
            if (forms.slotBank->find(i - KitLastIndex))
                forms.slotBank->play(i - KitLastIndex);
        }
    } catch (const std::exception&) {
    }
}

} // namespace dt
