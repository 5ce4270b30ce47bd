#include "sequencer/PlaybackTransport.h"

#include "sequencer/PlaybackVoices.h"
#include "sound/jack/MidiOutPort.h"
#include "sound/mixer/Mixer.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace dt {

namespace {

std::mutex registryMutex;
std::vector<PlaybackTransport*> registry;

int64_t steadyNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

// The thread sleeps until the pull that brings its next work, or until a
// start, a stop or the end wakes it: every wake costs a context switch,
// and pulls that bring nothing wake nobody.  This bounds a sleep on an
// output that stopped pulling all the same.
constexpr auto kLongestWait = std::chrono::seconds(1);
// The transport thread's nice value: above ordinary work, below the sound
// card's thread (SDL asks -20 for it).
constexpr int kTransportNiceness = -10;
// Without a mixer the thread sleeps until its next work is due on the
// steady clock, and at least this long (a frame is 23 microseconds).
constexpr auto kShortestClockWait = std::chrono::milliseconds(1);

} // namespace

PlaybackTransport::PlaybackTransport(Follow follow) : follow_(std::move(follow))
{
    {
        std::lock_guard lock(registryMutex);
        registry.push_back(this);
    }
    thread_ = std::thread([this] { run(); });
}

PlaybackTransport::~PlaybackTransport()
{
    {
        std::lock_guard lock(registryMutex);
        registry.erase(std::find(registry.begin(), registry.end(), this));
    }
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wakeThread();
    thread_.join();
}

void PlaybackTransport::wakeThread()
{
    std::shared_ptr<SoundMixer> mixer;
    std::shared_ptr<SoundMixer> waitingOn;
    {
        std::lock_guard lock(mutex_);
        mixer = mixer_;
        // A start may have brought another mixer than the one the thread
        // sleeps on.
        waitingOn = waitingOn_;
    }
    wake_.notify_all();
    if (mixer)
        mixer->wakePullWaiters();
    if (waitingOn && waitingOn != mixer)
        waitingOn->wakePullWaiters();
}

int64_t PlaybackTransport::framesNow() const
{
    if (mixer_)
        return static_cast<int64_t>(mixer_->framesRendered());
    return (steadyNs() - wallStartNs_) * BeatCount::kRate / 1000000000;
}

uint64_t PlaybackTransport::start(std::shared_ptr<SoundMixer> mixer, int firstIntervalMs,
                                  std::shared_ptr<const PlaybackVoices> voices, const std::function<void()>& setUp)
{
    uint64_t number = 0;
    {
        std::lock_guard lock(mutex_);
        if (voices_)
            retired_.push_back({std::move(voices_), lastQueued_});
        voices_ = std::move(voices);
        number = ++playback_;
        playing_ = true;
        mixer_ = std::move(mixer);
        wallStartNs_ = steadyNs();
        count_ = BeatCount(framesNow(), mixer_ ? mixer_->outputRate() : BeatCount::kRate);
        count_.advance(firstIntervalMs);
        queued_.clear();
        served_ = -1;
        firstStep_ = true;
        setUp();
        decideUntil(framesNow() + kLookAheadFrames);
    }
    wakeThread();
    return number;
}

uint64_t PlaybackTransport::playPattern(std::shared_ptr<SoundMixer> mixer, int firstIntervalMs, int length,
                                        std::shared_ptr<const PatternNow> now,
                                        std::shared_ptr<const PlaybackVoices> voices)
{
    return start(std::move(mixer), firstIntervalMs, std::move(voices), [&] {
        mode_ = Mode::Pattern;
        pattern_ = std::move(now);
        length_ = length;
        row_ = 1;
    });
}

uint64_t PlaybackTransport::playList(std::shared_ptr<SoundMixer> mixer, int firstIntervalMs, music::Timeline timeline,
                                     std::shared_ptr<const PlayListNow> now,
                                     std::shared_ptr<const PlaybackVoices> voices)
{
    return start(std::move(mixer), firstIntervalMs, std::move(voices), [&] {
        mode_ = Mode::PlayList;
        timeline_ = std::move(timeline);
        list_ = std::move(now);
        index_ = 0;
        listIntervalMs_ = firstIntervalMs;
        tempoChangesSeen_ = list_->tempoChanges;
    });
}

void PlaybackTransport::publish(std::shared_ptr<const PatternNow> now)
{
    std::lock_guard lock(mutex_);
    pattern_ = std::move(now);
}

void PlaybackTransport::publish(std::shared_ptr<const PlayListNow> now)
{
    std::lock_guard lock(mutex_);
    list_ = std::move(now);
}

