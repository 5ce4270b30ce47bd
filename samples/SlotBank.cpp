/*
 * Keeps the sample slots: one streaming player per slot on a device the bank owns, plus each
 * slot's base frequency, pitch in cents and caption. Each slot number passes through index(),
 * which maps 1 .. kSlotCount to positions 0 .. kSlotCount - 1 and throws otherwise. stream() also
 * throws until open() has run. Setters change the stream or the bank's arrays and then emit
 * changed(), which the restore point follows. play, stop and playing only read, so they emit
 * nothing.
 */
#include "samples/SlotBank.h"

#include "common/Numbers.h"
#include "common/Window.h"
#include "library/PatternFile.h"
#include "sound/AudioStream.h"
#include "sound/ConvertedSounds.h"
#include "sound/DXSound.h"

#include <cmath>
#include <stdexcept>

namespace dt {

namespace {

// Every slot asks the primary buffer for this rate and channel count; only the bits per sample
// come from the slot's file.
constexpr int kSlotRate = 44100;
constexpr int kSlotChannels = 2;

} // namespace

SlotBank::SlotBank()
{
    for (int slot = 1; slot <= kSlotCount; ++slot)
        captions_[index(slot)] = "Sample " + std::to_string(slot);
}

SlotBank::~SlotBank()
{
    // The streams go before the device whose rings they hold.
    for (auto& stream : streams_)
        stream.reset();
    device_.reset();
}

size_t SlotBank::index(int slot)
{
    if (slot < 1 || slot > kSlotCount)
        throw std::out_of_range("no sample slot " + std::to_string(slot));
    return static_cast<size_t>(slot - 1);
}

void SlotBank::open(TForm& window)
{
    // Reopening drops the old streams while the device they were made on still exists, since the
    // next line replaces that device.
    for (auto& stream : streams_)
        stream.reset();
    device_ = std::make_unique<TDXSound>(&window);
    device_->SetOptions(soGlobalFocus | soStickyFocus | soExclusive);
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        streams_[index(slot)] = std::make_unique<TAudioFileStream>(*device_);
        pitchCents_[index(slot)] = 0;
    }
    device_->Initialize();
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        stream(slot).SetFileName(music::SampleSlot::kEmptyFile);
        askOutputFormat(slot);
    }
}

void SlotBank::askOutputFormat(int slot)
{
    const int bits = stream(slot).FormatInfo().bitsPerSample;
    device_->Primary().SetFormat(TDXSound::MakePCMWaveFormat(kSlotRate, bits, kSlotChannels));
}

TAudioFileStream& SlotBank::stream(int slot) const
{
    const auto& stream = streams_[index(slot)];
    if (!stream)
        throw std::out_of_range("the sample slots are not open");
    return *stream;
}

TAudioFileStream* SlotBank::find(int slot) const
{
    // Unlike stream(), a bad number or an unopened bank gives null here instead of throwing, so
    // callers can test before playing.
    return slot >= 1 && slot <= kSlotCount ? streams_[static_cast<size_t>(slot - 1)].get() : nullptr;
}

music::SampleSlot SlotBank::slot(int slot) const
{
    music::SampleSlot value;
    const size_t at = index(slot);
    // Before open() the stream is null: file, frequency, volume and pan keep music::SampleSlot's
    // defaults, while the bank's base frequency and cents are still filled in.
    if (const TAudioFileStream* stream = streams_[at].get()) {
        value.file = stream->FileName();
        value.frequency = stream->Frequency();
        value.volume = stream->Volume();
        value.pan = stream->Pan();
    }
    value.baseFrequency = baseFrequencies_[at];
    value.pitchCents = pitchCents_[at];
    return value;
}

music::SampleSlots SlotBank::values() const
{
    music::SampleSlots all;
    for (int n = 1; n <= kSlotCount; ++n)
        all[index(n)] = slot(n);
    return all;
}

bool SlotBank::empty(int slot) const
{
    const TAudioFileStream* stream = streams_[index(slot)].get();
    return stream && isBlankSlotFile(stream->FileName());
}

void SlotBank::openFile(int slot, const std::string& fileName, const std::string& workingFolder)
{
    // A failed open has changed the slot too: it holds no file now.
    try {
        openSoundFile(stream(slot), fileName, workingFolder);
    } catch (...) {
        emit changed();
        throw;
    }
    emit changed();
}

void SlotBank::setFrequency(int slot, int frequency)
{
    stream(slot).SetFrequency(frequency);
    emit changed();
}

void SlotBank::setVolume(int slot, int volume)
{
    stream(slot).SetVolume(volume);
    emit changed();
}

void SlotBank::setPan(int slot, int pan)
{
    stream(slot).SetPan(pan);
    emit changed();
}

void SlotBank::setBaseFrequency(int slot, int frequency)
{
    baseFrequencies_[index(slot)] = frequency;
    emit changed();
}

void SlotBank::setPitchCents(int slot, int cents)
{
    pitchCents_[index(slot)] = cents;
    emit changed();
}

bool SlotBank::shiftPitch(int slot, int cents)
{
    TAudioFileStream& player = stream(slot);
    if (isBlankSlotFile(player.FileName()))
        return false;
    const size_t at = index(slot);
    pitchCents_[at] += cents;
    const double base = baseFrequencies_[at];
    // The cents accumulate, so each call works from the base and not from the last frequency.
    // Example: base 22050 and a total of +100 cents give 22050 x 2^(100/1200) ≈ 23361.2, set as
    // 23361; +1200 cents gives exactly 44100.
    player.SetFrequency(roundHalfEvenInt(base * std::pow(2.0, pitchCents_[at] / 1200.0)));
    emit changed();
    return true;
}

void SlotBank::play(int slot) const
{
    TAudioFileStream& player = stream(slot);
    // Rewinding first makes a press while the slot is sounding restart it instead of carrying on.
    player.SetPosition(0);
    player.Play();
}

void SlotBank::stop(int slot) const
{
    stream(slot).Stop();
}

bool SlotBank::playing(int slot) const
{
    return stream(slot).Playing();
}

const std::string& SlotBank::caption(int slot) const
{
    return captions_[index(slot)];
}

void SlotBank::setCaption(int slot, const std::string& caption)
{
    std::string& kept = captions_[index(slot)];
    // An unchanged caption emits nothing, so listeners redraw only on a real rename.
    if (kept == caption)
        return;
    kept = caption;
    emit captionChanged(slot);
}

void SlotBank::announceSoundLoaded()
{
    emit soundLoaded();
}

void SlotBank::announceFrequencyLoaded(int frequency)
{
    emit frequencyLoaded(frequency);
}

} // namespace dt
