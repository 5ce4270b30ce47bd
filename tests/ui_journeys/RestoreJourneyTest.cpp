#include "Journey.h"

#include "app/RestorePoint.h"
#include "app/WorkState.h"
#include "common/Files.h"
#include "music/SongFormat.h"
#include "samples/ExtraSamplesView.h"
#include "samples/SampleEditor.h"
#include "samples/SlotBank.h"
#include "sound/AudioStream.h"
#include "ui/GuardedApplication.h"
#include "ui/SequenceView.h"
#include "ui/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace dt {
namespace {

using test::kitName;

class RestoreJourney : public test::Journey {
protected:
    // The program started again in the same folder; the first one's windows
    // are gone by then, as they are after a close or a crash.
    test::ScriptedDialogs nextDialogs;
    std::unique_ptr<Program> next;

    void startAgain()
    {
        windows.reset();
        next = std::make_unique<Program>(nextDialogs, 1024, 768);
        next->CreateForms();
        s = next->forms.Sequence;
        showWindows(next->forms);
        GuardedApplication::setDialogs(&nextDialogs);
        wait(50);
    }
};

class CleanEnd : public RestoreJourney, public ::testing::WithParamInterface<const char*> { };

// "x" and File > Exit end the session: whatever was not saved (the grid, the
// name, the play list, a sample slot), the next start is a fresh one.
TEST_P(CleanEnd, LeavesNothingForTheNextStart)
{
    const WorkState fresh = captureWorkState(program.forms);
    pickInstrument("Kick");
    clickCell(1, 2);
    saveAs("beat"); // which adds it to the play list
    doubleClick(library(), listItemPoint(library(), "beat"));
    pickInstrument("Snare");
    clickCell(4, 9);
    typePatternName("never saved");
    folder.write("tone.wav", test::blankWav());
    dropFiles(part(view<ExtraSamplesView>(), "Sample3"), {folder.file("tone.wav")});
    ASSERT_EQ(items(playList()), (std::vector<std::string>{"beat", "beat"}));
    ASSERT_EQ(part<QPushButton>(view<ExtraSamplesView>(), "Sample3")->text(), "tone");
    // A restore point written on the way is gone too.
    program.restorePoint()->flush();
    ASSERT_TRUE(folder.exists("temp/restore-point.txt"));

    const bool byMenu = std::string(GetParam()) == "File Exit";
    const int status = runUntilTheProgramEnds([&] {
        if (byMenu)
            chooseMenu("File", "Exit");
        else
            click(part(mainWindow(), "Label10"));
    });
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(folder.exists("temp/restore-point.txt"));

    startAgain();
    EXPECT_TRUE(nextDialogs.messages.empty());
    EXPECT_EQ(part<QLineEdit>(mainWindow(), "Edit2")->text(), "Name");
    EXPECT_EQ(s->StringGrid1.cell(1, 2), "");
    EXPECT_EQ(s->StringGrid1.cell(4, 9), "");
    EXPECT_TRUE(items(playList()).empty());
    EXPECT_EQ(part<QPushButton>(view<ExtraSamplesView>(), "Sample3")->text(), "Sample 3");
    EXPECT_EQ(std::filesystem::path(next->forms.slotBank->stream(3).FileName()).filename(), "Blank.wav");
    EXPECT_EQ(captureWorkState(next->forms), fresh);
}

INSTANTIATE_TEST_SUITE_P(ByEveryWay, CleanEnd, ::testing::Values("x", "File Exit"), [](const auto& info) {
    return std::string(info.param) == "x" ? std::string("x") : std::string("File_Exit");
});

// After a crash the next start puts the work back; saved by its button, it
// needs no restore point any more.
TEST_F(RestoreJourney, WorkLeftByACrashComesBackAndASaveHoldsIt)
{
    pickInstrument("Snare");
    clickCell(1, 2);
    pickInstrument("Kick");
    clickCell(4, 9);
    typePatternName("never saved");
    const WorkState made = captureWorkState(program.forms);
    program.restorePoint()->flush();

    startAgain();
    EXPECT_TRUE(nextDialogs.messages.empty());
    EXPECT_TRUE(nextDialogs.errors.empty()) << nextDialogs.lastError();
    EXPECT_EQ(part<QLineEdit>(mainWindow(), "Edit2")->text(), "never saved");
    EXPECT_EQ(s->StringGrid1.cell(1, 2), kitName("Snare"));
    EXPECT_EQ(s->StringGrid1.cell(4, 9), kitName("Kick"));
    EXPECT_EQ(captureWorkState(next->forms), made);

    click(part(mainWindow(), "BitBtn11"));
    wait(50);
    EXPECT_TRUE(folder.exists("never saved.pat"));
    EXPECT_FALSE(folder.exists("temp/restore-point.txt"));
}

TEST_F(RestoreJourney, ADamagedRestorePointIsSetAsideAndTheWindowsOpen)
{
    folder.write("temp/restore-point.txt", "Drumtide work state 1\r\nrows ??\r\n");
    startAgain();
    ASSERT_EQ(nextDialogs.messages.size(), 1u);
    EXPECT_NE(nextDialogs.messages[0].text.find("set aside"), std::string::npos) << nextDialogs.messages[0].text;
    EXPECT_TRUE(folder.exists("temp/restore-point.damaged"));
    EXPECT_EQ(s->StringGrid1.cell(2, 0), "16");
    pickInstrument("Snare");
    clickCell(1, 2);
    EXPECT_EQ(s->StringGrid1.cell(1, 2), kitName("Snare")) << "the program works on";
}

// The real program started a second time in this folder with a song: it
// gives the song to the running one (this journey's, listening as the
// program does) and ends at once.  A question on screen is answered first:
// the song waits for it.
TEST_F(RestoreJourney, ASecondStartHandsItsSongToTheRunningWindow)
{
    SingleInstance running(QDir::currentPath());
    ASSERT_TRUE(
        running.listen([this](const std::vector<std::string>& files) { openHandedFiles(program, *windows, files); }));
    writeLinesAtomic(folder.file("gig.sng"),
                     music::songFileLines(music::PlayList::of({"intro", "verse", "chorus"}), s->SlotLines()));
    QMessageBox question(QMessageBox::Question, "Drumtide Pro v6.0", "A question", QMessageBox::Ok, &mainWindow());
    question.setWindowModality(Qt::ApplicationModal);
    question.show();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeModalWidget() == &question; }));

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // Under the sanitizers its exit status is what counts here, not leaks
    // in the platform libraries.
    const QString sanitizer = environment.value("ASAN_OPTIONS");
    environment.insert("ASAN_OPTIONS", (sanitizer.isEmpty() ? QString() : sanitizer + ":") + "detect_leaks=0");
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(QDir::currentPath());
    second.start(QStringLiteral(DRUMTIDE_BINARY_DIR "/drumtide"), {QStringLiteral("gig.sng")});
    ASSERT_TRUE(waitFor([&] { return second.state() == QProcess::NotRunning; }, 20000))
        << "the second start did not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    auto* playList = part<QListWidget>(mainWindow(), "SongList");
    EXPECT_FALSE(waitFor([&] { return playList->count() > 0; }, 500)) << "the song opened under the question";
    question.accept();
    ASSERT_TRUE(waitFor([&] { return playList->count() == 3; }));
    EXPECT_EQ(playList->item(2)->text().toStdString(), "chorus");
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    // The song came as one step: one undo takes it all back.
    key(&mainWindow(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(playList->count(), 0);
}

} // namespace
} // namespace dt
