#pragma once

#include "common/UserDialogs.h"

#include <QString>

class QWidget;

namespace dt {

// The person's side of UserDialogs: Qt message boxes and file and colour
// dialogs.  Texts cross here between the program's Latin-1 and Qt.
class QtDialogs : public UserDialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) { }
    void setParent(QWidget* parent) { parent_ = parent; }

    Answer message(const std::string& text, const std::string& caption, Buttons buttons) override;
    void showError(const std::string& text) override;
    std::optional<std::string> openFile(const FileRequest& request) override;
    std::optional<std::string> saveFile(const FileRequest& request) override;
    std::optional<int> chooseColor(int initial) override;
    std::optional<std::string> chooseFolder(const FolderRequest& request) override;

private:
    std::optional<std::string> chosenPath(const QString& path);

    QWidget* parent_;
};

// "Wave (*.wav)|*.wav|All files (*.*)|*.*" -> "Wave (*.wav);;All files (*.*)".
QString toQtFilter(const std::string& filter);

} // namespace dt
