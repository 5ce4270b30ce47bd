#include "sequencer/Sequencer.h"

#include "common/Errors.h"
#include "common/Files.h"
#include "common/Numbers.h"
#include "library/PatternFile.h"
#include "library/Trash.h"
#include "music/PatternFormat.h"
#include "samples/SlotBank.h"
#include "sound/AudioStream.h"
#include "sound/ConvertedSounds.h"

#include <exception>
#include <filesystem>

namespace dt {

void TSequence::Edit2Change()
{
    StringGrid1.setCell(0, 0, Edit2.text());
}

void TSequence::LoopChange()
{
    if (Loop.value() < 1)
        Loop.setValue(1);
}

std::vector<music::SlotLine> TSequence::SlotLines() const
{
    std::vector<music::SlotLine> lines;
    for (int i = 1; i <= music::kSlotCount; ++i) {
        music::SlotLine& slot = lines.emplace_back();
        slot.frequency = 0;
        slot.pan = 0;
        if (TAudioFileStream* stream = SlotStream(i)) {
            // A sound converted for playing is recorded by its own file.
            slot.file = originalSoundFile(stream->FileName());
            slot.frequency = stream->Frequency();
            slot.pan = stream->Pan();
        }
    }
    return lines;
}

TAudioFileStream* TSequence::SlotStream(int slot) const
{
    return forms.slotBank ? forms.slotBank->find(slot) : nullptr;
}

void TSequence::BitBtn6Click()
{
    const music::Pattern pattern = GridPattern();
    const std::string& name = pattern.name();
    // A length that is not a number is refused before the name is asked for.
    pattern.length();
    if (name.empty()) {
        dialogs().message("Name of pattern?", "NAME");
        return;
    }
    const std::string path = patternFilePath(WorkingFolder, name);
    const std::vector<std::string> lines = music::patternFileLines(pattern, SlotLines());
    // A name typed by mistake over another pattern's must not cost that
    // pattern: a copy of its file goes to the trash, from where it can be
    // taken back, and is taken out again when the file is not replaced.
    std::error_code error;
    std::optional<TrashedCopy> replaced;
    if (name != LoadedPatternName && std::filesystem::exists(toFsPath(path), error))
        replaced = copyToTrash(path);
    try {
        writeLinesAtomic(path, lines);
    } catch (...) {
        if (replaced)
            takeOutOfTrash(*replaced);
        throw;
    }
    LoadedPatternName = name;
    emit workSaved();
    if (SongList.indexOf(name) >= 0)
        return;
    SongList.add(name);
    if (MusicLib.indexOf(name) < 0)
        MusicLib.add(name);
}

void TSequence::SongListMouseDown()
{
    const int selected = SongList.itemIndex();
    if (selected < 0)
        return;
    const std::string name = SongList.item(selected);
    if (name.empty() || name == "<Blank>")
        return;
    LoadPattern(name);
}

void TSequence::LoadPattern(const std::string& name)
{
    const std::vector<std::string> lines = readLines(patternFilePath(WorkingFolder, name));
    const music::Pattern before = GridPattern();
    music::PatternFile file{before, {}};
    // A damaged file still leaves what was read before its fault, as the
    // file is taken in line by line: the grid, the tempo, the loops and the
    // slots up to the one at fault.
    std::exception_ptr fault;
    try {
        music::readPatternFile(lines, file);
    } catch (...) {
        fault = std::current_exception();
    }
    if (!fault || file.pattern != before) {
        StringGrid1.setRowCount(file.pattern.length() + 2);
        ReplacePattern(file.pattern);
    }
    if (!fault || file.pattern.tempo() != before.tempo())
        Delay.SetValue(file.pattern.tempo());
    if (!fault || file.pattern.loops() != before.loops())
        Loop.setValue(file.pattern.loops());

    int slot = 0;
    for (const music::SlotLine& line : file.sampleSlots) {
        ++slot;
        TAudioFileStream* stream = SlotStream(slot);
        if (!line.empty()) {
            if (stream)
                openSoundFile(*stream, line.file, WorkingFolder);
            if (!line.frequency)
                break; // the slot at fault
            if (forms.slotBank)
                forms.slotBank->setBaseFrequency(slot, *line.frequency);
            if (stream)
                stream->SetFrequency(*line.frequency);
        }
        if (stream && !stream->FileName().empty() && !isBlankSlotFile(stream->FileName())) {
            const std::string caption = slotCaption(line.file);
            if (forms.slotBank) {
                if (caption != "Blank")
                    forms.slotBank->setCaption(slot, caption);
                forms.slotBank->announceSoundLoaded();
            }
        }
    }
    if (fault)
        std::rethrow_exception(fault);

    const int d = pattern_.tempo();
    StepInterval = 2 * d;
    Label6.setCaption(tempoReadout(d));
    Edit2.setText(pattern_.name());
    MusicPad.clear();
    LoadedPatternName = name;
}

void TSequence::LibBinClick()
{
    const int index = MusicLib.itemIndex();
    if (index < 1)
        return;
    const auto answer =
        dialogs().message("This will delete this pattern from both Pattern Lib and Play List, Some Songs that contain "
                          "this pattern may not play, are you sure?",
                          "!Are you sure you wish to delete?", UserDialogs::Buttons::OkCancel);
    if (answer != UserDialogs::Answer::Ok)
        return;
    const std::string name = MusicLib.item(index);
    MusicLib.remove(index);
    // A name that cannot be a file name has no file to delete.  A deleted
    // pattern goes to the desktop's trash, from where it can be taken
    // back; only where there is no trash is it removed for good.
    try {
        const std::string path = patternFilePath(WorkingFolder, name);
        if (!moveToTrash(path)) {
            std::error_code error;
            std::filesystem::remove(toFsPath(path), error);
        }
    } catch (const EInvalidName&) {
    }
    if (name == LoadedPatternName)
        LoadedPatternName.clear();
    for (int i = 0; i < SongList.count();) {
        if (SongList.item(i) == name)
            SongList.remove(i);
        else
            ++i;
    }
}

void TSequence::ClearGrid()
{
    const int rows = StringGrid1.rowCount();
    StringGrid1.setRowCount(GridMaxRows);
    for (int row = 2; row <= GridMaxRows; ++row)
        for (int column = 1; column <= 6; ++column)
            StringGrid1.setCell(column, row, "");
    StringGrid1.setCell(0, 0, "");
    Edit2.setText("");
    StringGrid1.setRowCount(rows);
    LoadedPatternName.clear();
}

void TSequence::BitBtn7Click()
{
    ClearGrid();
    Loop.setValue(1);
}

} // namespace dt
