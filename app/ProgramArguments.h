#pragma once

#include <string>
#include <vector>

namespace dt {

// The desktop program's command line: options, then the files to open.
// "--" ends the options, so a file may begin with "-".
struct ProgramArguments {
    enum class Action { Run, Help, Version, Wrong };
    Action action = Action::Run;
    std::vector<std::string> files; // as given, in order
    std::string wrong;              // what was wrong, for Action::Wrong
    // --audio=jack or --audio=default: where the sound goes for this run;
    // empty for the choice kept in AudioMidi.dat.
    std::string audio;
};

// arguments: without the program's name.  --help (-h) and --version win
// over anything wrong, so that they answer before Qt has read its own
// options out of the command line (and without a display).
ProgramArguments readArguments(const std::vector<std::string>& arguments);

// What --help and --version print.
std::string usageText();
std::string versionText();

} // namespace dt