void PlaybackTransport::publish(std::shared_ptr<const PlaybackVoices> voices)
{
    std::lock_guard lock(mutex_);
    if (voices == voices_)
        return;
    // Voices that hits are queued on stay until the output has passed
    // them: the mixer could otherwise give their places to new buffers
    // before those hits are carried out.
    if (voices_)
        retired_.push_back({std::move(voices_), lastQueued_});
    voices_ = std::move(voices);
}

void PlaybackTransport::stop()
{
    {
        std::lock_guard lock(mutex_);
        if (!playing_ && queued_.empty())
            return;
        playing_ = false;
        ++playback_;
        queued_.clear();
        if (voices_)
            retired_.push_back({std::move(voices_), lastQueued_});
        voices_.reset();
        // Steps already queued ahead are taken back: nothing sounds after Stop,
        // and no note goes out.
        if (mixer_)
            mixer_->cancelPlacedPlays();
        if (midiOut_)
            midiOut_->stop(framesNow(), true);
    }
    wakeThread();
}

void PlaybackTransport::setMidiOut(MidiOutPort* out)
{
    std::lock_guard lock(mutex_);
    if (out == midiOut_)
        return;
    if (midiOut_ && (playing_ || !queued_.empty()))
        midiOut_->stop(framesNow(), true);
    midiOut_ = out;
}

void PlaybackTransport::notePlaced(const SoundMixer* mixer, int64_t frame)
{
    if (mixer != placedOn_) {
        placedOn_ = mixer;
        lastPlaced_ = -1;
    }
    lastPlaced_ = std::max(lastPlaced_, frame);
}

int64_t PlaybackTransport::preview(const std::shared_ptr<SoundMixer>& mixer, std::span<const PreviewNote> notes,
                                   const std::function<void()>& play)
{
    std::lock_guard lock(mutex_);
    if (!mixer) {
        play();
        return -1;
    }
    // The steps due within the look-ahead are placed first: the preview's
    // frame, inside the look-ahead, then comes before every later step.
    if (playing_ && mixer_ == mixer)
        decideUntil(framesNow() + kLookAheadFrames);
    const int64_t latency = std::min<int64_t>(mixer->latencyFrames(), kLookAheadFrames - 1);
    int64_t frame = static_cast<int64_t>(mixer->framesRendered()) + latency;
    if (placedOn_ == mixer.get())
        frame = std::max(frame, lastPlaced_);
    {
        const FrameScope at(frame);
        play();
    }
    notePlaced(mixer.get(), frame);
    if (midiOut_)
        for (const PreviewNote& note : notes)
            midiOut_->hit(frame, note.note, note.velocity);
    return frame;
}

bool PlaybackTransport::playing() const
{
    std::lock_guard lock(mutex_);
    return playing_;
}

uint64_t PlaybackTransport::playback() const
{
    std::lock_guard lock(mutex_);
    return playback_;
}

int64_t PlaybackTransport::nextFrame() const
{
    std::lock_guard lock(mutex_);
    return count_.frame();
}

void PlaybackTransport::decideUntil(int64_t horizon)
{
    while (playing_ && count_.frame() < horizon) {
        Sounded step;
        step.playback = playback_;
        step.frame = count_.frame();
        hits_.clear();
        int interval = 0;
        if (mode_ == Mode::Pattern) {
            const PatternNow& now = *pattern_;
            if (row_ >= 1 && row_ <= music::Pattern::kStepRows) {
                for (int channel = 1; channel <= music::Pattern::kChannels; ++channel)
                    if (const auto hit =
                            music::resolveCell(now.pattern.cell(row_, channel), channel, now.kit, music::Lookup::Live))
                        hits_.push_back(*hit);
            }
            interval = now.intervalMs;
            ++row_;
            if (row_ == length_ + 1 && now.repeat)
                row_ = 1;
            step.last = row_ == length_ + 1;
        } else if (timeline_.steps.empty()) {
            step.last = true;
        } else {
            const PlayListNow& now = *list_;
            const music::Step& at = timeline_.steps[index_];
            step.step = index_;
            if (at.startsEntry) {
                const int tempo = now.globalSpeed
                    ? std::clamp(now.globalTempo, music::Pattern::kTempoMin, music::Pattern::kTempoMax)
                    : at.tempo;
                listIntervalMs_ = 2 * tempo;
                step.entryTempo = tempo;
                tempoChangesSeen_ = now.tempoChanges;
            } else if (now.tempoChanges != tempoChangesSeen_) {
                listIntervalMs_ = now.changedIntervalMs;
                tempoChangesSeen_ = now.tempoChanges;
            }
            const auto hits = timeline_.hitsOf(at);
            hits_.assign(hits.begin(), hits.end());
            interval = listIntervalMs_;
            if (++index_ == timeline_.steps.size()) {
                index_ = 0;
                step.last = !now.repeat;
            }
        }
        // The step's length in frames, as the count gives it: the clock's
        // ticks keep to the steps' own frames.
        BeatCount next = count_;
        next.advance(interval);
        const double stepFrames = static_cast<double>(next.frame() - step.frame);
        if (midiOut_) {
            if (firstStep_)
                midiOut_->start(step.frame, stepFrames);
            else
                midiOut_->step(step.frame, stepFrames);
        }
        firstStep_ = false;
        if (voices_)
            voices_->play(hits_, step.frame, step.failures, midiOut_);
        lastQueued_ = step.frame;
        notePlaced(mixer_.get(), step.frame);
        const bool last = step.last;
        queued_.push_back(std::move(step));
        if (last) {
            if (midiOut_)
                midiOut_->stop(next.frame(), false);
            playing_ = false;
            break;
        }
        count_ = next;
    }
}

