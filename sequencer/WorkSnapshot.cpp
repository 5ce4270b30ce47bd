#include "sequencer/WorkSnapshot.h"

#include "sequencer/Sequencer.h"

namespace dt {

namespace {

void putBackPlayList(ListModel& list, const music::PlayList& playList)
{
    if (list.items() != playList.names())
        list.assignItems(playList.names());
    for (int i = 0; i < list.count(); ++i)
        list.setChecked(i, playList.entries[static_cast<size_t>(i)].ticked);
}

} // namespace

WorkSnapshot takeSnapshot(const TSequence& s)
{
    WorkSnapshot snapshot;
    snapshot.rows = s.StringGrid1.rowCount();
    snapshot.pattern = s.CurrentPattern();
    snapshot.nameBox = s.Edit2.text();
    snapshot.tempo = s.Delay.Value();
    snapshot.playList = s.PlayListModel();
    return snapshot;
}

void putBackSnapshot(TSequence& s, const WorkSnapshot& snapshot)
{
    // The name box writes the pattern's name as typing does; the pattern
    // then puts back whatever name it had, which may differ from the box.
    s.Edit2.setText(snapshot.nameBox);
    s.StringGrid1.setRowCount(snapshot.rows);
    s.ReplacePattern(snapshot.pattern);
    s.Delay.SetValue(snapshot.tempo);
    s.Loop.setValue(snapshot.pattern.loops());
    putBackPlayList(s.SongList, snapshot.playList);
}

} // namespace dt
