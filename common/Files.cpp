/*
 * Carries paths and file contents between the program's Latin-1 text and the file system's UTF-8
 * names, and reads and writes whole files. Paths go out through toFsPath, which also finds names
 * stored in raw Latin-1 bytes. They come back through pathText, which decodes each part separately
 * and writes characters Latin-1 cannot hold in characterCode form. Writes go to a "<path>.saving"
 * sibling: createReplacement comes first, then writes to its descriptor, then one of
 * commitReplacement or abandonReplacement, each of which closes it. Line files are split on any
 * line end and written with CR LF.
 */
#include "common/Files.h"

#include "common/Errors.h"
#include "common/Stream.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace dt {

std::string fileNamePart(const std::string& path)
{
    // Backslash and colon also count as separators, so "C:\Kits\a.wav" gives "a.wav"; a path
    // ending in a separator gives "".
    const auto at = path.find_last_of("/\\:");
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string lowerExtension(const std::string& path)
{
    const std::string name = fileNamePart(path);
    // The dot is looked for in the name alone, so dots in folder names are ignored: "Loop.WAV"
    // gives ".wav", "Kits.v2/Snare" gives "".
    const auto dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    // Only '/' is checked, so a folder ending in '\' still gets a '/' appended.
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

namespace {

// Highest code point that one byte of the program's Latin-1 text can hold.
constexpr char32_t kLatin1Last = 0xFF;
constexpr char32_t kLastCode = 0x10FFFF;
// UTF-16 surrogate code points, which well-formed UTF-8 never encodes.
constexpr char32_t kSurrogates = 0xD800;
constexpr char32_t kSurrogatesEnd = 0xDFFF;

// The code point of the UTF-8 sequence at text[at] and its length in bytes;
// nothing when the bytes there are not well-formed UTF-8.
std::optional<char32_t> decodeUtf8(const std::string& text, size_t at, size_t& length)
{
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    char32_t code = lead;
    char32_t least = 0;
    if (lead < 0x80) {
        length = 1;
        return code;
    }
    // Lead bytes 0xC0 and 0xC1 could only start overlong two-byte forms, and leads above 0xF4
    // would code beyond U+10FFFF, so the final else refuses both.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        least = 0x10000;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text counts as malformed instead of being read past the
    // end.
    if (at + length > text.size())
        return std::nullopt;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0u) != 0x80u)
            return std::nullopt;
        // Each continuation byte adds six bits: for C3 A9, 0x03 shifted left by six ORed with 0x29
        // gives 0xE9, with length 2.
        code = (code << 6) | (byte(at + i) & 0x3Fu);
    }
    // least rejects overlong forms (E0 80 80 would decode to 0), the upper limit rejects F4 leads
    // that reach past U+10FFFF, and the surrogate range is refused as not a character.
    if (code < least || code > kLastCode || (code >= kSurrogates && code <= kSurrogatesEnd))
        return std::nullopt;
    return code;
}

void appendUtf8(std::string& out, char32_t code)
{
    // Inverse of decodeUtf8 for valid code points: 0xE9 becomes C3 A9 and 0x20AC becomes E2 82 AC.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// One part of a path as the program's text; `refused` gets the first
// character Latin-1 cannot hold (written as its characterCode).
std::string partText(const std::string& part, char32_t& refused)
{
    std::string text;
    for (size_t at = 0, length = 0; at < part.size(); at += length) {
        const std::optional<char32_t> code = decodeUtf8(part, at, length);
        // One malformed sequence makes the whole part an older Latin-1 name, so its bytes are kept
        // as they are and nothing is refused.
        if (!code)
            return part;
        if (*code <= kLatin1Last) {
            text += static_cast<char>(*code);
            continue;
        }
        // Only the first character Latin-1 cannot hold is kept for the message, but every such
        // character is written into the text as "<U+XXXX>".
        if (refused == 0)
            refused = *code;
        text += characterCode(*code);
    }
    return text;
}

// The program's text of a file-system path, part by part.
std::string pathText(const std::string& bytes, char32_t& refused)
{
    std::string text;
    size_t start = 0;
    // Splitting on '/' lets each part be judged by itself, so a UTF-8 folder can hold a file whose
    // name is raw Latin-1 bytes.
    for (size_t slash = bytes.find('/'); slash != std::string::npos; slash = bytes.find('/', start)) {
        text += partText(bytes.substr(start, slash - start), refused) + "/";
        start = slash + 1;
    }
    return text + partText(bytes.substr(start), refused);
}

// Bytes an older version wrote for a Latin-1 name that has letters above
// ASCII are not UTF-8; bytes that are UTF-8 spell another name.
bool isOlderSpelling(const std::string& bytes)
{
    // Plain ASCII always decodes and so is never an older spelling; "café" in Latin-1 ends in E9,
    // a lead byte with no continuation bytes after it, so it is one.
    for (size_t at = 0, length = 0; at < bytes.size(); at += length)
        if (!decodeUtf8(bytes, at, length))
            return true;
    return false;
}

bool nameExists(const std::filesystem::path& path)
{
    struct stat info { };
    // lstat does not follow links, so a link whose target is missing still counts as an existing
    // name.
    return ::lstat(path.c_str(), &info) == 0;
}

// Where a file of an older version's Latin-1 spelling would be: the folder
// in UTF-8, the last part in the program's own bytes.  Nothing when those
// bytes are UTF-8 (the same name, or another one).
std::optional<std::filesystem::path> latin1Spelling(const std::string& path)
{
    const auto at = path.find_last_of('/');
    const std::string name = at == std::string::npos ? path : path.substr(at + 1);
    // When the name's bytes are valid UTF-8, their Latin-1 reading would either equal the UTF-8
    // spelling or name a different file.
    if (!isOlderSpelling(name))
        return std::nullopt;
    if (at == std::string::npos)
        return std::filesystem::path(name);
    // Only the folder is converted; it keeps its trailing '/', so the raw name is appended
    // directly.
    return std::filesystem::path(latin1ToUtf8(path.substr(0, at + 1)) + name);
}

// The UTF-8 spelling alone, for what is written anew.
std::filesystem::path utf8Path(const std::string& path)
{
    return std::filesystem::path(latin1ToUtf8(path));
}

} // namespace

