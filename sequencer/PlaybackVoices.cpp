/*
 * Sounds a step's hits on the mixer and, for each hit that starts, on the MIDI output. The
 * constructor gives each kit sound a pool of voices, sharing the previous object's pool where the
 * mixer and that sound are the same. play sends each hit to playSlot or playKit; playKit takes a
 * voice from voiceFor, which reuses a stopped voice, duplicates the sound while the pool has fewer
 * than kVoicesPerSound, or else cuts the oldest. Every call on the mixer or a stream runs under a
 * FrameScope at the hit's frame, on the live or the playback queue as live_ says.
 */
#include "sequencer/PlaybackVoices.h"

#include "app/MidiPads.h"
#include "music/Gain.h"
#include "render/DrumNoteMap.h"
#include "sound/AudioStream.h"
#include "sound/jack/MidiOutPort.h"
#include "sound/mixer/Mixer.h"

#include <algorithm>
#include <exception>

namespace dt {

PlaybackVoices::PlaybackVoices(std::shared_ptr<SoundMixer> mixer, std::vector<KitSound> kit, const Slots& streams,
                               const PlaybackVoices* previous, bool live)
    : mixer_(std::move(mixer)), kit_(std::move(kit)), streams_(streams), live_(live)
{
    pools_.reserve(kit_.size());
    for (size_t i = 0; i < kit_.size(); ++i) {
        // A pool passes on only when the same mixer holds the same buffer at the same index; if
        // the kit changes the sound at index 2, only index 2 gets a new, empty pool.
        const bool same = previous && previous->mixer_ == mixer_ && i < previous->kit_.size()
            && previous->kit_[i].sound == kit_[i].sound;
        pools_.push_back(same ? previous->pools_[i] : std::make_shared<Pool>());
    }
}

PlaybackVoices::~PlaybackVoices() = default;

namespace {

// A sample slot plays at its full volume.
constexpr int kSlotLevel = 1;

} // namespace

uint8_t PlaybackVoices::slotNote(int slot)
{
    // Slot 1 maps to kFirstSlotNote and slot 32 to kFirstSlotNote + 31.
    return static_cast<uint8_t>(kFirstSlotNote + slot - 1);
}

void PlaybackVoices::play(std::span<const music::Hit> hits, int64_t frame, std::vector<std::string>& failures,
                          MidiOutPort* midi) const
{
    for (const music::Hit& hit : hits) {
        if (hit.kind == music::Hit::Kind::Slot) {
            // A note goes out only when the sound really started; slots always use the velocity
            // for level 1.
            if (playSlot(hit.number, frame, failures) && midi)
                midi->hit(frame, slotNote(hit.number), static_cast<uint8_t>(velocityForLevel(kSlotLevel)));
        } else if (playKit(hit, frame) && midi) {
            // playKit returning true means hit.number indexes kit_, so this lookup stays in range.
            midi->hit(frame, kit_[static_cast<size_t>(hit.number)].note,
                      static_cast<uint8_t>(velocityForLevel(hit.level())));
        }
    }
}

std::shared_ptr<MixerBuffer> PlaybackVoices::voiceFor(size_t sound, int64_t frame) const
{
    Pool& pool = *pools_[sound];
    auto& voices = pool.voices;
    // The first voice not playing, searched oldest first.
    auto free = std::find_if(voices.begin(), voices.end(),
                             [](const auto& voice) { return !(voice->status() & MixerStatus::Playing); });
    if (free == voices.end() && voices.size() < kVoicesPerSound) {
        // Made at the hit's own frame, so the mixer takes it up before the
        // hit, whatever it is doing now.
        const FrameScope at(frame, live_ ? FrameScope::Queue::Live : FrameScope::Queue::Playback);
        if (auto made = mixer_->duplicate(kit_[sound].sound)) {
            voices.push_back(std::move(made));
            return voices.back();
        }
        // If duplicating failed, the oldest voice is cut instead; an empty pool falls through to
        // nullptr below.
        free = voices.begin();
    }
    if (voices.empty())
        return nullptr;
    // All 16 voices playing: the oldest, at the front, is cut.
    if (free == voices.end())
        free = voices.begin();
    // The one started now goes last: it is the one to cut last.
    std::rotate(free, free + 1, voices.end());
    return voices.back();
}

bool PlaybackVoices::playKit(const music::Hit& hit, int64_t frame) const
{
    const auto sound = static_cast<size_t>(hit.number);
    // A hit with no mixer, an index past the kit or an item without a sound stays silent and adds
    // no failure.
    if (!mixer_ || sound >= kit_.size() || !kit_[sound].sound)
        return false;
    int level = 1;
    // A level that cannot be read leaves the hit silent; the windows report it as they follow the
    // step.
    try {
        level = hit.level();
    } catch (const std::exception&) {
        return false;
    }
    const auto voice = voiceFor(sound, frame);
    if (!voice)
        return false;
    // One scope for the whole restart, so the stop, rewind, settings and play all take effect at
    // the hit's frame; stopping first restarts a voice still sounding.
    const FrameScope at(frame, live_ ? FrameScope::Queue::Live : FrameScope::Queue::Playback);
    voice->stop();
    voice->setCurrentPosition(0);
    voice->setFrequency(kit_[sound].frequency);
    voice->setPan(kit_[sound].pan);
    voice->setVolume(music::liveVolume(level));
    voice->play(false);
    return true;
}

bool PlaybackVoices::playSlot(int slot, int64_t frame, std::vector<std::string>& failures) const
{
    // Index 0 of streams_ is never used: slots run 1 .. 32.
    if (slot < 1 || slot > static_cast<int>(kSlots))
        return false;
    TAudioStream* stream = streams_[static_cast<size_t>(slot)];
    if (!stream)
        return false;
    try {
        const FrameScope at(frame, live_ ? FrameScope::Queue::Live : FrameScope::Queue::Playback);
        stream->SetPosition(0);
        stream->Play();
        return true;
    } catch (const std::exception& error) {
        // Only slots report failures here, with the stream's own message.
        failures.emplace_back(error.what());
        return false;
    }
}

} // namespace dt
