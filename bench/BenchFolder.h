#pragma once

// A working folder for the benchmarks that play through the program.
#include "BenchTools.h"
#include "kits/KitFile.h"
#include "sequencer/Sequencer.h"
#include "sound/WaveCollection.h"

#include <filesystem>
#include <string>

namespace bench {

// home made afresh from the build's assets, with a kit whose sixteen
// instruments ("Kick", then "Click2" ...) are short clicks of clickFrames,
// so every onset is sharp.
inline void prepareClickFolder(const std::filesystem::path& home, const std::filesystem::path& assets,
                               int clickFrames = 40)
{
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "temp");
    for (const char* file : {"Blank.wav", "Panning.dat"})
        std::filesystem::copy_file(assets / file, home / file);
    dt::TWaveCollection kit;
    kit.Add().SetWave(click(clickFrames));
    for (int i = 1; i <= 16; ++i) {
        std::string name = i == 1 ? "Kick" : "Click" + std::to_string(i);
        name.resize(10, ' ');
        auto& item = kit.Add();
        item.SetName(name + "[ ]");
        item.SetWave(click(clickFrames));
    }
    saveKitFile((home / "power.dxg").string(), kit);
}

// A pattern of `steps` with a hit on every step in one channel.
inline void fillPattern(dt::TSequence& s, int channel, int instrument, int steps = 16)
{
    s.BitBtn7Click();
    for (int row = 2; row < 2 + steps; ++row)
        s.StringGrid1.setCell(channel, row, s.ComboBox1.item(instrument));
}

// The benchmarks' play list: "benchA" at tempo 60 (120 ms steps, channel 1),
// then "benchB" at tempo 30 (60 ms steps, channel 2), both saved to the
// library and put on the play list; the grid keeps "benchA".
inline void makeBenchPlayList(dt::TSequence& s)
{
    fillPattern(s, 2, 2);
    s.Delay.SetValue(30);
    s.Edit2.setText("benchB");
    s.BitBtn6Click();
    fillPattern(s, 1, 1);
    s.Delay.SetValue(60);
    s.Edit2.setText("benchA");
    s.BitBtn6Click();
    s.SongList.assignItems({"benchA", "benchB"});
}

} // namespace bench
