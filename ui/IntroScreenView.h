#pragma once

#include "ui/FormView.h"

#include <QTimer>

class QFrame;
class QMediaPlayer;
class QVideoWidget;

namespace dt {

class TIntroScreen;

// The intro: plays the video on a display area; a key or mouse press on it
// skips the intro, and it closes by itself after ten seconds.
class IntroScreenView : public FormView {
    Q_OBJECT
public:
    explicit IntroScreenView(TIntroScreen& intro, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();

    TIntroScreen& intro_;
    QFrame* panel_ = nullptr;
    QMediaPlayer* player_ = nullptr;
    QVideoWidget* display_ = nullptr;
    QTimer timer_;
    bool failed_ = false;
};

} // namespace dt
