#pragma once

#include "app/AudioSettings.h"
#include "common/Window.h"

#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dt {

class JackOutput;
class PadPlayer;
class MidiOutPort;

// The "Audio and MIDI" window (Setup > "Audio and MIDI..."): where the
// sound goes, the system's default output or the JACK client "Drumtide",
// the MIDI input's channel, and the channel of the notes the MIDI output
// sends.  It owns the JACK client while one plays.
//
// Created before the main window, so that a JACK server's rate is the
// mixer's from the first sound on.  A choice made here is kept in
// AudioMidi.dat; --audio chooses for one run only.
//
// Pads: a note-on from the JACK client's MIDI input on the chosen channel
// plays what MidiPads.h says, kPadDelayPeriods after the event's own frame
// on the mixer's output, from a thread of its own (PadPlayer.h), so that
// the GUI thread's delay does not move it; the main window then records it
// while a take runs.  MIDI Start, Continue and Stop, and the server's
// transport starting to roll or stopping, go to the main window's Follow
// transport.
class TAudioMidi : public TForm {
    Q_OBJECT
public:
    explicit TAudioMidi(Forms& forms, QObject* parent = nullptr);
    ~TAudioMidi() override;

    // What drumtide --audio=jack|default chose, for the runs that follow.
    static void chooseForThisRun(std::optional<bool> jack);

    ButtonModel DefaultOutput;  // "System default output"
    ButtonModel JackOutputItem; // "JACK (client Drumtide)"
    ButtonModel ConnectSystem;  // "Connect to the system's playback ports"
    LabelModel ChannelLabel;    // "MIDI input channel (all, 1-16)"
    EditModel Channel;
    LabelModel OutChannelLabel; // "MIDI output channel (1-16)"
    EditModel OutChannel;
    LabelModel Status;
    ButtonModel OkButton; // "OK"

    void FormCreate();
    void DefaultOutputClick();
    void JackOutputClick();
    void ConnectSystemClick();
    void OkButtonClick();

    // Whether the JACK client plays the program now.
    bool jackPlaying() const { return jack_ != nullptr; }
    // The JACK client's MIDI output while one plays, else null.
    MidiOutPort* midiOut() const;
    const AudioSettings& settings() const { return settings_; }

private:
    void showSettings();
    void apply();
    bool startJack();
    void publishPads();
    void followMidi(const std::array<uint8_t, 3>& bytes, uint8_t size, int64_t mixerFrame);
    void followJackTransport();
    void stopJack();
    void watchJack();
    std::string settingsPath() const;

    AudioSettings settings_;
    std::string folder_;
    std::unique_ptr<JackOutput> jack_;
    QTimer watch_;
    std::unique_ptr<PadPlayer> padPlayer_;
    QTimer pads_;
    std::vector<std::string> padInstruments_;
    int padKitLast_ = -1;
    bool rolling_ = false;
};

} // namespace dt
