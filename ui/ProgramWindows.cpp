#include "ui/ProgramWindows.h"

#include "app/AudioMidiView.h"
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
#include <QEvent>
#include <QTimer>

namespace dt {

namespace {

// Every window and dialog of the program speaks in the window font; set
// before the first view is made.
const Forms& withWindowFont(const Forms& forms)
{
    awaitFontConfiguration();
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

// Calls back once, after the first frame of the watched window has been
// painted and handed to the screen, or a moment after it shows if the
// window system never asks it to paint (a window wholly covered).
class FirstFrame : public QObject {
public:
    FirstFrame(QWidget& window, std::function<void()> then) : then_(std::move(then))
    {
        fallback_.setSingleShot(true);
        connect(&fallback_, &QTimer::timeout, this, [this, &window] { done(&window); });
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !fallback_.isActive()) {
            fallback_.start(kLongestWait);
        } else if (event->type() == QEvent::Paint) {
            // Queued, so it runs once the paint is done and flushed.
            QMetaObject::invokeMethod(
                this, [this, watched] { done(watched); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    static constexpr int kLongestWait = 500; // milliseconds

    void done(QObject* watched)
    {
        if (!then_)
            return;
        watched->removeEventFilter(this);
        fallback_.stop();
        auto then = std::move(then_);
        then_ = nullptr;
        then();
    }

    std::function<void()> then_;
    QTimer fallback_;
};

} // namespace

ProgramWindows::ProgramWindows(const Forms& forms)
    : forms_(forms), main_(std::make_unique<SequenceView>(*withWindowFont(forms).Sequence))
{
    actionWatch_ = std::make_unique<ActionWatch>(forms.Sequence->History);
    firstFrame_ = std::make_unique<FirstFrame>(*main_, [this] { makeCompanions(); });
}

const std::vector<std::unique_ptr<QWidget>>& ProgramWindows::companions()
{
    makeCompanions();
    return companions_;
}

void ProgramWindows::whenShown(std::function<void()> then)
{
    if (!companionsMade_)
        whenShown_.push_back(std::move(then));
    else
        QMetaObject::invokeMethod(main_.get(), std::move(then), Qt::QueuedConnection);
}

void ProgramWindows::makeCompanions()
{
    if (companionsMade_)
        return;
    companionsMade_ = true;
    const Forms& forms = forms_;
    companions_.push_back(std::make_unique<SampleEditorView>(*forms.MainForm));
    companions_.push_back(std::make_unique<KitListView>(*forms.Kit_List));
    companions_.push_back(std::make_unique<RenderWindowView>(*forms.Form1));
    companions_.push_back(std::make_unique<KitMakerView>(*forms.Makit));
    companions_.push_back(std::make_unique<IntroScreenView>(*forms.IntroScreen));
    companions_.push_back(std::make_unique<OptionsView>(*forms.Form2));
    companions_.push_back(std::make_unique<ExtraSamplesView>(*forms.Samples));
    companions_.push_back(std::make_unique<GridColorView>(*forms.GridColor));
    if (forms.AudioMidi)
        companions_.push_back(std::make_unique<AudioMidiView>(*forms.AudioMidi));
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
    for (auto& then : whenShown_)
        QMetaObject::invokeMethod(main_.get(), std::move(then), Qt::QueuedConnection);
    whenShown_.clear();
}

ProgramWindows::~ProgramWindows()
{
    firstFrame_.reset();
    actionWatch_.reset();
    companions_.clear();
    main_.reset();
}

} // namespace dt
