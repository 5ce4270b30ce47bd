#include "sequencer/Sequencer.h"

#include "common/Files.h"
#include "common/Numbers.h"
#include "render/RenderPlan.h"
#include "render/RenderWindow.h"
#include "sound/AudioStream.h"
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
    std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add,
                                 error);
    std::filesystem::remove(file, error);
}

} // namespace

void TSequence::RendorClick()
{
    // A render and play-list playback share the play sequence and the temp
    // copies, so one render at a time, and never under a playback.
    if (forms.Form1 && forms.Form1->Rendering()) {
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

    std::error_code error;
    std::filesystem::create_directories(toFsPath(joinPath(WorkingFolder, "temp")), error);
    for (int n = 0; n <= KitLastIndex; ++n)
        removeCopy(kitCopyPath(WorkingFolder, n));
    for (int n = 1; n <= 32; ++n)
        removeCopy(slotCopyPath(WorkingFolder, n));

    for (int n = 0; n <= KitLastIndex; ++n)
        DXWaveList1.Items().Items(n).Wave().SaveToFile(kitCopyPath(WorkingFolder, n));
    for (int n = 1; n <= 32; ++n) {
        // A slot whose file never opened is as good as empty.
        const TAudioFileStream* stream = SlotStream(n);
        std::string file = stream ? stream->FileName() : std::string();
        if (file.empty() || file == "Blank.wav")
            file = InWorkingFolder("Blank.wav");
        TWave wave;
        wave.LoadFromFile(file);
        wave.SaveToFile(slotCopyPath(WorkingFolder, n));
    }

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
