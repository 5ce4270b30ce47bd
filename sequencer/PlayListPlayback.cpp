#include "sequencer/Sequencer.h"

#include "common/Numbers.h"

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
        PlaySequence = BuildPlaySequence(start);
    } catch (...) {
        // Nothing plays, so nothing is left to stop: the buttons stay usable.
        // The guard shows the message.
        PlaySequence = {};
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
        StartTransport(PlaybackKind::PlayList, DXTimer1.Interval(), PlaySequence);
}

void TSequence::DXTimer1Timer()
{
    const auto& steps = PlaySequence.steps;
    // A step reported after Stop or "Clear all" emptied the sequence.
    if (!DXTimer1.Enabled() || steps.empty())
        return;
    // The step the transport says sounded; without a report, the steps are
    // followed one a call.
    if (reported_ && reported_->step < steps.size())
        PlayPos = static_cast<int>(reported_->step);
    if (PlayPos < 0 || static_cast<size_t>(PlayPos) >= steps.size())
        PlayPos = 0;
    const music::Step& step = steps[static_cast<size_t>(PlayPos)];
    if (step.startsEntry) {
        Delay.SetValue(step.tempo);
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
    }
    std::string failure;
    for (const music::Hit& hit : PlaySequence.hitsOf(step))
        FollowHitOrNote(hit, failure);
    ++PlayPos;
    if (static_cast<size_t>(PlayPos) == steps.size() || StopMarker == kStopped) {
        // The transport decided at the step whether the song goes round.
        EndOfSequence(reported_ ? !reported_->last : !SongOnce);
    }
    NoteReportedFailures(failure);
    if (reported_ && reported_->last && DXTimer1.Enabled())
        EndOfSequence(false);
    if (!failure.empty())
        dialogs().showError(failure);
}

void TSequence::FollowHitOrNote(const music::Hit& hit, std::string& failure)
{
    // Slots play without a trace in the window; the transport reports
    // those that cannot.
    if (hit.kind != music::Hit::Kind::Kit)
        return;
    int level = 0;
    try {
        level = hit.level();
    } catch (const std::exception& error) {
        if (unplayableCells_.insert(error.what()).second && failure.empty())
            failure = error.what();
        return;
    }
    // A kit sound that cannot be played stays silent.
    auto& items = DXWaveList1.Items();
    if (hit.number < items.Count()) {
        try {
            items.Items(hit.number).SetVolume(levelVolume(level));
        } catch (const std::exception&) {
        }
    }
}

void TSequence::EndOfSequence(bool repeat)
{
    if (repeat) {
        PlayPos = 0;
        return;
    }
    PlaySequence = {};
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
