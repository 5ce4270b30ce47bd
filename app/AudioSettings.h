#pragma once

#include <string>

namespace dt {

// Where the sound goes, kept in the working folder's AudioMidi.dat (a file
// of its own: Panning.dat's lines are fixed).  One "name=value" line each;
// a missing file, line or value keeps the default.
struct AudioSettings {
    static constexpr const char* kFileName = "AudioMidi.dat";
    // MIDI channels 1 ... 16; kAllChannels takes notes from any.
    static constexpr int kAllChannels = 0;
    static constexpr int kDrumChannel = 10;

    bool jack = false;             // false: the system's default output
    bool connectToSystem = true;   // JACK's audio ports to the playback ports
    int padChannel = kDrumChannel; // the MIDI input's channel filter
    int outChannel = kDrumChannel; // the MIDI output's notes, 1 ... 16
};

AudioSettings readAudioSettings(const std::string& path);
void writeAudioSettings(const std::string& path, const AudioSettings& settings);

// "all" or a channel 1 ... 16, as the window shows and reads it; -1 for
// any other text.
int channelFromText(const std::string& text);
std::string channelText(int channel);

} // namespace dt
