/*
 * Plays MIDI pads on a thread that waits on the JACK input and plays each note-on through the last
 * published kit. publish() and kit() swap a shared kit under the mutex. The destructor sets quit_,
 * wakes the waiter and joins the thread.
 */
#include "app/PadPlayer.h"

#include "app/MidiPads.h"
#include "sequencer/PlaybackVoices.h"

#include <span>
#include <string>
#include <vector>

namespace dt {

namespace {

// The longest the thread sleeps before it looks at quitting again.
constexpr std::chrono::milliseconds kLongestWait{50};

} // namespace

PadPlayer::PadPlayer(JackOutput& input, HandOn handOn) : input_(input), handOn_(std::move(handOn))
{
    // The thread starts in the body, after every member it uses is initialised.
    thread_ = std::thread([this] { run(); });
    input_.raiseBelowProcess(thread_);
}

PadPlayer::~PadPlayer()
{
    quit_.store(true);
    // Without this wake the thread could sleep up to kLongestWait before it sees quit_.
    input_.wakeMidiInWaiter();
    thread_.join();
}

void PadPlayer::publish(std::shared_ptr<const Kit> kit)
{
    std::lock_guard lock(mutex_);
    kit_ = std::move(kit);
}

std::shared_ptr<const PadPlayer::Kit> PadPlayer::kit() const
{
    std::lock_guard lock(mutex_);
    return kit_;
}

void PadPlayer::run()
{
    while (!quit_.load()) {
        input_.waitMidiIn(kLongestWait);
        // There is one kit snapshot per wake, so a kit published meanwhile applies from the next
        // wake.
        const std::shared_ptr<const Kit> now = kit();
        JackOutput::MidiInEvent event;
        while (!quit_.load() && input_.takeMidiIn(event)) {
            if (now)
                play(*now, event);
            handOn_(event);
        }
    }
}

void PadPlayer::play(const Kit& kit, const JackOutput::MidiInEvent& event) const
{
    const int note = padNote(event.bytes.data(), event.size, kit.channelFilter);
    if (note < 0 || event.mixerFrame < 0 || !kit.voices)
        return;
    const std::optional<music::Hit>& hit = kit.notes[static_cast<size_t>(note)];
    if (!hit)
        return;
    music::Hit played = *hit;
    // Only a kit hit takes its level digit from the velocity byte; other kinds keep the digit
    // stored in notes.
    if (played.kind == music::Hit::Kind::Kit)
        played.levelDigit = static_cast<char>('0' + levelForVelocity(event.bytes[2]));
    const int64_t delay = int64_t(kPadDelayPeriods) * input_.periodFrames();
    // A slot that cannot play has shown its message when the grid played it.
    std::vector<std::string> failures;
    kit.voices->play(std::span<const music::Hit>(&played, 1), event.mixerFrame + delay, failures);
}

} // namespace dt
