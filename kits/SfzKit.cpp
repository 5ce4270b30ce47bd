/*
 * Turns SFZ text into a KitDescription in one pass of a Reader. Comments are stripped first with
 * line breaks kept, so error messages name the file's own lines. Each line then either defines a
 * name or splits into headers and name=value opcodes, which are stored per header level and looked
 * up innermost first. When a <region> ends, its sample claims each still-free General MIDI drum
 * key it covers at full velocity. The claimed keys then become the kit's sounds in key order.
 */
#include "kits/SfzKit.h"

#include "render/DrumNoteMap.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <optional>

namespace dt {

namespace {

// A region counts as a drum's hit only if its lovel..hivel range holds this velocity.
constexpr int kFullVelocity = 127;

// An opcode's text and the line it came from, kept for error messages.
struct Value {
    std::string text;
    int line = 0;
};
using Opcodes = std::map<std::string, Value>;

// The opcodes that say which sample plays for which key and velocity; the
// others shape a sound in ways a kit does not hold.
bool isKnownOpcode(const std::string& name)
{
    // Every opcode name outside this list is counted in kit_.ignored.
    static const char* const kKnown[] = {"sample", "key",   "lokey",        "hikey",          "pitch_keycenter",
                                         "lovel",  "hivel", "default_path", "pitch_keytrack", "trigger"};
    return std::find_if(std::begin(kKnown), std::end(kKnown), [&](const char* k) { return name == k; })
        != std::end(kKnown);
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// The text without its /* */ and // comments, line breaks kept.
std::string withoutComments(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? text.size() : end + 2;
            // Only the line breaks inside a block comment are copied, so the lines after it keep
            // their numbers.
            for (size_t j = i; j < stop; ++j)
                if (text[j] == '\n')
                    out += '\n';
            i = stop - 1;
        } else if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n')
                ++i;
            // The line break that ends a // comment is written here, and the loop's ++i steps over
            // it.
            if (i < text.size())
                out += '\n';
        } else {
            out += text[i];
        }
    }
    return out;
}

class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) { }

    KitDescription read(const std::string& text)
    {
        static const std::string kByteOrderMark = "\xEF\xBB\xBF";
        const bool marked = text.rfind(kByteOrderMark, 0) == 0;
        const std::string clean = withoutComments(marked ? text.substr(kByteOrderMark.size()) : text);
        int line = 0;
        size_t start = 0;
        // "<=" also reads the piece after the last line break, so a last line without a line break
        // is still read.
        while (start <= clean.size()) {
            size_t end = clean.find('\n', start);
            if (end == std::string::npos)
                end = clean.size();
            ++line;
            readLine(clean.substr(start, end - start), line);
            start = end + 1;
        }
        // Closes a <region> that is still open at the end of the text.
        endHeader();
        // regions_ also counts regions set aside for a waveform, a release trigger or velocity, so
        // this error is raised only when no region closed at all.
        if (regions_ == 0)
            throw EKitImportError(kitFileMessage(file_, 0, "it holds no <region> with a sample"));
        // Walking the keys upward gives the sounds in key order, whatever order the regions came
        // in.
        for (int key = kFirstGeneralMidiDrum; key <= kLastGeneralMidiDrum; ++key) {
            const auto& chosen = keys_[static_cast<size_t>(key - kFirstGeneralMidiDrum)];
            if (chosen)
                kit_.sounds.push_back({generalMidiDrum(key)->kitName, chosen->text, chosen->line});
        }
        if (kit_.sounds.empty())
            throw EKitImportError(
                kitFileMessage(file_, 0, "no region covers a General MIDI drum key (35 to 81) at velocity 127"));
        return kit_;
    }

