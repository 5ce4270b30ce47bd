#include "sequencer/Sequencer.h"

#include "common/Errors.h"
#include "common/Files.h"
#include "common/Numbers.h"
#include "library/PatternFile.h"
#include "sound/mixer/Mixer.h"

namespace dt {

void TSequence::BitBtn12Click()
{
    SetPlayButtonsEnabled(false);
    MusicPad.clear();
    const int start = std::max(SongList.itemIndex(), 0);
    if (SongList.count() == 0) {
        SetPlayButtonsEnabled(true);
        return;
    }
    try {
        BuildPlaySequence(start);
    } catch (...) {
        // Nothing plays, so nothing is left to stop: the buttons stay usable.
        // The guard shows the message.
        SetPlayButtonsEnabled(true);
        throw;
    }
    SongList.setItemIndex(start - 1);
    PlayPos = 0;
    StopMarker.clear();
    unplayableCells_.clear();
    DXSound1Initialize();
    DXTimer1.SetEnabled(true);
}

void TSequence::DXTimer1Timer()
{
    // A tick on its way when Stop or "Clear all" emptied the sequence.
    if (!DXTimer1.Enabled() || MainPlay.count() == 0)
        return;
    const StampScope stamp(DXTimer1.TickTime());
    const auto& lines = MainPlay.items();
    if (patternfile::line(lines, static_cast<size_t>(PlayPos)) == "//") {
        ++PlayPos;
        Delay.SetValue(strToInt(patternfile::line(lines, static_cast<size_t>(PlayPos))));
        if (!PerPatternSpeed)
            Delay.SetValue(StepDelay);
        const int d = roundHalfEvenInt(Delay.Value());
        Label6.setCaption(tempoReadout(d));
        DXTimer1.SetInterval(static_cast<uint16_t>(2 * d));
        History.playbackSetTempo();
        ++PlayPos;
    }
    std::string failure;
    for (int channel = 0; channel < 6; ++channel) {
        const std::string& text = patternfile::line(lines, static_cast<size_t>(PlayPos));
        try {
            const CellSound sound = ResolveCell(text);
            if (sound.kind == CellSound::Kind::Kit) {
                // A kit sound that cannot be played stays silent.
                try {
                    auto& item = DXWaveList1.Items().Find(sound.name);
                    item.SetVolume(levelVolume(sound.level));
                    item.Play(false);
                } catch (const std::exception&) {
                }
            } else if (sound.kind == CellSound::Kind::Sample) {
                PlaySampleSlot(sound.slot);
            }
        } catch (const std::exception& error) {
            // As in pattern playback: silent, and said once per playback.
            if (unplayableCells_.insert(text).second && failure.empty())
                failure = error.what();
        }
        ++PlayPos;
        if (patternfile::line(lines, static_cast<size_t>(PlayPos)) == "%%%" || StopMarker == kStopped) {
            EndOfSequence();
            break;
        }
    }
    if (!failure.empty())
        dialogs().showError(failure);
}

void TSequence::EndOfSequence()
{
    if (!SongOnce) {
        PlayPos = 0;
        return;
    }
    MainPlay.clear();
    SetPlayButtonsEnabled(true);
    SongList.setItemIndex(0);
    DXTimer1.SetEnabled(false);
}

void TSequence::ToolButton8Click()
{
    SongOnce = !SongOnce;
    BitBtn8.setPicture(SongOnce ? RepeatOffPicture : RepeatOnPicture);
}

void TSequence::ToolButton19Click()
{
    PerPatternSpeed = !PerPatternSpeed;
    BitBtn12.setPicture(PerPatternSpeed ? GlobalSpeedOffPicture : GlobalSpeedOnPicture);
}

} // namespace dt
