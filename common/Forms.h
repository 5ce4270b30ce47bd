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
    TSequence* Sequence = nullptr;
    TMainForm* MainForm = nullptr;
    TKit_List* Kit_List = nullptr;
    TForm1* Form1 = nullptr;
    TMakit* Makit = nullptr;
    TIntroScreen* IntroScreen = nullptr;
    TForm2* Form2 = nullptr;
    TSamples* Samples = nullptr;
    TGridColor* GridColor = nullptr;
};

} // namespace dt
