/*
 * Catches every exception that escapes Qt's event delivery in notify and shows its text. The text
 * goes to the dialogs given to setDialogs, or else to standard error with the program's name in
 * front. An event that threw counts as not handled.
 */
#include "ui/GuardedApplication.h"

#include "common/UserDialogs.h"

#include <cstdio>
#include <exception>
#include <string>

namespace dt {

namespace {

// Shared by all GuardedApplication objects; null until setDialogs, and setDialogs(nullptr) sends
// failures to standard error again.
UserDialogs* shownIn = nullptr;

void show(const std::string& text)
{
    if (shownIn)
        shownIn->showError(text);
    else
        std::fprintf(stderr, "drumtide: %s\n", text.c_str());
}

} // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv)
{
}

void GuardedApplication::setDialogs(UserDialogs* dialogs)
{
    shownIn = dialogs;
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        show(error.what());
    } catch (...) {
        show("Unknown error");
    }
    return false;
}

} // namespace dt
