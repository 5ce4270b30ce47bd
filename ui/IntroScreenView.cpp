#include "ui/IntroScreenView.h"

#include "app/IntroScreen.h"
#include "common/HandlerGuard.h"

#include <QEvent>
#include <QFrame>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>

namespace dt {

IntroScreenView::IntroScreenView(TIntroScreen& intro, QWidget* parent)
    : FormView(intro, Qt::FramelessWindowHint, parent), intro_(intro)
{
    auto* panel = new QFrame(this);
    panel->setGeometry(0, 8, 453, 225);
    panel->setFrameShape(QFrame::Panel);
    display_ = new QVideoWidget(panel);
    display_->setGeometry(8, 8, 436, 210);
    display_->installEventFilter(this);
    installEventFilter(this);
    player_ = new QMediaPlayer(this);
    player_->setVideoOutput(display_);
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, [this] {
        guarded(intro_.dialogs(), [this] { intro_.Timer1Timer(); });
        if (!intro_.TimerEnabled)
            timer_.stop();
    });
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
    if (!intro_.VideoPath.empty())
        QMetaObject::invokeMethod(this, [this] { start(); }, Qt::QueuedConnection);
}

void IntroScreenView::start()
{
    player_->setSource(QUrl::fromLocalFile(QString::fromLocal8Bit(intro_.VideoPath.c_str())));
    player_->play();
    timer_.start();
}

bool IntroScreenView::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (intro_.window.visible() && (type == QEvent::KeyPress || type == QEvent::MouseButtonPress)) {
        timer_.stop();
        guarded(intro_.dialogs(), [this] { intro_.OleContainer1KeyDown(); });
        return true;
    }
    return FormView::eventFilter(watched, event);
}

} // namespace dt
