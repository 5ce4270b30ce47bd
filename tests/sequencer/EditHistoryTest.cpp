#include "ProgramTest.h"

#include "sequencer/EditHistory.h"
#include "sequencer/Sequencer.h"

#include <gtest/gtest.h>

#include <string>

namespace dt {
namespace {

class EditHistoryTest : public test::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        s->History.rebase();
    }
    // One action of the person: a cell written, then the step settled.
    void edit(int n)
    {
        s->StringGrid1.setCell(1, 2, "edit " + std::to_string(n));
        s->History.settle();
    }
    std::string cell() const { return s->StringGrid1.cell(1, 2); }
};

// Far more steps than a session makes: undo goes back 2000 of them, no
// further, and redo comes all the way forward again.
TEST_F(EditHistoryTest, UndoGoesBackTwoThousandStepsAndStopsThere)
{
    constexpr int kEdits = 2500;
    for (int n = 1; n <= kEdits; ++n)
        edit(n);
    int undone = 0;
    while (s->History.canUndo()) {
        s->History.undo();
        ++undone;
        if (undone == 1000) {
            EXPECT_EQ(cell(), "edit 1500") << "a thousand steps back";
        }
    }
    EXPECT_EQ(undone, 2000);
    EXPECT_EQ(cell(), "edit 500") << "the oldest step kept";
    s->History.undo();
    EXPECT_EQ(cell(), "edit 500") << "undo at the limit changes nothing";

    int redone = 0;
    while (s->History.canRedo()) {
        s->History.redo();
        ++redone;
    }
    EXPECT_EQ(redone, 2000);
    EXPECT_EQ(cell(), "edit 2500");
}

// A pattern file carries one row past its steps, which stays hidden: a
// load that changes only that row is still a step, and undoing it brings
// the row back, for a longer length to show.
TEST_F(EditHistoryTest, UndoingALoadBringsBackTheRowPastTheSteps)
{
    constexpr int kRowPastTheSteps = 18;
    s->StringGrid1.setCell(1, kRowPastTheSteps, "from the file");
    s->Edit2.setText("past");
    s->BitBtn6Click();
    s->StringGrid1.setCell(1, kRowPastTheSteps, "before the load");
    s->History.rebase();

    s->LoadPattern("past");
    ASSERT_EQ(s->StringGrid1.cell(1, kRowPastTheSteps), "from the file");
    s->History.settle();
    ASSERT_TRUE(s->History.canUndo());
    s->History.undo();
    EXPECT_EQ(s->StringGrid1.cell(1, kRowPastTheSteps), "before the load");
    s->History.redo();
    EXPECT_EQ(s->StringGrid1.cell(1, kRowPastTheSteps), "from the file");
}

} // namespace
} // namespace dt
