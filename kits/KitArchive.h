#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace dt {

// Hydrogen's shared kits (.h2drumkit): a tar archive, usually gzip'd, of
// the kit's folder.

struct ArchivedKitFile {
    std::string xml;    // drumkit.xml's bytes
    std::string folder; // the folder inside the archive that holds it, "" at the top
};

// Finds the drumkit.xml nearest the archive's top.  EKitImportError naming
// the archive for a damaged archive or one without drumkit.xml.
ArchivedKitFile readArchivedKitFile(const std::string& archive);

// Writes the members named (their paths inside the archive) to `into` under
// the same relative paths, `folder` taken off; a member that is not there
// is not written.  EKitImportError naming the archive when it is damaged,
// EFCreateError when a file cannot be written.
void extractArchivedSamples(const std::string& archive, const std::string& folder, const std::set<std::string>& members,
                            const std::filesystem::path& into);

} // namespace dt
