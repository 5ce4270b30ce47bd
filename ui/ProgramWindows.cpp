#include "ui/ProgramWindows.h"

#include "common/Forms.h"
#include "kits/KitListView.h"
#include "kits/KitMakerView.h"
#include "render/RenderWindowView.h"
#include "samples/ExtraSamplesView.h"
#include "samples/SampleEditorView.h"
#include "sequencer/Sequencer.h"
#include "ui/GridColorView.h"
#include "ui/IntroScreenView.h"
#include "ui/OptionsView.h"
#include "ui/SequenceView.h"
#include "ui/WindowFont.h"

#include <QApplication>
#include <QTimer>

namespace dt {

namespace {

// Every window and dialog of the program speaks in the window font; set
// before the first view is made.
const Forms& withWindowFont(const Forms& forms)
{
    QApplication::setFont(windowFont());
    return forms;
}

// Each action of the person (a click, a key, a drop) ends one step of the
// edit history, once Qt has delivered it.
class ActionWatch : public QObject {
public:
    explicit ActionWatch(EditHistory& history) : history_(history)
    {
        history_.holding = [] { return QGuiApplication::mouseButtons() != Qt::NoButton; };
        history_.rebase();
        qApp->installEventFilter(this);
    }
    ~ActionWatch() override { history_.holding = nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::Drop:
        case QEvent::Wheel:
            if (watched->isWidgetType() && !pending_) {
                pending_ = true;
                QTimer::singleShot(0, this, [this] {
                    pending_ = false;
                    history_.settle();
                });
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    EditHistory& history_;
    bool pending_ = false;
};

} // namespace

ProgramWindows::ProgramWindows(const Forms& forms)
    : main_(std::make_unique<SequenceView>(*withWindowFont(forms).Sequence))
{
    companions_.push_back(std::make_unique<SampleEditorView>(*forms.MainForm));
    companions_.push_back(std::make_unique<KitListView>(*forms.Kit_List));
    companions_.push_back(std::make_unique<RenderWindowView>(*forms.Form1));
    companions_.push_back(std::make_unique<KitMakerView>(*forms.Makit));
    companions_.push_back(std::make_unique<IntroScreenView>(*forms.IntroScreen));
    companions_.push_back(std::make_unique<OptionsView>(*forms.Form2));
    companions_.push_back(std::make_unique<ExtraSamplesView>(*forms.Samples));
    companions_.push_back(std::make_unique<GridColorView>(*forms.GridColor));
    actionWatch_ = std::make_unique<ActionWatch>(forms.Sequence->History);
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
    actionWatch_.reset();
    companions_.clear();
    main_.reset();
}

} // namespace dt
