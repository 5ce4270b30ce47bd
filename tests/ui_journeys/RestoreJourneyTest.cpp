#include "Journey.h"

#include "app/OpenFiles.h"
#include "app/WorkState.h"
#include "common/Files.h"
#include "library/SongFile.h"
#include "ui/GuardedApplication.h"
#include "ui/SequenceView.h"
#include "ui/SingleInstance.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>

#include <gtest/gtest.h>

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
        windows = std::make_unique<ProgramWindows>(next->forms);
        ASSERT_TRUE(waitFor([this] { return windows->main().isVisible(); }));
        GuardedApplication::setDialogs(&nextDialogs);
        wait(50);
    }
};

TEST_F(RestoreJourney, WorkLeftAtExitComesBackAtTheNextStart)
{
    pickInstrument("Snare");
    clickCell(1, 2);
    pickInstrument("Kick");
    clickCell(4, 9);
    typePatternName("never saved");
    const WorkState made = captureWorkState(program.forms);
    chooseMenu("File", "Exit");
    ASSERT_TRUE(folder.exists("temp/restore-point.txt")) << "File > Exit leaves the unsaved work behind";

    startAgain();
    EXPECT_TRUE(nextDialogs.messages.empty());
    EXPECT_TRUE(nextDialogs.errors.empty()) << nextDialogs.lastError();
    EXPECT_EQ(part<QLineEdit>(mainWindow(), "Edit2")->text(), "never saved");
    EXPECT_EQ(s->StringGrid1.cell(1, 2), kitName("Snare"));
    EXPECT_EQ(s->StringGrid1.cell(4, 9), kitName("Kick"));
    EXPECT_EQ(captureWorkState(next->forms), made);

    // Saved by its button, the work needs no restore point any more.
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
// gives the song to the running one (this journey's) and ends at once.
TEST_F(RestoreJourney, ASecondStartHandsItsSongToTheRunningWindow)
{
    SingleInstance running(QDir::currentPath());
    ASSERT_TRUE(running.listen([this](const std::vector<std::string>& files) { openFiles(program.forms, files); }));
    writeLinesAtomic(folder.file("gig.sng"), songfile::write({"intro", "verse", "chorus"}, s->SlotRecords()));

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
    ASSERT_TRUE(waitFor([&] { return playList->count() == 3; }));
    EXPECT_EQ(playList->item(2)->text().toStdString(), "chorus");
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
}

} // namespace
} // namespace dt
