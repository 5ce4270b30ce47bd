/*
 * Parses the desktop command line and holds the help and version texts. Arguments are read once,
 * left to right. Before "--" each can set the action, the audio output or an error. Anything else,
 * and everything after "--", is a file.
 */
#include "app/ProgramArguments.h"

namespace dt {

ProgramArguments readArguments(const std::vector<std::string>& arguments)
{
    ProgramArguments read;
    // The first "--" clears this, so a later "--" is kept as a file.
    bool options = true;
    for (const std::string& argument : arguments) {
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "--help" || argument == "-h")) {
            // Help replaces any earlier Version or Wrong, so "--bogus --help" still prints the
            // usage.
            read.action = ProgramArguments::Action::Help;
        } else if (options && argument == "--version") {
            // Version never replaces Help, in either order, but does replace Wrong: "-x --version"
            // prints the version.
            if (read.action != ProgramArguments::Action::Help)
                read.action = ProgramArguments::Action::Version;
        } else if (options && argument.rfind("--audio=", 0) == 0) {
            const std::string output = argument.substr(std::string("--audio=").size());
            if (output == "jack" || output == "default") {
                read.audio = output;
            } else if (read.action == ProgramArguments::Action::Run) {
                read.action = ProgramArguments::Action::Wrong;
                read.wrong = "--audio takes jack or default, not '" + output + "'";
            }
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            if (read.action == ProgramArguments::Action::Run) {
                read.action = ProgramArguments::Action::Wrong;
                read.wrong = "unknown option " + argument + "; see --help";
            }
        } else {
            read.files.push_back(argument);
        }
    }
    return read;
}

std::string usageText()
{
    return "Usage: drumtide [OPTION...] [FILE...]\n"
           "Drumtide, a drum-pattern sequencer.  It starts in the current folder, which\n"
           "is its working folder, and opens each FILE by its extension:\n"
           "  .sng           a song, as File / Open Song\n"
           "  .pat           a pattern, into the grid (one from another folder is first\n"
           "                 copied into the working folder)\n"
           "  .dxg           a drum kit, as Setup / Drum Kit Library\n"
           "  .sfz, .h2drumkit, drumkit.xml\n"
           "                 an SFZ or Hydrogen drum kit, imported into the kit maker\n"
           "  .wav           a sound (or .aiff, .flac, .ogg, .opus, .mp3), into the first\n"
           "                 sample slot that holds Blank.wav\n"
           "When Drumtide already runs in this folder, the files go to its window.\n"
           "\n"
           "  --audio=jack   play through the JACK client \"Drumtide\" for this run\n"
           "  --audio=default\n"
           "                 play through the system's default output for this run\n"
           "  --help         show this text\n"
           "  --version      show the version\n"
           "  --             every argument after it is a file\n"
           "Qt's own options (-platform, -display, ...) are taken too.\n"
           "\n"
           "Closed with \"x\" or File / Exit, Drumtide leaves nothing of the session for\n"
           "the next start.  Ended by SIGTERM, SIGHUP or SIGINT (a logout, a closed\n"
           "terminal, Ctrl+C), it keeps the unsaved work in temp/restore-point.txt and\n"
           "the next start puts it back.\n"
           "\n"
           "Exit status 0 when the program was closed or ended by one of those signals;\n"
           "1 without a graphical display, or when the Drumtide running in this folder\n"
           "does not answer; 2 for a wrong command line.\n";
}

std::string versionText()
{
    // DRUMTIDE_VERSION must expand to a string literal, since it is joined to the neighbouring
    // literals at compile time.
    return "drumtide " DRUMTIDE_VERSION "\n";
}

} // namespace dt
