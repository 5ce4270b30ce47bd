#include "sequencer/Sequencer.h"

#include "common/Files.h"
#include "sound/DXSound.h"

#include <filesystem>

namespace dt {

namespace {

// The pattern library: every "*.pat" in the folder, by name without the
// extension.  Letter case of the extension is the platform's: any.
std::vector<std::string> patternNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(toFsPath(folder), error)) {
        // A name the program's text cannot hold could not be loaded, saved
        // or stored in a song: it is not listed.
        const std::string name = fsPathText(entry.path().filename()).value_or(std::string());
        if (name.size() < 4)
            continue;
        std::string extension = name.substr(name.size() - 4);
        for (char& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension == ".pat")
            names.push_back(name.substr(0, name.size() - 4));
    }
    return names;
}

} // namespace

// The start-up sequence, run once when the main window is created.  A
// failure ends it where it happened: the window opens as far as it got and
// the failure's text is shown.
void TSequence::FormCreate()
{
    PatternOnce = true;
    SongOnce = true;
    PerPatternSpeed = true;
    // The window shape and button outlines belong to the view.
    StringGrid1.setColor(DefaultGridColor);
    StringGrid1.setFontColor(DefaultGridFontColor);

    FirstKitLoad = true;
    KitFileName = "power.dxg";
    GetDrumLibrary();

    PrimaryRate = 44200;
    PrimaryBits = 16;

    StringGrid1.setRowCount(18);
    StringGrid1.setCell(1, 0, "Length:");
    StringGrid1.setCell(2, 0, "16");
    StringGrid1.setCell(3, 0, "Time:");
    StringGrid1.setCell(4, 0, "4");

    Delay.SetValue(60);
    DelayChange();

    // A folder whose path the program's text cannot hold is named by its
    // relative path: its own files keep working, and only a name that would
    // have to be stored with that path is refused when it is chosen.
    WorkingFolder = currentFolderText();
    if (WorkingFolder.size() > 1 && WorkingFolder.back() == '/')
        WorkingFolder.pop_back();

    for (const auto& name : patternNames(WorkingFolder))
        MusicLib.add(name);
    MusicLib.setSorted(true);

    Loop.setValue(1);

    WriteStepLabels(16, 4);
    WriteChannelRow();

    readSettingsFile();
    DXSound1->Initialize();
    applyKitPans();
    applyGridColours();
    MusicPad.clear();
    resetSlotFiles();
}

} // namespace dt
