#include "ui/ProgramWindows.h"

#include "app/Forms.h"
#include "kits/KitListView.h"
#include "kits/KitMakerView.h"
#include "render/RenderWindowView.h"
#include "samples/ExtraSamplesView.h"
#include "samples/SampleEditorView.h"
#include "ui/GridColorView.h"
#include "ui/IntroScreenView.h"
#include "ui/OptionsView.h"
#include "ui/SequenceView.h"

namespace dt {

ProgramWindows::ProgramWindows(const Forms& forms)
    : main_(std::make_unique<SequenceView>(*forms.Sequence))
{
    companions_.push_back(std::make_unique<SampleEditorView>(*forms.MainForm));
    companions_.push_back(std::make_unique<KitListView>(*forms.Kit_List));
    companions_.push_back(std::make_unique<RenderWindowView>(*forms.Form1));
    companions_.push_back(std::make_unique<KitMakerView>(*forms.Makit));
    companions_.push_back(std::make_unique<IntroScreenView>(*forms.IntroScreen));
    companions_.push_back(std::make_unique<OptionsView>(*forms.Form2));
    companions_.push_back(std::make_unique<ExtraSamplesView>(*forms.Samples));
    companions_.push_back(std::make_unique<GridColorView>(*forms.GridColor));
    // The main window stays above its companions, which dock behind its
    // edges; raise it once they have all been shown.  The intro, when it
    // plays, is above them all.
    QMetaObject::invokeMethod(
        main_.get(),
        [this] {
            main_->raise();
            auto& intro = view<IntroScreenView>();
            if (intro.isVisible())
                intro.raise();
        },
        Qt::QueuedConnection);
}

ProgramWindows::~ProgramWindows()
{
    companions_.clear();
    main_.reset();
}

} // namespace dt
