/*
 * Builds the "Audio and MIDI" window's widgets at fixed positions and binds each one to its model
 * in TAudioMidi. Clicks go to the form's handlers, edits fill the form's edit models, and the
 * check marks always show the models' state, whatever Qt itself did on the click.
 */
#include "app/AudioMidiView.h"

#include "app/AudioMidi.h"
#include "ui/Bindings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace dt {

namespace {

// The button shows the model's check mark, whatever the click did to it.
void bindCheck(QAbstractButton* button, ButtonModel& model, UserDialogs& dialogs, const Handler& onClick)
{
    // With auto-exclusivity on, Qt would uncheck the other radio button on its own; the form's
    // click handlers set both models instead.
    button->setAutoExclusive(false);
    bindButton(button, model, dialogs, onClick);
    // Runs when the model changes and on every click, so a click the handler did not turn into a
    // model change is undone on screen.
    auto apply = [button, &model] { button->setChecked(model.checked()); };
    apply();
    QObject::connect(&model, &ControlModel::changed, button, apply);
    QObject::connect(button, &QAbstractButton::clicked, button, apply);
    // A click lands on the mark or its caption only.
    button->adjustSize();
}

} // namespace

AudioMidiView::AudioMidiView(TAudioMidi& form, QWidget* parent) : FormView(form, {}, parent)
{
    auto* system = new QRadioButton(this);
    system->setObjectName("DefaultOutput");
    system->setGeometry(16, 12, 300, 20);
    bindCheck(system, form.DefaultOutput, form.dialogs(), [&form] { form.DefaultOutputClick(); });
    auto* jack = new QRadioButton(this);
    jack->setObjectName("JackOutputItem");
    jack->setGeometry(16, 36, 300, 20);
    bindCheck(jack, form.JackOutputItem, form.dialogs(), [&form] { form.JackOutputClick(); });
    auto* connectSystem = new QCheckBox(this);
    connectSystem->setObjectName("ConnectSystem");
    // Indented under the two output choices, since it only matters for JACK.
    connectSystem->setGeometry(36, 60, 290, 20);
    bindCheck(connectSystem, form.ConnectSystem, form.dialogs(), [&form] { form.ConnectSystemClick(); });
    auto* channelLabel = new QLabel(this);
    channelLabel->setGeometry(16, 92, 200, 16);
    bindLabel(channelLabel, form.ChannelLabel);
    auto* channel = new QLineEdit(this);
    channel->setObjectName("Channel");
    channel->setGeometry(230, 88, 50, 21);
    // The text is not checked as it is typed; OkButtonClick rejects a bad channel.
    bindEdit(channel, form.Channel, form.dialogs());
    auto* outChannelLabel = new QLabel(this);
    outChannelLabel->setGeometry(16, 118, 200, 16);
    bindLabel(outChannelLabel, form.OutChannelLabel);
    auto* outChannel = new QLineEdit(this);
    outChannel->setObjectName("OutChannel");
    outChannel->setGeometry(230, 114, 50, 21);
    bindEdit(outChannel, form.OutChannel, form.dialogs());
    auto* status = new QLabel(this);
    status->setObjectName("Status");
    // Two lines: "Playing through JACK as Drumtide-01, 192000 Hz, 4096
    // frames a period" is wider than the window.
    status->setGeometry(16, 140, 310, 34);
    // Word wrap lets the long JACK status wrap onto the label's second line.
    status->setWordWrap(true);
    bindLabel(status, form.Status);
    auto* ok = new QPushButton(this);
    ok->setObjectName("OkButton");
    ok->setGeometry(258, 180, 65, 25);
    bindButton(ok, form.OkButton, form.dialogs(), [&form] { form.OkButtonClick(); });
}

} // namespace dt
