#pragma once

#include "common/Forms.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace dt {

class SequenceView;

// The views of every window of a started program, made in the program's
// order: the main window first, then its companions.  The desktop program
// and the journeys through its windows both start from here, so what a test
// clicks is what a person clicks.
//
// The companions' views are made once the main window has drawn its first
// frame, so that nothing the person cannot see yet stands before it; they
// show in the same order as before, the main window first.  Asking for a
// companion makes them all at once.
class ProgramWindows {
public:
    explicit ProgramWindows(const Forms& forms);
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    SequenceView& main() const { return *main_; }

    // The view of a companion window, by its view class.
    template <typename View> View& view()
    {
        for (const auto& window : companions())
            if (auto* found = dynamic_cast<View*>(window.get()))
                return *found;
        throw std::logic_error("no such window");
    }

    const std::vector<std::unique_ptr<QWidget>>& companions();

    // Runs once the companions are made and their showing is queued: what
    // start-up does after the windows show (opening the files named on the
    // command line) keeps its place after them.
    void whenShown(std::function<void()> then);

private:
    void makeCompanions();

    Forms forms_;
    std::unique_ptr<QObject> actionWatch_;
    std::unique_ptr<SequenceView> main_;
    std::unique_ptr<QObject> firstFrame_;
    std::vector<std::unique_ptr<QWidget>> companions_;
    bool companionsMade_ = false;
    std::vector<std::function<void()>> whenShown_;
};

} // namespace dt
