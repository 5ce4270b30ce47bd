#pragma once

// What the playback benchmarks share: a working folder whose kit is short
// clicks (every onset sharp), patterns with a hit on every step, and the
// baseline they measure the transport against.
#include "BenchTools.h"
#include "common/Numbers.h"
#include "controls/SuperTimer.h"
#include "kits/KitFile.h"
#include "sequencer/Sequencer.h"
#include "sound/WaveCollection.h"
#include "sound/mixer/Mixer.h"

#include <filesystem>
#include <string>

namespace bench {

constexpr int kPatternSteps = 16;
constexpr int kClickFrames = 40;
constexpr double kFramesPerMs = 44.1;

// The design playback had before the transport, as the baseline: a precision
// timer ticks on the GUI thread, and each tick plays its step's kit sounds
// stamped with the moment it was due (sample slots are left out: the
// benchmarks' patterns use none).
class TimerTicks {
public:
    explicit TimerTicks(dt::TSequence& s) : s_(s)
    {
        timer_.OnTimer = [this] { tick(); };
    }

    void playPattern(int length)
    {
        pattern_ = true;
        row_ = 2;
        length_ = length;
        timer_.SetInterval(static_cast<uint16_t>(2 * dt::roundHalfEvenInt(s_.Delay.Value())));
        timer_.SetEnabled(true);
    }
    // The play list from its first entry; on repeat it starts over after the
    // last step, as "Repeat song" did.
    void playList(bool repeat = false)
    {
        pattern_ = false;
        repeat_ = repeat;
        s_.BuildPlaySequence(0);
        pos_ = 0;
        timer_.SetInterval(120);
        timer_.SetEnabled(true);
    }
    bool playing() const { return timer_.Enabled(); }
    void stop() { timer_.SetEnabled(false); }

private:
    void play(const std::string& text)
    {
        const dt::CellSound sound = s_.ResolveCell(text);
        if (sound.kind != dt::CellSound::Kind::Kit)
            return;
        auto& item = s_.DXWaveList1.Items().Find(sound.name);
        item.SetVolume(dt::levelVolume(sound.level));
        item.Play(false);
    }
    const std::string& line(size_t at) const
    {
        static const std::string none;
        const auto& lines = s_.MainPlay.items();
        return at < lines.size() ? lines[at] : none;
    }
    void tick()
    {
        if (!timer_.Enabled())
            return;
        const dt::StampScope stamp(timer_.TickTime());
        if (pattern_) {
            timer_.SetInterval(static_cast<uint16_t>(2 * dt::roundHalfEvenInt(s_.Delay.Value())));
            for (int channel = 1; channel <= 6; ++channel)
                play(s_.StringGrid1.cell(channel, row_));
            if (++row_ == length_ + 2)
                row_ = 2;
            return;
        }
        if (line(pos_) == "//") {
            timer_.SetInterval(static_cast<uint16_t>(2 * dt::strToInt(line(pos_ + 1))));
            pos_ += 2;
        }
        for (int channel = 0; channel < 6; ++channel)
            play(line(pos_++));
        if (line(pos_) == "%%%") {
            if (repeat_)
                pos_ = 0;
            else
                timer_.SetEnabled(false);
        }
    }

    dt::TSequence& s_;
    dt::TSuperTimer timer_;
    bool pattern_ = true;
    bool repeat_ = false;
    int row_ = 2;
    int length_ = kPatternSteps;
    size_t pos_ = 0;
};

// A kit whose sixteen instruments ("Kick", "Click2" .. "Click16") are short
// clicks, saved at `file`.
inline void writeClickKit(const std::filesystem::path& file)
{
    dt::TWaveCollection kit;
    kit.Add().SetWave(click(kClickFrames));
    for (int i = 1; i <= 16; ++i) {
        std::string name = i == 1 ? "Kick" : "Click" + std::to_string(i);
        name.resize(10, ' ');
        auto& item = kit.Add();
        item.SetName(name + "[ ]");
        item.SetWave(click(kClickFrames));
    }
    saveKitFile(file.string(), kit);
}

// A fresh working folder at home with the click kit as power.dxg.
inline void prepareClickFolder(const std::filesystem::path& home, const std::filesystem::path& assets)
{
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "temp");
    for (const char* file : {"Blank.wav", "Panning.dat"})
        std::filesystem::copy_file(assets / file, home / file);
    writeClickKit(home / "power.dxg");
}

// A pattern with a hit on every step in one channel.
inline void fillPattern(dt::TSequence& s, int channel, int instrument)
{
    s.BitBtn7Click();
    for (int row = 2; row < 2 + kPatternSteps; ++row)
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
