#include "Journey.h"
#include "SoundFiles.h"

#include "common/Files.h"
#include "kits/KitList.h"
#include "kits/KitListView.h"
#include "music/PatternFormat.h"
#include "samples/ExtraSamplesView.h"
#include "samples/SampleEditor.h"
#include "samples/SampleEditorView.h"
#include "samples/SlotBank.h"
#include "sequencer/PatternGridModel.h"
#include "sound/AudioStream.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace dt {
namespace {

using test::kitName;

// A name as the program keeps it (Latin-1, as its files store it) and as
// the desktop spells it, on disk and on the screen (UTF-8).
struct Name {
    const char* program;
    const char* desktop;
};
const Name kPlain{"Plain", "Plain"};
const Name kAccented{"Beat \xe9t\xe9", "Beat \xc3\xa9t\xc3\xa9"};

// Characters the program's files cannot hold, as the desktop spells them
// and as a message names the first.
struct Foreign {
    const char* desktop;
    const char* shown; // the name as a message writes it
    const char* named;
};
const Foreign kForeign[] = {
    {"Kick\xe2\x82\xac", "Kick<U+20AC>", "<U+20AC>"},                                 // the euro sign
    {"\xe3\x83\x89\xe3\x83\xa9\xe3\x83\xa0", "<U+30C9><U+30E9><U+30E0>", "<U+30C9>"}, // "drum" in katakana
};

std::string refusal(const std::string& shownPath, const char* named)
{
    return "Cannot use " + shownPath + ": the character \"" + named
        + "\" in its name cannot be stored in the program's files; please use Latin letters";
}

class FileNamesJourney : public test::Journey {
protected:
    // The library holds a pattern the desktop named and one an older
    // version named in Latin-1 bytes.
    void prepareFolder() override
    {
        music::Pattern pattern = blankGridPattern();
        pattern.setHeaderText(1, "Length:");
        pattern.setHeaderText(2, "16");
        pattern.setHeaderText(3, "Time:");
        pattern.setHeaderText(4, "4");
        pattern.setCell(1, 2, music::Cell::fromText(kitName("Ride")));
        const std::string bytes = joinLinesCrLf(music::patternFileLines(pattern, {}));
        folder.write("F\xc3\xaate.pat", bytes);
        folder.write("Cr\xe8me.pat", bytes);
        folder.write("\xe3\x83\x89\xe3\x83\xa9\xe3\x83\xa0.pat", bytes);
    }

    std::filesystem::path onDisk(const std::string& desktopName) const
    {
        return std::filesystem::path(folder.path()) / desktopName;
    }

    // Types text as a keyboard does, one character at a time, whatever
    // Latin-1 can hold.
    void typeText(QWidget* widget, const QString& text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, widget->window()->windowHandle(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        wait(1);
    }
    QLineEdit* nameBox() const { return part<QLineEdit>(mainWindow(), "Edit2"); }
    void typeName(const QString& text)
    {
        click(nameBox());
        nameBox()->selectAll();
        key(nameBox(), Qt::Key_Backspace);
        typeText(nameBox(), text);
    }
    QPushButton* slotButton(int slot) const
    {
        return part<QPushButton>(view<ExtraSamplesView>(), ("Sample" + std::to_string(slot)).c_str());
    }
    QStringList libraryShown() const
    {
        QStringList shown;
        for (int row = 0; row < library()->count(); ++row)
            shown << library()->item(row)->text();
        return shown;
    }
};

TEST_F(FileNamesJourney, ATypedPatternNameIsSavedUnderTheDesktopsSpellingAndListed)
{
    pickInstrument("Ride");
    for (const Name& name : {kPlain, kAccented}) {
        SCOPED_TRACE(name.desktop);
        clickCell(2, 2);
        typeName(QString::fromUtf8(name.desktop));
        ASSERT_EQ(s->Edit2.text(), name.program);
        click(button("BitBtn11"));
        EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
        std::vector<std::string> onDiskNames;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            onDiskNames.push_back(entry.path().filename().native());
        EXPECT_TRUE(std::filesystem::exists(onDisk(std::string(name.desktop) + ".pat")));
        EXPECT_EQ(std::count(onDiskNames.begin(), onDiskNames.end(), std::string(name.desktop) + ".pat"), 1);
        if (std::string(name.program) != name.desktop) {
            EXPECT_FALSE(std::filesystem::exists(onDisk(std::string(name.program) + ".pat")))
                << "written in Latin-1 bytes";
        }
        EXPECT_TRUE(libraryShown().contains(QString::fromUtf8(name.desktop)));
    }
}

TEST_F(FileNamesJourney, ATypedCharacterTheFilesCannotHoldIsRefusedByName)
{
    typeName(QStringLiteral("Beat"));
    typeText(nameBox(), QString::fromUtf8("\xe2\x82\xac"));
    EXPECT_EQ(nameBox()->text(), "Beat");
    EXPECT_EQ(s->Edit2.text(), "Beat");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].text.find("\"<U+20AC>\""), std::string::npos) << dialogs.messages[0].text;
}

