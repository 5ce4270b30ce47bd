#pragma once

#include <QString>

#include <functional>
#include <string>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QWidget;

namespace dt {

class ButtonModel;
class EditModel;
class ListBoxModel;
class ListModel;
class SpinModel;
class UserDialogs;
class WindowModel;

// Views keep their widgets in step with the core's control models and send
// the person's actions to the window's handlers, each run through the
// handler guard so no failure reaches Qt.
using Handler = std::function<void()>;

QString latin1(const std::string& text);
std::string toLatin1OrEmpty(const QString& text, bool* ok = nullptr);

void bindWindow(QWidget* widget, WindowModel& model);
void bindButton(QAbstractButton* button, ButtonModel& model, UserDialogs& dialogs, const Handler& onClick);
void bindLabel(QLabel* label, ButtonModel& model);
void bindList(QListWidget* list, ListBoxModel& model, bool checkable = false);
void bindCombo(QComboBox* combo, ListModel& model, UserDialogs& dialogs, const Handler& onChange);
void bindEdit(QLineEdit* edit, EditModel& model, UserDialogs& dialogs);
void bindSpin(QSpinBox* spin, SpinModel& model);

} // namespace dt
