#pragma once

#include "common/Window.h"

namespace dt {

// The intro screen: plays "Drumtide.avi" at start-up when the file is
// there, and closes after ten seconds or at a key or mouse press.
class TIntroScreen : public TForm {
    Q_OBJECT
public:
    explicit TIntroScreen(Forms& forms, QObject* parent = nullptr);

    static constexpr const char* VideoFile = "Drumtide.avi";
    // The video to play, set when the intro shows; the view plays it.
    std::string VideoPath;
    int TickCount = 0;
    bool TimerEnabled = false;

    void FormCreate();
    void Timer1Timer();
    void OleContainer1KeyDown() { skip(); }
    void OleContainer1MouseDown() { skip(); }
    // The video could not be opened or played.
    void VideoFailed(const std::string& message);

signals:
    void stopRequested();

private:
    void skip();
};

} // namespace dt
