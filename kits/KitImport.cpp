/*
 * Turns a kit of another program into sounds a kit here can hold. kindOf picks the reader from the
 * path: a folder with drumkit.xml, a drumkit.xml file, an .h2drumkit archive or an .sfz file.
 * Importer::run reads that file into a KitDescription and describe checks its size. Every sample
 * path is then checked to stay inside the kit's folder before any sample loads. readSounds loads
 * each distinct file once and gives each sound a unique name of at most kInstrumentNameLength
 * characters. importReport words what changed, and loadAnyKitFile fills a TWaveCollection from an
 * import or a native kit file.
 */
#include "kits/KitImport.h"

#include "common/Errors.h"
#include "common/Files.h"
#include "common/Numbers.h"
#include "kits/HydrogenKit.h"
#include "kits/InstrumentName.h"
#include "kits/KitArchive.h"
#include "kits/KitDescription.h"
#include "kits/KitFile.h"
#include "kits/SfzKit.h"
#include "sound/ConvertedSounds.h"
#include "sound/SoundFileImport.h"
#include "sound/WaveCollection.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace dt {

namespace fs = std::filesystem;

std::string kitFileMessage(const std::string& file, int line, const std::string& what)
{
    // A line of 0 or below leaves the line part out.
    return line > 0 ? file + ", line " + intToStr(line) + ": " + what : file + ": " + what;
}

