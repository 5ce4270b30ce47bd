#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace dt {

// The user's trash as desktops keep it: "$XDG_DATA_HOME/Trash" (by default
// "~/.local/share/Trash") holding the trashed files in "files/" and, for
// each, a "NAME.trashinfo" in "info/" that says where it came from and
// when, so that a file manager can put it back.  Empty when there is no
// home folder to hold it.
std::filesystem::path homeTrashFolder();

// Moves a file into the user's trash, making the trash (and the data
// folder above it) when it is missing, with folders only the user can
// enter.  A name already in the trash gets a number ("Beat 2.pat").  A file
// on another file system is copied in and then removed.  Returns false,
// with the file left where it was, when it cannot be trashed.
bool moveToTrash(const std::string& path);

// A copy of a file put into the trash with its record, the file itself
// left in place: for a file about to be replaced, so that a replacement
// that fails can take the copy back out and leave no trace.
// Its paths are the file system's own: the trash lives in the user's home,
// whose name the program's text need not be able to hold.
struct TrashedCopy {
    std::filesystem::path file;
    std::filesystem::path record;
};
std::optional<TrashedCopy> copyToTrash(const std::string& path);
void takeOutOfTrash(const TrashedCopy& copy);

} // namespace dt
