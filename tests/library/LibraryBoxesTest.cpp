/*
 * Checks that the library list boxes are views of their models. A PlayListBox edits a
 * music::PlayList's entries and ticks, a PatternLibraryBox edits a music::PatternLibrary's names,
 * and the main window's handlers act on those models, which its boxes show.
 */
#include "ProgramTest.h"

#include "library/LibraryBoxes.h"
#include "sequencer/Sequencer.h"

#include <gtest/gtest.h>

namespace dt {
namespace {

using Entries = std::vector<music::PlayListEntry>;

// What the play list box does goes into the play list, and the box shows
// the play list's entries and ticks; its selection follows the rows.
TEST(PlayListBox, IsAViewOfThePlayList)
{
    music::PlayList playList = music::PlayList::of({"a", "b"});
    PlayListBox box(playList);
    EXPECT_EQ(box.items(), (std::vector<std::string>{"a", "b"}));

    box.setItemIndex(1);
    box.add("c");
    box.setChecked(2, true);
    EXPECT_EQ(playList.entries, (Entries{{"a", false}, {"b", false}, {"c", true}}));
    box.move(2, 0);
    EXPECT_EQ(playList.entries, (Entries{{"c", true}, {"a", false}, {"b", false}}))
        << "the tick travels with its entry";
    // Removing row 0 moves the selected row from 1 to 0; removing that row next leaves no
    // selection.
    box.remove(0);
    EXPECT_EQ(box.itemIndex(), 0) << "the selected entry moved up one";
    box.remove(0);
    EXPECT_EQ(box.itemIndex(), -1) << "the selected entry went";
    EXPECT_EQ(playList.entries, (Entries{{"b", false}}));

    // The model changes behind the box's back, and rowsReplaced makes the box show the change.
    playList.entries.push_back({"d", true});
    box.rowsReplaced();
    EXPECT_EQ(box.items(), (std::vector<std::string>{"b", "d"}));
    EXPECT_TRUE(box.checked(1));
    box.clear();
    EXPECT_TRUE(playList.entries.empty());
}

TEST(PatternLibraryBox, OnceSortedAddsInTheDesktopsOrder)
{
    music::PatternLibrary library;
    PatternLibraryBox box(library);
    for (const char* name : {"b", "B", "a"})
        box.add(name);
    box.setItemIndex(0);
    // Turning sorting on sorts the names already there and drops the selection.
    box.setSorted(true);
    EXPECT_EQ(box.itemIndex(), -1);
    box.add("C");
    box.add("a2");
    // Later adds go straight to their sorted place; ties in letters put upper case first, as B
    // before b.
    EXPECT_EQ(library.names, (std::vector<std::string>{"a", "a2", "B", "b", "C"}));
    box.remove(box.indexOf("B"));
    // assignItems replaces every name, and the names stay sorted.
    box.assignItems({"z", "y"});
    EXPECT_EQ(library.names, (std::vector<std::string>{"y", "z"}));
}

class LibraryBoxes : public test::ProgramTest { };

// The main window's handlers change the model that its boxes show.
TEST_F(LibraryBoxes, TheHandlersChangeTheModel)
{
    s->MusicLib.assignItems({"a", "b"});
    s->MusicLib.setItemIndex(1);
    // A double-click on the library adds its selected name, b, to the play list; the library keeps
    // both names.
    s->MusicLibDblClick();
    EXPECT_EQ(s->PlayListModel().names(), (std::vector<std::string>{"b"}));
    EXPECT_EQ(s->LibraryModel().names, (std::vector<std::string>{"a", "b"}));

    s->ReplacePlayList({{{"a", true}, {"b", false}}});
    EXPECT_EQ(s->SongList.items(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(s->SongList.checked(0));
    // After the bin, only b is left in the play list.
    s->SongBinClick();
    EXPECT_EQ(s->PlayListModel().entries, (Entries{{"b", false}}));
}

} // namespace
} // namespace dt
