#pragma once

#include "common/UserDialogs.h"

#include <exception>
#include <utility>

namespace dt {

// Every event handler is entered through this guard: a failure skips the
// rest of the handler and its text is shown in the standard error box;
// what had already changed stays changed.  No exception reaches Qt.
template <typename Handler> bool guarded(UserDialogs& dialogs, Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const std::exception& error) {
        dialogs.showError(error.what());
    } catch (...) {
        dialogs.showError("Unknown error");
    }
    return false;
}

} // namespace dt
