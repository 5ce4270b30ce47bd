#include "sequencer/Sequencer.h"

#include "common/Errors.h"
#include "common/Files.h"
#include "common/Numbers.h"
#include "library/PatternFile.h"
#include "library/Trash.h"
#include "samples/ExtraSamples.h"
#include "samples/SlotBank.h"
#include "sound/AudioStream.h"
#include "sound/ConvertedSounds.h"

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

std::vector<SlotRecord> TSequence::SlotRecords() const
{
    std::vector<SlotRecord> slotRecords;
    for (int i = 1; i <= patternfile::SlotCount; ++i) {
        SlotRecord slot;
        if (TAudioFileStream* stream = SlotStream(i)) {
            // A sound converted for playing is recorded by its own file.
            slot.fileName = originalSoundFile(stream->FileName());
            slot.frequency = stream->Frequency();
            slot.pan = stream->Pan();
        }
        slotRecords.push_back(slot);
    }
    return slotRecords;
}

TAudioFileStream* TSequence::SlotStream(int slot) const
{
    return forms.slotBank ? forms.slotBank->find(slot) : nullptr;
}

void TSequence::BitBtn6Click()
{
    const std::string name = StringGrid1.cell(0, 0);
    const int length = strToInt(StringGrid1.cell(2, 0));
    if (name.empty()) {
        dialogs().message("Name of pattern?", "NAME");
        return;
    }
    const std::string path = patternFilePath(WorkingFolder, name);
    const int tempo = roundHalfEvenInt(Delay.Value());
    const std::vector<std::string> lines = patternfile::write(StringGrid1, length, tempo, Loop.value(), SlotRecords());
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
    const int length = patternfile::length(lines);
    // The whole grid block must be there before any cell changes.
    patternfile::line(lines, patternfile::tempoLine(length) - 1);
    StringGrid1.setRowCount(length + 2);
    size_t at = 0;
    for (int row = 0; row <= length + 2; ++row)
        for (int column = 0; column <= 6; ++column)
            StringGrid1.setCell(column, row, lines[at++]);
    Delay.SetValue(strToInt(patternfile::line(lines, at++)));
    Loop.setValue(strToInt(patternfile::line(lines, at)));

    for (int slot = 1; slot <= patternfile::SlotCount; ++slot) {
        if (++at >= lines.size())
            break;
        const std::string& fileName = lines[at];
        TAudioFileStream* stream = SlotStream(slot);
        if (!isBlankSlotFile(fileName)) {
            if (stream)
                openSoundFile(*stream, fileName, WorkingFolder);
            const int frequency = strToInt(patternfile::line(lines, ++at));
            if (forms.slotBank)
                forms.slotBank->setBaseFrequency(slot, frequency);
            if (stream)
                stream->SetFrequency(frequency);
        } else {
            ++at;
        }
        if (stream && !stream->FileName().empty() && !isBlankSlotFile(stream->FileName())) {
            const std::string caption = slotCaption(fileName);
            if (caption != "Blank" && forms.Samples)
                forms.Samples->SetSlotCaption(slot, caption);
            if (forms.slotBank)
                forms.slotBank->announceSoundLoaded();
        }
    }

    const int d = roundHalfEvenInt(Delay.Value());
    StepInterval = 2 * d;
    Label6.setCaption(tempoReadout(d));
    Edit2.setText(StringGrid1.cell(0, 0));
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
