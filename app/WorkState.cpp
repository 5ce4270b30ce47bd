#include "app/WorkState.h"

#include "common/Forms.h"
#include "common/Numbers.h"
#include "library/PatternFile.h"
#include "samples/ExtraSamples.h"
#include "samples/SampleEditor.h"
#include "samples/SlotBank.h"
#include "sequencer/Sequencer.h"
#include "sound/AudioStream.h"
#include "sound/ConvertedSounds.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <optional>

namespace dt {

namespace {

TAudioFileStream* slotStream(const Forms& forms, int slot)
{
    return forms.slotBank ? forms.slotBank->find(slot) : nullptr;
}

void applyGrid(TSequence& s, const WorkState& state)
{
    // The name box writes cell (0, 0) as typing does; the cells that follow
    // put back whatever that cell held, which may differ from the box.
    s.Edit2.setText(state.name);
    GridModel& grid = s.StringGrid1;
    grid.setRowCount(state.rowCount);
    const int stored = static_cast<int>(state.cells.size()) / WorkState::kColumns;
    static const std::string empty;
    for (int row = 0; row < grid.capacityRows(); ++row)
        for (int column = 0; column < WorkState::kColumns; ++column)
            grid.setCell(column, row,
                         row < stored
                             ? state.cells[static_cast<size_t>(row) * WorkState::kColumns + static_cast<size_t>(column)]
                             : empty);
    // Tempo as a pattern load sets it: the knob, the step interval, the box.
    s.Delay.SetValue(state.tempo);
    const int d = roundHalfEvenInt(s.Delay.Value());
    s.StepInterval = 2 * d;
    s.Label6.setCaption(tempoReadout(d));
    s.Loop.setValue(state.loops);
}

void applyPlayList(ListModel& list, const std::vector<PlayListEntry>& entries)
{
    bool same = list.count() == static_cast<int>(entries.size());
    for (int i = 0; same && i < list.count(); ++i)
        same = list.item(i) == entries[static_cast<size_t>(i)].name;
    if (!same) {
        std::vector<std::string> names;
        names.reserve(entries.size());
        for (const auto& entry : entries)
            names.push_back(entry.name);
        list.assignItems(std::move(names));
    }
    for (int i = 0; i < list.count(); ++i)
        list.setChecked(i, entries[static_cast<size_t>(i)].checked);
}

// Sets one slot; reopens its sound only when it is another file, so that
// putting back a state that differs elsewhere costs no file access.
void applySlot(Forms& forms, int slot, const SlotState& want)
{
    TAudioFileStream* stream = slotStream(forms, slot);
    if (!stream)
        return;
    SlotBank& bank = *forms.slotBank;
    bank.setBaseFrequency(slot, want.baseFrequency);
    bank.setPitchCents(slot, want.pitchCents);
    if (stream->FileName() != want.fileName) {
        if (forms.Samples)
            forms.Samples->SetSlotCaption(slot, slotCaption(want.fileName));
        openSoundFile(*stream, want.fileName, forms.Sequence->WorkingFolder);
        if (!isBlankSlotFile(want.fileName))
            bank.announceSoundLoaded();
    }
    if (stream->Frequency() != want.frequency)
        stream->SetFrequency(want.frequency);
    if (stream->Pan() != want.pan)
        stream->SetPan(want.pan);
    if (stream->Volume() != want.volume)
        stream->SetVolume(want.volume);
}

const char* const kFormatLine = "Drumtide work state 1";

std::string escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string doubleText(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Reads the lines in order and names the line of any fault: the line read
// last.
class LineReader {
public:
    explicit LineReader(const std::vector<std::string>& lines) : lines_(lines) { }

    [[noreturn]] void fail(const std::string& what) const
    {
        throw EWorkStateError("The work state is damaged at line " + intToStr(static_cast<int64_t>(current_ + 1)) + ": "
                              + what);
    }

    const std::string& next(const char* what)
    {
        current_ = at_;
        if (at_ >= lines_.size())
            fail(std::string("the text ends where ") + what + " should be");
        return lines_[at_++];
    }

    // A line "key value"; the value.
    std::string keyed(const char* key)
    {
        const std::string& line = next(key);
        const std::string prefix = std::string(key) + " ";
        if (line.compare(0, prefix.size(), prefix) != 0)
            fail(std::string("expected \"") + key + " ...\"");
        return line.substr(prefix.size());
    }

    int keyedNumber(const char* key, int minimum, int maximum, const char* what)
    {
        const std::string text = keyed(key);
        int value = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < minimum || value > maximum)
            fail("\"" + text + "\" is not " + what);
        return value;
    }

    std::string unescape(const std::string& text) const
    {
        std::string out;
        out.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\\') {
                out += text[i];
                continue;
            }
            const char c = i + 1 < text.size() ? text[++i] : '\0';
            if (c == '\\')
                out += '\\';
            else if (c == 'r')
                out += '\r';
            else if (c == 'n')
                out += '\n';
            else
                fail("an unknown escape in \"" + text + "\"");
        }
        return out;
    }

