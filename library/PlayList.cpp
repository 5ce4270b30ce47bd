/*
 * Handlers of the sequencer window that keep the play list (SongList) and the pattern library
 * (MusicLib) in step, and that save and open song files. Items pass between the two lists by
 * double click and BitBtn2. The play list can be reordered, thinned by its checked items or
 * cleared, and clearing it also halts playback. Songs are written from PlayListModel and
 * SlotLines, and read through music::readSongFile, whose partial result is shown before any fault
 * is rethrown.
 */
#include "sequencer/Sequencer.h"

#include "common/Files.h"
#include "common/Numbers.h"
#include "library/PatternFile.h"
#include "music/SongFormat.h"
#include "samples/SlotBank.h"
#include "sound/AudioStream.h"
#include "sound/ConvertedSounds.h"

#include <exception>

namespace dt {

void TSequence::MusicLibDblClick()
{
    const int selected = MusicLib.itemIndex();
    // An entry reading "<Blank>" is never copied into the play list.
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
    // A name the library already holds only leaves the play list. One it lacks goes back into the
    // library first, except "<Blank>", which then stays where it is.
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
    // For example, the first item moved up gives target -1 and nothing moves; the selection
    // follows the moved item, so repeated clicks keep moving it.
    const int target = up ? selected - 1 : selected + 1;
    if (target < 0 || target >= SongList.count())
        return;
    SongList.move(selected, target);
    SongList.setItemIndex(target);
}

void TSequence::SongBinClick()
{
    // i advances only past kept items, because removing item i shifts the next one down to i; with
    // items 1 and 2 checked, the old item 2 becomes item 1 and is removed next.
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
    // Emptying the list also halts play: stop marker, play buttons, timer and play sequence are
    // all reset.
    StopMarker = kStopped;
    SetPlayButtonsEnabled(true);
    DXTimer1.SetEnabled(false);
    PlaySequence = {};
}

void TSequence::New_SongClick()
{
    ClearGrid();
    SongList.clear();
    window.setCaption("Drumtide Pro v6.0");
}

namespace {

// Both song dialogs share this filter, folder and extension; callers add the title and, for
// saving, mustExist.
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
    // A cancelled dialog or an empty choice changes nothing, BitBtn3 included.
    if (!chosen || chosen->empty())
        return;
    BitBtn3.setEnabled(true);
    writeLinesAtomic(*chosen, music::songFileLines(PlayListModel(), SlotLines()));
    emit workSaved();
}

void TSequence::BitBtn8Click()
{
    UserDialogs::FileRequest request = songRequest(WorkingFolder);
    request.title = "Open Song";
    const auto chosen = dialogs().openFile(request);
    if (!chosen || chosen->empty())
        return;
    // The play list is emptied before the file is read, so if reading throws the list stays empty.
    SongList.clear();
    BitBtn3.setEnabled(true);
    const std::vector<std::string> lines = readLines(*chosen);

    // A damaged file still leaves what was read before its fault: the
    // play list, and the slots up to the line at fault.
    music::SongFile song;
    std::exception_ptr fault;
    try {
        music::readSongFile(lines, song);
    } catch (...) {
        fault = std::current_exception();
    }
    // Assigned even after a fault, so the names read before it still show.
    SongList.assignItems(song.playList.names());

    int slot = 0;
    // Slots are numbered from 1 in file order. Each is opened and captioned before its frequency
    // is checked, so the slot at fault still gets its file and caption, and later slots keep what
    // they had.
    for (const music::SlotLine& line : song.sampleSlots) {
        ++slot;
        TAudioFileStream* stream = SlotStream(slot);
        if (stream)
            openSoundFile(*stream, line.file, WorkingFolder);
        if (forms.slotBank)
            forms.slotBank->setCaption(slot, slotCaption(line.file));
        if (!line.frequency)
            break; // the slot at fault
        if (stream)
            stream->SetFrequency(*line.frequency);
        // A blank slot file is opened and captioned but not announced.
        if (!isBlankSlotFile(line.file) && forms.slotBank) {
            forms.slotBank->announceSoundLoaded();
            forms.slotBank->announceFrequencyLoaded(*line.frequency);
        }
        // A record without a pan, such as a three-line slot, leaves the stream's current pan.
        if (line.pan && stream)
            stream->SetPan(*line.pan);
    }
    // The fault surfaces only after the partial song is on screen.
    if (fault)
        std::rethrow_exception(fault);
}

} // namespace dt
