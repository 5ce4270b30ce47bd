#pragma once

#include "common/Forms.h"

#include <memory>

namespace dt {

class UserDialogs;
class RestorePoint;

// The program entry's part that knows no screen: it creates the windows'
// logic in their fixed order, the main window first (whose creation runs
// the start-up sequence), and owns them until the program ends.
class Program {
public:
    Program(UserDialogs& dialogs, int screenWidth, int screenHeight);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Creates the windows, then takes back the restore point an earlier run
    // left and keeps one from then on.
    void CreateForms();

    // The shutdown of an end the person did not choose (SIGTERM, SIGHUP,
    // SIGINT): the restore point is written and kept for the next start,
    // then Panning.dat is written as at every close.  Nobody may be there to
    // answer, so failures go to the error output instead of a message box.
    // The caller then leaves the event loop.
    void endUnasked();

    Forms forms;

    // Null until the windows are created.
    RestorePoint* restorePoint() const { return restorePoint_.get(); }

private:
    // The sample slots outlive every window that uses them.
    std::unique_ptr<SlotBank> slots_;
    std::unique_ptr<TSequence> sequence_;
    std::unique_ptr<TMainForm> mainForm_;
    std::unique_ptr<TKit_List> kitList_;
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TMakit> makit_;
    std::unique_ptr<TIntroScreen> introScreen_;
    std::unique_ptr<TForm2> form2_;
    std::unique_ptr<TSamples> samples_;
    std::unique_ptr<TGridColor> gridColor_;
    std::unique_ptr<TAudioMidi> audioMidi_;
    std::unique_ptr<RestorePoint> restorePoint_;
};

} // namespace dt
