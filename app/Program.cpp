#include "app/Program.h"

#include "app/AudioMidi.h"
#include "app/GridColor.h"
#include "app/IntroScreen.h"
#include "app/Options.h"
#include "app/RestorePoint.h"
#include "common/HandlerGuard.h"
#include "common/UserDialogs.h"
#include "kits/KitList.h"
#include "kits/KitMaker.h"
#include "render/RenderWindow.h"
#include "samples/ExtraSamples.h"
#include "samples/SampleEditor.h"
#include "samples/SlotBank.h"
#include "sequencer/Sequencer.h"
#include "sound/AudioStream.h"

#include <cstdio>
#include <type_traits>

namespace dt {

namespace {

// The person's dialogs while the program ends unasked: messages go to the
// error output, every question gets the answer that changes nothing.
class UnattendedDialogs : public UserDialogs {
public:
    explicit UnattendedDialogs(Forms& forms) : forms_(forms), person_(forms.dialogs) { forms_.dialogs = this; }
    ~UnattendedDialogs() override { forms_.dialogs = person_; }
    UnattendedDialogs(const UnattendedDialogs&) = delete;
    UnattendedDialogs& operator=(const UnattendedDialogs&) = delete;

    Answer message(const std::string& text, const std::string&, Buttons buttons) override
    {
        say(text);
        return buttons == Buttons::YesNo ? Answer::No : buttons == Buttons::OkCancel ? Answer::Cancel : Answer::Ok;
    }
    void showError(const std::string& text) override { say(text); }
    std::optional<std::string> openFile(const FileRequest&) override { return std::nullopt; }
    std::optional<std::string> saveFile(const FileRequest&) override { return std::nullopt; }
    std::optional<int> chooseColor(int) override { return std::nullopt; }

private:
    static void say(const std::string& text) { std::fprintf(stderr, "drumtide: %s\n", text.c_str()); }

    Forms& forms_;
    UserDialogs* person_;
};

} // namespace

Program::Program(UserDialogs& dialogs, int screenWidth, int screenHeight)
{
    forms.dialogs = &dialogs;
    forms.screenWidth = screenWidth;
    forms.screenHeight = screenHeight;
}

Program::~Program()
{
    // Windows go in the reverse order of their creation; the main window,
    // which owns the kit and the timers, last.  The restore point watches
    // them all, so it goes first.
    restorePoint_.reset();
    // Playback's own thread plays the kit's and the slots' sounds: it stops
    // before any window or the slot bank goes.
    if (sequence_ && sequence_->Transport)
        sequence_->Transport->stop();
    forms = Forms{forms.dialogs, forms.screenWidth, forms.screenHeight};
    gridColor_.reset();
    samples_.reset();
    form2_.reset();
    introScreen_.reset();
    makit_.reset();
    form1_.reset();
    kitList_.reset();
    mainForm_.reset();
    sequence_.reset();
    audioMidi_.reset();
    slots_.reset();
    TAudioStream::SetErrorDisplay({});
}

void Program::CreateForms()
{
    UserDialogs& dialogs = *forms.dialogs;
    // Failures inside a playing stream's refill reach the person too.
    TAudioStream::SetErrorDisplay([&dialogs](const std::string& text) { dialogs.showError(text); });
    auto create = [&](auto& owner, auto*& slot, auto&& formCreate) {
        using Form = typename std::remove_reference_t<decltype(owner)>::element_type;
        owner = std::make_unique<Form>(forms);
        slot = owner.get();
        guarded(dialogs, [&] { formCreate(*owner); });
    };
    slots_ = std::make_unique<SlotBank>();
    forms.slotBank = slots_.get();
    // The output is chosen before the first sound is made: a JACK server's
    // rate is the mixer's.
    create(audioMidi_, forms.AudioMidi, [](TAudioMidi& f) { f.FormCreate(); });
    create(sequence_, forms.Sequence, [](TSequence& f) { f.FormCreate(); });
    create(mainForm_, forms.MainForm, [](TMainForm& f) { f.FormCreate(); });
    create(kitList_, forms.Kit_List, [](TKit_List& f) { f.FormCreate(); });
    create(form1_, forms.Form1, [](TForm1&) {});
    create(makit_, forms.Makit, [](TMakit& f) { f.FormCreate(); });
    create(introScreen_, forms.IntroScreen, [](TIntroScreen& f) { f.FormCreate(); });
    create(form2_, forms.Form2, [](TForm2&) {});
    create(samples_, forms.Samples, [](TSamples& f) { f.FormCreate(); });
    create(gridColor_, forms.GridColor, [](TGridColor& f) { f.FormCreate(); });
    // Work an earlier run did not save comes back once start-up is done.
    restorePoint_ = std::make_unique<RestorePoint>(forms);
    guarded(dialogs, [&] { restorePoint_->takeBack(); });
}

void Program::endUnasked()
{
    // On the heap: the compiler cannot see that it gives forms.dialogs back.
    const auto unattended = std::make_unique<UnattendedDialogs>(forms);
    if (restorePoint_)
        restorePoint_->keep();
    if (forms.Sequence)
        forms.Sequence->FormClose();
}

} // namespace dt
