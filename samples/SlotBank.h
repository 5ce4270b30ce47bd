#pragma once

#include "music/Song.h"

#include <QObject>

#include <array>
#include <memory>
#include <string>

namespace dt {

class TAudioFileStream;
class TDXSound;
class TForm;

// The 32 sample slots, shared by the whole program: each slot's stream (a
// streaming player on the slots' own sound device) and the slot's values as
// the music model keeps them.  The program owns the bank; the sample
// editor, the drawer, playback, the library, the render and the restore
// point read and change the slots here, never through a window.
//
// A slot's file, frequency, volume and pan are its stream's, as the device
// accepted them (a value out of range is refused and the slot keeps its
// previous one); its base frequency and pitch in cents are the bank's.
// Slots are numbered 1 .. 32; another number is refused with
// std::out_of_range.
class SlotBank : public QObject {
    Q_OBJECT
public:
    static constexpr int kSlotCount = music::kSlotCount;

    SlotBank();
    ~SlotBank() override;

    // Opens the slots' device as the device of window and sets every slot
    // to "Blank.wav", each asking the device for 44100 frames per second,
    // that file's bits and two channels.  Every slot has its stream before
    // anything can fail, so a slot whose file never opened still answers
    // (with an error or by doing nothing).  A missing or unreadable blank
    // file's error is passed on.
    void open(TForm& window);
    // Null until the bank is opened.
    TDXSound* device() const { return device_.get(); }
    // Asks the device's primary buffer for 44100 frames per second, the
    // slot's bits per sample and two channels.
    void askOutputFormat(int slot);

    // The slot's stream; std::out_of_range before the bank is opened.
    TAudioFileStream& stream(int slot) const;
    // Null before the bank is opened or for a number that is no slot.
    TAudioFileStream* find(int slot) const;

    music::SampleSlot slot(int slot) const;
    music::SampleSlots values() const;
    // The slot holds the blank file ("Blank.wav" in any folder); a slot
    // whose file failed to open holds none and is not empty.
    bool empty(int slot) const;

    // Switches the slot to a file; nothing starts sounding.  A sound in
    // another format plays from its converted copy in workingFolder; the
    // same sound named again changes nothing.  Errors as for the stream's
    // file name; on failure the slot holds no file.
    void openFile(int slot, const std::string& fileName, const std::string& workingFolder);
    void setFrequency(int slot, int frequency);
    void setVolume(int slot, int volume);
    void setPan(int slot, int pan);
    void setBaseFrequency(int slot, int frequency);
    void setPitchCents(int slot, int cents);
    // Moves the pitch by cents from the base frequency and sets the stream's
    // frequency to base x 2^(cents / 1200), rounded half to even (a rate the
    // device refuses leaves the frequency, the cents move all the same).
    // An empty slot does nothing and gives false.
    bool shiftPitch(int slot, int cents);

    // Plays from the first frame.  Safe from any thread (the stream's calls
    // are); the bank itself is changed on the GUI thread only.
    void play(int slot) const;
    void stop(int slot) const;
    bool playing(int slot) const;

    // The slot's name on the drawer's button: "Sample N" until a file
    // loaded into it names it.
    const std::string& caption(int slot) const;
    void setCaption(int slot, const std::string& caption);

    // The loaders say when a pattern or a song has brought a real sound into
    // a slot: the sample editor's controls become usable, and after a song
    // its pitch bar shows the frequency the song gave.
    void announceSoundLoaded();
    void announceFrequencyLoaded(int frequency);

signals:
    // A slot's file, frequency, volume, pan, base frequency or pitch was
    // set through the bank (the restore point watches it).
    void changed();
    void soundLoaded();
    void captionChanged(int slot);
    void frequencyLoaded(int frequency);

private:
    static size_t index(int slot);

    std::unique_ptr<TDXSound> device_;
    // Slot N at N - 1, like music::SampleSlots.
    std::array<std::unique_ptr<TAudioFileStream>, kSlotCount> streams_;
    std::array<int, kSlotCount> baseFrequencies_{};
    std::array<int, kSlotCount> pitchCents_{};
    std::array<std::string, kSlotCount> captions_;
};

} // namespace dt
