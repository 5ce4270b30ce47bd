#pragma once

#include <QWidget>

#include <memory>
#include <stdexcept>
#include <vector>

namespace dt {

struct Forms;
class SequenceView;

// The views of every window of a started program, made in the program's
// order: the main window first, then its companions.  The desktop program
// and the journeys through its windows both start from here, so what a test
// clicks is what a person clicks.
class ProgramWindows {
public:
    explicit ProgramWindows(const Forms& forms);
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    SequenceView& main() const { return *main_; }

    // The view of a companion window, by its view class.
    template <typename View> View& view() const
    {
        for (const auto& window : companions_)
            if (auto* found = dynamic_cast<View*>(window.get()))
                return *found;
        throw std::logic_error("no such window");
    }

    const std::vector<std::unique_ptr<QWidget>>& companions() const { return companions_; }

private:
    std::unique_ptr<QObject> actionWatch_;
    std::unique_ptr<SequenceView> main_;
    std::vector<std::unique_ptr<QWidget>> companions_;
};

} // namespace dt
