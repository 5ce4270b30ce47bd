/*
 * Builds the sample editor's window from widgets bound to the TMainForm controls: File and Option
 * menus, the pitch caption and semitone arrows, the pitch slider, the volume and pan knobs, OK,
 * Play and the slot number. Every position is shifted down by the menu bar's height, and the
 * form's size grows by that same height. Model changes reach the widgets through
 * ControlModel::changed, while the person's actions reach the editor through guarded with the
 * form's dialogs. Each show calls FormShow, which moves the window onto the main window's top-left
 * corner.
 */
#include "samples/SampleEditorView.h"

#include "common/HandlerGuard.h"
#include "controls/BJKnobView.h"
#include "samples/SampleEditor.h"
#include "ui/Artwork.h"
#include "ui/Bindings.h"
#include "ui/RoundButton.h"
#include "ui/WindowFont.h"

#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRegion>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <functional>

namespace dt {

namespace {

// Pixels between the pitch bar's caption and the window's right edge.
constexpr int kPitchCaptionRight = 4;

// A picture that acts as a button. A left press swaps in a disabled-mode copy of the picture, and
// the click fires only if the left button is released inside the picture.
class ArrowPicture : public QLabel {
public:
    ArrowPicture(const QString& picture, QWidget* parent, std::function<void()> onClick)
        : QLabel(parent), raised_(artwork(picture)), onClick_(std::move(onClick))
    {
        // QIcon's Disabled mode derives the pressed look from the same picture, so one artwork
        // serves both states.
        pressed_ = QIcon(raised_).pixmap(raised_.size(), QIcon::Disabled);
        setPixmap(raised_);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            setPixmap(pressed_);
        // The press is accepted for every button, so the matching release comes back to this
        // widget.
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const bool inside = rect().contains(event->position().toPoint());
        if (event->button() == Qt::LeftButton && inside)
            onClick_();
        // The raised picture comes back on any release, whether inside or outside.
        setPixmap(raised_);
    }

private:
    QPixmap raised_;
    QPixmap pressed_;
    std::function<void()> onClick_;
};

} // namespace

SampleEditorView::SampleEditorView(TMainForm& editor, QWidget* parent)
    : FormView(editor, Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint, parent),
      editor_(editor)
{
    UserDialogs& dialogs = editor.dialogs();
    // run wraps a handler so that it runs through guarded with this form's dialogs. dialogs is
    // captured by reference, so it must outlive the connections.
    auto run = [&dialogs](const Handler& handler) { return [&dialogs, handler] { guarded(dialogs, handler); }; };

    auto* menuBar = new QMenuBar(this);
    QMenu* file = menuBar->addMenu("&File");
    connect(file->addAction("&Open"), &QAction::triggered, this, run([&editor] { editor.FileOpenClick(); }));
    connect(file->addAction("&Close"), &QAction::triggered, this, run([&editor] { editor.FileCloseClick(); }));
    file->addSeparator();
    connect(file->addAction("E&xit"), &QAction::triggered, this, run([&editor] { editor.FileEndClick(); }));
    QMenu* option = menuBar->addMenu("&Option");
    QAction* globalFocus = option->addAction("&GlobalFocus");
    globalFocus->setCheckable(true);
    // The menu item shows GlobalFocusItem's state instead of keeping a state of its own.
    auto showFocus = [globalFocus, &editor] { globalFocus->setChecked(editor.GlobalFocusItem.checked()); };
    showFocus();
    connect(&editor.GlobalFocusItem, &ControlModel::changed, globalFocus, showFocus);
    connect(globalFocus, &QAction::triggered, this, [&editor, &dialogs, showFocus] {
        guarded(dialogs, [&editor] { editor.GlobalFocusItemClick(); });
        // The check is read back from the model, which GlobalFocusItemClick has already flipped.
        // This replaces the toggle that QAction applied by itself.
        showFocus();
    });
    const int top = menuBar->sizeHint().height();
    menuBar->setGeometry(0, 0, 233, top);
    // The 122-pixel content keeps its size, and the window grows by the menu bar's height.
    editor.window.setSize(233, 122 + top);

    // place moves every y down by the menu bar's height.
    auto place = [this, top](QWidget* widget, int left, int y, int width, int height) {
        widget->setGeometry(left, top + y, width, height);
    };
    // Captions take the size of their text (bindLabel and caption() fit
    // them), so none is cut.
    auto caption = [this, top](const char* text, int left, int y) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        label->move(left, top + y);
        label->adjustSize();
        return label;
    };
    auto* pitch = new QLabel(this);
    pitch->move(4, top + 4);
    bindLabel(pitch, editor.Label1);
    // The semitone arrows are pictures; while one is held down its plain
    // copy shows in its place, the look of a pressed key.
    auto* down = new ArrowPicture(QStringLiteral("arrow-down"), this, run([&editor] { editor.Image1Click(); }));
    down->setObjectName("Image1");
    place(down, 96, 8, 13, 13);
    auto* up = new ArrowPicture(QStringLiteral("arrow-up"), this, run([&editor] { editor.Image2Click(); }));
    up->setObjectName("Image2");
    place(up, 116, 8, 17, 13);

