#include "sequencer/Sequencer.h"

#include "common/Numbers.h"
#include "samples/SlotBank.h"
#include "sound/AudioStream.h"
#include "sound/DXSound.h"
#include "sound/Wave.h"
#include "sound/mixer/Mixer.h"

namespace dt {

void TSequence::DXSound1Initialize()
{
    DXSound1->Primary().SetFormat(
        makePCMWaveFormat(static_cast<uint32_t>(PrimaryRate), static_cast<uint16_t>(PrimaryBits), 2));
}

void TSequence::SetPlayButtonsEnabled(bool enabled)
{
    BitBtn3.setEnabled(enabled);
    BitBtn7.setEnabled(enabled);
}

void TSequence::BitBtn3Click()
{
    StopMarker.clear();
    unplayableCells_.clear();
    SetPlayButtonsEnabled(false);
    PlayLength = strToInt(StringGrid1.cell(2, 0));
    PlayRow = 2;
    DXTimer2.SetInterval(static_cast<uint16_t>(StepInterval));
    DXTimer2.SetEnabled(true);
    DXSound1Initialize();
}

void TSequence::PlayCell(const std::string& text)
{
    const CellSound sound = ResolveCell(text);
    switch (sound.kind) {
    case CellSound::Kind::Kit: {
        auto& item = DXWaveList1.Items().Find(sound.name);
        item.SetVolume(levelVolume(sound.level));
        item.Play(false);
        break;
    }
    case CellSound::Kind::Sample:
        PlaySampleSlot(sound.slot);
        break;
    case CellSound::Kind::Nothing:
        break;
    }
}

void TSequence::PlaySampleSlot(int slot)
{
    if (!forms.slotBank || !forms.slotBank->find(slot))
        return;
    forms.slotBank->play(slot);
}

void TSequence::DXTimer2Timer()
{
    // A tick that was on its way when playback stopped plays nothing.
    if (!DXTimer2.Enabled())
        return;
    const StampScope stamp(DXTimer2.TickTime());
    const int d = roundHalfEvenInt(Delay.Value());
    StepInterval = 2 * d;
    DXTimer2.SetInterval(static_cast<uint16_t>(StepInterval));
    std::string failure;
    for (int channel = 1; channel <= 6; ++channel)
        PlayCellOrNote(StringGrid1.cell(channel, PlayRow), failure);
    ++PlayRow;
    if (PlayRow == PlayLength + 2 && !PatternOnce)
        PlayRow = 2;
    if (PlayRow == PlayLength + 2) {
        DXTimer2.SetEnabled(false);
        SetPlayButtonsEnabled(true);
    }
    if (!failure.empty())
        dialogs().showError(failure);
}

void TSequence::PlayCellOrNote(const std::string& text, std::string& failure)
{
    // A cell that cannot be played (a slot holding no file, a level that is
    // not a digit, a kit that failed to load) plays nothing.  Its message
    // is shown the first time only, so a playback never buries the person
    // in boxes, one a step, that hide the Stop button.
    try {
        PlayCell(text);
    } catch (const std::exception& error) {
        if (unplayableCells_.insert(text).second && failure.empty())
            failure = error.what();
    }
}

void TSequence::BitBtn4Click()
{
    // Slots 17 to 32 play on to their end; the first sixteen are cut.
    if (forms.slotBank) {
        for (int slot = 1; slot <= 16; ++slot)
            if (TAudioFileStream* stream = forms.slotBank->find(slot))
                stream->Stop();
    }
    StopMarker = kStopped;
    SetPlayButtonsEnabled(true);
    DXTimer1.SetEnabled(false);
    DXTimer2.SetEnabled(false);
    MainPlay.clear();
}

void TSequence::PlayOrStopPattern()
{
    if (BitBtn3.enabled())
        BitBtn3Click();
    else
        BitBtn4Click();
}

void TSequence::ToolButton3Click()
{
    PatternOnce = !PatternOnce;
    BitBtn5.setPicture(PatternOnce ? RepeatOffPicture : RepeatOnPicture);
}

} // namespace dt
