/*
 * Ties a top-level widget to a form's window model. bindWindow drives the caption, place, size and
 * visibility from the model, while closing and moving by the person are passed back to the form.
 */
#include "ui/FormView.h"

#include "common/Window.h"
#include "ui/Bindings.h"

#include <QCloseEvent>

namespace dt {

FormView::FormView(TForm& form, Qt::WindowFlags flags, QWidget* parent)
    : QWidget(parent, flags | Qt::Window), form_(form)
{
    if (form_.window.stayOnTop())
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    bindWindow(this, form_.window);
}

void FormView::closeEvent(QCloseEvent* event)
{
    // Qt never closes the widget itself; the form's Close decides, and any hide comes back through
    // the model's visibility.
    event->ignore();
    form_.Close();
}

void FormView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // The person moved the window: the logic follows.
    form_.window.setPosition(x(), y());
}

} // namespace dt
