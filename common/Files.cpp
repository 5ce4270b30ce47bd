#include "common/Files.h"

#include "common/Errors.h"
#include "common/Stream.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dt {

std::string fileNamePart(const std::string& path)
{
    const auto at = path.find_last_of("/\\:");
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string lowerExtension(const std::string& path)
{
    const std::string name = fileNamePart(path);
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
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::filesystem::path toFsPath(const std::string& path)
{
    // File names on disk are kept as the program's own Latin-1 bytes, so
    // what is written is what is listed again.
    return std::filesystem::path(path);
}

std::string fromFsPath(const std::filesystem::path& path)
{
    return path.string();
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
    if (std::filesystem::exists(toFsPath(path), error))
        return path;
    const auto at = path.find_last_of('/');
    const std::string folder = at == std::string::npos ? "." : (at == 0 ? "/" : path.substr(0, at));
    const std::string wanted = lowerAscii(at == std::string::npos ? path : path.substr(at + 1));
    std::filesystem::directory_iterator it(toFsPath(folder), error);
    if (error)
        return path;
    for (const auto& entry : it) {
        const std::string name = fromFsPath(entry.path().filename());
        if (lowerAscii(name) == wanted)
            return at == std::string::npos ? name : joinPath(path.substr(0, at), name);
    }
    return path;
}

std::vector<uint8_t> readFileBytes(const std::string& path)
{
    // Only a regular file is read, and a named pipe cannot stall the open.
    // Its size is known, so the bytes arrive in one piece; fewer than that
    // (a read error, a file cut short meanwhile) is a failed read.
    FileStream file(path, FileStream::Mode::OpenRead);
    std::vector<uint8_t> bytes(static_cast<size_t>(file.Size()));
    if (file.Read(bytes.data(), static_cast<int64_t>(bytes.size())) != static_cast<int64_t>(bytes.size()))
        throw EReadError("Stream read error");
    return bytes;
}

bool writeAllBytes(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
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
    return path + ".saving";
}

} // namespace

int createReplacement(const std::string& path)
{
    const std::string message = "Cannot create file " + path;
    struct stat old { };
    const bool replacing = ::stat(path.c_str(), &old) == 0;
    // Writing beside a read-only file and renaming over it would get round
    // its mark, so it is refused as opening it for writing would be (also
    // for root, whom the permission bits alone do not stop).
    if (replacing && ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0))
        throw EFCreateError(message);
    const std::string sibling = replacementSibling(path);
    const int fd = ::open(sibling.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw EFCreateError(message);
    if (replacing && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    return fd;
}

void commitReplacement(const std::string& path, int fd, bool written)
{
    const std::string sibling = replacementSibling(path);
    written = written && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(sibling.c_str(), path.c_str()) != 0) {
        std::remove(sibling.c_str());
        throw EWriteError("Cannot write file " + path);
    }
}

void abandonReplacement(const std::string& path, int fd)
{
    ::close(fd);
    std::remove(replacementSibling(path).c_str());
}

void saveFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes)
{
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
    return std::filesystem::copy_file(toFsPath(from), toFsPath(to), std::filesystem::copy_options::none, error);
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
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
        text += "\r\n";
    }
    return text;
}

void writeLinesAtomic(const std::string& path, const std::vector<std::string>& lines)
{
    saveFileAtomic(path, joinLinesCrLf(lines));
}

} // namespace dt