// The library lists the folder: names the desktop wrote show as it shows
// them, one an older version wrote in Latin-1 bytes still lists and loads
// under its name, and one the program's text cannot hold is left out.
TEST_F(FileNamesJourney, TheLibraryListsTheDesktopsNamesAndOlderLatin1Ones)
{
    const QStringList shown = libraryShown();
    EXPECT_EQ(shown, (QStringList{QString::fromUtf8("Cr\xc3\xa8me"), QString::fromUtf8("F\xc3\xaate")}))
        << "a name the program's text cannot hold is not listed";
    for (const Name& name : {Name{"F\xeate", "F\xc3\xaate"}, Name{"Cr\xe8me", "Cr\xc3\xa8me"}}) {
        SCOPED_TRACE(name.desktop);
        ASSERT_TRUE(shown.contains(QString::fromUtf8(name.desktop))) << shown.join(", ").toStdString();
        doubleClick(library()->viewport(), listItemPoint(library(), name.program));
        ASSERT_TRUE(waitFor([&] { return !items(playList()).empty() && items(playList()).back() == name.desktop; }));
        chooseMenu("Edit", "Clear Pattern");
        click(playList()->viewport(), listItemPoint(playList(), name.program));
        EXPECT_EQ(s->StringGrid1.cell(2, 2), kitName("Ride"));
        EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    }
}

TEST_F(FileNamesJourney, ASoundOfTheDesktopsNameOpensIntoASlotAndShowsItsName)
{
    folder.write("Kick \xc3\xa9t\xc3\xa9.wav", test::blankWav());
    folder.write("Snare \xc3\xa9t\xc3\xa9.wav", test::blankWav());
    // From the sample editor's open dialog.
    click(slotButton(2));
    ASSERT_TRUE(waitFor([&] { return view<SampleEditorView>().isVisible(); }));
    dialogs.openAnswers.push_back(folder.file("Kick \xe9t\xe9.wav"));
    chooseMenuBar(view<SampleEditorView>(), "File", "Open");
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    EXPECT_EQ(program.forms.slotBank->stream(2).FileName(), folder.file("Kick \xe9t\xe9.wav"));
    EXPECT_EQ(slotButton(2)->text(), QString::fromUtf8("Kick \xc3\xa9t\xc3\xa9"));
    EXPECT_EQ(view<SampleEditorView>().windowTitle(), QString::fromUtf8("Drumtide - Kick \xc3\xa9t\xc3\xa9.wav"));
    // Dropped from the file manager, which hands over the desktop's spelling.
    dropFiles(slotButton(5), {folder.path() + "/Snare \xc3\xa9t\xc3\xa9.wav"});
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    EXPECT_EQ(program.forms.slotBank->stream(5).FileName(), folder.file("Snare \xe9t\xe9.wav"));
    EXPECT_EQ(slotButton(5)->text(), QString::fromUtf8("Snare \xc3\xa9t"));
}

TEST_F(FileNamesJourney, ASongAndAKitOfTheDesktopsNamesOpenAndShowTheirNames)
{
    pickInstrument("Ride");
    clickCell(2, 2);
    typeName(QString::fromUtf8(kAccented.desktop));
    click(button("BitBtn11"));
    dialogs.saveAnswers.push_back(folder.file("F\xeate.sng"));
    chooseMenu("File", "Save Song");
    EXPECT_TRUE(std::filesystem::exists(onDisk("F\xc3\xaate.sng")));
    chooseMenu("File", "New Song");
    ASSERT_TRUE(items(playList()).empty());
    dialogs.openAnswers.push_back(folder.file("F\xeate.sng"));
    chooseMenu("File", "Open Song");
    EXPECT_EQ(items(playList()), (std::vector<std::string>{kAccented.desktop}));

    test::writeJourneyKit(folder.file("kit.dxg"), {"Tabla", "Gong"});
    std::filesystem::rename(onDisk("kit.dxg"), onDisk("Kit \xc3\xa9t\xc3\xa9.dxg"));
    dialogs.openAnswers.push_back(folder.file("Kit \xe9t\xe9.dxg"));
    chooseMenu("Setup", "Drum Kit Library");
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    EXPECT_EQ(view<KitListView>().windowTitle(), QString::fromUtf8("Kit \xc3\xa9t\xc3\xa9-Kit List"));
}

// Files from outside (dropped, named on the command line, handed over by a
// second start) whose names the program's files cannot hold are refused
// with the character named, and change nothing.
TEST_F(FileNamesJourney, AFileWhoseNameTheFilesCannotHoldIsRefusedNamingTheCharacter)
{
    for (const Foreign& foreign : kForeign) {
        SCOPED_TRACE(foreign.named);
        const std::string desktop = folder.path() + "/" + foreign.desktop + ".wav";
        folder.write(std::string(foreign.desktop) + ".wav", test::blankWav());
        for (QWidget* target : {static_cast<QWidget*>(slotButton(3)), &mainWindow()}) {
            dialogs.errors.clear();
            dialogs.messages.clear();
            dropFiles(target, {desktop}, target == &mainWindow() ? QPoint(270, 250) : QPoint(-1, -1));
            std::vector<std::string> said = dialogs.errors;
            for (const auto& shown : dialogs.messages)
                said.push_back(shown.text);
            EXPECT_EQ(said,
                      (std::vector<std::string>{refusal(folder.path() + "/" + foreign.shown + ".wav", foreign.named)}));
            for (int slot = 1; slot <= 3; ++slot)
                EXPECT_TRUE(isBlankSlotFile(program.forms.slotBank->stream(slot).FileName())) << slot;
        }
    }
}

} // namespace
} // namespace dt