std::string latin1ToUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        appendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

std::string characterCode(char32_t code)
{
    char text[16];
    // At least four hex digits are printed; the largest code, 10FFFF, gives "<U+10FFFF>", ten
    // characters, which fits the buffer.
    std::snprintf(text, sizeof text, "<U+%04X>", static_cast<unsigned>(code));
    return text;
}

std::string displayedUtf8(const std::string& message)
{
    static constexpr std::string_view kOpen = "<U+";
    std::string out;
    for (size_t at = 0; at < message.size(); ++at) {
        // A "<U+" followed by 4 to 6 upper-case hex digits and '>' becomes that character, so
        // "<U+20AC>" turns into E2 82 AC; setting at to close lets the loop's increment step past
        // the '>'.
        if (message.compare(at, kOpen.size(), kOpen) == 0) {
            const size_t close = message.find('>', at);
            const size_t digits = close == std::string::npos ? 0 : close - at - kOpen.size();
            const std::string hex = message.substr(at + kOpen.size(), digits);
            const bool isHex =
                digits >= 4 && digits <= 6 && hex.find_first_not_of("0123456789ABCDEF") == std::string::npos;
            const unsigned long code = isHex ? std::stoul(hex, nullptr, 16) : 0;
            // A marker that names no valid code point is copied byte by byte, like any other text,
            // as Latin-1 characters.
            if (isHex && code <= kLastCode && (code < kSurrogates || code > kSurrogatesEnd)) {
                appendUtf8(out, static_cast<char32_t>(code));
                at = close;
                continue;
            }
        }
        appendUtf8(out, static_cast<unsigned char>(message[at]));
    }
    return out;
}

std::filesystem::path toFsPath(const std::string& path)
{
    std::filesystem::path utf8 = utf8Path(path);
    // The UTF-8 spelling wins whenever it exists. The older spelling is used only when that one is
    // missing and the older file is present, so a new file gets the UTF-8 path.
    if (const auto older = latin1Spelling(path); older && !nameExists(utf8) && nameExists(*older))
        return *older;
    return utf8;
}

std::vector<std::string> fromFsPaths(const std::vector<std::string>& paths)
{
    std::vector<std::string> texts;
    texts.reserve(paths.size());
    for (const auto& path : paths)
        texts.push_back(fromFsPath(path));
    return texts;
}

std::optional<std::string> fsPathText(const std::filesystem::path& path)
{
    char32_t refused = 0;
    std::string text = pathText(path.native(), refused);
    if (refused != 0)
        return std::nullopt;
    return text;
}

std::string currentFolderText()
{
    std::error_code error;
    return fsPathText(std::filesystem::current_path(error)).value_or(".");
}

std::string fromFsPath(const std::filesystem::path& path)
{
    char32_t refused = 0;
    std::string text = pathText(path.native(), refused);
    if (refused != 0)
        throw EInvalidName("Cannot use " + text + ": the character \"" + characterCode(refused)
                           + "\" in its name cannot be stored in the program's files; please use Latin letters");
    return text;
}

