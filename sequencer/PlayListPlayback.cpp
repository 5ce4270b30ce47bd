#include "sequencer/Sequencer.h"

#include "common/Errors.h"
#include "common/Files.h"
#include "common/Numbers.h"
#include "library/PatternFile.h"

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
    music::Timeline timeline;
    try {
        timeline = BuildPlaySequence(start);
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
    LinkPlayback();
    DXTimer1.SetEnabled(true);
    // The timer's interval is not changed here: the first step comes that
    // long after the click, and sets the first entry's tempo.
    if (DXTimer1.Enabled())
        StartTransport(PlaybackKind::PlayList, DXTimer1.Interval(), std::move(timeline));
}

void TSequence::DXTimer1Timer()
{
    // A step reported after Stop or "Clear all" emptied the sequence.
    if (!DXTimer1.Enabled() || MainPlay.count() == 0)
        return;
    const auto& lines = MainPlay.items();
    if (patternfile::line(lines, static_cast<size_t>(PlayPos)) == "//") {
        ++PlayPos;
        Delay.SetValue(strToInt(patternfile::line(lines, static_cast<size_t>(PlayPos))));
        // The transport took the global-speed switch as it was when it
        // started the entry.
        if (reported_ && reported_->entryTempo > 0)
            Delay.SetValue(reported_->entryTempo);
        else if (!PerPatternSpeed)
            Delay.SetValue(StepDelay);
        const int d = roundHalfEvenInt(Delay.Value());
        Label6.setCaption(tempoReadout(d));
        following_ = true;
        DXTimer1.SetInterval(static_cast<uint16_t>(2 * d));
        following_ = false;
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
                    DXWaveList1.Items().Find(sound.name).SetVolume(levelVolume(sound.level));
                } catch (const std::exception&) {
                }
            }
        } catch (const std::exception& error) {
            // As in pattern playback: silent, and said once per playback.
            if (unplayableCells_.insert(text).second && failure.empty())
                failure = error.what();
        }
        ++PlayPos;
        if (patternfile::line(lines, static_cast<size_t>(PlayPos)) == "%%%" || StopMarker == kStopped) {
            // The transport decided at the step whether the song goes round.
            EndOfSequence(reported_ ? !reported_->last : !SongOnce);
            break;
        }
    }
    NoteReportedFailures(failure);
    if (reported_ && reported_->last && DXTimer1.Enabled())
        EndOfSequence(false);
    if (!failure.empty())
        dialogs().showError(failure);
}

void TSequence::EndOfSequence(bool repeat)
{
    if (repeat) {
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
    PublishPlayback();
}

void TSequence::ToolButton19Click()
{
    PerPatternSpeed = !PerPatternSpeed;
    BitBtn12.setPicture(PerPatternSpeed ? GlobalSpeedOffPicture : GlobalSpeedOnPicture);
    PublishPlayback();
}

} // namespace dt
