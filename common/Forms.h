#pragma once

namespace dt {

class SlotBank;
class TSequence;
class TMainForm;
class TKit_List;
class TForm1;
class TMakit;
class TIntroScreen;
class TForm2;
class TSamples;
class TGridColor;
class TAudioMidi;
class UserDialogs;

// The program's windows, created once at start-up in this order and alive
// until the program ends.  A window that is not created yet is null: the
// main window's start-up runs before any other window exists, and steps
// that would address one of them do nothing.
struct Forms {
    UserDialogs* dialogs = nullptr;
    // The screen the windows are centred on.
    int screenWidth = 1024;
    int screenHeight = 768;
    // The 32 sample slots, which the program owns and every window that
    // plays, loads, saves or renders a slot shares.
    SlotBank* slotBank = nullptr;
    TSequence* Sequence = nullptr;       // the main window "Drumtide Pro v6.0": grid, library, play list
    TMainForm* MainForm = nullptr;       // the sample editor "SampleN": one slot's file, volume, pan, pitch
    TKit_List* Kit_List = nullptr;       // "Kit List": the panel at the main window's right naming the kit's sounds
    TForm1* Form1 = nullptr;             // the render window "Render": mixes the song into one WAV file
    TMakit* Makit = nullptr;             // "Kit maker": builds a kit file from sounds
    TIntroScreen* IntroScreen = nullptr; // "IntroScreen": the about box
    TForm2* Form2 = nullptr;             // "Options": the cell jump after a typed level
    TSamples* Samples = nullptr;         // "Extra samples": the drawer of the 32 slot buttons
    TGridColor* GridColor = nullptr;     // "GridColor": the grid's colours
    TAudioMidi* AudioMidi = nullptr;     // "Audio and MIDI": where the sound goes, the MIDI input
};

} // namespace dt