void PlaybackTransport::retireVoices()
{
    const int64_t now = framesNow();
    std::erase_if(retired_, [&](const Retired& retired) { return retired.after < now; });
}

int64_t PlaybackTransport::nextWork() const
{
    int64_t at = INT64_MAX;
    if (playing_)
        at = count_.frame() - kLookAheadFrames + 1;
    if (!queued_.empty())
        at = std::min(at, queued_.front().frame + 1);
    for (const Retired& retired : retired_)
        at = std::min(at, retired.after + 1);
    return at;
}

std::chrono::nanoseconds PlaybackTransport::clockWait(int64_t wakeAt) const
{
    const int64_t frames = wakeAt == INT64_MAX ? 0 : wakeAt - framesNow();
    const auto due = std::chrono::nanoseconds(std::max<int64_t>(frames, 0) * 1000000000 / BeatCount::kRate);
    return std::clamp<std::chrono::nanoseconds>(due, kShortestClockWait, kLongestWait);
}

void PlaybackTransport::run()
{
    // Named for profilers and top.
    pthread_setname_np(pthread_self(), "dt-transport");
    // The output needs each step a period after this thread is due to wake
    // for it: it goes before ordinary work on a busy machine, as the sound
    // card's own thread does.  Raising needs the privilege to; without it
    // the thread stays at normal priority.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kTransportNiceness);
    std::unique_lock lock(mutex_);
    while (!quit_) {
        if (!playing_ && queued_.empty() && retired_.empty()) {
            wake_.wait(lock);
            continue;
        }
        const std::shared_ptr<SoundMixer> mixer = mixer_;
        const uint32_t pulls = mixer ? mixer->pulls() : 0;
        const int64_t now = framesNow();
        decideUntil(now + kLookAheadFrames);
        served_ = now;
        settled_.notify_all();
        std::vector<Sounded> sounded;
        while (!queued_.empty() && queued_.front().frame < now) {
            sounded.push_back(std::move(queued_.front()));
            queued_.pop_front();
        }
        retireVoices();
        const int64_t wakeAt = nextWork();
        waitingOn_ = mixer;
        lock.unlock();
        if (!sounded.empty())
            follow_(std::move(sounded));
        if (mixer) {
            // Pulls that bring nothing to do let the thread sleep on.
            mixer->waitForPull(pulls, static_cast<uint64_t>(std::max<int64_t>(wakeAt, 0)), kLongestWait);
            lock.lock();
        } else {
            lock.lock();
            wake_.wait_for(lock, clockWait(wakeAt));
        }
        waitingOn_.reset();
    }
}

void PlaybackTransport::settle(SoundMixer& mixer)
{
    std::lock_guard registryLock(registryMutex);
    const auto pulled = static_cast<int64_t>(mixer.framesRendered());
    // The thread sleeps through pulls that bring it nothing to do; here it
    // looks at every one.
    mixer.wakePullWaiters();
    for (PlaybackTransport* transport : registry) {
        std::unique_lock lock(transport->mutex_);
        if (transport->mixer_.get() != &mixer)
            continue;
        transport->settled_.wait_for(lock, std::chrono::seconds(2),
                                     [&] { return !transport->playing_ || transport->served_ >= pulled; });
    }
}

} // namespace dt
