/*
 * Moves music-model values to and from the sequencer window. A pattern is drawn into the grid, and
 * the stored pattern and play list are replaced only when they differ. The kit is taken from the
 * wave list, and a song's timeline is built by music::songTimeline with a reader that loads each
 * pattern file through the grid.
 */
#include "sequencer/Sequencer.h"

#include "common/Files.h"
#include "library/PatternFile.h"
#include "music/PatternFormat.h"

namespace dt {

void TSequence::ShowPattern(const music::Pattern& pattern, int rows)
{
    for (int column = 0; column < music::Pattern::kColumns; ++column) {
        StringGrid1.setCell(column, 0, pattern.headerText(column));
        StringGrid1.setCell(column, 1, pattern.channelText(column));
    }
    // Row 0 holds the header and row 1 the channel names, and step n goes to row n + 1. The loop
    // stops at whichever runs out first: the rows asked for or the pattern's step rows.
    for (int step = 1; step + 1 < rows && step <= music::Pattern::kStepRows; ++step) {
        StringGrid1.setCell(0, step + 1, pattern.stepLabel(step));
        for (int channel = 1; channel <= music::Pattern::kChannels; ++channel)
            StringGrid1.setCell(channel, step + 1, pattern.cell(step, channel).text());
    }
}

void TSequence::ReplacePattern(const music::Pattern& pattern)
{
    if (pattern == pattern_)
        return;
    pattern_ = pattern;
    StringGrid1.patternReplaced();
}

music::Kit TSequence::KitModel() const
{
    music::Kit kit;
    const auto& items = DXWaveList1.Items();
    kit.names.clear();
    kit.pans.clear();
    for (int i = 0; i < items.Count(); ++i) {
        kit.names.push_back(items.Items(i).Name());
        kit.pans.push_back(items.Items(i).Pan());
    }
    // An empty wave list still yields one blank name with pan 0, so the kit is never empty.
    if (kit.names.empty()) {
        kit.names.emplace_back();
        kit.pans.push_back(0);
    }
    return kit;
}

void TSequence::ReplacePlayList(const music::PlayList& playList)
{
    if (playList == playList_)
        return;
    // When the names match and only other values differ, listeners get changed() and keep their
    // rows; different names replace the rows.
    const bool sameEntries = playList.names() == playList_.names();
    playList_ = playList;
    if (sameEntries)
        emit SongList.changed();
    else
        SongList.rowsReplaced();
}

music::Timeline TSequence::BuildPlaySequence(int start, const music::TimelineRules& rules)
{
    // Every pattern file is read here, before the first step sounds, and
    // passes through the grid, the tempo knob and the loops box: the last
    // one read is what they show afterwards.
    const auto passThroughGrid = [&](const std::string& name) {
        music::Pattern pattern = music::readPatternToPlay(readLines(patternFilePath(WorkingFolder, name)));
        const int length = pattern.length();
        ShowPattern(pattern, length + 3);
        Delay.SetValue(pattern.tempo());
        Loop.setValue(pattern.loops());
        const int d = pattern_.tempo();
        // The step length is twice the stored pattern's tempo; for example, tempo 60 gives 120.
        StepInterval = 2 * d;
        Label6.setCaption(tempoReadout(d));
        Edit2.setText(pattern_.name());
        LoadedPatternName = name;
        return pattern;
    };
    music::Timeline timeline = music::songTimeline(PlayListModel(), start, passThroughGrid, KitModel(), rules);
    MusicPad.clear();
    return timeline;
}

} // namespace dt
