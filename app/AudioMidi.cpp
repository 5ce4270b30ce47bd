/*
 * Runs the "Audio and MIDI" window's settings and owns the JACK client while one plays. FormCreate
 * reads the saved settings and lets a command-line choice override the output for this run; apply
 * then starts JACK when it is chosen, and falls back to the default output when the start fails.
 * While a client plays, two timers on the GUI thread do the rest: watch_ notices a lost server and
 * switches back to the default output, and pads_ republishes the pad kit and follows the server's
 * transport. MIDI input events are queued onto this object's thread before followMidi hands them
 * to the main window. stopJack undoes startJack in reverse order.
 */
#include "app/AudioMidi.h"

#include "app/MidiPads.h"
#include "app/PadPlayer.h"
#include "common/Files.h"
#include "common/UserDialogs.h"
#include "sequencer/Sequencer.h"
#include "sound/jack/JackOutput.h"
#include "sound/mixer/SoundPlatform.h"

#include <chrono>
#include <thread>

namespace dt {

namespace {

// A function-local static, so a choice made by chooseForThisRun before any window exists lasts
// until FormCreate reads it; while it is empty, the saved file decides the output.
std::optional<bool>& commandLineChoice()
{
    static std::optional<bool> choice;
    return choice;
}

// How often the window looks for a JACK server that went away.
constexpr int kWatchMs = 200;
// How often the pads take up a change of the kit, and the server's
// transport is looked at.
constexpr int kPadsMs = 20;
// The longest a closing client waits for its last note-offs to go out.
constexpr std::chrono::milliseconds kLastNotesWait{200};

} // namespace

TAudioMidi::TAudioMidi(Forms& forms_, QObject* parent) : TForm(forms_, "Audio and MIDI", 340, 216, false, parent)
{
    centreOnScreen(window, forms.screenWidth, forms.screenHeight);
    DefaultOutput.setCaption("System default output");
    JackOutputItem.setCaption("JACK (client Drumtide)");
    ConnectSystem.setCaption("Connect to the system's playback ports");
    ChannelLabel.setCaption("MIDI input channel (all, 1-16)");
    OutChannelLabel.setCaption("MIDI output channel (1-16)");
    OkButton.setCaption("OK");
    // Both timers only get their intervals here; startJack starts them and stopJack stops them, so
    // neither ticks while no client plays.
    watch_.setInterval(kWatchMs);
    connect(&watch_, &QTimer::timeout, this, [this] { watchJack(); });
    pads_.setInterval(kPadsMs);
    connect(&pads_, &QTimer::timeout, this, [this] { publishPads(); });
}

TAudioMidi::~TAudioMidi()
{
    // stopJack returns at once when no client plays; otherwise it closes the client and hands the
    // mixer back to the system output.
    stopJack();
}

void TAudioMidi::chooseForThisRun(std::optional<bool> jack)
{
    commandLineChoice() = jack;
}

std::string TAudioMidi::settingsPath() const
{
    return joinPath(folder_, AudioSettings::kFileName);
}

void TAudioMidi::FormCreate()
{
    folder_ = currentFolderText();
    // A missing file gives the defaults of AudioSettings.
    settings_ = readAudioSettings(settingsPath());
    // The command line overrides only the output choice, and only in memory; the file changes only
    // when OK writes it.
    if (commandLineChoice())
        settings_.jack = *commandLineChoice();
    apply();
}

void TAudioMidi::showSettings()
{
    DefaultOutput.setChecked(!settings_.jack);
    JackOutputItem.setChecked(settings_.jack);
    ConnectSystem.setChecked(settings_.connectToSystem);
    Channel.setText(channelText(settings_.padChannel));
    OutChannel.setText(channelText(settings_.outChannel));
    // The status follows the client that really plays, not settings_.jack, although apply clears
    // settings_.jack when a start fails.
    if (jack_)
        Status.setCaption("Playing through JACK as " + jack_->clientName() + ", " + std::to_string(jack_->sampleRate())
                          + " Hz, " + std::to_string(jack_->periodFrames()) + " frames a period");
    else
        Status.setCaption("Playing through the system's default output");
}

// The two output choices are kept exclusive here, because the view turns Qt's own exclusivity off;
// nothing is applied until OK.
void TAudioMidi::DefaultOutputClick()
{
    DefaultOutput.setChecked(true);
    JackOutputItem.setChecked(false);
}

void TAudioMidi::JackOutputClick()
{
    DefaultOutput.setChecked(false);
    JackOutputItem.setChecked(true);
}

void TAudioMidi::ConnectSystemClick()
{
    ConnectSystem.setChecked(!ConnectSystem.checked());
}

void TAudioMidi::OkButtonClick()
{
    // channelFromText gives -1 for bad text and 0 for "all", so the input channel accepts "all".
    const int channel = channelFromText(Channel.text());
    if (channel < 0) {
        dialogs().showError("'" + Channel.text() + "' is not a MIDI channel: type all, or 1 to 16");
        return;
    }
    const int outChannel = channelFromText(OutChannel.text());
    // Rejects 0 as well as -1: "all" reads as 0, and the output needs one channel.
    if (outChannel <= 0) {
        dialogs().showError("'" + OutChannel.text() + "' is not a MIDI output channel: type 1 to 16");
        return;
    }
    settings_.jack = JackOutputItem.checked();
    settings_.connectToSystem = ConnectSystem.checked();
    settings_.padChannel = channel;
    settings_.outChannel = outChannel;
    // The file keeps the chosen output even when apply then fails to start JACK, so the next start
    // tries JACK again.
    writeAudioSettings(settingsPath(), settings_);
    // A running client takes the new output channel at once, without a restart.
    if (jack_)
        jack_->setMidiChannel(outChannel);
    // Choosing the default output closes the client first. apply only starts a client when none
    // plays, so changing the connection box while JACK plays takes effect only after JACK is
    // stopped and started again.
    if (!settings_.jack)
        stopJack();
    apply();
    window.setVisible(false);
}

void TAudioMidi::apply()
{
    // A failed start turns the JACK choice off in memory, so the window shows the default output
    // that really plays.
    if (settings_.jack && !jack_ && !startJack())
        settings_.jack = false;
    showSettings();
}

MidiOutPort* TAudioMidi::midiOut() const
{
    return jack_.get();
}

bool TAudioMidi::startJack()
{
    // The output channel is set before open, so the client's first note already goes to the chosen
    // channel.
    auto client = std::make_unique<JackOutput>();
    client->setMidiChannel(settings_.outChannel);
    if (!client->open()) {
        dialogs().showError("No JACK server answers: Drumtide plays through the system's default output");
        return false;
    }
    // A null mixer stops the start here: the message names the server's rate and leaves JACK for
    // the next start.
    auto mixer = SoundPlatform::pullElsewhere(client->sampleRate());
    if (!mixer) {
        dialogs().showError("The JACK server runs at " + std::to_string(client->sampleRate())
                            + " Hz: Drumtide plays through it from its next start");
        return false;
    }
    // When the start fails, pullHere gives the mixer back to the system output before the client
    // is dropped.
    if (!client->start(mixer, settings_.connectToSystem)) {
        SoundPlatform::pullHere();
        dialogs().showError(client->errorText() + ": Drumtide plays through the system's default output");
        return false;
    }
    // jack_ is set only after open, the mixer handover and start have all succeeded, so a non-null
    // jack_ always means a started client.
    jack_ = std::move(client);
    // Only a change of the server's transport starts or stops playback.
    rolling_ = jack_->transportRolling();
    // The callback copies the event's bytes, size and frame into a queued call, so followMidi runs
    // on this object's thread and never refers to the event itself.
    padPlayer_ = std::make_unique<PadPlayer>(*jack_, [this](const JackOutput::MidiInEvent& event) {
        QMetaObject::invokeMethod(
            this,
            [this, bytes = event.bytes, size = event.size, frame = event.mixerFrame] {
                followMidi(bytes, size, frame);
            },
            Qt::QueuedConnection);
    });
    // Publishing at once lets pads play before the first tick of pads_; SyncMidiOut lets the main
    // window pick up midiOut(), which is now the client.
    publishPads();
    if (forms.Sequence)
        forms.Sequence->SyncMidiOut();
    watch_.start();
    pads_.start();
    return true;
}

void TAudioMidi::stopJack()
{
    if (!jack_)
        return;
    // The timers stop first, so neither one fires while the client is being taken down.
    watch_.stop();
    pads_.stop();
    // The pad player is built on *jack_, so it goes before the client does; clearing
    // padInstruments_ makes the next publish rebuild the kit.
    padPlayer_.reset();
    padInstruments_.clear();
    // Playback lets go of the client first: it sends nothing more there.
    const std::unique_ptr<JackOutput> closing = std::move(jack_);
    if (forms.Sequence)
        forms.Sequence->SyncMidiOut();
    // Nothing keeps sounding on the gear the MIDI output drives: the next
    // periods carry the note-offs and All Notes Off out before the client
    // goes.
    if (!closing->lost() && closing->sendAllNotesOff()) {
        // Waits for two more periods, up to 200 ms, polling every millisecond on the GUI thread.
        // For example, with 1000 periods played it waits until 1002, until the server is lost, or
        // until the time runs out, whichever comes first.
        const uint64_t after = closing->periodsPlayed() + 2;
        const auto giveUp = std::chrono::steady_clock::now() + kLastNotesWait;
        while (closing->periodsPlayed() < after && !closing->lost() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The client closes before pullHere returns the mixer to the system output.
    closing->close();
    SoundPlatform::pullHere();
}

void TAudioMidi::publishPads()
{
    // The transport is looked at on every tick, even when no kit needs publishing.
    followJackTransport();
    if (!padPlayer_ || !forms.Sequence)
        return;
    TSequence& sequence = *forms.Sequence;
    const std::shared_ptr<const PadPlayer::Kit> old = padPlayer_->kit();
    auto voices = sequence.PadVoices(old ? old->voices : nullptr);
    const auto& instruments = sequence.ComboBox1.items();
    // The timer fires every 20 ms, so the kit is rebuilt only when its voices, the input channel,
    // the instrument list or the kit's last index changed.
    if (old && old->voices == voices && old->channelFilter == settings_.padChannel && instruments == padInstruments_
        && sequence.KitLastIndex == padKitLast_)
        return;
    auto kit = std::make_shared<PadPlayer::Kit>();
    kit->voices = std::move(voices);
    kit->channelFilter = settings_.padChannel;
    const music::Kit model = sequence.KitModel();
    // Each note slot gets the instrument that note maps to; notes that map to nothing (index 0)
    // keep the default in their slot.
    for (size_t note = 0; note < kit->notes.size(); ++note) {
        const int index = instrumentForNote(static_cast<int>(note), instruments, sequence.KitLastIndex);
        if (index == 0)
            continue;
        // Each note's cell is resolved at level 1, the loudest.
        const auto cell = music::Cell::fromText(padCellText(instruments, index, sequence.KitLastIndex, 1));
        kit->notes[note] = music::resolveCell(cell, 1, model, music::Lookup::Live);
    }
    // The inputs are remembered for the next tick's comparison before the new kit is handed to the
    // player.
    padInstruments_ = instruments;
    padKitLast_ = sequence.KitLastIndex;
    padPlayer_->publish(std::move(kit));
}

void TAudioMidi::followMidi(const std::array<uint8_t, 3>& bytes, uint8_t size, int64_t mixerFrame)
{
    if (!forms.Sequence)
        return;
    TSequence& sequence = *forms.Sequence;
    // Transport messages come first: they are one byte long, so padNote could never take them for
    // notes.
    switch (transportMessage(bytes.data(), size)) {
    case TransportMessage::Start:
        sequence.FollowStart();
        return;
    case TransportMessage::Stop:
        sequence.FollowStop();
        return;
    case TransportMessage::None:
        break;
    }
    // -1 covers anything that isn't a note-on, a note-on on a filtered-out channel, and a note-on
    // with velocity 0.
    const int note = padNote(bytes.data(), size, settings_.padChannel);
    if (note < 0)
        return;
    const auto& instruments = sequence.ComboBox1.items();
    const int index = instrumentForNote(note, instruments, sequence.KitLastIndex);
    // The level comes from the velocity: velocity 100 gives 10 - 9 x 100 / 127 = 2.91, which
    // rounds to level 3.
    if (index != 0)
        sequence.RecordPad(mixerFrame,
                           padCellText(instruments, index, sequence.KitLastIndex, levelForVelocity(bytes[2])));
}

void TAudioMidi::followJackTransport()
{
    if (!jack_ || !forms.Sequence)
        return;
    const bool rolling = jack_->transportRolling();
    // Only a change counts. startJack seeds rolling_, so a server that is already rolling when the
    // client starts does not start playback.
    if (rolling == rolling_)
        return;
    rolling_ = rolling;
    if (rolling)
        forms.Sequence->FollowStart();
    else
        forms.Sequence->FollowStop();
}

void TAudioMidi::watchJack()
{
    if (!jack_ || !jack_->lost())
        return;
    // The reason is copied before stopJack destroys the client that holds it.
    const std::string reason = jack_->lostReason();
    stopJack();
    settings_.jack = false;
    showSettings();
    if (forms.Sequence)
        forms.Sequence->BitBtn4Click();
    dialogs().showError("The JACK server stopped playing Drumtide" + (reason.empty() ? "" : " (" + reason + ")")
                        + ": playback stopped, and the system's default output plays from now on");
}

} // namespace dt
