#include "library/Trash.h"

#include "common/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dt {

namespace {

namespace fs = std::filesystem;

// Folders of the trash and of the data folder above it are the user's alone.
constexpr mode_t PrivateFolder = 0700;
constexpr mode_t PrivateFile = 0600;

// Tries "NAME.EXT", "NAME 2.EXT" ... up to this before giving up.
constexpr int MaxNameTries = 10000;

std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir)
        return user->pw_dir;
    return {};
}

// The data folder of the desktop's base-directory rules: $XDG_DATA_HOME
// when it is an absolute path, else ~/.local/share.
fs::path dataHome()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        return fs::path(data);
    const std::string home = homeFolder();
    if (home.empty())
        return {};
    return fs::path(home) / ".local" / "share";
}

// Makes every missing folder of `folder`, each 0700, and says whether the
// whole path is a folder then.
bool makeFolders(const fs::path& folder)
{
    fs::path at;
    for (const fs::path& part : folder) {
        at /= part;
        struct stat status { };
        if (::stat(at.c_str(), &status) == 0)
            continue;
        if (::mkdir(at.c_str(), PrivateFolder) == 0)
            ::chmod(at.c_str(), PrivateFolder); // whatever the umask took away
        else if (errno != EEXIST)
            return false;
    }
    std::error_code error;
    return fs::is_directory(folder, error);
}

// The path as the trash's record holds it: URL-escaped bytes, "/" kept.
std::string escapedPath(const std::string& bytes)
{
    static const char* const Hex = "0123456789ABCDEF";
    std::string escaped;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
            || byte == '-' || byte == '_' || byte == '.' || byte == '~' || byte == '/';
        if (plain) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += Hex[byte >> 4];
            escaped += Hex[byte & 0x0F];
        }
    }
    return escaped;
}

std::string localTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

std::string trashName(const fs::path& file, int number)
{
    if (number == 1)
        return file.filename().native();
    return file.stem().native() + " " + std::to_string(number) + file.extension().native();
}

bool writeAll(int descriptor, const std::string& text)
{
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(descriptor, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

// Puts the file into files/ under `name`: a rename, or across file systems
// a copy and then the removal of the original.
bool moveInto(const fs::path& from, const fs::path& to)
{
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    std::error_code error;
    if (!fs::copy_file(from, to, fs::copy_options::none, error)) {
        fs::remove(to, error);
        return false;
    }
    if (!fs::remove(from, error)) {
        fs::remove(to, error);
        return false;
    }
    return true;
}

} // namespace

fs::path homeTrashFolder()
{
    const fs::path data = dataHome();
    return data.empty() ? fs::path() : data / "Trash";
}

namespace {

// Puts the file, or a copy of it, into the trash under a name of its own,
// after its record.  Empty when it cannot.
std::optional<TrashedCopy> putInTrash(const std::string& path, bool keepFile)
{
    std::error_code error;
    const fs::path file = fs::absolute(toFsPath(path), error).lexically_normal();
    if (error || !fs::exists(fs::symlink_status(file, error)))
        return std::nullopt;
    const fs::path trash = homeTrashFolder();
    if (trash.empty())
        return std::nullopt;
    const fs::path files = trash / "files";
    const fs::path info = trash / "info";
    if (!makeFolders(files) || !makeFolders(info))
        return std::nullopt;

    const std::string record =
        "[Trash Info]\nPath=" + escapedPath(file.native()) + "\nDeletionDate=" + localTimeNow() + "\n";
    for (int number = 1; number <= MaxNameTries; ++number) {
        const std::string name = trashName(file, number);
        // The record is made first and exclusively: it claims the name.
        const fs::path infoFile = info / (name + ".trashinfo");
        const int descriptor = ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, PrivateFile);
        if (descriptor < 0) {
            if (errno == EEXIST)
                continue;
            return std::nullopt;
        }
        const bool recorded = writeAll(descriptor, record);
        const bool closed = ::close(descriptor) == 0;
        const fs::path target = files / name;
        const bool taken = fs::exists(fs::symlink_status(target, error));
        if (recorded && closed && !taken
            && (keepFile ? fs::copy_file(file, target, fs::copy_options::none, error) : moveInto(file, target)))
            return TrashedCopy{target, infoFile};
        ::unlink(infoFile.c_str());
        if (!taken)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

bool moveToTrash(const std::string& path)
{
    return putInTrash(path, false).has_value();
}

std::optional<TrashedCopy> copyToTrash(const std::string& path)
{
    return putInTrash(path, true);
}

void takeOutOfTrash(const TrashedCopy& copy)
{
    std::error_code error;
    fs::remove(copy.file, error);
    fs::remove(copy.record, error);
}

} // namespace dt
