/*
 * Tests ListModel's sorting and check marks, and the helpers that split and join lines and take
 * the file name from a path.
 */
#include "common/ControlModels.h"
#include "common/Files.h"

#include <gtest/gtest.h>

namespace dt {
namespace {

TEST(ListModel, SortedListIgnoresLetterCaseFirst)
{
    ListModel list;
    list.add("b");
    list.add("B");
    list.add("a");
    // Turning sorting on reorders the items already there; letter case is ignored first, then "B"
    // comes before "b".
    list.setSorted(true);
    list.add("C");
    list.add("a2");
    EXPECT_EQ(list.items(), (std::vector<std::string>{"a", "a2", "B", "b", "C"}));
}

TEST(ListModel, CheckMarksTravelWithTheirItems)
{
    ListModel list;
    list.add("x");
    list.add("y");
    list.add("z");
    list.setChecked(2, true);
    // The check mark moves with "z" to index 0, so removing it leaves no item checked.
    list.move(2, 0);
    EXPECT_TRUE(list.checked(0));
    list.remove(0);
    EXPECT_FALSE(list.checked(0));
    EXPECT_FALSE(list.checked(1));
}

TEST(SplitLines, AcceptsEveryLineEnd)
{
    EXPECT_EQ(splitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    // A final line end adds no empty line, but a blank line inside the text is kept.
    EXPECT_EQ(splitLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(splitLines(""), std::vector<std::string>{});
    EXPECT_EQ(joinLinesCrLf({"1", "", "x"}), "1\r\n\r\nx\r\n");
}

TEST(FileNamePart, SplitsOnEverySeparator)
{
    EXPECT_EQ(fileNamePart("/home/u/Blank.wav"), "Blank.wav");
    EXPECT_EQ(fileNamePart("C:\\music\\kick.wav"), "kick.wav");
    // A drive colon separates like a slash does.
    EXPECT_EQ(fileNamePart("C:kick.wav"), "kick.wav");
    EXPECT_EQ(fileNamePart("kick.wav"), "kick.wav");
}

} // namespace
} // namespace dt
