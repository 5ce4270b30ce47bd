#include "sequencer/PlaybackVoices.h"

#include "music/Gain.h"
#include "sound/AudioStream.h"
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
        const bool same = previous && previous->mixer_ == mixer_ && i < previous->kit_.size()
            && previous->kit_[i].sound == kit_[i].sound;
        pools_.push_back(same ? previous->pools_[i] : std::make_shared<Pool>());
    }
}

PlaybackVoices::~PlaybackVoices() = default;

void PlaybackVoices::play(std::span<const music::Hit> hits, int64_t frame, std::vector<std::string>& failures) const
{
    for (const music::Hit& hit : hits) {
        if (hit.kind == music::Hit::Kind::Slot)
            playSlot(hit.number, frame, failures);
        else
            playKit(hit, frame);
    }
}

std::shared_ptr<MixerBuffer> PlaybackVoices::voiceFor(size_t sound, int64_t frame) const
{
    Pool& pool = *pools_[sound];
    auto& voices = pool.voices;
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
        free = voices.begin();
    }
    if (voices.empty())
        return nullptr;
    if (free == voices.end())
        free = voices.begin();
    // The one started now goes last: it is the one to cut last.
    std::rotate(free, free + 1, voices.end());
    return voices.back();
}

void PlaybackVoices::playKit(const music::Hit& hit, int64_t frame) const
{
    const auto sound = static_cast<size_t>(hit.number);
    if (!mixer_ || sound >= kit_.size() || !kit_[sound].sound)
        return;
    int level = 1;
    try {
        level = hit.level();
    } catch (const std::exception&) {
        return;
    }
    const auto voice = voiceFor(sound, frame);
    if (!voice)
        return;
    const FrameScope at(frame, live_ ? FrameScope::Queue::Live : FrameScope::Queue::Playback);
    voice->stop();
    voice->setCurrentPosition(0);
    voice->setFrequency(kit_[sound].frequency);
    voice->setPan(kit_[sound].pan);
    voice->setVolume(music::liveVolume(level));
    voice->play(false);
}

void PlaybackVoices::playSlot(int slot, int64_t frame, std::vector<std::string>& failures) const
{
    if (slot < 1 || slot > static_cast<int>(kSlots))
        return;
    TAudioStream* stream = streams_[static_cast<size_t>(slot)];
    if (!stream)
        return;
    try {
        const FrameScope at(frame, live_ ? FrameScope::Queue::Live : FrameScope::Queue::Playback);
        stream->SetPosition(0);
        stream->Play();
    } catch (const std::exception& error) {
        failures.emplace_back(error.what());
    }
}

} // namespace dt