private:
    // The values index levels_ from None to Region; Other is never used as an index.
    enum class Level { None, Control, Global, Master, Group, Region, Other };

    [[noreturn]] void fail(int line, const std::string& what)
    {
        throw EKitImportError(kitFileMessage(file_, line, what));
    }

    std::string substituted(const std::string& text) const
    {
        if (defines_.empty() || text.find('$') == std::string::npos)
            return text;
        std::string out;
        for (size_t i = 0; i < text.size();) {
            if (text[i] == '$') {
                size_t end = i + 1;
                while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                    ++end;
                // The longest defined name that the text starts with.
                bool replaced = false;
                // Lengths are tried from the longest down, so the longest defined name wins: with
                // $K and $KICK defined, "$KICKS" becomes $KICK's value followed by "S". A '$' that
                // matches no name is copied unchanged.
                for (size_t len = end - i; len > 1 && !replaced; --len) {
                    const auto found = defines_.find(text.substr(i, len));
                    if (found != defines_.end()) {
                        out += found->second;
                        i += len;
                        replaced = true;
                    }
                }
                if (replaced)
                    continue;
            }
            out += text[i++];
        }
        return out;
    }

    void readLine(const std::string& raw, int line)
    {
        const std::string text = trimmed(raw);
        if (text.rfind("#define", 0) == 0) {
            const std::string rest = trimmed(text.substr(7));
            const size_t space = rest.find_first_of(" \t");
            if (rest.empty() || rest[0] != '$' || space == std::string::npos)
                fail(line, "a #define needs a $NAME and a value");
            // The value is substituted with the defines made before it, and a later #define of the
            // same name replaces the earlier one.
            defines_[rest.substr(0, space)] = substituted(trimmed(rest.substr(space)));
            return;
        }
        // Other directives are not followed, only counted.
        if (!text.empty() && text[0] == '#') {
            ++kit_.ignored;
            return;
        }
        // Substitution runs before the split, so a define may hold whole headers or opcodes.
        const std::string s = substituted(text);
        size_t i = 0;
        while (i < s.size()) {
            if (std::isspace(static_cast<unsigned char>(s[i]))) {
                ++i;
            } else if (s[i] == '<') {
                const size_t close = s.find('>', i);
                if (close == std::string::npos)
                    fail(line, "the header " + s.substr(i) + " has no closing >");
                startHeader(s.substr(i + 1, close - i - 1), line);
                i = close + 1;
            } else {
                size_t eq = i;
                while (eq < s.size() && isNameChar(s[eq]))
                    ++eq;
                if (eq == i || eq >= s.size() || s[eq] != '=')
                    fail(line, "cannot read \"" + s.substr(i) + "\"");
                // A value runs to the next opcode or header, so sample
                // names may hold blanks.
                size_t end = eq + 1;
                // Example: "sample=Kick Hard.wav lokey=36" gives the value "Kick Hard.wav", which
                // ends where " lokey=" starts.
                while (end < s.size()) {
                    if (s[end] == '<')
                        break;
                    if (std::isspace(static_cast<unsigned char>(s[end]))) {
                        size_t name = end;
                        while (name < s.size() && std::isspace(static_cast<unsigned char>(s[name])))
                            ++name;
                        size_t nameEnd = name;
                        while (nameEnd < s.size() && isNameChar(s[nameEnd]))
                            ++nameEnd;
                        if (nameEnd > name && nameEnd < s.size() && s[nameEnd] == '=')
                            break;
                    }
                    ++end;
                }
                setOpcode(s.substr(i, eq - i), trimmed(s.substr(eq + 1, end - eq - 1)), line);
                i = end;
            }
        }
    }

    void startHeader(const std::string& name, int line)
    {
        // Any new header first ends an open region, so that region's opcodes are complete before
        // it is turned into keys.
        endHeader();
        level_ = name == "control" ? Level::Control
            : name == "global"     ? Level::Global
            : name == "master"     ? Level::Master
            : name == "group"      ? Level::Group
            : name == "region"     ? Level::Region
                                   : Level::Other;
        const int depth = static_cast<int>(level_);
        // A header clears its own level and every level inside it: a new <group> drops the last
        // group's and region's opcodes but keeps <control>, <global> and <master>. An unknown
        // header clears nothing.
        for (int l = depth; l <= static_cast<int>(Level::Region) && level_ != Level::Other; ++l)
            levels_[static_cast<size_t>(l)].clear();
        regionLine_ = line;
    }

    void setOpcode(const std::string& name, const std::string& value, int line)
    {
        // Opcodes before the first header, under an unknown header or after a region has ended are
        // counted and dropped.
        if (!isKnownOpcode(name) || level_ == Level::Other || level_ == Level::None) {
            ++kit_.ignored;
            return;
        }
        // When an opcode repeats on one level, the last value is kept.
        levels_[static_cast<size_t>(level_)][name] = {value, line};
    }

    const Value* lookup(const std::string& name) const
    {
        for (int l = static_cast<int>(Level::Region); l >= static_cast<int>(Level::Control); --l) {
            const auto& opcodes = levels_[static_cast<size_t>(l)];
            if (const auto found = opcodes.find(name); found != opcodes.end())
                return &found->second;
        }
        return nullptr;
    }

    int number(const std::string& name, int otherwise, bool noteNames) const
    {
        const Value* value = lookup(name);
        if (!value)
            return otherwise;
        const std::optional<int> read = noteNames ? keyNumber(value->text) : plainNumber(value->text);
        // Note names are range-checked too: "c10" gives 132 and is refused.
        if (!read || *read < 0 || *read > 127)
            throw EKitImportError(
                kitFileMessage(file_, value->line, name + "=" + value->text + " is not a number from 0 to 127"));
        return *read;
    }

    static std::optional<int> plainNumber(const std::string& text)
    {
        // Texts longer than four characters are refused before the digits are read, which keeps
        // the sum small.
        if (text.empty() || text.size() > 4)
            return std::nullopt;
        size_t at = text[0] == '-' ? 1 : 0;
        if (at == text.size())
            return std::nullopt;
        int value = 0;
        for (; at < text.size(); ++at) {
            if (!std::isdigit(static_cast<unsigned char>(text[at])))
                return std::nullopt;
            value = value * 10 + (text[at] - '0');
        }
        return text[0] == '-' ? -value : value;
    }

    // A key as a number or a note name: c4 is 60, c#4 and db4 61.
    static std::optional<int> keyNumber(const std::string& text)
    {
        if (auto plain = plainNumber(text))
            return plain;
        static const std::array<int, 7> kSteps = {9, 11, 0, 2, 4, 5, 7}; // a .. g
        if (text.empty())
            return std::nullopt;
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
        if (letter < 'a' || letter > 'g')
            return std::nullopt;
        int note = kSteps[static_cast<size_t>(letter - 'a')];
        size_t at = 1;
        if (at < text.size() && text[at] == '#') {
            ++note;
            ++at;
        } else if (at < text.size() && text[at] == 'b') {
            --note;
            ++at;
        }
        const auto octave = plainNumber(text.substr(at));
        if (!octave)
            return std::nullopt;
        // Octave -1 starts at 0: c-1 is 0, a0 is 21, and bb4 is (4+1)*12+10 = 70.
        return (*octave + 1) * 12 + note;
    }

    void endHeader()
    {
        if (level_ != Level::Region)
            return;
        // With level None, setOpcode drops any opcode that comes before the next header.
        level_ = Level::None;
        const Value* sample = lookup("sample");
        if (!sample || sample->text.empty())
            fail(regionLine_, "the <region> has no sample");
        // The region is counted before the checks below, so it counts as existing even if it
        // yields no key.
        ++regions_;
        if (sample->text[0] == '*') {
            ++kit_.ignored; // a built-in waveform, not a sample
            return;
        }
        // A region triggered by the key's release is not the hit.
        if (const Value* trigger = lookup("trigger");
            trigger && trigger->text != "attack" && trigger->text != "first") {
            ++kit_.ignored;
            return;
        }
        int lokey = number("lokey", 0, true);
        int hikey = number("hikey", 127, true);
        int center = number("pitch_keycenter", 60, true);
        // key= overrides lokey, hikey and pitch_keycenter together.
        if (lookup("key")) {
            lokey = hikey = center = number("key", 0, true);
        }
        const int lovel = number("lovel", 0, false);
        const int hivel = number("hivel", 127, false);
        // Regions that velocity 127 cannot reach are passed over without being counted as ignored.
        if (kFullVelocity < lovel || kFullVelocity > hivel)
            return;
        const Value* keytrack = lookup("pitch_keytrack");
        const bool tracks = !keytrack || trimmed(keytrack->text) != "0";
        std::string path = sample->text;
        // default_path is joined by plain concatenation, so it must end in its own separator.
        if (const Value* folder = lookup("default_path"))
            path = folder->text + path;
        std::replace(path.begin(), path.end(), '\\', '/');
        // Keys are clamped to the drum range: lokey=30 hikey=40 claims keys 35 to 40.
        for (int key = std::max(lokey, kFirstGeneralMidiDrum); key <= std::min(hikey, kLastGeneralMidiDrum); ++key) {
            auto& chosen = keys_[static_cast<size_t>(key - kFirstGeneralMidiDrum)];
            // A key keeps the first region that claimed it; later regions fill only free keys.
            if (chosen)
                continue;
            chosen = Value{path, sample->line};
            // Counts the tracked keys that differ from the centre: lokey=35 hikey=37
            // pitch_keycenter=36 adds 2, for keys 35 and 37.
            if (tracks && key != center)
                ++kit_.untransposed;
        }
    }

    std::string file_;
    KitDescription kit_;
    std::map<std::string, std::string> defines_;
    std::array<Opcodes, 6> levels_;
    Level level_ = Level::None;
    int regionLine_ = 0;
    int regions_ = 0;
    // One slot per drum key; keys_[0] holds the first General MIDI drum.
    std::array<std::optional<Value>, kLastGeneralMidiDrum - kFirstGeneralMidiDrum + 1> keys_;
};

} // namespace

KitDescription readSfzKit(const std::string& text, const std::string& file)
{
    Reader reader(file);
    return reader.read(text);
}

} // namespace dt
