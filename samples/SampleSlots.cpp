#include "samples/SampleEditor.h"

#include "sound/AudioStream.h"
#include "sound/DXSound.h"

namespace dt {

void TMainForm::CreateSlotStreams()
{
    DXSound = std::make_unique<TDXSound>(this);
    DXSound->SetOptions(soGlobalFocus | soStickyFocus | soExclusive);
    // Every slot gets its object before anything can fail, so that a slot
    // whose file never opened still answers (with an error or by doing
    // nothing) instead of being missing.
    for (int slot = 1; slot <= SlotCount; ++slot) {
        SampleStreams[slot] = std::make_unique<TAudioFileStream>(*DXSound);
        PitchCents[slot] = 0;
    }
    DXSound->Initialize();
    for (int slot = 1; slot <= SlotCount; ++slot) {
        TAudioFileStream& stream = *SampleStreams[slot];
        stream.SetFileName("Blank.wav");
        DXSound->Primary().SetFormat(TDXSound::MakePCMWaveFormat(44100, stream.FormatInfo().bitsPerSample, 2));
    }
}

} // namespace dt
