/*
 * Builds the render window's widgets: two bold 19-pixel labels, bound to the form's Label1 and
 * Label2, with the second placed just after the first. Showing the window runs the form's FormShow
 * through guarded with the form's dialogs.
 */
#include "render/RenderWindowView.h"

#include "common/HandlerGuard.h"
#include "render/RenderWindow.h"
#include "ui/Bindings.h"

#include <QFont>
#include <QLabel>

#include <algorithm>

namespace dt {

namespace {

constexpr int kItemLeft = 136;
constexpr int kGap = 6;

// The label is bound to its model, so a caption set on the form shows here without further calls.
QLabel* boldLabel(QWidget* parent, ButtonModel& model, int left, int top, const char* family, bool italic)
{
    auto* label = new QLabel(parent);
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(19);
    font.setBold(true);
    font.setItalic(italic);
    label->setFont(font);
    label->move(left, top);
    bindLabel(label, model);
    return label;
}

} // namespace

RenderWindowView::RenderWindowView(TForm1& form, QWidget* parent)
    : FormView(form, Qt::CustomizeWindowHint | Qt::WindowTitleHint, parent), form1_(form)
{
    QLabel* adding = boldLabel(this, form1_.Label1, 8, 32, "Times New Roman", false);
    QLabel* item = boldLabel(this, form1_.Label2, kItemLeft, 32, "MS Sans Serif", true);
    // The item's name starts after "Now Adding:", wherever the font that
    // stands in for the caption's ends it.
    auto place = [adding, item] { item->move(std::max(kItemLeft, adding->x() + adding->width() + kGap), item->y()); };
    // For example, if "Now Adding:" sits at x 8 and is 140 wide, the name goes to 154; a narrower
    // caption leaves the name at 136.
    place();
    // The name is placed again whenever Label1 changes, since a new caption can change where the
    // first label ends.
    connect(&form1_.Label1, &ControlModel::changed, item, place);
}

void RenderWindowView::showEvent(QShowEvent* event)
{
    FormView::showEvent(event);
    guarded(form1_.dialogs(), [this] { form1_.FormShow(); });
}

} // namespace dt
