#include "sequencer/Sequencer.h"

#include "common/Files.h"
#include "common/Numbers.h"
#include "library/SongFile.h"
#include "samples/ExtraSamples.h"
#include "samples/SlotBank.h"
#include "sound/AudioStream.h"
#include "sound/ConvertedSounds.h"

namespace dt {

void TSequence::MusicLibDblClick()
{
    const int selected = MusicLib.itemIndex();
    if (selected < 0 || MusicLib.item(selected) == "<Blank>")
        return;
    SongList.add(MusicLib.item(selected));
}

void TSequence::BitBtn2Click()
{
    const int selected = SongList.itemIndex();
    if (selected < 0)
        return;
    const std::string name = SongList.item(selected);
    if (MusicLib.indexOf(name) >= 0) {
        SongList.remove(selected);
        return;
    }
    if (name == "<Blank>")
        return;
    MusicLib.add(name);
    SongList.remove(selected);
}

void TSequence::UpDown1Click(bool up)
{
    const int selected = SongList.itemIndex();
    if (selected < 0)
        return;
    const int target = up ? selected - 1 : selected + 1;
    if (target < 0 || target >= SongList.count())
        return;
    SongList.move(selected, target);
    SongList.setItemIndex(target);
}

void TSequence::SongBinClick()
{
    for (int i = 0; i < SongList.count();) {
        if (SongList.checked(i))
            SongList.remove(i);
        else
            ++i;
    }
}

void TSequence::BitBtn10Click()
{
    SongList.clear();
    StopMarker = kStopped;
    SetPlayButtonsEnabled(true);
    DXTimer1.SetEnabled(false);
    MainPlay.clear();
}

void TSequence::New_SongClick()
{
    ClearGrid();
    SongList.clear();
    window.setCaption("Drumtide Pro v6.0");
}

namespace {

UserDialogs::FileRequest songRequest(const std::string& folder)
{
    UserDialogs::FileRequest request;
    request.filter = "*.sng|*.sng";
    request.folder = folder;
    request.defaultExtension = ".sng";
    return request;
}

} // namespace

void TSequence::BitBtn9Click()
{
    UserDialogs::FileRequest request = songRequest(WorkingFolder);
    request.title = "Save Song";
    request.mustExist = false;
    const auto chosen = dialogs().saveFile(request);
    if (!chosen || chosen->empty())
        return;
    BitBtn3.setEnabled(true);
    writeLinesAtomic(*chosen, songfile::write(SongList.items(), SlotRecords()));
    emit workSaved();
}

void TSequence::BitBtn8Click()
{
    UserDialogs::FileRequest request = songRequest(WorkingFolder);
    request.title = "Open Song";
    const auto chosen = dialogs().openFile(request);
    if (!chosen || chosen->empty())
        return;
    SongList.clear();
    BitBtn3.setEnabled(true);
    const std::vector<std::string> lines = readLines(*chosen);

    // The items read stay in the list also when the file ends before the
    // sample section; they are handed over at once, not one by one.
    size_t at = 0;
    std::vector<std::string> items;
    try {
        for (;; ++at) {
            const std::string& line = patternfile::line(lines, at);
            if (line.compare(0, 2, "<*") == 0)
                break;
            items.push_back(line);
        }
    } catch (...) {
        SongList.assignItems(std::move(items));
        throw;
    }
    SongList.assignItems(std::move(items));

    for (int slot = 1; slot <= patternfile::SlotCount; ++slot) {
        const std::string& fileName = patternfile::line(lines, ++at);
        TAudioFileStream* stream = SlotStream(slot);
        if (stream)
            openSoundFile(*stream, fileName, WorkingFolder);
        if (forms.Samples)
            forms.Samples->SetSlotCaption(slot, slotCaption(fileName));
        const int frequency = strToInt(patternfile::line(lines, ++at));
        if (stream)
            stream->SetFrequency(frequency);
        if (!isBlankSlotFile(fileName) && forms.slotBank) {
            forms.slotBank->announceSoundLoaded();
            forms.slotBank->announceFrequencyLoaded(frequency);
        }
        if (patternfile::line(lines, ++at) == "//") {
            const int pan = strToInt(patternfile::line(lines, ++at));
            if (stream)
                stream->SetPan(pan);
            ++at;
        }
    }
}

} // namespace dt
