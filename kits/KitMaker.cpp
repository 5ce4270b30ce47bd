/*
 * Runs the kit maker window. It builds a kit of its own in DXWaveList1: item 0 is the placeholder,
 * item r + 1 holds row r's sound, SamplePaths[r + 1] is the file the player opens for it, and
 * SamplePaths[0] is the last one loaded. Rows come from the main window's kit (GetKitList), from
 * ToolButton5Click, from dropped sound files or from an imported kit. PrepareKit refills every
 * sound with blank.wav or, when templated, with copies of the current kit's sounds.
 * Save_libraryClick writes the row names onto the items and saves the file, and PlayClick plays
 * the selected row's file through Player.
 */
#include "kits/KitMaker.h"

#include "common/Errors.h"
#include "common/Files.h"
#include "common/Numbers.h"
#include "kits/InstrumentName.h"
#include "kits/KitFile.h"
#include "kits/KitImport.h"
#include "kits/KitList.h"
#include "sequencer/Sequencer.h"
#include "sound/AudioStream.h"
#include "sound/ConvertedSounds.h"
#include "sound/DXSound.h"
#include "sound/SoundFileImport.h"
#include "sound/Wave.h"

#include <algorithm>

namespace dt {

TMakit::TMakit(Forms& forms_, QObject* parent)
    : TForm(forms_, "Kit maker", 223, 401, false, parent), DXSound(std::make_unique<TDXSound>(this))
{
    window.setStayOnTop(true);
    centreOnScreen(window, forms.screenWidth, forms.screenHeight);
    ToolButton1.setHint("Listern");
    ToolButton5.setHint("Add new sample");
    ToolButton7.setHint("Save kit");
    ToolButton9.setHint("Import kit...");
    // When DXSound finalises, DXSoundFinalize drops Player, the stream built on it.
    DXSound->OnFinalize = [this] { DXSoundFinalize(); };
}

void TSequence::KitMakeClick()
{
    if (forms.Makit)
        forms.Makit->KitMakeClick();
}

TMakit::~TMakit()
{
    // Player is released in the body, before any member is destroyed, so it goes while DXSound
    // still exists.
    Player.reset();
}

std::string TMakit::instrumentEntryName(int entry) const
{
    const auto& list = forms.Sequence->ComboBox1;
    // An entry past either end of the combo gives an empty name rather than failing.
    return entry >= 0 && entry < list.count() ? list.item(entry) : std::string();
}

void TMakit::FormCreate()
{
    DXSound->Loaded();
}

void TMakit::KitMakeClick()
{
    // Choosing the kit maker while it is open brings it forward and keeps
    // its rows (the names typed so far); the sounds start over as asked.
    const bool open = window.visible();
    Show();
    if (!open)
        FormShow();
    const auto answer =
        dialogs().message("Do you wish to template the current drum kit?", "Question", UserDialogs::Buttons::YesNo);
    PrepareKit(answer == UserDialogs::Answer::Yes);
}

void TMakit::FormShow()
{
    GetKitList();
}

void TMakit::addRow(int r)
{
    auto row = std::make_unique<Row>();
    // Row r takes the name of combo entry r + 1, the kit item it stands for, cut to NameLength
    // characters.
    row->name.setText(bareInstrumentName(instrumentEntryName(r + 1)).substr(0, NameLength));
    Rows.push_back(std::move(row));
}

void TMakit::GetKitList()
{
    Rows.clear();
    const int items = forms.Sequence->DXWaveList1.Items().Count();
    // One row per kit item after the placeholder: a kit of 9 items gives rows 0 to 7. A kit of 0
    // or 1 items gives none, and no radio is checked.
    for (int r = 0; r <= items - 2; ++r)
        addRow(r);
    if (!Rows.empty())
        Rows.front()->radio.setChecked(true);
    emit rowsRebuilt();
}

void TMakit::PrepareKit(bool templated)
{
    // DXSound is initialised before Player is made on it, and both the player and slot 0 start on
    // the working folder's Blank.wav.
    DXSound->Initialize();
    const TSequence& main = *forms.Sequence;
    SamplePaths[0] = joinPath(main.WorkingFolder, "Blank.wav");
    Player = std::make_unique<TAudioFileStream>(*DXSound);
    Player->SetFileName(SamplePaths[0]);

    auto& kit = DXWaveList1.Items();
    kit.Clear();
    CurrentItem = 1;
    KitName.clear();
    const auto& current = main.DXWaveList1.Items();
    const int count = current.Count();
    // Each slot the kit will use is reset, bounded by SamplePathCount so a large kit cannot index
    // past SamplePaths.
    for (int i = 1; i <= count && i < SamplePathCount; ++i)
        SamplePaths[static_cast<size_t>(i)] = "Blank.wav";
    const std::string blank = resolveCaseInsensitive(joinPath(main.WorkingFolder, "blank.wav"));
    TWave blankWave;
    blankWave.LoadFromFile(blank);
    // The kit takes the main kit's size, with item j named after combo entry j, so item 0 is the
    // placeholder and the names line up with the rows. Every sound starts blank.
    for (int j = 0; j < count; ++j) {
        auto& item = kit.Add();
        item.SetName(instrumentEntryName(j));
        item.SetWave(blankWave);
    }
    // Rows added to a kit maker that stayed open keep a sound each, so that
    // saving still stores every row.
    for (int r = count - 1; r < static_cast<int>(Rows.size()); ++r) {
        kit.Add().SetWave(blankWave);
        if (r + 1 < SamplePathCount)
            SamplePaths[static_cast<size_t>(r + 1)] = "Blank.wav";
    }
    if (!templated)
        return;
    // Each current sound is written to temp/<a>.wav and read back, so item a gets its own copy and
    // SamplePaths[a] names a file Listern can play. The placeholder at 0 stays blank.
    for (int a = 1; a < count; ++a) {
        const std::string path = joinPath(main.WorkingFolder, "temp/" + intToStr(a) + ".wav");
        current.Items(a).Wave().SaveToFile(path);
        kit.Items(a).Wave().LoadFromFile(path);
        if (a < SamplePathCount)
            SamplePaths[static_cast<size_t>(a)] = path;
    }
}

void TMakit::GetRadioTag(int row)
{
    // Out-of-range rows are ignored. Otherwise exactly one radio ends up checked, and SelectedRow
    // follows it.
    if (row < 0 || row >= static_cast<int>(Rows.size()))
        return;
    for (auto& other : Rows)
        other->radio.setChecked(false);
    Rows[static_cast<size_t>(row)]->radio.setChecked(true);
    SelectedRow = row;
}

void TMakit::GetButtonTag(int row)
{
    LastButtonRow = row;
    GetRadioTag(row);
    // Row r's sound lives in item r + 1, so the loader works on that item.
    CurrentItem = row + 1;
    Load_sampleClick();
}

void TMakit::Load_sampleClick()
{
    // Refuses, before any dialog opens, an item that has no path slot or that the kit does not
    // hold yet.
    if (CurrentItem >= SamplePathCount || CurrentItem >= DXWaveList1.Items().Count()) {
        dialogs().message("A kit made here holds at most " + intToStr(SamplePathCount - 1)
                          + " sounds with files of their own.");
        return;
    }
    UserDialogs::FileRequest request;
    request.title = "Open";
    request.filter = kSoundFileFilter;
    request.folder = forms.Sequence->WorkingFolder;
    const auto chosen = dialogs().openFile(request);
    if (!chosen || chosen->empty())
        return;
    setItemSound(CurrentItem, readKitSound(*chosen));
}

ImportedSound TMakit::readKitSound(const std::string& path) const
{
    // Read first: a file that gives no usable sound leaves the row as it
    // was.  A sound in another format is converted to 16-bit PCM, which is
    // what the kit stores and what "Listern" plays from its copy.
    ImportedSound sound = importSoundFile(path, forms.Sequence->WorkingFolder);
    if (!isPlainSound(sound.wave))
        throw EWaveStreamError("The file " + path
                               + " is not a sound a kit can hold: use an 8- or 16-bit PCM WAV file, mono or stereo,"
                                 " or a sound file in another format with samples in it");
    return sound;
}

void TMakit::setItemSound(int item, const ImportedSound& sound)
{
    // Slot 0 follows the most recently loaded sound as well as the item's own slot.
    SamplePaths[0] = sound.playable;
    SamplePaths[static_cast<size_t>(item)] = sound.playable;
    DXWaveList1.Items().Items(item).SetWave(sound.wave);
}

void TMakit::DropFiles(const std::vector<std::string>& paths)
{
    // A kit dropped on the kit maker is imported first; each sound dropped
    // with it becomes a row of its own, named after its file, and a file
    // that is no sound adds no row.
    std::vector<std::string> sounds;
    // Each import replaces every row, so of several dropped kits only the last remains, and
    // dropped sounds are appended after it.
    for (const auto& path : paths) {
        if (isImportableKit(path))
            ImportKit(path);
        else
            sounds.push_back(path);
    }
    for (const auto& path : sounds) {
        // Rows.size() + 1 is the item the next row would take. Once it reaches SamplePathCount the
        // remaining files are skipped, and the rows already added stay.
        if (static_cast<int>(Rows.size()) + 1 >= SamplePathCount) {
            dialogs().message("A kit made here holds at most " + intToStr(SamplePathCount - 1)
                              + " sounds with files of their own.");
            return;
        }
        const ImportedSound sound = readKitSound(path);
        ToolButton5Click();
        const int row = static_cast<int>(Rows.size()) - 1;
        setItemSound(row + 1, sound);
        std::string name = fileNamePart(path);
        // Only an extension after the first character is cut: "kick.wav" gives "kick", while
        // ".wav" stays whole.
        if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
            name.erase(dot);
        Rows[static_cast<size_t>(row)]->name.setText(name.substr(0, NameLength));
    }
}

void TMakit::PlayClick()
{
    // The selected row's sound is item SelectedRow + 1, so a row past the path slots cannot be
    // played.
    CurrentItem = SelectedRow + 1;
    if (CurrentItem >= SamplePathCount) {
        dialogs().message("A kit made here holds at most " + intToStr(SamplePathCount - 1)
                          + " sounds with files of their own.");
        return;
    }
    if (!Player)
        throw EAudioStreamError("WaveStream not set");
    Player->SetFileName(SamplePaths[static_cast<size_t>(CurrentItem)]);
    // The output takes its bits per sample from the file, at a fixed 44100 Hz and two channels,
    // before playing from the start.
    DXSound->Primary().SetFormat(makePCMWaveFormat(44100, Player->FormatInfo().bitsPerSample, 2));
    Player->SetPosition(0);
    Player->Play();
}

void TMakit::ToolButton5Click()
{
    emit scrollRequested(false);
    const int r = static_cast<int>(Rows.size());
    addRow(r);
    emit rowsRebuilt();
    GetRadioTag(r);
    auto& item = DXWaveList1.Items().Add();
    // The new row's item: with 5 rows, the new one is row 4 and item 5.
    CurrentItem = static_cast<int>(Rows.size());
    TWave blank;
    blank.LoadFromFile(resolveCaseInsensitive(joinPath(forms.Sequence->WorkingFolder, "Blank.wav")));
    item.SetWave(blank);
    emit scrollRequested(true);
}

void TMakit::Save_libraryClick()
{
    UserDialogs::FileRequest request;
    request.title = "Save kit";
    request.filter = "*.dxg|*.dxg";
    request.defaultExtension = ".dxg";
    request.folder = forms.Sequence->WorkingFolder;
    request.mustExist = false;
    // The dialog starts on a file's name in the folder: it proposes it.
    if (!KitName.empty()) {
        std::string proposed = KitName;
        // A slash in the kit name would be read as a folder, so it becomes a hyphen in the
        // proposed file name.
        std::replace(proposed.begin(), proposed.end(), '/', '-');
        request.folder = joinPath(request.folder, proposed + ".dxg");
    }
    const auto chosen = dialogs().saveFile(request);
    if (!chosen || chosen->empty())
        return;
    auto& kit = DXWaveList1.Items();
    // Names are written from the rows only where the kit has an item for them.
    for (size_t r = 0; r < Rows.size() && static_cast<int>(r) + 1 < kit.Count(); ++r)
        kit.Items(static_cast<int>(r) + 1).SetName(storedInstrumentName(Rows[r]->name.text()));
    saveKitFile(*chosen, kit);
    dialogs().message("*NB - Due to any name changes within the new kit, patterns that do not contain "
                      "the new names of the individual kits items will not play and will be specific "
                      "to only patterns you create using the new kit. please import your new kit to use it");
    Close();
}

void TMakit::ToolButton9Click()
{
    UserDialogs::FileRequest request;
    request.title = "Import kit";
    request.filter = "Drum kits|*.sfz;*.SFZ;*.h2drumkit;drumkit.xml|SFZ (*.sfz)|*.sfz;*.SFZ"
                     "|Hydrogen kits (*.h2drumkit drumkit.xml)|*.h2drumkit;drumkit.xml|All files (*.*)|*.*";
    request.folder = forms.Sequence->WorkingFolder;
    const auto chosen = dialogs().openFile(request);
    if (!chosen || chosen->empty())
        return;
    ImportKit(*chosen);
}

void TMakit::ImportKit(const std::string& path)
{
    // Everything that can fail comes before the first change, so a kit that
    // cannot be imported leaves the rows and sounds as they were.
    const TSequence& main = *forms.Sequence;
    ImportedKit imported = importKit(path, main.WorkingFolder);
    TWave blankWave;
    blankWave.LoadFromFile(resolveCaseInsensitive(joinPath(main.WorkingFolder, "blank.wav")));
    // A player is made only when none exists, as when PrepareKit has not run, so Listern works on
    // the imported sounds.
    if (!Player) {
        DXSound->Initialize();
        SamplePaths[0] = joinPath(main.WorkingFolder, "Blank.wav");
        Player = std::make_unique<TAudioFileStream>(*DXSound);
        Player->SetFileName(SamplePaths[0]);
    }

    auto& kit = DXWaveList1.Items();
    kit.Clear();
    auto& placeholder = kit.Add();
    // Item 0 keeps the main kit's placeholder name, so row r is again item r + 1.
    placeholder.SetName(instrumentEntryName(0));
    placeholder.SetWave(blankWave);
    Rows.clear();
    for (auto& sound : imported.sounds) {
        auto& item = kit.Add();
        item.SetName(storedInstrumentName(sound.name));
        item.Wave() = std::move(sound.wave);
        // Each item's own slot takes the file a player opens for that sound.
        SamplePaths[static_cast<size_t>(kit.Count() - 1)] = sound.playable;
        auto row = std::make_unique<Row>();
        // The row shows the short kit name, while the item keeps its stored form.
        row->name.setText(sound.name);
        Rows.push_back(std::move(row));
    }
    if (!Rows.empty())
        Rows.front()->radio.setChecked(true);
    // Selection and CurrentItem start at the first row, item 1.
    SelectedRow = 0;
    LastButtonRow = 0;
    CurrentItem = 1;
    KitName = imported.name;
    if (!window.visible())
        Show();
    emit rowsRebuilt();
    // The report appears only when names had to change or sounds were left out.
    if (const std::string report = importReport(imported); !report.empty())
        dialogs().message(report);
}

// Called through DXSound's OnFinalize, so the stream built on the device goes with it.
void TMakit::DXSoundFinalize()
{
    Player.reset();
}

} // namespace dt
