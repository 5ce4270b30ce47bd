/*
 * Reads tar or zip kit archives, under any compression filter libarchive supports, in two passes.
 * Each pass opens its own reader because libarchive hands out members only in order.
 * readArchivedKitFile scans every header and keeps the drumkit.xml in the shallowest folder.
 * extractArchivedSamples then scans again and writes the named members found under that folder.
 * Both functions share openArchive, nextHeader and readMember, which turn libarchive failures into
 * EKitImportError naming the archive.
 */
#include "kits/KitArchive.h"

#include "common/Errors.h"
#include "common/Files.h"
#include "kits/KitDescription.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

namespace dt {

namespace {

// Blocks are 65,536 bytes; kMaxKitFileBytes is 64 MiB (67,108,864 bytes).
constexpr size_t kBlockSize = 1 << 16;
// A drumkit.xml larger than this is no kit description.
constexpr int64_t kMaxKitFileBytes = 64 << 20;

using ArchivePtr = std::unique_ptr<archive, decltype(&archive_read_free)>;

ArchivePtr openArchive(const std::string& path)
{
    // archive_read_free runs when the pointer goes out of scope, including when a later step
    // throws.
    ArchivePtr reader(archive_read_new(), &archive_read_free);
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_tar(reader.get());
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_filename(reader.get(), toFsPath(path).c_str(), kBlockSize) != ARCHIVE_OK)
        throw EKitImportError(kitFileMessage(
            path, 0, std::string("cannot be read as an archive: ") + archive_error_string(reader.get())));
    return reader;
}

[[noreturn]] void damaged(const std::string& path, archive* reader)
{
    const char* why = archive_error_string(reader);
    throw EKitImportError(
        kitFileMessage(path, 0, std::string("cannot be read as an archive: ") + (why ? why : "it is damaged")));
}

// The member's path inside the archive, without a leading "./".
std::string memberPath(archive_entry* entry)
{
    const char* name = archive_entry_pathname(entry);
    std::string path = name ? name : "";
    // Every leading "./" is removed, so "././kit/drumkit.xml" becomes "kit/drumkit.xml" and
    // compares like an archive without the prefix.
    while (path.rfind("./", 0) == 0)
        path.erase(0, 2);
    return path;
}

bool nextHeader(archive* reader, archive_entry** entry, const std::string& path)
{
    const int status = archive_read_next_header(reader, entry);
    if (status == ARCHIVE_EOF)
        return false;
    // ARCHIVE_OK and ARCHIVE_WARN carry on; the lower ARCHIVE_FAILED and ARCHIVE_FATAL throw.
    if (status < ARCHIVE_WARN)
        damaged(path, reader);
    return true;
}

// Hands the current member's bytes to `take`, a block at a time.
template <typename Take>
void readMember(archive* reader, const std::string& archivePath, std::vector<char>& block, Take take)
{
    for (;;) {
        // A negative count is an error and zero marks the member's end. The same block is refilled
        // on each round.
        const la_ssize_t got = archive_read_data(reader, block.data(), block.size());
        if (got < 0)
            damaged(archivePath, reader);
        if (got == 0)
            return;
        take(block.data(), static_cast<size_t>(got));
    }
}

} // namespace

ArchivedKitFile readArchivedKitFile(const std::string& archivePath)
{
    ArchivePtr reader = openArchive(archivePath);
    archive_entry* entry = nullptr;
    std::optional<ArchivedKitFile> best;
    while (nextHeader(reader.get(), &entry, archivePath)) {
        const std::string path = memberPath(entry);
        const std::string name = fileNamePart(path);
        // The folder is the path before the name and its slash: "kit/drumkit.xml" gives "kit", and
        // a bare "drumkit.xml" gives "".
        const std::string folder = path.size() > name.size() ? path.substr(0, path.size() - name.size() - 1) : "";
        // Depth is the folder's slash count, and only a strictly smaller count replaces the
        // choice. So "" and "kit" (both 0) tie and the first one met is kept, while "kit/old" (1)
        // never replaces either.
        const bool nearer = !best
            || std::count(folder.begin(), folder.end(), '/')
                < std::count(best->folder.begin(), best->folder.end(), '/');
        if (name != "drumkit.xml" || archive_entry_filetype(entry) != AE_IFREG || !nearer) {
            archive_read_data_skip(reader.get());
            continue;
        }
        // The declared size is checked first, and the running size is checked again while reading,
        // since the declared size need not match the bytes.
        if (archive_entry_size(entry) > kMaxKitFileBytes)
            throw EKitImportError(kitFileMessage(archivePath, 0, path + " is too large for a kit description"));
        ArchivedKitFile found{std::string(), folder};
        std::vector<char> block(kBlockSize);
        readMember(reader.get(), archivePath, block, [&](const char* bytes, size_t count) {
            found.xml.append(bytes, count);
            if (static_cast<int64_t>(found.xml.size()) > kMaxKitFileBytes)
                throw EKitImportError(kitFileMessage(archivePath, 0, path + " is too large for a kit description"));
        });
        best = std::move(found);
    }
    if (!best)
        throw EKitImportError(kitFileMessage(archivePath, 0, "the archive holds no drumkit.xml"));
    return *best;
}

void extractArchivedSamples(const std::string& archivePath, const std::string& folder,
                            const std::set<std::string>& members, const std::filesystem::path& into)
{
    ArchivePtr reader = openArchive(archivePath);
    archive_entry* entry = nullptr;
    // The prefix ends in a slash, so "kit" does not match members of "kit2". For a top-level kit
    // the prefix is empty and members qualify by name alone.
    const std::string prefix = folder.empty() ? std::string() : folder + "/";
    std::vector<char> block(kBlockSize);
    while (nextHeader(reader.get(), &entry, archivePath)) {
        const std::string path = memberPath(entry);
        if (path.rfind(prefix, 0) != 0 || archive_entry_filetype(entry) != AE_IFREG
            || members.count(path.substr(prefix.size())) == 0) {
            archive_read_data_skip(reader.get());
            continue;
        }
        // The member's name was checked to stay in the kit's folder.
        const std::filesystem::path target = into / std::filesystem::path(path.substr(prefix.size()));
        std::error_code error;
        // An error making the folders shows up when the ofstream below fails to open and throws
        // EFCreateError.
        std::filesystem::create_directories(target.parent_path(), error);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out)
            throw EFCreateError("Cannot create file " + fromFsPath(target));
        readMember(reader.get(), archivePath, block,
                   [&](const char* bytes, size_t count) { out.write(bytes, static_cast<std::streamsize>(count)); });
        // A path that occurs twice in the archive is written twice, and trunc makes the later copy
        // replace the earlier one.
        if (!out.flush())
            throw EWriteError("Cannot write file " + fromFsPath(target));
    }
}

} // namespace dt
