#include "sequencer/Sequencer.h"

#include "app/AudioMidi.h"
#include "app/MidiPads.h"
#include "common/HandlerGuard.h"
#include "common/Numbers.h"
#include "render/DrumNoteMap.h"
#include "samples/SlotBank.h"
#include "sequencer/PlaybackVoices.h"
#include "sound/AudioStream.h"
#include "sound/DXSound.h"
#include "sound/DirectSound.h"
#include "sound/Wave.h"
#include "sound/mixer/Mixer.h"

#include <QMetaObject>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace dt {

namespace {

// Runs while a window step changes the timers, so that their change hooks
// can tell it from a person's change.
class Following {
public:
    explicit Following(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~Following() { flag_ = previous_; }
    Following(const Following&) = delete;
    Following& operator=(const Following&) = delete;

private:
    bool& flag_;
    bool previous_;
};

// The steps the transport reports, on their way to the GUI thread: one
// queued call takes every step reported before it runs, so the GUI thread
// wakes once for the steps of a pull, not once a step.  The steps taken are followed oldest first, one at a time,
// so a call made inside a nested event loop (a message box) carries on with
// them before any reported later.
class SoundedSteps {
public:
    // Transport's thread: true when the GUI thread must be asked to drain.
    bool add(std::vector<PlaybackTransport::Sounded> steps)
    {
        std::lock_guard lock(mutex_);
        for (PlaybackTransport::Sounded& step : steps)
            reported_.push_back(std::move(step));
        const bool ask = !asked_;
        asked_ = true;
        return ask;
    }
    // GUI thread.
    void drain(const std::function<void(PlaybackTransport::Sounded)>& follow)
    {
        {
            std::lock_guard lock(mutex_);
            asked_ = false;
            for (PlaybackTransport::Sounded& step : reported_)
                taken_.push_back(std::move(step));
            reported_.clear();
        }
        while (!taken_.empty()) {
            PlaybackTransport::Sounded step = std::move(taken_.front());
            taken_.pop_front();
            follow(std::move(step));
        }
    }

private:
    std::mutex mutex_;
    std::vector<PlaybackTransport::Sounded> reported_;
    bool asked_ = false;
    std::deque<PlaybackTransport::Sounded> taken_; // GUI thread only
};

} // namespace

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

void TSequence::LinkPlayback()
{
    if (playbackLinked_)
        return;
    playbackLinked_ = true;
    EnsureTransport();
    DXTimer1.Ticking = false;
    DXTimer2.Ticking = false;
    // Whoever switches a timer off (Stop, "Clear all", the render, the last
    // step) ends that kind of playback at the next step not yet queued.
    DXTimer2.OnChange = [this] {
        if (playbackKind_ == PlaybackKind::Pattern && !DXTimer2.Enabled()) {
            playbackKind_ = PlaybackKind::None;
            Transport->stop();
        }
    };
    DXTimer1.OnChange = [this] {
        if (playbackKind_ != PlaybackKind::PlayList)
            return;
        if (!DXTimer1.Enabled()) {
            playbackKind_ = PlaybackKind::None;
            Transport->stop();
        } else if (!following_) {
            // The knob with per-pattern speed, or an undo: a running play
            // list follows at once.
            ++tempoChanges_;
            PublishPlayback();
        }
    };
    const auto changed = [this] { PlaybackModelChanged(); };
    connect(&StringGrid1, &ControlModel::changed, this, changed);
    connect(&ComboBox1, &ControlModel::changed, this, changed);
    connect(&Delay, &TBJKnob::repaintRequested, this, changed);
    connect(&Panning, &TBJKnob::repaintRequested, this, changed);
}

void TSequence::EnsureTransport()
{
    if (Transport)
        return;
    auto steps = std::make_shared<SoundedSteps>();
    Transport = std::make_unique<PlaybackTransport>([this, steps](std::vector<PlaybackTransport::Sounded> sounded) {
        if (steps->add(std::move(sounded)))
            QMetaObject::invokeMethod(
                this,
                [this, steps] {
                    steps->drain([this](PlaybackTransport::Sounded sounded) { FollowSounded(std::move(sounded)); });
                },
                Qt::QueuedConnection);
    });
    Transport->setMidiOut(MidiOut());
}

MidiOutPort* TSequence::MidiOut() const
{
    return forms.AudioMidi ? forms.AudioMidi->midiOut() : nullptr;
}

void TSequence::SyncMidiOut()
{
    if (Transport)
        Transport->setMidiOut(MidiOut());
}

void TSequence::PreviewKitSound(int index, const std::function<void()>& play)
{
    MidiOutPort* out = MidiOut();
    if (!out) {
        play();
        return;
    }
    EnsureTransport();
    Transport->setMidiOut(out);
    // The sound plays at the volume it has now: its note takes the level
    // that volume stands for.
    constexpr int kLoudest = 1;
    constexpr int kQuietest = 9;
    int level = kLoudest;
    const int volume = DXWaveList1.Items().Find(ComboBox1.item(index)).Volume();
    for (int l = kLoudest; l <= kQuietest; ++l)
        if (levelVolume(l) == volume)
            level = l;
    const PlaybackTransport::PreviewNote note{static_cast<uint8_t>(drumNoteOf(index, ComboBox1.items(), KitLastIndex)),
                                              static_cast<uint8_t>(velocityForLevel(level))};
    Transport->preview(PlaybackMixer(), {&note, 1}, play);
}

std::shared_ptr<SoundMixer> TSequence::PlaybackMixer() const
{
    if (!DXSound1 || !DXSound1->DSound())
        return nullptr;
    return DXSound1->DSound()->MixerPtr();
}

void TSequence::PlaybackModelChanged()
{
    // Many changes come at once (a pattern shown row by row): one
    // publication after them does.
    if (playbackKind_ == PlaybackKind::None || publishQueued_)
        return;
    publishQueued_ = true;
    QMetaObject::invokeMethod(
        this, [this] { PublishPlayback(); }, Qt::QueuedConnection);
}

void TSequence::PlaybackSoundsNow(std::vector<PlaybackVoices::KitSound>& kit, PlaybackVoices::Slots& streams) const
{
    const auto& items = DXWaveList1.Items();
    const std::vector<int> notes = drumNotesOf(items.Count(), ComboBox1.items(), KitLastIndex);
    for (int i = 0; i < items.Count(); ++i) {
        const auto& item = items.Items(i);
        const TDirectSoundBuffer* main = item.Initialized() ? item.MainBuffer() : nullptr;
        kit.push_back({main ? main->PlatformShared() : nullptr, item.Pan(), item.Frequency(),
                       static_cast<uint8_t>(notes[static_cast<size_t>(i)])});
    }
    for (int slot = 1; slot <= static_cast<int>(PlaybackVoices::kSlots); ++slot)
        streams[static_cast<size_t>(slot)] = SlotStream(slot);
}

std::shared_ptr<const PlaybackVoices> TSequence::PadVoices(std::shared_ptr<const PlaybackVoices> previous) const
{
    std::vector<PlaybackVoices::KitSound> kit;
    PlaybackVoices::Slots streams{};
    PlaybackSoundsNow(kit, streams);
    if (previous && previous->sameAs(kit, streams))
        return previous;
    return std::make_shared<PlaybackVoices>(PlaybackMixer(), std::move(kit), streams, previous.get(), true);
}

bool TSequence::RefreshPlaybackVoices()
{
    std::vector<PlaybackVoices::KitSound> kit;
    PlaybackVoices::Slots streams{};
    PlaybackSoundsNow(kit, streams);
    if (playbackVoices_ && playbackVoices_->sameAs(kit, streams))
        return false;
    playbackVoices_ = std::make_shared<PlaybackVoices>(PlaybackMixer(), std::move(kit), streams, playbackVoices_.get());
    return true;
}

std::shared_ptr<const PlaybackTransport::PatternNow> TSequence::PatternNow() const
{
    auto now = std::make_shared<PlaybackTransport::PatternNow>();
    now->pattern = GridPattern();
    now->kit = KitModel();
    now->intervalMs = 2 * roundHalfEvenInt(Delay.Value());
    now->repeat = !PatternOnce;
    return now;
}

std::shared_ptr<const PlaybackTransport::PlayListNow> TSequence::PlayListNow() const
{
    auto now = std::make_shared<PlaybackTransport::PlayListNow>();
    now->repeat = !SongOnce;
    now->globalSpeed = !PerPatternSpeed;
    now->globalTempo = StepDelay;
    now->tempoChanges = tempoChanges_;
    now->changedIntervalMs = DXTimer1.Interval();
    return now;
}

void TSequence::PublishPlayback()
{
    publishQueued_ = false;
    if (playbackKind_ == PlaybackKind::None || !Transport)
        return;
    if (RefreshPlaybackVoices())
        Transport->publish(playbackVoices_);
    if (playbackKind_ == PlaybackKind::Pattern)
        Transport->publish(PatternNow());
    else
        Transport->publish(PlayListNow());
}

void TSequence::StartTransport(PlaybackKind kind, int firstIntervalMs, music::Timeline timeline)
{
    playbackKind_ = kind;
    SyncMidiOut();
    if (kind == PlaybackKind::Pattern)
        take_.begin();
    playbackVoices_.reset();
    RefreshPlaybackVoices();
    if (kind == PlaybackKind::Pattern)
        Transport->playPattern(PlaybackMixer(), firstIntervalMs, PlayLength, PatternNow(), playbackVoices_);
    else
        Transport->playList(PlaybackMixer(), firstIntervalMs, std::move(timeline), PlayListNow(), playbackVoices_);
}

void TSequence::FollowSounded(PlaybackTransport::Sounded step)
{
    if (!Transport || step.playback != Transport->playback())
        return;
    reported_ = &step;
    if (playbackKind_ == PlaybackKind::Pattern && DXTimer2.OnTimer)
        DXTimer2.OnTimer();
    else if (playbackKind_ == PlaybackKind::PlayList && DXTimer1.OnTimer)
        DXTimer1.OnTimer();
    reported_ = nullptr;
}

void TSequence::BitBtn3Click()
{
    StopMarker.clear();
    unplayableCells_.clear();
    SetPlayButtonsEnabled(false);
    PlayLength = strToInt(StringGrid1.cell(2, 0));
    PlayRow = 2;
    LinkPlayback();
    DXTimer2.SetInterval(static_cast<uint16_t>(StepInterval));
    DXTimer2.SetEnabled(true);
    DXSound1Initialize();
    if (DXTimer2.Enabled())
        StartTransport(PlaybackKind::Pattern, StepInterval, {});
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
    // A step reported after playback stopped shows nothing.
    if (!DXTimer2.Enabled())
        return;
    const Following following(following_);
    const int d = roundHalfEvenInt(Delay.Value());
    StepInterval = 2 * d;
    DXTimer2.SetInterval(static_cast<uint16_t>(StepInterval));
    std::string failure;
    for (int channel = 1; channel <= 6; ++channel)
        FollowCellOrNote(StringGrid1.cell(channel, PlayRow), failure);
    NoteReportedFailures(failure);
    if (reported_ && take_.started()) {
        take_.stepSounded(PlayRow, reported_->frame);
        WriteTakeNotes(take_.takePlaced());
    }
    ++PlayRow;
    // The transport decided at the step whether the pattern goes round; the
    // repeat switch is read here only when no step was reported.
    const bool repeat = reported_ ? !reported_->last : !PatternOnce;
    if (PlayRow == PlayLength + 2 && repeat)
        PlayRow = 2;
    if (PlayRow == PlayLength + 2 || (reported_ && reported_->last)) {
        EndTake();
        DXTimer2.SetEnabled(false);
        SetPlayButtonsEnabled(true);
    }
    if (!failure.empty())
        dialogs().showError(failure);
}

void TSequence::FollowCellOrNote(const std::string& text, std::string& failure)
{
    // A cell that cannot be played (a slot holding no file, a level that is
    // not a digit, a kit that failed to load) plays nothing.  Its message
    // is shown the first time only, so a playback never buries the person
    // in boxes, one a step, that hide the Stop button.
    try {
        const CellSound sound = ResolveCell(text);
        if (sound.kind == CellSound::Kind::Kit)
            DXWaveList1.Items().Find(sound.name).SetVolume(levelVolume(sound.level));
    } catch (const std::exception& error) {
        if (unplayableCells_.insert(text).second && failure.empty())
            failure = error.what();
    }
}

void TSequence::NoteReportedFailures(std::string& failure)
{
    if (!reported_)
        return;
    for (const std::string& message : reported_->failures)
        if (unplayableCells_.insert(message).second && failure.empty())
            failure = message;
}

void TSequence::BitBtn4Click()
{
    // Slots 17 to 32 play on to their end; the first sixteen are cut.
    if (forms.slotBank) {
        for (int slot = 1; slot <= 16; ++slot)
            if (TAudioFileStream* stream = forms.slotBank->find(slot))
                stream->Stop();
    }
    EndTake();
    StopMarker = kStopped;
    SetPlayButtonsEnabled(true);
    DXTimer1.SetEnabled(false);
    DXTimer2.SetEnabled(false);
    PlaySequence = {};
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
    PublishPlayback();
}

} // namespace dt
