/*
 * Turns the main window's work and the sample slots into a WorkState and back, and writes that
 * state as lines of text and reads it again. captureWorkState takes the sequencer's snapshot and,
 * when a slot bank exists, one SlotState per slot; applyWorkState puts the snapshot back, sets the
 * step interval and tempo readout from the pattern's tempo, then applies each slot through
 * applySlot. toLines writes a fixed order (format line, row counts, cells, name, tempo, loops,
 * play list, slots, end) and fromLines reads exactly that order through LineReader, so the two
 * must change together. Text values pass through escape and unescape so each cell or name stays on
 * one line.
 */
#include "app/WorkState.h"

#include "common/Forms.h"
#include "common/Numbers.h"
#include "library/PatternFile.h"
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

// Null without a slot bank; otherwise whatever the bank's find gives for the slot, which every
// caller checks for null before use.
TAudioFileStream* slotStream(const Forms& forms, int slot)
{
    return forms.slotBank ? forms.slotBank->find(slot) : nullptr;
}

// The grid rows a state's text holds: every row shown, the extra row
// pattern files carry, and any hidden row that still holds text (a longer
// pattern's steps come back when the length grows).
int storedRows(const WorkSnapshot& work)
{
    // Scans the hidden rows from the bottom up, so the first row with text found sets the count
    // and any empty rows above it are written too. Example: rows 16 gives shown 17 (rows 0 to 16);
    // if hidden row 30 holds text in any column, the result is 31.
    const int capacity = TSequence::GridCapacityRows;
    // The extra row is counted, but never beyond the grid's capacity.
    const int shown = std::min(capacity, work.rows + 1);
    for (int row = capacity - 1; row >= shown; --row)
        for (int column = 0; column < WorkState::kColumns; ++column)
            if (!patternGridText(work.pattern, column, row).empty())
                return row + 1;
    return shown;
}

// Sets one slot; reopens its sound only when it is another file, so that
// putting back a state that differs elsewhere costs no file access.
void applySlot(Forms& forms, int slot, const SlotState& want)
{
    TAudioFileStream* stream = slotStream(forms, slot);
    if (!stream)
        return;
    SlotBank& bank = *forms.slotBank;
    // Base frequency and pitch are set every time; only the stream settings below are compared
    // first.
    bank.setBaseFrequency(slot, want.baseFrequency);
    bank.setPitchCents(slot, want.pitchCents);
    // The caption is set before the file is opened, so if openSoundFile throws, the caption
    // already names the new file and the frequency, pan and volume below are not applied for this
    // slot.
    if (stream->FileName() != want.fileName) {
        bank.setCaption(slot, slotCaption(want.fileName));
        openSoundFile(*stream, want.fileName, forms.Sequence->WorkingFolder);
        // A blank slot file is opened like any other but does not count as a loaded sound.
        if (!isBlankSlotFile(want.fileName))
            bank.announceSoundLoaded();
    }
    // Each stream setting is written only when it differs, so a slot already matching the state is
    // not touched.
    if (stream->Frequency() != want.frequency)
        stream->SetFrequency(want.frequency);
    if (stream->Pan() != want.pan)
        stream->SetPan(want.pan);
    if (stream->Volume() != want.volume)
        stream->SetVolume(want.volume);
}

// fromLines refuses any first line that is not exactly this text, so a change to the layout of the
// lines needs a new text here.
const char* const kFormatLine = "Drumtide work state 1";

// Backslash is doubled before anything else is escaped, so literal text is never mistaken for an
// escape. Example: a backslash followed by the letter n becomes three characters, two backslashes
// and n, which unescape reads back as one backslash and a plain n; a real line feed becomes
// backslash-n.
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
    // Without a precision, to_chars writes the shortest text that reads back to the same double,
    // so the tempo survives fromLines exactly; 32 characters hold any double's shortest form.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Reads the lines in order and names the line of any fault: the line read
