/*
 * Runs the launcher as a child process with a chosen current folder and environment, then reads
 * back what the started program printed on standard output: NUL-terminated fields, the first being
 * the folder it was started in and each later one an argument. Each test sets up temporary
 * folders, calls launch, and checks how arguments were rewritten, which folder was chosen, and
 * what files that folder holds afterwards. Together they cover relative names made absolute, the
 * "--" rule, preparing a new folder from the asset files without overwriting existing ones, and
 * the fallback to HOME when DRUMTIDE_HOME is unset.
 */
#include "TempFolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace dt {
namespace {

// What the stand-in program saw: the folder it was started in and its
// arguments.
struct Start {
    // The started program's working folder as it printed it, which the tests compare with the home
    // folder rather than the caller's.
    QString folder;
    QStringList arguments;
};

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// Runs the launcher (a copy that starts the stand-in program) from `from`,
// with DRUMTIDE_HOME set to `home`, or unset and HOME set to `userHome`.
Start launch(const std::string& from, const QStringList& arguments, std::optional<std::string> home,
             const std::string& userHome = {})
{
    QProcess process;
    process.setWorkingDirectory(qs(from));
    // The inherited environment is kept so the launcher still finds what it needs; only the two
    // variables the tests vary are touched.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (home) {
        environment.insert("DRUMTIDE_HOME", qs(*home));
    } else {
        // Removed rather than left alone, since the environment running the tests may set it and
        // would then hide the HOME fallback.
        environment.remove("DRUMTIDE_HOME");
        environment.insert("HOME", qs(userHome));
    }
    process.setProcessEnvironment(environment);
    process.start(QString::fromLocal8Bit(DRUMTIDE_TEST_LAUNCHER), arguments);
    // EXPECT rather than ASSERT, so a launcher that fails still falls through to parsing and
    // yields an empty Start, failing the caller's checks too.
    EXPECT_TRUE(process.waitForFinished(60000)) << "the launcher did not finish";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // Output "F\0a\0b\0" splits into "F", "a", "b" and a trailing empty field; empty output gives
    // a single field and an empty Start.
    QList<QByteArray> fields = process.readAllStandardOutput().split('\0');
    Start start;
    if (fields.size() < 2)
        return start;
    // Drops that trailing empty field, leaving the folder followed by the arguments in order.
    fields.removeLast(); // after the last NUL
    start.folder = QString::fromLocal8Bit(fields.takeFirst());
    for (const QByteArray& field : fields)
        start.arguments << QString::fromLocal8Bit(field);
    return start;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The files a new working folder must receive, each compared byte for byte with
// DRUMTIDE_ASSETS_DIR.
const char* const DefaultFiles[] = {"power.dxg", "Blank.wav", "Panning.dat"};

// "beats/Groove.pat" becomes caller + "/beats/Groove.pat", the absolute "/elsewhere/Kit.dxg" is
// left as is, and "../Up.wav" is prefixed but not normalised; the program itself starts in the
// home folder.
TEST(Launcher, StartsTheProgramInTheWorkingFolderWithRelativeFilesMadeAbsolute)
{
    test::TempFolder caller, home;
    const QString from = qs(caller.path());
    const Start start =
        launch(caller.path(), {"Party.sng", "beats/Groove.pat", "/elsewhere/Kit.dxg", "My Song.sng", "../Up.wav"},
               home.path());
    EXPECT_EQ(start.folder, qs(home.path()));
    EXPECT_EQ(start.arguments,
              QStringList({from + "/Party.sng", from + "/beats/Groove.pat", "/elsewhere/Kit.dxg", from + "/My Song.sng",
                           from + "/../Up.wav"}));
}

// "-x" comes before "--" and passes unchanged; after "--" both "-odd.wav" and a second "--" are
// files made absolute.
TEST(Launcher, PassesOptionsOnAndTakesEverythingAfterADoubleDashAsAFile)
{
    test::TempFolder caller, home;
    const QString from = qs(caller.path());
    const Start start = launch(caller.path(), {"-x", "Beat.pat", "--", "-odd.wav", "--"}, home.path());
    EXPECT_EQ(start.arguments, QStringList({"-x", from + "/Beat.pat", from + "/-odd.wav", from + "/--"}));
}

TEST(Launcher, AddsNoArgumentsOfItsOwn)
{
    test::TempFolder caller, home;
    const Start start = launch(caller.path(), {}, home.path());
    EXPECT_EQ(start.folder, qs(home.path()));
    EXPECT_TRUE(start.arguments.isEmpty()) << start.arguments.join(' ').toStdString();
}

TEST(Launcher, PreparesANewWorkingFolderFromTheDefaultFiles)
{
    test::TempFolder caller, parent;
    // Neither "new" nor "new/Drumtide" exists yet, so the launcher must create both levels before
    // copying.
    const std::string home = parent.file("new/Drumtide");
    const Start start = launch(caller.path(), {}, home);
    EXPECT_EQ(start.folder, qs(home));
    for (const char* name : DefaultFiles) {
        SCOPED_TRACE(name);
        EXPECT_EQ(bytesOf(qs(home) + "/" + name), bytesOf(QString::fromLocal8Bit(DRUMTIDE_ASSETS_DIR) + "/" + name));
    }
    EXPECT_TRUE(QFileInfo(qs(home) + "/temp").isDir());
}

TEST(Launcher, NeverReplacesAFileThatIsThere)
{
    test::TempFolder caller, home;
    // Two of the three default files already exist with their own bytes; only Blank.wav is missing
    // and must still be copied.
    home.write("Panning.dat", std::string("my own settings\r\n"));
    home.write("power.dxg", std::string("my own kit"));
    launch(caller.path(), {}, home.path());
    EXPECT_EQ(home.read("Panning.dat"), "my own settings\r\n");
    EXPECT_EQ(home.read("power.dxg"), "my own kit");
    EXPECT_EQ(bytesOf(qs(home.file("Blank.wav"))), bytesOf(QString::fromLocal8Bit(DRUMTIDE_ASSETS_DIR) + "/Blank.wav"));
}

TEST(Launcher, WorksInDrumtideInTheHomeFolderWhenNoFolderIsNamed)
{
    test::TempFolder caller, userHome;
    // With no DRUMTIDE_HOME the folder is HOME/Drumtide, yet Party.sng still resolves against the
    // caller's folder.
    const Start start = launch(caller.path(), {"Party.sng"}, std::nullopt, userHome.path());
    EXPECT_EQ(start.folder, qs(userHome.file("Drumtide")));
    EXPECT_EQ(start.arguments, QStringList({qs(caller.path()) + "/Party.sng"}));
    EXPECT_TRUE(userHome.exists("Drumtide/power.dxg"));
}

} // namespace
} // namespace dt
