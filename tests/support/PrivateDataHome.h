#pragma once

#include "TempFolder.h"

#include <QByteArray>
#include <QtGlobal>

#include <string>

namespace dt::test {

// The desktop's data folder ($XDG_DATA_HOME, home of the user's trash) set
// to a folder that does not exist yet, for the life of the object, so that
// a test neither sees nor fills the real user's trash.
class PrivateDataHome {
public:
    PrivateDataHome() : path_(root_.file("data/share")) { qputenv("XDG_DATA_HOME", QByteArray::fromStdString(path_)); }
    ~PrivateDataHome() { qunsetenv("XDG_DATA_HOME"); }
    PrivateDataHome(const PrivateDataHome&) = delete;
    PrivateDataHome& operator=(const PrivateDataHome&) = delete;

    // The trash folder, or a path inside it.
    std::string trash(const std::string& name = "") const
    {
        return path_ + "/Trash" + (name.empty() ? "" : "/" + name);
    }

private:
    TempFolder root_;
    std::string path_;
};

} // namespace dt::test