// last.
class LineReader {
public:
    // Keeps a reference to the lines, so the vector must outlive the reader.
    explicit LineReader(const std::vector<std::string>& lines) : lines_(lines) { }

    [[noreturn]] void fail(const std::string& what) const
    {
        // current_ is zero-based; the message gives a one-based line.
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
        // The blank is part of the prefix: a line holding only the key fails, while "name " with
        // nothing after it gives an empty value.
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
        // The whole value must be one number with nothing after it, and the range is inclusive:
        // "12x" fails at the pointer check, "+12" and " 12" fail to parse at all.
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
            // A backslash at the very end reads as a zero character, which falls through to the
            // unknown-escape failure.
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
    // Index of the next line to hand out.
    size_t at_ = 0;
    // Index of the line read last, the one any failure names.
    size_t current_ = 0;
};

} // namespace

WorkState captureWorkState(const Forms& forms)
{
    WorkState state;
    const TSequence* s = forms.Sequence;
    // Without a sequencer window the state is empty, with no slots.
    if (!s)
        return state;
    state.work = takeSnapshot(*s);
    // Slots are only taken with a slot bank; otherwise sampleSlots stays empty and applyWorkState
    // then sets no slot.
    if (forms.slotBank) {
        state.sampleSlots.reserve(SlotBank::kSlotCount);
        for (int slot = 1; slot <= SlotBank::kSlotCount; ++slot) {
            SlotState one;
            // A slot without a stream keeps an empty file name and zero stream settings, yet still
            // takes its base frequency and pitch from the bank.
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
    putBackSnapshot(s, state.work);
    // The tempo as a pattern load sets it: the step interval and the box.
    const int d = s.CurrentPattern().tempo();
    // The step interval is twice the pattern's tempo value.
    s.StepInterval = 2 * d;
    s.Label6.setCaption(tempoReadout(d));

    std::optional<std::string> failure;
    // Slots past the bank's count are ignored, and a state with fewer slots leaves the later slots
    // as they are.
    const int slotCount = std::min<int>(static_cast<int>(state.sampleSlots.size()), SlotBank::kSlotCount);
    for (int slot = 1; slot <= slotCount; ++slot) {
        try {
            applySlot(forms, slot, state.sampleSlots[static_cast<size_t>(slot - 1)]);
        } catch (const std::exception& error) {
            // Only the first failure is kept; the loop goes on so every other slot is still set.
            if (!failure)
                failure = error.what();
        }
    }
    TMainForm* editor = forms.MainForm;
    // The editor's display is refreshed only when its active sample is one of the slots just
    // applied.
    if (editor && editor->ActiveSample >= 1 && editor->ActiveSample <= slotCount)
        editor->ShowSampleSettings(editor->ActiveSample);
    if (failure)
        throw Exception(*failure);
}

std::vector<std::string> toLines(const WorkState& state)
{
    std::vector<std::string> lines;
    const WorkSnapshot& work = state.work;
    const int rows = storedRows(work);
    const auto& playList = work.playList.entries;
    // A size estimate: the cell lines, one line per play-list entry, two per slot and a few fixed
    // lines.
    lines.reserve(static_cast<size_t>(rows) * WorkState::kColumns + playList.size() + 2 * state.sampleSlots.size()
                  + 12);
    lines.push_back(kFormatLine);
    // "rows" is the pattern's shown length, while "cells" is how many grid rows follow, each as
    // kColumns lines.
    lines.push_back("rows " + intToStr(work.rows));
    lines.push_back("cells " + intToStr(rows));
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < WorkState::kColumns; ++column)
            lines.push_back(escape(patternGridText(work.pattern, column, row)));
    lines.push_back("name " + escape(work.nameBox));
    lines.push_back("tempo " + doubleText(work.tempo));
    lines.push_back("loops " + intToStr(work.pattern.loops()));
    lines.push_back("playlist " + intToStr(static_cast<int64_t>(playList.size())));
    for (const auto& entry : playList)
        lines.push_back((entry.ticked ? "[x] " : "[ ] ") + escape(entry.name));
    lines.push_back("slots " + intToStr(static_cast<int64_t>(state.sampleSlots.size())));
    for (const auto& slot : state.sampleSlots) {
        lines.push_back(escape(slot.fileName));
        // Five numbers, one blank apart, in the order fromLines' fields array expects.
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
    // The largest int, so loop and entry counts accept any int value.
    constexpr int kMaxNumber = 2147483647;
    WorkSnapshot& work = state.work;
    work.rows = in.keyedNumber("rows", 0, kMaxRows, "a row count");
    const int stored = in.keyedNumber("cells", 0, kMaxRows, "a number of rows");
    // Rows past the stored count keep the default pattern's text.
    for (int row = 0; row < stored; ++row)
        for (int column = 0; column < WorkState::kColumns; ++column)
            setPatternGridText(work.pattern, column, row, in.unescape(in.next("a cell")));
    work.nameBox = in.unescape(in.keyed("name"));
    const std::string tempo = in.keyed("tempo");
    const auto parsed = std::from_chars(tempo.data(), tempo.data() + tempo.size(), work.tempo);
    // from_chars can read "inf" or "nan", so isfinite refuses them here.
    if (parsed.ec != std::errc() || parsed.ptr != tempo.data() + tempo.size() || !std::isfinite(work.tempo))
        in.fail("\"" + tempo + "\" is not a tempo");
    // The pattern's tempo is the knob's, as the knob would clamp and round it.
    work.pattern.setTempo(knobTempo(work.tempo));
    // Loop counts may be negative; the whole int range is accepted.
    work.pattern.setLoops(in.keyedNumber("loops", -kMaxNumber, kMaxNumber, "a loop count"));
    // A large count does not allocate ahead: reading stops with a failure at the first missing
    // line.
    const int entries = in.keyedNumber("playlist", 0, kMaxNumber, "a number of entries");
    for (int i = 0; i < entries; ++i) {
        const std::string& line = in.next("a play-list entry");
        // A line shorter than four characters matches neither mark and fails.
        const bool checked = line.compare(0, 4, "[x] ") == 0;
        if (!checked && line.compare(0, 4, "[ ] ") != 0)
            in.fail("a play-list entry must start with \"[ ] \" or \"[x] \"");
        work.playList.entries.push_back({in.unescape(line.substr(4)), checked});
    }
    const int slotCount = in.keyedNumber("slots", 0, SlotBank::kSlotCount, "a number of slots from 0 to 32");
    for (int i = 0; i < slotCount; ++i) {
        SlotState slot;
        slot.fileName = in.unescape(in.next("a slot's file"));
        const std::string& numbers = in.next("a slot's settings");
        int* fields[] = {&slot.frequency, &slot.baseFrequency, &slot.pitchCents, &slot.volume, &slot.pan};
        const char* at = numbers.data();
        const char* end = numbers.data() + numbers.size();
        for (size_t f = 0; f < std::size(fields); ++f) {
            // Between numbers there must be exactly one blank; from_chars takes a leading minus,
            // so "44100 44100 0 0 -3" is valid.
            if (f > 0 && (at == end || *at++ != ' '))
                in.fail("a slot's settings are five numbers apart by one blank");
            const auto result = std::from_chars(at, end, *fields[f]);
            if (result.ec != std::errc())
                in.fail("a slot's settings are five numbers apart by one blank");
            at = result.ptr;
        }
        // Anything after the fifth number fails.
        if (at != end)
            in.fail("a slot's settings are five numbers apart by one blank");
        state.sampleSlots.push_back(std::move(slot));
    }
    if (in.next("the end line") != "end")
        in.fail("expected \"end\"");
    if (!in.atEnd()) {
        // Reading the extra line moves current_ to it, so the failure names the first line after
        // "end".
        in.next("more text");
        in.fail("text follows the end line");
    }
    return state;
}

} // namespace dt
