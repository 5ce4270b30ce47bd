/*
 * At FormCreate, the intro shows only when the video file is found, with its name matched
 * case-insensitively; otherwise it closes at once. Each Timer1Timer call counts a tick and closes
 * the intro at the tenth. A skip or a video failure turns the count off before closing, so a later
 * tick cannot close it a second time.
 */
#include "app/IntroScreen.h"

#include "common/Files.h"
#include "common/UserDialogs.h"

#include <filesystem>

namespace dt {

TIntroScreen::TIntroScreen(Forms& forms_, QObject* parent) : TForm(forms_, "IntroScreen", 452, 231, false, parent)
{
    window.setStayOnTop(true);
    centreOnScreen(window, forms.screenWidth, forms.screenHeight);
}

void TIntroScreen::FormCreate()
{
    const std::string video = resolveCaseInsensitive(VideoFile);
    std::error_code error;
    if (!std::filesystem::is_regular_file(toFsPath(video), error)) {
        Close();
        return;
    }
    VideoPath = video;
    Show();
    TickCount = 0;
    TimerEnabled = true;
}

void TIntroScreen::Timer1Timer()
{
    if (!TimerEnabled)
        return;
    // Closes on the tenth tick after FormCreate reset the count.
    if (++TickCount >= 10) {
        TimerEnabled = false;
        Close();
    }
}

void TIntroScreen::VideoFailed(const std::string& message)
{
    // Reported once; the intro closes since there is nothing to watch.
    TimerEnabled = false;
    Close();
    dialogs().showError(message);
}

void TIntroScreen::skip()
{
    // The signal goes out before the close, while the view still exists to stop the video.
    emit stopRequested();
    TimerEnabled = false;
    Close();
}

} // namespace dt
