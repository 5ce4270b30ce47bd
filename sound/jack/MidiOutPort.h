#pragma once

#include <cstdint>

namespace dt {

// Where live playback sends its notes and clock besides the mixer: the JACK
// client's MIDI output, or a test's recorder.  Frames are the mixer's
// output frames, as SoundMixer::framesRendered() counts them, so a note
// goes out on the frame its hit is heard.
//
// One caller at a time (the transport calls under its lock), in frame
// order, ahead of the output; allNotesOff() from any thread.
class MidiOutPort {
public:
    virtual ~MidiOutPort() = default;

    // A hit's note-on (General MIDI note, velocity 1 .. 127); its note-off
    // follows a fixed time later.
    virtual void hit(int64_t frame, uint8_t note, uint8_t velocity) = 0;
    // Playback starts at frame with a step of framesPerStep: Song Position
    // Pointer 0, Start, and the clock from there.
    virtual void start(int64_t frame, double framesPerStep) = 0;
    // The next step begins at frame and lasts framesPerStep: the clock keeps
    // to it.
    virtual void step(int64_t frame, double framesPerStep) = 0;
    // Playback ends at frame: Stop, note-offs for the notes that sound, All
    // Notes Off.  With takeBack, what was sent for frames not yet played is
    // taken back first (Stop pressed while steps wait ahead).
    virtual void stop(int64_t frame, bool takeBack) = 0;
    // Any thread, at once: note-offs for the notes that sound, and All Notes
    // Off (a kit change).
    virtual void allNotesOff() = 0;
};

} // namespace dt
