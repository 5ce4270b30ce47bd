#pragma once

#include <QWidget>

namespace dt {

class TForm;

// A top-level window bound to a window's logic: caption, place, size,
// visibility.  Closing it only hides it, as every window but the main one.
class FormView : public QWidget {
    Q_OBJECT
public:
    explicit FormView(TForm& form, Qt::WindowFlags flags = {}, QWidget* parent = nullptr);

    TForm& form() const { return form_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    TForm& form_;
};

} // namespace dt
