/*
 * Opens files given by path, choosing the way by extension. Songs and drum kits (.dxg) go through
 * the main window's own menu commands, with their open dialog answered in advance by
 * ChosenFileDialogs. Patterns are checked, copied into the working folder when they live
 * elsewhere, and then loaded. Importable kits go to the kit maker, and sounds load into the first
 * empty sample slot. openFiles passes each path through guarded on its own.
 */
#include "app/OpenFiles.h"

#include "common/Errors.h"
#include "common/Files.h"
#include "common/Forms.h"
#include "common/HandlerGuard.h"
#include "common/Numbers.h"
#include "kits/KitImport.h"
#include "kits/KitMaker.h"
#include "library/PatternFile.h"
#include "music/PatternFormat.h"
#include "samples/ExtraSamples.h"
#include "samples/SampleEditor.h"
#include "samples/SlotBank.h"
#include "sequencer/Sequencer.h"
#include "sound/AudioStream.h"

#include <algorithm>
#include <filesystem>

namespace dt {

namespace {

// Runs a menu command whose open dialog answers with a file chosen before:
// the command then does all it does when a person picks that file.  Every
// other question still goes to the person.
class ChosenFileDialogs : public UserDialogs {
public:
    // Puts itself in place of forms.dialogs for as long as it lives, and the destructor puts the
    // person's dialogs back. Each use is scoped to a block that holds only the one menu command.
    ChosenFileDialogs(Forms& forms, std::string chosen)
        : forms_(forms), person_(*forms.dialogs), chosen_(std::move(chosen))
    {
        forms_.dialogs = this;
    }
    ~ChosenFileDialogs() override { forms_.dialogs = &person_; }
    ChosenFileDialogs(const ChosenFileDialogs&) = delete;
    ChosenFileDialogs& operator=(const ChosenFileDialogs&) = delete;

    Answer message(const std::string& text, const std::string& caption, Buttons buttons) override
    {
        return person_.message(text, caption, buttons);
    }
    void showError(const std::string& text) override { person_.showError(text); }
    std::optional<std::string> openFile(const FileRequest& request) override
    {
        // Only the first open dialog is answered with the chosen file; any later one goes to the
        // person.
        if (answered_)
            return person_.openFile(request);
        answered_ = true;
        return chosen_;
    }
    std::optional<std::string> saveFile(const FileRequest& request) override { return person_.saveFile(request); }
    std::optional<int> chooseColor(int initial) override { return person_.chooseColor(initial); }
    std::optional<std::string> chooseFolder(const FolderRequest& request) override
    {
        return person_.chooseFolder(request);
    }

private:
    Forms& forms_;
    UserDialogs& person_;
    std::string chosen_;
    bool answered_ = false;
};

// The sounds the sample editor's open dialog offers.
bool isSoundExtension(const std::string& extension)
{
    static const char* const kSounds[] = {".wav", ".aif", ".aiff", ".flac", ".ogg", ".oga", ".opus", ".mp3"};
    return std::find(std::begin(kSounds), std::end(kSounds), extension) != std::end(kSounds);
}

// equivalent reports false when either path cannot be checked, so a missing folder counts as a
// different folder.
bool sameFolder(const std::string& a, const std::string& b)
{
    std::error_code error;
    return std::filesystem::equivalent(toFsPath(a), toFsPath(b), error);
}

std::string folderOf(const std::string& path)
{
    // "/a/b.pat" gives "/a", "/b.pat" gives "/", and "b.pat" gives ".".
    const auto at = path.find_last_of('/');
    return at == std::string::npos ? "." : (at == 0 ? "/" : path.substr(0, at));
}

// A pattern file that would load: its length, grid block, tempo and loops.
void checkPatternLines(const std::vector<std::string>& lines)
{
    music::readPatternToPlay(lines);
}

void openPattern(TSequence& s, const std::string& path)
{
    const std::string file = fileNamePart(path);
    // Drops the last four characters, which openFile has already checked to be ".pat".
    const std::string name = file.substr(0, file.size() - 4);
    checkPatternName(name);
    // A pattern from another folder is checked and then copied in. A file with the same name and
    // the same bytes is accepted, one with different bytes is rejected, and nothing already there
    // is overwritten.
    if (!sameFolder(folderOf(path), s.WorkingFolder)) {
        const std::vector<uint8_t> bytes = readFileBytes(path);
        checkPatternLines(splitLines(std::string(bytes.begin(), bytes.end())));
        const std::string target = patternFilePath(s.WorkingFolder, name);
        std::error_code error;
        if (std::filesystem::exists(toFsPath(target), error)) {
            if (readFileBytes(target) != bytes)
                throw EInvalidName("The working folder already has a pattern named \"" + name + "\" that differs from "
                                   + path + ": rename one of them to open it");
        } else {
            saveFileAtomic(target, bytes);
        }
    }
    s.LoadPattern(name);
    // The pattern is added to the library only when it isn't listed yet.
    if (s.MusicLib.indexOf(name) < 0)
        s.MusicLib.add(name);
}

void openSound(Forms& forms, const std::string& path)
{
    TMainForm* editor = forms.MainForm;
    if (!editor || !forms.slotBank)
        return;
    // Looks for the first empty slot from 1 up. When the samples window exists it selects that
    // slot; otherwise the slot is set on the editor directly.
    for (int slot = 1; slot <= SlotBank::kSlotCount; ++slot) {
        if (!forms.slotBank->empty(slot))
            continue;
        if (forms.Samples)
            forms.Samples->Select_Sample(slot);
        else
            editor->ActiveSample = slot;
        ChosenFileDialogs chosen(forms, path);
        editor->FileOpenClick();
        return;
    }
    // Reached only when no slot from 1 to kSlotCount is empty.
    throw EInvalidName("Every sample slot holds a sound: " + path + " was not opened");
}

} // namespace

void openFile(Forms& forms, const std::string& path)
{
    TSequence* s = forms.Sequence;
    if (!s)
        return;
    std::error_code error;
    // A missing path and a directory both throw here.
    if (!std::filesystem::is_regular_file(toFsPath(path), error))
        throw EFOpenError("Cannot open file " + path);
    const std::string extension = lowerExtension(path);
    if (extension == ".sng") {
        ChosenFileDialogs chosen(forms, path);
        s->BitBtn8Click();
    } else if (extension == ".pat") {
        openPattern(*s, path);
    } else if (extension == ".dxg") {
        ChosenFileDialogs chosen(forms, path);
        s->SoundLibrary1Click();
    } else if (isImportableKit(path)) {
        if (forms.Makit)
            forms.Makit->ImportKit(path);
    } else if (isSoundExtension(extension)) {
        openSound(forms, path);
    } else {
        throw EInvalidName("Drumtide cannot open " + path
                           + ": it opens songs (.sng), patterns (.pat), drum kits (.dxg) and sounds (.wav)");
    }
}

void openFiles(Forms& forms, const std::vector<std::string>& paths)
{
    for (const auto& path : paths)
        guarded(*forms.dialogs, [&] { openFile(forms, fromFsPath(path)); });
}

} // namespace dt
