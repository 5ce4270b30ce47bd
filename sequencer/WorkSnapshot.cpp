#include "sequencer/WorkSnapshot.h"

#include "sequencer/Sequencer.h"

namespace dt {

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
    s.ReplacePlayList(snapshot.playList);
}

} // namespace dt
