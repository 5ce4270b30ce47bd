/*
 * Builds the Qt widget for the drawer and forwards its events to the TSamples model. Two labels
 * are bound to Label2 and Label1, a scroll box holds one SlotButton per slot, and mouse handlers
 * on the background drive the slide. Each button sends a click to Select_Sample, a focus gain to
 * Select_number and dropped files to DropFiles, and each of these calls runs through guarded with
 * the form's dialogs. The frameless window is clipped to a rounded rectangle whose top-left
 * matches where the background picture is painted, at (4, 23).
 */
#include "samples/ExtraSamplesView.h"

#include "common/Files.h"
#include "common/HandlerGuard.h"
#include "samples/ExtraSamples.h"
#include "ui/Artwork.h"
#include "ui/Bindings.h"
#include "ui/FileDrops.h"
#include "ui/WindowFont.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QScrollArea>

namespace dt {

namespace {

// The rounded path is flattened into a polygon before it becomes a region, so the corners of the
// mask follow that polygon's points.
QRegion roundedRegion(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

// Any button other than left or right, extra mouse buttons included, maps to Middle.
TSamples::MouseButton buttonOf(Qt::MouseButton button)
{
    return button == Qt::LeftButton ? TSamples::MouseButton::Left
        : button == Qt::RightButton ? TSamples::MouseButton::Right
                                    : TSamples::MouseButton::Middle;
}

// A slot button tells the drawer when it takes the keyboard focus, and
// takes sound files dropped on it.
class SlotButton : public QPushButton {
public:
    SlotButton(QWidget* parent, std::function<void()> onFocus,
               std::function<void(const std::vector<std::string>&)> onDrop)
        : QPushButton(parent), onFocus_(std::move(onFocus)), onDrop_(std::move(onDrop))
    {
        setAcceptDrops(true);
    }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QPushButton::focusInEvent(event);
        onFocus_();
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // A drag is accepted only if droppedFiles finds at least one file in it. Any other drag
        // stays unaccepted, so no drop is offered.
        if (!droppedFiles(event->mimeData()).empty())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        const auto files = droppedFiles(event->mimeData());
        // A drop with no usable files is not accepted, so onDrop_ is never called with an empty
        // list.
        if (files.empty())
            return;
        event->acceptProposedAction();
        onDrop_(files);
    }

private:
    std::function<void()> onFocus_;
    std::function<void(const std::vector<std::string>&)> onDrop_;
};

} // namespace

ExtraSamplesView::ExtraSamplesView(TSamples& samples, QWidget* parent)
    : FormView(samples, Qt::FramelessWindowHint, parent), samples_(samples)
{
    // The mask begins at y 23, the same offset used by the painted background and by the labels'
    // 12 + 23, so the strip above it is not part of the window.
    setMask(roundedRegion(QRectF(4, 23, 118, 321), 10));
    UserDialogs& dialogs = samples.dialogs();
    auto* title = new QLabel(this);
    title->move(20, 12 + 23);
    title->setFont(windowFont(9, true));
    bindLabel(title, samples.Label2);
    auto* number = new QLabel(this);
    number->move(104, 12 + 23);
    number->setFont(windowFont(9, true));
    bindLabel(number, samples.Label1);

    auto* scroll = new QScrollArea(this);
    scroll->setGeometry(16, 24 + 23, 96, 281);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet("QScrollArea { background: #808000; }");
    // The box has no parent until setWidget hands it to the scroll area.
    auto* box = new QWidget;
    box->setStyleSheet("background: #808000;");
    for (int slot = 1; slot <= TSamples::SlotCount; ++slot) {
        // slot is captured by value, so each button keeps its own number. samples and dialogs are
        // captured by reference, so they must outlive the view.
        auto* button = new SlotButton(
            box, [&samples, &dialogs, slot] { guarded(dialogs, [&] { samples.Select_number(slot); }); },
            [&samples, &dialogs, slot](const std::vector<std::string>& files) {
                guarded(dialogs, [&] { samples.DropFiles(slot, fromFsPaths(files)); });
            });
        button->setObjectName(QStringLiteral("Sample%1").arg(slot));
        // Buttons sit in groups of four: slot 5 is at 25 * 4 + 6 * 1 = 106, six pixels lower than
        // it would be without the grouping gap.
        button->setGeometry(17, TSamples::ButtonTop(slot), 60, 24);
        button->setMask(roundedRegion(QRectF(4, 4, 54, 18), 3));
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet("color: red; background: #d4d0c8;");
        button->setFont(windowFont(9));
        bindButton(button, samples.SampleButtons[static_cast<size_t>(slot - 1)], dialogs,
                   [&samples, slot] { samples.Select_Sample(slot); });
        auto* label = new QLabel(QString::number(slot), box);
        label->setFont(windowFont(11, true));
        // Each number sits to the left of its button, which starts at x 17, and 6 pixels below the
        // button's top.
        label->move(1, TSamples::ButtonTop(slot) + 6);
    }
    // The box is tall enough for the last button: ButtonTop(32) = 775 + 42 = 817, plus 30 gives
    // 847. That is well past the scroll area's 281 pixels, so the box scrolls vertically.
    box->resize(80, TSamples::ButtonTop(TSamples::SlotCount) + 30);
    scroll->setWidget(box);
}

void ExtraSamplesView::paintEvent(QPaintEvent*)
{
    QPainter(this).drawPixmap(4, 23, artwork(QStringLiteral("samples-background")));
}

void ExtraSamplesView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Only the picture slides the panel; a press a name, a caption or the
    // scroll box let through must not start a slide.
    if (childAt(at)) {
        // The press is left unaccepted, and the model never sees it.
        event->ignore();
        return;
    }
    // The coordinates are the view's own, so the x that Image1MouseDown stores is relative to the
    // drawer.
    guarded(samples_.dialogs(), [&] { samples_.Image1MouseDown(buttonOf(event->button()), at.x(), at.y()); });
}

void ExtraSamplesView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Moves are forwarded without checking for a child, because TSamples acts on them only after a
    // background left press has set dragging_.
    guarded(samples_.dialogs(), [&] { samples_.Image1MouseMove(at.x(), at.y()); });
}

void ExtraSamplesView::mouseReleaseEvent(QMouseEvent* event)
{
    // Every release that reaches the view goes to Image1MouseUp, which clamps the drawer back into
    // its range.
    guarded(samples_.dialogs(), [&] { samples_.Image1MouseUp(buttonOf(event->button())); });
}

} // namespace dt
