/*
 * Makes a uniquely named temporary folder and can enter it as the current folder. The destructor
 * undoes both. The helpers read and write files by name, relative to that folder.
 */
#include "TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace dt::test {

TempFolder::TempFolder(bool enter)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "drumtide-test-XXXXXX").string();
    // mkdtemp turns the six X's into a unique suffix in place and creates the folder. Failure
    // throws, so no object ever holds an empty path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
    if (enter) {
        // The previous folder is stored only when the object enters its own, so the destructor
        // restores only in that case.
        previous_ = std::filesystem::current_path().string();
        std::filesystem::current_path(path_);
    }
}

TempFolder::~TempFolder()
{
    std::error_code error;
    if (!previous_.empty())
        std::filesystem::current_path(previous_, error);
    // Owner permissions are added to the top folder first, so a test that took them away does not
    // block remove_all. Errors go into error_code because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(path_, error);
}

void TempFolder::write(const std::string& name, const std::string& bytes) const
{
    std::ofstream out(file(name), std::ios::binary);
    out << bytes;
}

void TempFolder::write(const std::string& name, const std::vector<unsigned char>& bytes) const
{
    write(name, std::string(bytes.begin(), bytes.end()));
}

std::string TempFolder::read(const std::string& name) const
{
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool TempFolder::exists(const std::string& name) const
{
    return std::filesystem::exists(file(name));
}

} // namespace dt::test
