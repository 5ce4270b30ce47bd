#pragma once

// The baseline the playback benchmarks measure the transport against.
#include "BenchFolder.h"
#include "BenchTools.h"
#include "common/Numbers.h"
#include "controls/SuperTimer.h"
#include "sequencer/Sequencer.h"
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
        song_ = s_.BuildPlaySequence(0);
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
    void play(const dt::music::Hit& hit)
    {
        if (hit.kind != dt::music::Hit::Kind::Kit || hit.number < 1)
            return;
        auto& item = s_.DXWaveList1.Items().Items(hit.number);
        item.SetVolume(dt::levelVolume(hit.level()));
        item.Play(false);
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
        if (song_.steps.empty()) {
            timer_.SetEnabled(false);
            return;
        }
        const dt::music::Step& step = song_.steps.at(pos_);
        if (step.startsEntry)
            timer_.SetInterval(static_cast<uint16_t>(step.interval()));
        for (const dt::music::Hit& hit : song_.hitsOf(step))
            play(hit);
        if (++pos_ == song_.steps.size()) {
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
    dt::music::Timeline song_;
    size_t pos_ = 0;
};

} // namespace bench