    bool atEnd() const { return at_ >= lines_.size(); }

private:
    const std::vector<std::string>& lines_;
    size_t at_ = 0;
    size_t current_ = 0;
};

} // namespace

WorkState captureWorkState(const Forms& forms)
{
    WorkState state;
    const TSequence* s = forms.Sequence;
    if (!s)
        return state;
    const GridModel& grid = s->StringGrid1;
    state.rowCount = grid.rowCount();
    int rows = std::min(grid.capacityRows(), grid.rowCount() + 1);
    for (int row = grid.capacityRows() - 1; row >= rows; --row) {
        bool holdsText = false;
        for (int column = 0; column < WorkState::kColumns && !holdsText; ++column)
            holdsText = !grid.cell(column, row).empty();
        if (holdsText) {
            rows = row + 1;
            break;
        }
    }
    state.cells.reserve(static_cast<size_t>(rows) * WorkState::kColumns);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < WorkState::kColumns; ++column)
            state.cells.push_back(grid.cell(column, row));
    state.name = s->Edit2.text();
    state.tempo = s->Delay.Value();
    state.loops = s->Loop.value();
    state.playList.reserve(static_cast<size_t>(s->SongList.count()));
    for (int i = 0; i < s->SongList.count(); ++i)
        state.playList.push_back({s->SongList.item(i), s->SongList.checked(i)});
    if (forms.slotBank) {
        state.sampleSlots.reserve(SlotBank::kSlotCount);
        for (int slot = 1; slot <= SlotBank::kSlotCount; ++slot) {
            SlotState one;
            if (const TAudioFileStream* stream = slotStream(forms, slot)) {
                one.fileName = stream->FileName();
                one.frequency = stream->Frequency();
                one.volume = stream->Volume();
                one.pan = stream->Pan();
            }
            const music::SampleSlot value = forms.slotBank->slot(slot);
            one.baseFrequency = value.baseFrequency;
            one.pitchCents = value.pitchCents;
            state.sampleSlots.push_back(std::move(one));
        }
    }
    return state;
}

void applyWorkState(Forms& forms, const WorkState& state)
{
    if (!forms.Sequence)
        return;
    TSequence& s = *forms.Sequence;
    applyGrid(s, state);
    applyPlayList(s.SongList, state.playList);

    std::optional<std::string> failure;
    const int slotCount = std::min<int>(static_cast<int>(state.sampleSlots.size()), TMainForm::SlotCount);
    for (int slot = 1; slot <= slotCount; ++slot) {
        try {
            applySlot(forms, slot, state.sampleSlots[static_cast<size_t>(slot - 1)]);
        } catch (const std::exception& error) {
            if (!failure)
                failure = error.what();
        }
    }
    TMainForm* editor = forms.MainForm;
    if (editor && editor->ActiveSample >= 1 && editor->ActiveSample <= slotCount)
        editor->ShowSampleSettings(editor->ActiveSample);
    if (failure)
        throw Exception(*failure);
}

