/*
 * Shows a TKit_List as a frameless Qt panel. The mask cuts the window to a rounded rectangle below
 * the caption bar, the background is the kitlist-background artwork, and a scroll area holds one
 * clickable label per entry in Labels. rebuild runs at construction and on each labelsRebuilt,
 * replacing the scroll area's contents. A label's left click calls SelectInstrument, and each
 * label repaints when its model's colour changes. Presses on the bare background, moves and
 * releases go to the Image1 mouse handlers, each call run through guarded with the form's dialogs.
 */
#include "kits/KitListView.h"

#include "common/HandlerGuard.h"
#include "kits/KitList.h"
#include "ui/Artwork.h"
#include "ui/Bindings.h"
#include "ui/Colors.h"
#include "ui/WindowFont.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScrollArea>

namespace dt {

namespace {

// Any button other than left or right, including none, maps to Middle, so Image1MouseUp clears
// dragging_ only on a left release.
TKit_List::MouseButton buttonOf(Qt::MouseButton button)
{
    return button == Qt::LeftButton ? TKit_List::MouseButton::Left
        : button == Qt::RightButton ? TKit_List::MouseButton::Right
                                    : TKit_List::MouseButton::Middle;
}

// An instrument label: clicking it picks the instrument.
class InstrumentLabel : public QLabel {
public:
    InstrumentLabel(QWidget* parent, std::function<void()> onClick) : QLabel(parent), onClick_(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
        setAutoFillBackground(true);
    }

protected:
    // Accepting the press keeps it from reaching the panel, which would start a slide. The click
    // fires on release, and only when the release lands inside the label, so dragging off a name
    // cancels it.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onClick_();
    }

private:
    std::function<void()> onClick_;
};

} // namespace

QRegion kitListShape()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 22, 110, 321), 10, 10);
    return QRegion(path.toFillPolygon().toPolygon());
}

KitListView::KitListView(TKit_List& kitList, QWidget* parent)
    : FormView(kitList, Qt::FramelessWindowHint, parent), kitList_(kitList)
{
    setMask(kitListShape());
    scroll_ = new QScrollArea(this);
    // The list starts clear of the main window's edge, which covers the
    // panel's first pixels where it docks.
    scroll_->setGeometry(16, 8 + 22, 77, 301);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(&kitList_, &TKit_List::labelsRebuilt, this, &KitListView::rebuild);
    rebuild();
}

void KitListView::rebuild()
{
    auto* box = new QWidget;
    int bottom = 0;
    UserDialogs& dialogs = kitList_.dialogs();
    for (size_t k = 0; k < kitList_.Labels.size(); ++k) {
        const int tag = static_cast<int>(k);
        auto* label = new InstrumentLabel(
            box, [this, &dialogs, tag] { guarded(dialogs, [this, tag] { kitList_.SelectInstrument(tag); }); });
        QFont font = windowFont(11, true);
        font.setItalic(true);
        label->setFont(font);
        LabelModel& model = *kitList_.Labels[k];
        // A negative colour means unselected, and the label takes the box's own window colour.
        // SelectInstrument sets -1 on every label and then Red on one, so only the chosen label is
        // highlighted.
        auto paintColour = [label, &model] {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
            palette.setColor(QPalette::Window,
                             model.color() < 0 ? label->parentWidget()->palette().color(QPalette::Window)
                                               : colorFromValue(model.color()));
            label->setPalette(palette);
        };
        paintColour();
        connect(&model, &ControlModel::changed, label, paintColour);
        label->move(2, TKit_List::LabelTop(tag));
        bindLabel(label, model);
        bottom = label->geometry().bottom();
    }
    // The box is sized to the last label's bottom plus a margin, so the scroll range covers the
    // labels exactly. With no labels it is 4 pixels tall.
    box->resize(75, bottom + 4);
    scroll_->setWidget(box);
}

void KitListView::paintEvent(QPaintEvent*)
{
    // The frame's caption bar is cut away: the picture starts below it.
    QPainter(this).drawPixmap(0, 22, artwork(QStringLiteral("kitlist-background")));
}

void KitListView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Only the picture slides the panel; a press a name, a caption or the
    // scroll box let through must not start a slide.
    if (childAt(at)) {
        event->ignore();
        return;
    }
    guarded(kitList_.dialogs(), [&] { kitList_.Image1MouseDown(buttonOf(event->button()), at.x(), at.y()); });
}

void KitListView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    guarded(kitList_.dialogs(), [&] { kitList_.Image1MouseMove(at.x(), at.y()); });
}

void KitListView::mouseReleaseEvent(QMouseEvent* event)
{
    guarded(kitList_.dialogs(), [&] { kitList_.Image1MouseUp(buttonOf(event->button())); });
}

} // namespace dt