namespace {

std::string lowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::string resolveCaseInsensitive(const std::string& path)
{
    std::error_code error;
    // An exact match in either spelling toFsPath accepts is returned unchanged, without reading
    // the folder.
    if (std::filesystem::exists(toFsPath(path), error))
        return path;
    const auto at = path.find_last_of('/');
    // A bare name is looked up in the current folder, and a path like "/x" in the root.
    const std::string folder = at == std::string::npos ? "." : (at == 0 ? "/" : path.substr(0, at));
    const std::string wanted = lowerAscii(at == std::string::npos ? path : path.substr(at + 1));
    std::filesystem::directory_iterator it(toFsPath(folder), error);
    // If the folder cannot be read, the path is returned as given so that the caller's open
    // reports it.
    if (error)
        return path;
    // Entries whose names Latin-1 cannot hold are skipped. The first match in listing order wins,
    // so when both "Snare.wav" and "SNARE.wav" are present, either may be returned.
    for (const auto& entry : it) {
        const std::optional<std::string> name = fsPathText(entry.path().filename());
        if (name && lowerAscii(*name) == wanted)
            return at == std::string::npos ? *name : joinPath(path.substr(0, at), *name);
    }
    return path;
}

std::vector<uint8_t> readFileBytes(const std::string& path)
{
    // Only a regular file is read, and a named pipe cannot stall the open.
    // Its size is known, so the bytes arrive in one piece; fewer than that
    // (a read error, a file cut short meanwhile) is a failed read.
    FileStream file(path, FileStream::Mode::OpenRead);
    // The buffer is sized from the file's size before the read; an empty file gives an empty
    // vector.
    std::vector<uint8_t> bytes(static_cast<size_t>(file.Size()));
    if (file.Read(bytes.data(), static_cast<int64_t>(bytes.size())) != static_cast<int64_t>(bytes.size()))
        throw EReadError("Stream read error");
    return bytes;
}

bool writeAllBytes(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        // A write interrupted by a signal before any byte went out is tried again.
        if (written < 0 && errno == EINTR)
            continue;
        // A count of zero is treated as failure, so the loop cannot spin without making progress.
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

namespace {

// Where a replacement is written until it takes the file's place.
std::string replacementSibling(const std::string& path)
{
    // A fixed name beside the target keeps the later rename within one folder.
    return path + ".saving";
}

} // namespace

int createReplacement(const std::string& path)
{
    const std::string message = "Cannot create file " + path;
    const std::filesystem::path target = toFsPath(path);
    struct stat old { };
    // stat follows links, so the permission check applies to the file a link points to.
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    // Writing beside a read-only file and renaming over it would get round
    // its mark, so it is refused as opening it for writing would be (also
    // for root, whom the permission bits alone do not stop).
    if (replacing && ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0))
        throw EFCreateError(message);
    // The sibling always gets the UTF-8 spelling, even when the target was found under an older
    // spelling.
    const std::filesystem::path sibling = utf8Path(replacementSibling(path));
    // O_TRUNC discards a sibling left by an earlier save that stopped partway; mode 0644 is
    // further reduced by the umask.
    const int fd = ::open(sibling.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw EFCreateError(message);
    // Only a regular file's mode bits, set-id and sticky bits included, are carried over; the
    // result of fchmod is not checked.
    if (replacing && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    return fd;
}

void commitReplacement(const std::string& path, int fd, bool written)
{
    const std::filesystem::path sibling = utf8Path(replacementSibling(path));
    const std::filesystem::path target = utf8Path(path);
    // fsync runs before close and rename so the bytes reach the disk first; when not everything
    // was written, the && skips it.
    written = written && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    // rename swaps the target in one step, so readers see either the old file or the whole new
    // one.
    if (!written || !closed || std::rename(sibling.c_str(), target.c_str()) != 0) {
        std::remove(sibling.c_str());
        throw EWriteError("Cannot write file " + path);
    }
    // The file now has the desktop's spelling; an older version's Latin-1
    // spelling of the same name would list it twice.
    if (const auto older = latin1Spelling(path))
        std::remove(older->c_str());
}

void abandonReplacement(const std::string& path, int fd)
{
    ::close(fd);
    std::remove(utf8Path(replacementSibling(path)).c_str());
}

void saveFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // If creation throws there is no descriptor to clean up. Otherwise the write's result is
    // worked out before commitReplacement runs, and it decides the outcome.
    const int fd = createReplacement(path);
    commitReplacement(path, fd, writeAllBytes(fd, bytes.data(), bytes.size()));
}

void saveFileAtomic(const std::string& path, const std::string& bytes)
{
    saveFileAtomic(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

bool copyFileNoOverwrite(const std::string& from, const std::string& to)
{
    std::error_code error;
    // copy_options::none makes an existing target an error, which the error_code overload reports
    // as false instead of throwing.
    return std::filesystem::copy_file(toFsPath(from), toFsPath(to), std::filesystem::copy_options::none, error);
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Each line end closes the current line, a lone CR included, so "a\r\nb\n\nc" gives "a",
        // "b", "", "c".
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    // Text ending in a line end adds no empty last line, so "a\n" gives just "a" and empty text
    // gives no lines.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

std::vector<std::string> readLines(const std::string& path)
{
    const auto bytes = readFileBytes(path);
    return splitLines(std::string(bytes.begin(), bytes.end()));
}

std::string joinLinesCrLf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines) {
        text += line;
        // Every line, the last included, ends in CR LF, so splitLines returns the same lines as
        // long as none of them holds a CR or LF.
        text += "\r\n";
    }
    return text;
}

void writeLinesAtomic(const std::string& path, const std::vector<std::string>& lines)
{
    saveFileAtomic(path, joinLinesCrLf(lines));
}

} // namespace dt