std::vector<std::string> toLines(const WorkState& state)
{
    std::vector<std::string> lines;
    lines.reserve(state.cells.size() + state.playList.size() + 2 * state.sampleSlots.size() + 12);
    lines.push_back(kFormatLine);
    lines.push_back("rows " + intToStr(state.rowCount));
    lines.push_back("cells " + intToStr(static_cast<int64_t>(state.cells.size() / WorkState::kColumns)));
    for (const auto& cell : state.cells)
        lines.push_back(escape(cell));
    lines.push_back("name " + escape(state.name));
    lines.push_back("tempo " + doubleText(state.tempo));
    lines.push_back("loops " + intToStr(state.loops));
    lines.push_back("playlist " + intToStr(static_cast<int64_t>(state.playList.size())));
    for (const auto& entry : state.playList)
        lines.push_back((entry.checked ? "[x] " : "[ ] ") + escape(entry.name));
    lines.push_back("slots " + intToStr(static_cast<int64_t>(state.sampleSlots.size())));
    for (const auto& slot : state.sampleSlots) {
        lines.push_back(escape(slot.fileName));
        lines.push_back(intToStr(slot.frequency) + " " + intToStr(slot.baseFrequency) + " " + intToStr(slot.pitchCents)
                        + " " + intToStr(slot.volume) + " " + intToStr(slot.pan));
    }
    lines.push_back("end");
    return lines;
}

WorkState fromLines(const std::vector<std::string>& lines)
{
    LineReader in(lines);
    if (in.next("the format line") != kFormatLine)
        in.fail(std::string("this is not \"") + kFormatLine + "\"");
    WorkState state;
    constexpr int kMaxRows = TSequence::GridCapacityRows;
    constexpr int kMaxNumber = 2147483647;
    state.rowCount = in.keyedNumber("rows", 0, kMaxRows, "a row count");
    const int stored = in.keyedNumber("cells", 0, kMaxRows, "a number of rows");
    state.cells.reserve(static_cast<size_t>(stored) * WorkState::kColumns);
    for (int i = 0; i < stored * WorkState::kColumns; ++i)
        state.cells.push_back(in.unescape(in.next("a cell")));
    state.name = in.unescape(in.keyed("name"));
    const std::string tempo = in.keyed("tempo");
    const auto parsed = std::from_chars(tempo.data(), tempo.data() + tempo.size(), state.tempo);
    if (parsed.ec != std::errc() || parsed.ptr != tempo.data() + tempo.size() || !std::isfinite(state.tempo))
        in.fail("\"" + tempo + "\" is not a tempo");
    state.loops = in.keyedNumber("loops", -kMaxNumber, kMaxNumber, "a loop count");
    const int entries = in.keyedNumber("playlist", 0, kMaxNumber, "a number of entries");
    for (int i = 0; i < entries; ++i) {
        const std::string& line = in.next("a play-list entry");
        const bool checked = line.compare(0, 4, "[x] ") == 0;
        if (!checked && line.compare(0, 4, "[ ] ") != 0)
            in.fail("a play-list entry must start with \"[ ] \" or \"[x] \"");
        state.playList.push_back({in.unescape(line.substr(4)), checked});
    }
    const int slotCount = in.keyedNumber("slots", 0, TMainForm::SlotCount, "a number of slots from 0 to 32");
    for (int i = 0; i < slotCount; ++i) {
        SlotState slot;
        slot.fileName = in.unescape(in.next("a slot's file"));
        const std::string& numbers = in.next("a slot's settings");
        int* fields[] = {&slot.frequency, &slot.baseFrequency, &slot.pitchCents, &slot.volume, &slot.pan};
        const char* at = numbers.data();
        const char* end = numbers.data() + numbers.size();
        for (size_t f = 0; f < std::size(fields); ++f) {
            if (f > 0 && (at == end || *at++ != ' '))
                in.fail("a slot's settings are five numbers apart by one blank");
            const auto result = std::from_chars(at, end, *fields[f]);
            if (result.ec != std::errc())
                in.fail("a slot's settings are five numbers apart by one blank");
            at = result.ptr;
        }
        if (at != end)
            in.fail("a slot's settings are five numbers apart by one blank");
        state.sampleSlots.push_back(std::move(slot));
    }
    if (in.next("the end line") != "end")
        in.fail("expected \"end\"");
    if (!in.atEnd()) {
        in.next("more text");
        in.fail("text follows the end line");
    }
    return state;
}

} // namespace dt
