// The main window's side of Record from MIDI and Follow transport.

#include "sequencer/Sequencer.h"
#include "sound/mixer/Mixer.h"

#include <array>

namespace dt {

namespace {

constexpr int kMsPerSecond = 1000;

} // namespace

void TSequence::RecordPad(int64_t frame, const std::string& text)
{
    if (!RecordFromMidi || !take_.started() || frame < 0 || playbackKind_ != PlaybackKind::Pattern
        || !DXTimer2.Enabled())
        return;
    take_.add({frame, text});
    WriteTakeNotes(take_.takePlaced());
}

void TSequence::WriteTakeNotes(const std::vector<MidiTake::Placed>& placed)
{
    for (const MidiTake::Placed& note : placed) {
        std::array<std::string, music::Pattern::kChannels> cells;
        for (int channel = 1; channel <= music::Pattern::kChannels; ++channel)
            cells[static_cast<size_t>(channel - 1)] = StringGrid1.cell(channel, note.row);
        // A note with no free channel was heard and is not written.
        if (const int channel = takeChannel(cells, note.text))
            StringGrid1.setCell(channel, note.row, note.text);
    }
}

void TSequence::EndTake()
{
    if (!take_.started())
        return;
    const std::shared_ptr<SoundMixer> mixer = PlaybackMixer();
    const int64_t rate = mixer ? mixer->outputRate() : SoundMixer::kOutputRate;
    const int nextRow = PlayRow >= 2 && PlayRow <= PlayLength + 1 ? PlayRow : 0;
    WriteTakeNotes(take_.finish(nextRow, static_cast<int64_t>(StepInterval) * rate / kMsPerSecond));
    // The take is one step of its own, however it ended.
    History.settle();
}

void TSequence::FollowStart()
{
    if (!FollowTransport || DXTimer1.Enabled() || DXTimer2.Enabled() || !BitBtn3.enabled())
        return;
    if (playListFocused && playListFocused())
        BitBtn12Click();
    else
        BitBtn3Click();
}

void TSequence::FollowStop()
{
    if (FollowTransport && (DXTimer1.Enabled() || DXTimer2.Enabled()))
        BitBtn4Click();
}

} // namespace dt
