#pragma once

#include <optional>
#include <string>

namespace dt {

// Everything a handler needs from the person goes through this interface:
// the Qt implementation shows real dialogs, tests script the answers.
class UserDialogs {
public:
    enum class Buttons { Ok, OkCancel, YesNo };
    enum class Answer { Ok, Cancel, Yes, No };

    struct FileRequest {
        std::string title;
        std::string filter;           // "Wave (*.wav)|*.wav|All files (*.*)|*.*"
        std::string folder;           // where the dialog starts
        std::string defaultExtension; // without the dot, may be empty
        bool mustExist = true;
    };

    struct FolderRequest {
        std::string title;
        std::string folder; // where the dialog starts
    };

    virtual ~UserDialogs() = default;

    // A message box; the caption empty means the program's title.
    virtual Answer message(const std::string& text, const std::string& caption = {}, Buttons buttons = Buttons::Ok) = 0;
    // The failure text of an exception, in the standard error box.
    virtual void showError(const std::string& text) = 0;
    // A path, or nothing when the person cancelled.
    virtual std::optional<std::string> openFile(const FileRequest& request) = 0;
    virtual std::optional<std::string> saveFile(const FileRequest& request) = 0;
    // A colour as blue * 65536 + green * 256 + red, or nothing on cancel.
    virtual std::optional<int> chooseColor(int initial) = 0;
    // An existing folder, or nothing when the person cancelled (which is
    // all a person who is never asked can answer).
    virtual std::optional<std::string> chooseFolder(const FolderRequest&) { return std::nullopt; }
};

} // namespace dt
