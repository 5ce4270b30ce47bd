#include "render/RenderWindowView.h"

#include "common/HandlerGuard.h"
#include "render/RenderWindow.h"
#include "ui/Bindings.h"

#include <QFont>
#include <QLabel>

namespace dt {

namespace {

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
    boldLabel(this, form1_.Label1, 8, 32, "Times New Roman", false);
    boldLabel(this, form1_.Label2, 136, 32, "MS Sans Serif", true);
}

void RenderWindowView::showEvent(QShowEvent* event)
{
    FormView::showEvent(event);
    guarded(form1_.dialogs(), [this] { form1_.FormShow(); });
}

} // namespace dt
