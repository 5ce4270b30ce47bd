#include "ui/IntroScreenView.h"

#include "app/IntroScreen.h"
#include "common/Files.h"
#include "common/HandlerGuard.h"

#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>

namespace dt {

IntroScreenView::IntroScreenView(TIntroScreen& intro, QWidget* parent)
    : FormView(intro, Qt::FramelessWindowHint, parent), intro_(intro)
{
    panel_ = new QFrame(this);
    panel_->setGeometry(0, 8, 453, 225);
    panel_->setFrameShape(QFrame::Panel);
    installEventFilter(this);
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, [this] {
        guarded(intro_.dialogs(), [this] { intro_.Timer1Timer(); });
        if (!intro_.TimerEnabled)
            timer_.stop();
    });
    // The media player and its video surface load the multimedia back end,
    // which costs start-up time and memory: they are made only when there
    // is a video to play.
    if (!intro_.VideoPath.empty())
        QMetaObject::invokeMethod(
            this, [this] { start(); }, Qt::QueuedConnection);
}

void IntroScreenView::start()
{
    display_ = new QVideoWidget(panel_);
    display_->setGeometry(8, 8, 436, 210);
    display_->installEventFilter(this);
    display_->show();
    player_ = new QMediaPlayer(this);
    player_->setVideoOutput(display_);
    connect(&intro_, &TIntroScreen::stopRequested, player_, &QMediaPlayer::stop);
    connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
        // Reported once; the intro then closes.
        if (failed_)
            return;
        failed_ = true;
        timer_.stop();
        player_->stop();
        intro_.VideoFailed(text.isEmpty() ? std::string("The intro video cannot be played")
                                          : text.toLocal8Bit().toStdString());
    });
    player_->setSource(QUrl::fromLocalFile(QFile::decodeName(toFsPath(intro_.VideoPath).c_str())));
    player_->play();
    timer_.start();
}

bool IntroScreenView::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    // While the intro shows, every key skips it, the program's shortcuts
    // (which work from every window) too.
    if (intro_.window.visible() && type == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (intro_.window.visible() && (type == QEvent::KeyPress || type == QEvent::MouseButtonPress)) {
        timer_.stop();
        guarded(intro_.dialogs(), [this] { intro_.OleContainer1KeyDown(); });
        return true;
    }
    return FormView::eventFilter(watched, event);
}

} // namespace dt