    auto* frequency = new QSlider(Qt::Horizontal, this);
    frequency->setObjectName("FrequencyTrackBar");
    place(frequency, 0, 20, 209, 21);
    // A click on the groove moves the bar by 1100 Hz.
    frequency->setPageStep(1100);
    // Line step 0: arrow keys on the bar do not retune the slot.
    frequency->setSingleStep(0);
    frequency->setTickPosition(QSlider::TicksBelow);
    auto showFrequency = [frequency, &editor] {
        // Signals are blocked while the model is copied in, so setting the range or the value does
        // not come back through valueChanged into userMoved.
        const QSignalBlocker blocker(frequency);
        // The range is set before the value, so a position above the old top is not clamped to it.
        frequency->setRange(editor.FrequencyTrackBar.minimum(), editor.FrequencyTrackBar.maximum());
        frequency->setValue(editor.FrequencyTrackBar.position());
        frequency->setEnabled(editor.FrequencyTrackBar.enabled());
    };
    showFrequency();
    connect(&editor.FrequencyTrackBar, &ControlModel::changed, frequency, showFrequency);
    connect(frequency, &QSlider::valueChanged, this,
            [&editor, &dialogs](int value) { guarded(dialogs, [&] { editor.FrequencyTrackBar.userMoved(value); }); });
    // The bar takes the window's width: its caption sits above its right
    // end, clear of the semitone arrows.
    QLabel* pitchCaption = caption("Pitch", 0, 4);
    // The caption is right-aligned to the menu bar: a 25-pixel caption goes to x = 233 - 4 - 25 =
    // 204.
    pitchCaption->move(menuBar->width() - kPitchCaptionRight - pitchCaption->width(), pitchCaption->y());

    auto* volume = new BJKnobView(&editor.VolumeTrackBar, this);
    volume->setObjectName("VolumeTrackBar");
    place(volume, 48, 48, 33, 33);
    caption("Volume", 84, 56);
    auto* pan = new BJKnobView(&editor.PanTrackBar, this);
    pan->setObjectName("PanTrackBar");
    place(pan, 140, 48, 33, 33);
    caption("Pan", 180, 56);

    auto* ok = new QToolButton(this);
    place(ok, 12, 88, 41, 21);
    bindButton(ok, editor.Button1, dialogs, [&editor] { editor.Button1Click(); });
    auto* play = new RoundButton(QStringLiteral("glyph-play-sound"), editor.PlayButton, this);
    play->setObjectName("PlayButton");
    place(play, 60, 84, 37, 37);
    bindButton(play, editor.PlayButton, dialogs, [&editor] { editor.PlayButtonClick(); });
    caption("Sample", 136, 92);
    auto* number = new QLabel(this);
    number->setStyleSheet("color: red;");
    number->setFont(windowFont(16, true));
    number->move(180, top + 88);
    bindLabel(number, editor.Label3);
}

void SampleEditorView::showEvent(QShowEvent* event)
{
    FormView::showEvent(event);
    // The base show runs first; FormShow then places the window over the main window on every
    // show, not only the first.
    guarded(editor_.dialogs(), [this] { editor_.FormShow(); });
}

} // namespace dt
