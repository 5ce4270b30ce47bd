/*
 * Builds the options window from a label, a line edit and an OK button, each bound to the form's
 * control models. Each time the window is shown, the form's FormShow runs through guarded.
 */
#include "ui/OptionsView.h"

#include "app/Options.h"
#include "common/HandlerGuard.h"
#include "ui/Bindings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace dt {

OptionsView::OptionsView(TForm2& form, QWidget* parent) : FormView(form, {}, parent), options_(form)
{
    auto* label = new QLabel(this);
    label->setGeometry(16, 12, 80, 16);
    bindLabel(label, form.Label1);
    // A spin box that takes any typed text, as the options window always has.
    auto* spin = new QLineEdit(this);
    spin->setGeometry(16, 32, 73, 21);
    bindEdit(spin, form.SpinEdit1, form.dialogs());
    auto* ok = new QPushButton(this);
    ok->setGeometry(104, 32, 65, 25);
    bindButton(ok, form.Button1, form.dialogs(), [&form] { form.Button1Click(); });
}

void OptionsView::showEvent(QShowEvent* event)
{
    FormView::showEvent(event);
    // FormShow runs on every showing, not only the first, after the base class has handled the
    // event.
    guarded(options_.dialogs(), [this] { options_.FormShow(); });
}

} // namespace dt
