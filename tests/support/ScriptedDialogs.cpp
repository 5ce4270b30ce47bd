/*
 * Each dialog call first records what it was asked in the matching public vector, then takes the
 * next answer from the front of its queue, so a test queues answers in the order the program will
 * ask. Errors are only recorded. chooseColor records nothing and ignores the initial colour.
 */
#include "ScriptedDialogs.h"

namespace dt::test {

namespace {

// Takes the front of the queue off and returns it. An empty queue gives the fallback, so an
// unscripted question gets Ok or no choice.
template <typename T> T next(std::deque<T>& script, T fallback)
{
    if (script.empty())
        return fallback;
    T value = script.front();
    script.pop_front();
    return value;
}

} // namespace

UserDialogs::Answer ScriptedDialogs::message(const std::string& text, const std::string& caption, Buttons)
{
    messages.push_back({text, caption});
    return next(answers, Answer::Ok);
}

void ScriptedDialogs::showError(const std::string& text)
{
    errors.push_back(text);
}

std::optional<std::string> ScriptedDialogs::openFile(const FileRequest& request)
{
    openRequests.push_back(request);
    return next(openAnswers, std::optional<std::string>());
}

std::optional<std::string> ScriptedDialogs::saveFile(const FileRequest& request)
{
    saveRequests.push_back(request);
    return next(saveAnswers, std::optional<std::string>());
}

std::optional<int> ScriptedDialogs::chooseColor(int)
{
    return next(colorAnswers, std::optional<int>());
}

std::optional<std::string> ScriptedDialogs::chooseFolder(const FolderRequest& request)
{
    folderRequests.push_back(request);
    return next(folderAnswers, std::optional<std::string>());
}

} // namespace dt::test
