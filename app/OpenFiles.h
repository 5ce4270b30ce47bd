#pragma once

#include <string>
#include <vector>

namespace dt {

struct Forms;

// Files handed to the program from outside: named on its command line, given
// by a second start, or dropped on the main window.  Each opens as the menu
// command for its kind would open it, without the dialog:
// - a song (.sng) as File > Open Song;
// - a pattern (.pat) into the grid; one outside the working folder is first
//   copied in under its name, which is refused (EInvalidName) when the
//   folder already has a different pattern of that name;
// - a drum kit (.dxg) as Setup > Drum Kit Library;
// - a sound (.wav and the other formats the sample editor opens) into the
//   first sample slot that holds "Blank.wav" (EInvalidName when none does).
// A missing file fails with EFOpenError "Cannot open file %s", another kind
// of file with EInvalidName; either changes nothing.
void openFile(Forms& forms, const std::string& path);

// openFile for each file in turn, its path as the file system spells it
// (refused, as fromFsPath says, when the program's text cannot hold it); a
// failure is shown and the next file still opens.
void openFiles(Forms& forms, const std::vector<std::string>& paths);

} // namespace dt
