#include "fuzz/ReaderEntries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace dt {
namespace {

// Inputs that once crashed, hung or exhausted memory in a reader, kept as
// fuzz/regressions/<reader>/<file> and replayed through the fuzz targets'
// own entry functions.
struct KeptInput {
    std::string reader;
    std::filesystem::path file;
};

std::filesystem::path regressionsFolder()
{
    return std::filesystem::path(DRUMTIDE_SOURCE_DIR) / "fuzz" / "regressions";
}

// The kept inputs; a folder that cannot be read leaves the list empty, which
// KeptInputs.AreThereToReplay reports.
std::vector<KeptInput> keptInputs()
{
    std::vector<KeptInput> inputs;
    std::error_code error;
    for (const auto& folder : std::filesystem::directory_iterator(regressionsFolder(), error)) {
        if (!folder.is_directory())
            continue;
        for (const auto& file : std::filesystem::directory_iterator(folder.path(), error))
            if (file.is_regular_file())
                inputs.push_back({folder.path().filename().string(), file.path()});
    }
    return inputs;
}

std::string testName(const ::testing::TestParamInfo<KeptInput>& info)
{
    std::string name = info.param.reader + "_" + info.param.file.filename().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

class KeptInputReplay : public ::testing::TestWithParam<KeptInput> { };

TEST_P(KeptInputReplay, ReaderReportsOrAcceptsIt)
{
    const fuzz::Reader* reader = fuzz::findReader(GetParam().reader);
    ASSERT_NE(reader, nullptr);
    std::ifstream in(GetParam().file, std::ios::binary);
    ASSERT_TRUE(in) << "cannot open " << GetParam().file;
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NO_THROW(reader->read(bytes.data(), bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Fuzz, KeptInputReplay, ::testing::ValuesIn(keptInputs()), testName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KeptInputReplay);

// A replay that finds nothing (the folder moved, or cannot be read) would
// pass while checking nothing.
TEST(KeptInputs, AreThereToReplay)
{
    std::error_code error;
    std::filesystem::directory_iterator folders(regressionsFolder(), error);
    ASSERT_FALSE(error) << "cannot open " << regressionsFolder() << ": " << error.message();
    EXPECT_FALSE(keptInputs().empty()) << "no inputs under " << regressionsFolder();
}

// A folder whose name is no reader's would never be replayed.
TEST(KeptInputs, EveryFolderNamesAReader)
{
    std::error_code error;
    std::filesystem::directory_iterator folders(regressionsFolder(), error);
    ASSERT_FALSE(error) << "cannot open " << regressionsFolder() << ": " << error.message();
    for (const auto& folder : folders) {
        if (folder.is_directory()) {
            EXPECT_NE(fuzz::findReader(folder.path().filename().string()), nullptr) << folder.path();
        }
    }
}

} // namespace
} // namespace dt
