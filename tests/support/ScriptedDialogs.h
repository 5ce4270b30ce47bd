#pragma once

#include "common/UserDialogs.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace dt::test {

// A UserDialogs that records what was shown and answers from a script.
// Unscripted questions are answered Ok / cancelled.
class ScriptedDialogs : public UserDialogs {
public:
    struct Shown {
        std::string text;
        std::string caption;
    };

    std::vector<Shown> messages;
    std::vector<std::string> errors;
    std::vector<FileRequest> openRequests;
    std::vector<FileRequest> saveRequests;

    std::deque<Answer> answers;
    std::deque<std::optional<std::string>> openAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    std::deque<std::optional<int>> colorAnswers;
    std::vector<FolderRequest> folderRequests;
    std::deque<std::optional<std::string>> folderAnswers;

    Answer message(const std::string& text, const std::string& caption, Buttons buttons) override;
    void showError(const std::string& text) override;
    std::optional<std::string> openFile(const FileRequest& request) override;
    std::optional<std::string> saveFile(const FileRequest& request) override;
    std::optional<int> chooseColor(int initial) override;
    std::optional<std::string> chooseFolder(const FolderRequest& request) override;

    // The last error text, or "" when none was shown.
    std::string lastError() const { return errors.empty() ? std::string() : errors.back(); }
};

} // namespace dt::test
