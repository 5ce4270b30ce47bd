#pragma once

#include "ProgramTest.h"

#include "app/WorkState.h"
#include "samples/ExtraSamples.h"
#include "samples/SampleEditor.h"
#include "samples/SlotBank.h"
#include "sequencer/Sequencer.h"
#include "sound/AudioStream.h"
#include "sound/Wave.h"

#include <string>
#include <vector>

namespace dt::test {

// A started program and the means to make work in it the way its handlers
// do: a long pattern, a play list, a tuned sample.
class WorkFixture : public ProgramTest {
protected:
    WorkState capture() const { return captureWorkState(program.forms); }
    TAudioFileStream& slot(int i) const { return program.forms.slotBank->stream(i); }

    // A short square wave at a rate, written into a folder.
    static std::string writeTone(const TempFolder& where, const std::string& name, int rate)
    {
        std::vector<uint8_t> data;
        for (int i = 0; i < rate / 10; ++i) {
            const int16_t v = static_cast<int16_t>(i % 50 < 25 ? 8000 : -8000);
            data.push_back(static_cast<uint8_t>(v & 0xFF));
            data.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        }
        TWave wave;
        wave.SetPCM(static_cast<uint32_t>(rate), 16, 1, data);
        wave.SaveToFile(where.file(name));
        return where.file(name);
    }

    // A 64-step pattern with every cell set, a name, a tempo and loops.
    void makePattern(const std::string& name)
    {
        s->TimeBar.setText("64 | 16");
        s->TimeBarChange();
        s->BitBtn13Click();
        for (int row = 2; row <= 65; ++row)
            for (int column = 1; column <= 6; ++column) {
                std::string cell = s->ComboBox1.item(1 + (row + column) % 16);
                cell[11] = static_cast<char>('1' + row % 9);
                s->StringGrid1.setCell(column, row, cell);
            }
        s->Edit2.setText(name);
        s->Delay.SetValue(73.25);
        s->Loop.setValue(3);
    }

    void makePlayList(int entries)
    {
        std::vector<std::string> names;
        for (int i = 0; i < entries; ++i)
            names.push_back("part" + std::to_string(i % 7));
        s->SongList.assignItems(names);
        s->SongList.setChecked(1, true);
    }

    // Slot n plays a 22050 Hz sound two semitones up, turned down and left.
    void tuneSlot(int n)
    {
        TMainForm& editor = *program.forms.MainForm;
        editor.ActiveSample = n;
        dialogs.openAnswers.push_back(writeTone(folder, "tone" + std::to_string(n) + ".wav", 22050));
        editor.FileOpenClick();
        editor.Image2Click();
        editor.Image2Click();
        slot(n).SetVolume(-1500);
        slot(n).SetPan(-2500);
    }
};

} // namespace dt::test