namespace {

enum class Kind { None, HydrogenFolder, HydrogenFile, HydrogenArchive, Sfz };

// Text of the kit file (UTF-8) as the program's text: a character Latin-1
// has no room for becomes "?".
std::string latin1Of(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toLatin1().toStdString();
}

// The same text as the program's messages write it: a character Latin-1 has
// no room for as its characterCode, which the message box shows as the
// character again.
std::string shownText(const std::string& utf8)
{
    std::string text;
    for (const char32_t code : QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toUcs4()) {
        if (code <= 0xFF)
            text += static_cast<char>(code);
        else
            text += characterCode(code);
    }
    return text;
}

std::string lower(std::string text)
{
    // Each char goes through unsigned char, since std::tolower on a negative char value is
    // undefined.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string& text)
{
    // Only spaces are trimmed; a text of nothing but spaces gives "".
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

Kind kindOf(const std::string& path)
{
    std::error_code error;
    const fs::path where = toFsPath(path);
    // A folder counts only when drumkit.xml is a regular file in it; otherwise it gives None,
    // whatever its name. Filesystem errors read as false.
    if (fs::is_directory(where, error))
        return fs::is_regular_file(where / "drumkit.xml", error) ? Kind::HydrogenFolder : Kind::None;
    // The extension and the file name compare in lower case: "Kit.SFZ" is Sfz, and "DrumKit.XML"
    // counts as a drumkit.xml file.
    const std::string extension = lowerExtension(path);
    if (extension == ".sfz")
        return Kind::Sfz;
    if (extension == ".h2drumkit")
        return Kind::HydrogenArchive;
    if (lower(fileNamePart(path)) == "drumkit.xml")
        return Kind::HydrogenFile;
    return Kind::None;
}

std::string fileText(const std::string& path)
{
    const std::vector<uint8_t> bytes = readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// A folder for an archive's samples, removed again unless kept.  In the
// working folder the samples are unpacked beside those of an earlier import
// of the same archive, which the kit maker's rows may still play, and take
// their place only when the whole kit has been read.
class SampleFolder {
public:
    SampleFolder(const std::string& workingFolder, const std::string& archive)
    {
        std::error_code error;
        if (!workingFolder.empty()) {
            std::string stem = fileNamePart(archive);
            // Takes off ten characters, the length of ".h2drumkit", which kindOf matched in any
            // letter case: "Rock.H2Drumkit" gives "Rock".
            stem = stem.substr(0, stem.size() - std::string(".h2drumkit").size());
            kept_ = toFsPath(joinPath(workingFolder, "temp/kits/" + stem));
            path_ = toFsPath(joinPath(workingFolder, "temp/kits/" + stem + ".unpacking"));
            // A leftover unpacking folder is cleared first. Errors here are ignored; a folder that
            // could not be made makes writing fail later, in extractArchivedSamples.
            fs::remove_all(path_, error);
            fs::create_directories(path_, error);
            return;
        }
        // Without a working folder, mkdtemp makes a fresh folder under the system's temporary
        // folder, replacing the six X's. keep then does nothing, and the destructor removes the
        // folder once the samples have been loaded into memory.
        std::string pattern = (fs::temp_directory_path(error) / "drumtide-kit-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw EFCreateError("Cannot create file " + pattern);
        path_ = pattern;
    }
    ~SampleFolder()
    {
        std::error_code error;
        if (!path_.empty())
            fs::remove_all(path_, error);
    }
    SampleFolder(const SampleFolder&) = delete;
    SampleFolder& operator=(const SampleFolder&) = delete;
    const fs::path& path() const { return path_; }

    // Puts the samples in the place of an earlier import's, in the working
    // folder; the file names that pointed into the unpacking folder are
    // changed to match.
    void keep(std::vector<ImportedKitSound>& sounds)
    {
        if (kept_.empty())
            return;
        std::error_code error;
        fs::remove_all(kept_, error);
        fs::rename(path_, kept_, error);
        if (error)
            throw EWriteError("Cannot write file " + fromFsPath(kept_));
        const std::string from = fromFsPath(path_) + "/";
        const std::string to = fromFsPath(kept_) + "/";
        for (auto& sound : sounds)
            if (sound.playable.rfind(from, 0) == 0)
                sound.playable = to + sound.playable.substr(from.size());
        // Clearing path_ stops the destructor from removing the folder just moved into place.
        path_.clear();
    }

private:
    fs::path path_;
    fs::path kept_;
};

// The sample's path from the kit's folder; refused when it leaves it.
fs::path samplePath(const std::string& kitFile, const KitDescription::Sound& sound)
{
    std::string written = sound.sample;
    // Backslashes become slashes before normalising, so "..\x.wav" is refused like "../x.wav".
    // "a/../../x.wav" normalises to "../x.wav" and is refused, while "./sub/../k.wav" becomes
    // "k.wav".
    std::replace(written.begin(), written.end(), '\\', '/');
    fs::path relative = fs::path(written).lexically_normal();
    if (written.empty() || relative.is_absolute() || relative.empty() || *relative.begin() == "..")
        throw EKitImportError(kitFileMessage(
            kitFile, sound.line, "the sample " + latin1Of(sound.sample) + " lies outside the kit's folder"));
    return relative;
}

std::string uniqueName(const std::string& wanted, std::set<std::string>& taken)
{
    // Names compare in lower case. When "Snare Drum" is taken it becomes "Snare Dru2", then "Snare
    // Dru3", and at ten "Snare Dr10": the base shrinks so that base and number fit
    // kInstrumentNameLength.
    std::string name = trimmed(wanted.substr(0, std::min(wanted.size(), kInstrumentNameLength)));
    for (int n = 2; taken.count(lower(name)) > 0; ++n) {
        const std::string number = intToStr(n);
        name = trimmed(wanted.substr(0, std::min(wanted.size(), kInstrumentNameLength - number.size()))) + number;
    }
    taken.insert(lower(name));
    return name;
}

class Importer {
public:
    Importer(std::string path, std::string workingFolder) : path_(std::move(path)), working_(std::move(workingFolder))
    {
    }

    ImportedKit run()
    {
        const Kind kind = kindOf(path_);
        std::error_code error;
        // A folder kind has already been checked for its drumkit.xml. Any other path, even one of
        // kind None, must be an existing regular file, so a missing path gives EFOpenError rather
        // than the kind message.
        if (kind != Kind::HydrogenFolder && !fs::is_regular_file(toFsPath(path_), error))
            throw EFOpenError("Cannot open file " + path_);
        kit_.file = path_;
        switch (kind) {
        case Kind::HydrogenFolder:
            kitFile_ = joinPath(path_, "drumkit.xml");
            readFolderKit(readHydrogenKit(fileText(kitFile_), kitFile_), path_);
            break;
        case Kind::HydrogenFile:
            kitFile_ = path_;
            readFolderKit(readHydrogenKit(fileText(kitFile_), kitFile_), folderOf(path_));
            break;
        case Kind::Sfz:
            kitFile_ = path_;
            // keyed is set before reading, because describe's fallback name and importReport's
            // wording depend on it.
            kit_.keyed = true;
            readFolderKit(readSfzKit(fileText(kitFile_), kitFile_), folderOf(path_));
            break;
        case Kind::HydrogenArchive:
            kitFile_ = path_;
            readArchive();
            break;
        case Kind::None:
            throw EKitImportError(path_
                                  + " is no kit Drumtide imports: it imports Hydrogen kits (a folder with"
                                    " drumkit.xml, or .h2drumkit) and SFZ kits (.sfz)");
        }
        return std::move(kit_);
    }

private:
    static std::string folderOf(const std::string& path)
    {
        const auto at = path.find_last_of('/');
        // "/a/b.sfz" gives "/a", "/b.sfz" gives "/", and "b.sfz" gives ".".
        return at == std::string::npos ? "." : (at == 0 ? "/" : path.substr(0, at));
    }

    void describe(const KitDescription& description, const std::string& fallbackName)
    {
        kit_.name = trimmed(latin1Of(description.name));
        if (kit_.name.empty())
            kit_.name = fallbackName;
        kit_.ignored = description.ignored;
        kit_.silent = description.silent;
        kit_.untransposed = description.untransposed;
        if (description.sounds.empty())
            throw EKitImportError(kitFileMessage(kitFile_, 0, "no instrument of the kit has a sample"));
        // A kit with no sound, or with more than kMaxKitSounds, fails here, before any sample is
        // looked for or unpacked.
        if (static_cast<int>(description.sounds.size()) > kMaxKitSounds)
            throw EKitImportError(
                kitFileMessage(kitFile_, 0,
                               "the kit has " + intToStr(static_cast<int64_t>(description.sounds.size()))
                                   + " sounds, more than the " + intToStr(kMaxKitSounds) + " a kit holds"));
    }

    static std::string stemOf(const std::string& path)
    {
        std::string name = fileNamePart(path);
        // Only the last dot counts, and a leading dot is kept: "a.b.sfz" gives "a.b", and ".kit"
        // stays ".kit".
        if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0)
            name.erase(dot);
        return name;
    }

    void readFolderKit(const KitDescription& description, const std::string& folder)
    {
        // The fallback name is the .sfz file's stem for keyed kits and the folder's name
        // otherwise.
        describe(description, kit_.keyed ? stemOf(path_) : fileNamePart(folder));
        std::vector<fs::path> relative;
        // All paths are checked before readSounds loads anything, so a sample outside the folder
        // fails the import at once.
        for (const auto& sound : description.sounds)
            relative.push_back(samplePath(kitFile_, sound));
        readSounds(description, relative, toFsPath(folder));
    }

    void readArchive()
    {
        const ArchivedKitFile archived = readArchivedKitFile(path_);
        // Messages name the kit file as archive:folder/drumkit.xml, for example
        // "rock.h2drumkit:rock/drumkit.xml".
        const std::string inside = path_ + ":" + (archived.folder.empty() ? "" : archived.folder + "/") + "drumkit.xml";
        kitFile_ = inside;
        const KitDescription description = readHydrogenKit(archived.xml, inside);
        describe(description, stemOf(path_));
        std::vector<fs::path> relative;
        std::set<std::string> members;
        for (const auto& sound : description.sounds) {
            relative.push_back(samplePath(kitFile_, sound));
            // Members are the normalised relative paths with forward slashes, the form
            // extractArchivedSamples compares against after taking the folder off.
            members.insert(relative.back().generic_string());
        }
        SampleFolder unpacked(working_, path_);
        extractArchivedSamples(path_, archived.folder, members, unpacked.path());
        readSounds(description, relative, unpacked.path());
        // keep runs after readSounds because the sounds' playable paths point into the unpacking
        // folder until keep moves it and rewrites them. On any throw before this, the SampleFolder
        // destructor removes the unpacking folder.
        unpacked.keep(kit_.sounds);
    }

    void readSounds(const KitDescription& description, const std::vector<fs::path>& relative, const fs::path& folder)
    {
        std::set<std::string> taken;
        std::map<std::string, size_t> read; // sample file -> its first sound
        for (size_t i = 0; i < description.sounds.size(); ++i) {
            const auto& sound = description.sounds[i];
            std::string file;
            try {
                file = resolveCaseInsensitive(fromFsPath(folder / relative[i]));
            } catch (const EInvalidName& refused) {
                // An EInvalidName from resolveCaseInsensitive becomes a kit error carrying the
                // sound's line.
                throw EKitImportError(kitFileMessage(kitFile_, sound.line, refused.what()));
            }
            std::error_code error;
            if (!fs::is_regular_file(toFsPath(file), error))
                throw EKitImportError(
                    kitFileMessage(kitFile_, sound.line, "the sample " + latin1Of(sound.sample) + " is missing"));
            ImportedKitSound made;
            // original writes characters outside Latin-1 as character codes while name turns them
            // into '?', so such a name always shows in the report as changed.
            made.original = trimmed(shownText(sound.name));
            const std::string given = trimmed(latin1Of(sound.name));
            // A sound without a name takes the stem of its sample file.
            const std::string wanted = given.empty() ? stemOf(file) : given;
            made.name = uniqueName(wanted, taken);
            // A sample already loaded for an earlier sound is shared. The wave is assigned from
            // that sound and its playable path is reused, so the file is read only once.
            if (const auto same = read.find(file); same != read.end()) {
                made.wave.Assign(kit_.sounds[same->second].wave);
                made.playable = kit_.sounds[same->second].playable;
            } else {
                loadSound(file, sound.line, made);
                // This is the index the sound gets from the push_back just below.
                read[file] = kit_.sounds.size();
            }
            kit_.sounds.push_back(std::move(made));
        }
    }

    void loadSound(const std::string& file, int line, ImportedKitSound& made)
    {
        try {
            // Without a working folder only the wave is loaded and playable stays empty. With one,
            // importSoundFile also gives a playable file in that folder.
            if (working_.empty()) {
                made.wave = loadSoundFile(file);
            } else {
                ImportedSound sound = importSoundFile(file, working_);
                made.wave = std::move(sound.wave);
                made.playable = sound.playable;
            }
        } catch (const Exception& failed) {
            // Any Exception from loading is reworded with the kit file, the line and the sample.
            throw EKitImportError(kitFileMessage(kitFile_, line, "the sample " + file + ": " + failed.what()));
        }
        if (!isPlainSound(made.wave))
            throw EKitImportError(
                kitFileMessage(kitFile_, line, "the sample " + file + " holds no sound a kit can play"));
    }

    std::string path_;
    std::string working_;
    std::string kitFile_;
    ImportedKit kit_;
};

} // namespace

// The choice rests on the path alone, apart from the folder check; a file need not exist to count.
bool isImportableKit(const std::string& path)
{
    return kindOf(path) != Kind::None;
}

ImportedKit importKit(const std::string& path, const std::string& workingFolder)
{
    Importer importer(path, workingFolder);
    return importer.run();
}

std::string importReport(const ImportedKit& kit)
{
    auto counted = [](int count, const std::string& one, const std::string& many) {
        return intToStr(count) + " " + (count == 1 ? one : many);
    };
    std::string text;
    // Renames are listed only for unkeyed kits, and a sound with an empty original shows as "(no
    // name)".
    for (const auto& sound : kit.sounds)
        if (!kit.keyed && sound.name != sound.original)
            text += "\n" + (sound.original.empty() ? std::string("(no name)") : sound.original) + " -> " + sound.name;
    if (!text.empty())
        text = "Names changed to the ten characters a kit name holds, each unlike the others:" + text;
    std::vector<std::string> left;
    // ignored is worded as opcodes for keyed kits and as layers or components otherwise.
    if (kit.ignored > 0 && kit.keyed)
        left.push_back(counted(kit.ignored, "opcode", "opcodes")
                       + " a kit cannot hold (envelopes, round robin, filters and the like)");
    if (kit.ignored > 0 && !kit.keyed)
        left.push_back(counted(kit.ignored, "velocity layer or component", "velocity layers or components")
                       + " (a kit holds one sound per instrument)");
    if (kit.silent > 0)
        left.push_back(counted(kit.silent, "instrument", "instruments") + " without a sample");
    if (kit.untransposed > 0)
        left.push_back(counted(kit.untransposed, "key that would play its region's sample transposed",
                               "keys that would play their region's sample transposed")
                       + " (the sample's own pitch is kept)");
    if (left.empty())
        return text;
    // This gives, for example, "Left out of the kit: 2 velocity layers or components (a kit holds
    // one sound per instrument), 1 instrument without a sample." When nothing is left out, only
    // the rename list, or "", is returned.
    text += std::string(text.empty() ? "" : "\n\n") + "Left out of the kit: ";
    for (size_t i = 0; i < left.size(); ++i)
        text += (i > 0 ? ", " : "") + left[i];
    return text + ".";
}

void loadAnyKitFile(const std::string& path, TWaveCollection& kit)
{
    // Paths of none of the import kinds load as a native kit file.
    if (!isImportableKit(path)) {
        loadKitFile(path, kit);
        return;
    }
    // The import finishes before the kit is cleared, so a failed import leaves the kit unchanged.
    ImportedKit imported = importKit(path);
    kit.Clear();
    // One item is added before the sounds and left unset, so the imported sounds start at index 1.
    kit.Add();
    for (auto& sound : imported.sounds) {
        auto& item = kit.Add();
        // Names are stored cut or padded to kInstrumentNameLength, with "[ ]" after them.
        item.SetName(storedInstrumentName(sound.name));
        // Moved, not copied: a large kit is held once.
        item.Wave() = std::move(sound.wave);
    }
}

} // namespace dt
