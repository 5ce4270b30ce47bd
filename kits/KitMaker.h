#pragma once

#include "common/Window.h"
#include "kits/InstrumentName.h"
#include "sound/ConvertedSounds.h"
#include "sound/WaveCollection.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace dt {

class TAudioFileStream;
class TDXSound;

// The kit maker: builds a new kit file from WAV files.  One row per
// instrument (a radio button, the bare name, a "..." button); "Listern"
// plays the selected row's file, "Add new sample" appends a row, "Save kit"
// writes the .dxg file.  Saving leaves the current kit as it is.
class TMakit : public TForm {
    Q_OBJECT
public:
    static constexpr int SamplePathCount = 101;
    static constexpr int NameLength = static_cast<int>(kInstrumentNameLength);

    explicit TMakit(Forms& forms, QObject* parent = nullptr);
    ~TMakit() override;

    struct Row {
        EditModel name;
        ButtonModel radio; // checked: the selected row
    };

    ButtonModel ToolButton1; // "Listern"
    ButtonModel ToolButton5; // "Add new sample"
    ButtonModel ToolButton7; // "Save kit"
    ButtonModel ToolButton9; // "Import kit..."
    std::vector<std::unique_ptr<Row>> Rows;
    int SelectedRow = 0;
    int CurrentItem = 1;
    int LastButtonRow = 0;
    std::array<std::string, SamplePathCount> SamplePaths;
    // The name "Save kit" proposes: an imported kit's own.
    std::string KitName;
    TDXWaveList DXWaveList1;
    std::unique_ptr<TDXSound> DXSound;
    std::unique_ptr<TAudioFileStream> Player;

    // The window's device opens itself when the window is made; a machine
    // without sound leaves it closed, quietly.
    void FormCreate();
    void KitMakeClick();
    void FormShow();
    void GetKitList();
    void PrepareKit(bool templated);
    void GetRadioTag(int row);
    void GetButtonTag(int row);
    void Load_sampleClick();
    // Files dropped on the window: a kit of another program is imported
    // (ImportKit), each sound file becomes a new row.
    void DropFiles(const std::vector<std::string>& paths);
    // "Import kit...": asks for a Hydrogen or SFZ kit and imports it.
    void ToolButton9Click();
    // Replaces the kit being made with the kit of another program
    // (KitImport.h), one row per sound, and shows what the import had to
    // change or leave out.  A kit that cannot be imported changes nothing.
    void ImportKit(const std::string& path);
    void PlayClick();
    void ToolButton5Click();
    void Save_libraryClick();
    void DXSoundFinalize();

signals:
    void rowsRebuilt();
    void scrollRequested(bool toBottom);

private:
    std::string instrumentEntryName(int entry) const;
    void addRow(int r);
    ImportedSound readKitSound(const std::string& path) const;
    void setItemSound(int item, const ImportedSound& sound);
};

} // namespace dt
