#pragma once

#include "common/ControlModels.h"
#include "common/Forms.h"

#include <QObject>

#include <string>

namespace dt {

// What every window's logic class has: the program's windows, its own
// window model and the dialogs it asks the person through.
class TForm : public QObject {
    Q_OBJECT
public:
    TForm(Forms& forms, const std::string& caption, int width, int height, bool visible, QObject* parent = nullptr);

    Forms& forms;
    WindowModel window;

    UserDialogs& dialogs() const { return *forms.dialogs; }
    // Show and raise the window.
    void Show();
    // Closing a window other than the main one only hides it.
    void Close() { window.setVisible(false); }
};

// Centres a window of the given size on a screen of the given size.
void centreOnScreen(WindowModel& window, int screenWidth, int screenHeight);

} // namespace dt
