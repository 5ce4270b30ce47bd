#include "sequencer/Sequencer.h"

#include "common/Errors.h"
#include "common/Files.h"
#include "common/Numbers.h"
#include "render/RenderCopies.h"
#include "render/RenderPlan.h"
#include "render/RenderWindow.h"
#include "sound/AudioStream.h"
#include "sound/SoundFileImport.h"
#include "sound/Wave.h"

#include <algorithm>
#include <filesystem>

namespace dt {

namespace {

// An old copy is replaced even when it was made read-only; one that cannot
// be deleted is simply written over.
void removeCopy(const std::string& path)
{
    std::error_code error;
    const auto file = toFsPath(path);
    if (!std::filesystem::exists(file, error))
        return;
    std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add, error);
    std::filesystem::remove(file, error);
}

// A slot's sound as the render mixes it: a WAV file the program reads
// as it is, a sound in any other format converted to 16-bit PCM.
TWave slotSound(const std::string& file)
{
    TWave wave;
    try {
        wave.LoadFromFile(file);
        if (wave.Size() == 0 || isPlainSound(wave))
            return wave;
    } catch (const EWaveStreamError&) {
    } catch (const EReadError&) {
    }
    return convertSoundFile(file);
}

} // namespace

void writeRenderCopies(TSequence& s)
{
    std::error_code error;
    std::filesystem::create_directories(toFsPath(joinPath(s.WorkingFolder, "temp")), error);
    for (int n = 0; n <= s.KitLastIndex; ++n)
        removeCopy(kitCopyPath(s.WorkingFolder, n));
    for (int n = 1; n <= 32; ++n)
        removeCopy(slotCopyPath(s.WorkingFolder, n));

    for (int n = 0; n <= s.KitLastIndex; ++n)
        s.DXWaveList1.Items().Items(n).Wave().SaveToFile(kitCopyPath(s.WorkingFolder, n));
    for (int n = 1; n <= 32; ++n) {
        // A slot whose file never opened is as good as empty.
        const TAudioFileStream* stream = s.SlotStream(n);
        std::string file = stream ? stream->FileName() : std::string();
        if (file.empty() || file == "Blank.wav")
            file = s.InWorkingFolder("Blank.wav");
        slotSound(file).SaveToFile(slotCopyPath(s.WorkingFolder, n));
    }
}

void TSequence::RendorClick()
{
    // A render and play-list playback share the play sequence and the temp
    // copies, so one render at a time, and never under a playback.
    if ((forms.Form1 && forms.Form1->Rendering()) || stemExportRunning()) {
        dialogs().message("A song is being rendered already. Wait until it is saved, or press Stop to end it.",
                          "Render");
        return;
    }
    if (DXTimer1.Enabled() || DXTimer2.Enabled())
        BitBtn4Click();

    BitBtn3.setEnabled(false);
    BitBtn7.setEnabled(false);
    MusicPad.clear();
    const int start = std::max(SongList.itemIndex(), 0);
    if (SongList.count() == 0) {
        BitBtn3.setEnabled(true);
        BitBtn7.setEnabled(true);
        return;
    }

    writeRenderCopies(*this);

    BuildPlaySequence(start);
    SongList.setItemIndex(start - 1);
    if (PerPatternSpeed)
        Delay.SetValue(StepDelay);
    PlayPos = 0;
    StopMarker.clear();

    UsedInstruments.clear();
    for (const std::string& item : MainPlay.items()) {
        const int index = ComboBox1.indexOf(blankLevel(item));
        if (index > 0 && std::find(UsedInstruments.begin(), UsedInstruments.end(), index) == UsedInstruments.end())
            UsedInstruments.push_back(index);
    }

    if (forms.Form1)
        forms.Form1->Button1Click();
}

} // namespace dt
