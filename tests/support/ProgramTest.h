#pragma once

#include "ScriptedDialogs.h"
#include "WorkingFolder.h"

#include "app/Program.h"
#include "sequencer/Sequencer.h"

#include <gtest/gtest.h>

namespace dt::test {

// A started program in a fresh working folder: every window created headless,
// the dialogs scripted.  prepareFolder() runs before start-up, for files a
// test wants there from the start.
class ProgramTest : public ::testing::Test {
protected:
    WorkingFolder folder;
    ScriptedDialogs dialogs;
    Program program{dialogs, 1024, 768};
    TSequence* s = nullptr;

    virtual void prepareFolder() { }

    void SetUp() override
    {
        prepareFolder();
        program.CreateForms();
        s = program.forms.Sequence;
        ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    }
};

} // namespace dt::test
