#include "ScriptedDialogs.h"
#include "WorkingFolder.h"

#include "app/Program.h"
#include "common/Files.h"
#include "sequencer/Sequencer.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace dt {
namespace {

// Started in a folder whose path has a character the program's text cannot
// hold ("ドラム"), the program still works in it: the folder is named by its
// relative path, its patterns list and save, and only a pattern file whose
// own name the text cannot hold is left out of the library.
TEST(StartUp, AFolderWhosePathTheTextCannotHoldStillWorks)
{
    test::WorkingFolder installed;
    const std::filesystem::path foreign =
        std::filesystem::path(installed.path()) / "\xe3\x83\x89\xe3\x83\xa9\xe3\x83\xa0";
    std::filesystem::create_directory(foreign);
    for (const char* file : {"power.dxg", "Blank.wav", "Panning.dat"})
        std::filesystem::copy(std::filesystem::path(installed.path()) / file, foreign / file);
    std::filesystem::create_directory(foreign / "temp");
    std::filesystem::copy(foreign / "Blank.wav", foreign / "Old.pat");
    std::filesystem::copy(foreign / "Blank.wav", foreign / "\xe2\x82\xac.pat");
    std::filesystem::current_path(foreign);

    test::ScriptedDialogs dialogs;
    {
        Program program{dialogs, 1024, 768};
        program.CreateForms();
        TSequence& s = *program.forms.Sequence;
        EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
        EXPECT_EQ(s.MusicLib.items(), (std::vector<std::string>{"Old"}));
        s.Edit2.setText("Beat \xe9t\xe9");
        s.BitBtn6Click();
        EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
        EXPECT_TRUE(std::filesystem::exists(foreign / "Beat \xc3\xa9t\xc3\xa9.pat"));
    }
    std::filesystem::current_path(installed.path());
}

} // namespace
} // namespace dt
