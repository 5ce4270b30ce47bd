/*
 * Builds the grid colour dialog by hand: two buttons inside a framed panel, OK and Cancel below
 * it, and a preview grid bound to the dialog's StringGrid1. Each button runs its handler on the
 * dialog through guarded, so a failure becomes a message.
 */
#include "ui/GridColorView.h"

#include "app/GridColor.h"
#include "common/HandlerGuard.h"
#include "ui/Bindings.h"
#include "ui/PatternGridView.h"

#include <QFrame>
#include <QPushButton>

namespace dt {

GridColorView::GridColorView(TGridColor& dialog, QWidget* parent) : FormView(dialog, {}, parent)
{
    UserDialogs& dialogs = dialog.dialogs();
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setGeometry(4, 4, 293, 57);
    struct Button {
        const char* caption;
        int left, top;
        QWidget* parent;
        Handler onClick;
    };
    const Button buttons[] = {
        {"Background", 56, 12, panel, [&dialog] { dialog.Button1Click(); }},
        {"Text", 168, 12, panel, [&dialog] { dialog.Button2Click(); }},
        {"OK", 60, 156, this, [&dialog] { dialog.OKClick(); }},
        {"Cancel", 172, 156, this, [&dialog] { dialog.CancelClick(); }},
    };
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.caption), b.parent);
        // All buttons are 75 pixels wide; the ones in the panel are 33 high and the others 25.
        button->setGeometry(b.left, b.top, 75, b.parent == panel ? 33 : 25);
        // The handler is copied, because buttons[] ends with the constructor; dialogs is captured
        // by reference and must outlive the view.
        connect(button, &QPushButton::clicked, this, [&dialogs, onClick = b.onClick] { guarded(dialogs, onClick); });
    }
    // Five columns fit the preview's width whole: 56-pixel cells as in the
    // main grid would cut the last one.
    auto* preview = new PatternGridView(dialog.StringGrid1, 51, 16, this);
    // Five 51-pixel columns, each followed by a 1-pixel gap, take 260 pixels, inside the
    // 261-pixel-wide area.
    preview->setGeometry(20, 64, 261, 85);
    preview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    preview->setFrameShape(QFrame::NoFrame);
}

} // namespace dt
