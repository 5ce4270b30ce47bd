#include "Journey.h"
#include "SoundFiles.h"

#include "common/Stream.h"
#include "kits/KitFile.h"
#include "kits/KitMaker.h"
#include "kits/KitMakerView.h"
#include "samples/ExtraSamplesView.h"
#include "samples/SampleEditor.h"
#include "samples/SampleEditorView.h"
#include "samples/SlotBank.h"
#include "sound/AudioStream.h"
#include "sound/Wave.h"
#include "sound/WaveCollection.h"
#include "tests/sound/SoundRig.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace dt {
namespace {

using test::kitName;

// A 16-bit mono WAV file of one value held for frames.
std::vector<unsigned char> steadyWav(int16_t value, int frames, uint32_t rate = 44100)
{
    std::vector<uint8_t> data;
    for (int i = 0; i < frames; ++i) {
        data.push_back(static_cast<uint8_t>(value & 0xFF));
        data.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    }
    TWave wave;
    wave.SetPCM(rate, 16, 1, data);
    MemoryStream stream;
    wave.SaveToStream(stream);
    return {stream.Bytes().begin(), stream.Bytes().end()};
}

class SamplesJourney : public test::Journey {
protected:
    TMainForm& editorLogic() const { return *program.forms.MainForm; }
    SampleEditorView& editor() const { return view<SampleEditorView>(); }

    void chooseSlot(int slot)
    {
        click(part(view<ExtraSamplesView>(), ("Sample" + std::to_string(slot)).c_str()));
        ASSERT_TRUE(waitFor([&] { return editor().isVisible(); }));
    }

    void openIntoSlot(int slot, const std::string& path)
    {
        chooseSlot(slot);
        dialogs.openAnswers.push_back(path);
        chooseMenuBar(editor(), "File", "Open");
    }

    // A FLAC file of frames at a quarter of full scale: a sound the slots
    // play from a converted copy.
    std::string writeFlac(const char* name, int frames)
    {
        const std::string path = folder.file(name);
        EXPECT_TRUE(test::writeSoundFile(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1,
                                         std::vector<double>(static_cast<size_t>(frames), 0.25)));
        return path;
    }

    std::vector<int> peaks()
    {
        std::vector<int> found;
        for (const auto& hit : heard.hits())
            found.push_back(hit.peak);
        return found;
    }
};

TEST_F(SamplesJourney, ASlotOpenedTunedAndPlayedFromTheEditorAndTheGrid)
{
    folder.write("tone.wav", steadyWav(20000, 3000, 22050));
    openIntoSlot(1, folder.file("tone.wav"));
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    EXPECT_EQ(part<QPushButton>(view<ExtraSamplesView>(), "Sample1")->text(), "tone");
    auto* bar = part<QSlider>(editor(), "FrequencyTrackBar");
    EXPECT_EQ(bar->value(), 22050);

    heard.clear();
    click(part(editor(), "Image2"));
    click(part(editor(), "Image2"));
    click(part(editor(), "Image1"));
    EXPECT_EQ(program.forms.slotBank->slot(1).pitchCents, 100);
    EXPECT_EQ(bar->value(), 23361) << "one semitone above 22050 Hz";
    wait(300);
    EXPECT_FALSE(peaks().empty()) << "each arrow plays the slot";

    heard.clear();
    click(part(editor(), "PlayButton"));
    EXPECT_TRUE(editorLogic().Timer.isActive()) << "the editor watches the slot play";
    ASSERT_TRUE(waitFor([&] { return !editorLogic().Timer.isActive(); }));
    const auto played = peaks();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0], 20000);

    // Arrow keys on the pitch bar do not retune the slot.
    click(bar);
    const int tuned = bar->value();
    key(&editor(), Qt::Key_Right);
    key(&editor(), Qt::Key_Left);
    key(&editor(), Qt::Key_Left);
    EXPECT_EQ(bar->value(), tuned);

    clickButtonText(editor(), "OK");
    EXPECT_FALSE(editor().isVisible());
    EXPECT_EQ(s->ComboBox1.text(), "Sample1");
    chooseLength("4  | 4");
    clickCell(3, 3);
    ASSERT_EQ(s->StringGrid1.cell(3, 3), "Sample1");
    heard.clear();
    click(part(mainWindow(), "BitBtn3"));
    ASSERT_TRUE(waitFor([&] { return s->BitBtn3.enabled(); }));
    wait(300);
    const auto fromGrid = peaks();
    ASSERT_EQ(fromGrid.size(), 1u);
    EXPECT_EQ(fromGrid[0], 20000);
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
}

// The editor's watch of the playing slot moves to the slot chosen next; a
// slot holding no file ends the watch with one message, and the program
// goes on.
TEST_F(SamplesJourney, WatchingASlotWithoutAFileSaysSoOnce)
{
    folder.write("tone.wav", steadyWav(9000, 44100));
    folder.write("text.wav", std::string("plain words"));
    openIntoSlot(2, folder.file("text.wav"));
    ASSERT_EQ(dialogs.errors, (std::vector<std::string>{"Wave is invalid"}));
    openIntoSlot(1, folder.file("tone.wav"));
    click(part(editor(), "PlayButton"));
    chooseSlot(2);
    ASSERT_TRUE(waitFor([&] { return !editorLogic().Timer.isActive(); }));
    // Three more ticks of the watch, had it gone on, to show no second box.
    wait(300);
    EXPECT_EQ(dialogs.errors, (std::vector<std::string>{"Wave is invalid", "WaveStream not set"}));
    EXPECT_TRUE(editorLogic().PlayButton.enabled());
    EXPECT_TRUE(editor().isVisible());
}

// A file that gives no sound leaves its slot holding none: the button and
// the caption name the file refused, and the sound the slot had is not
// heard again, neither going on nor from "Play instrument".
TEST_F(SamplesJourney, ARefusedFileSilencesItsSlot)
{
    folder.write("tone.wav", steadyWav(12000, 44100));
    folder.write("text.wav", std::string("plain words"));
    openIntoSlot(1, folder.file("tone.wav"));
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    click(part(editor(), "PlayButton"));
    ASSERT_TRUE(waitFor([&] { return !peaks().empty(); })) << "the tone plays";

    dialogs.openAnswers.push_back(folder.file("text.wav"));
    chooseMenuBar(editor(), "File", "Open");
    EXPECT_EQ(dialogs.errors, (std::vector<std::string>{"Wave is invalid"}));
    EXPECT_EQ(part<QPushButton>(view<ExtraSamplesView>(), "Sample1")->text(), "text");
    EXPECT_EQ(editor().windowTitle().toStdString(), "Drumtide - text.wav");
    EXPECT_EQ(editorLogic().ActiveStream().FileName(), "");
    EXPECT_FALSE(part<QAbstractButton>(editor(), "PlayButton")->isEnabled());
    // What the output had already taken plays out within its latency; from
    // then on a second of the tone would still be heard.
    wait(300);
    heard.clear();
    click(button("BitBtn6"));
    wait(300);
    EXPECT_TRUE(peaks().empty()) << "the slot's old sound is still heard";
}

// Opening a pattern that names the sound a slot plays already keeps the
// slot as the knobs left it, and does not convert the file again.
TEST_F(SamplesJourney, APatternNamingTheSlotsSoundKeepsItsPanAndVolume)
{
    const std::string flac = writeFlac("loop.flac", 800);
    openIntoSlot(3, flac);
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    TAudioFileStream& slot = program.forms.slotBank->stream(3);
    drag(part(editor(), "PanTrackBar"), {16, 16}, {0, 25});
    drag(part(editor(), "VolumeTrackBar"), {16, 16}, {0, 25});
    const int pan = slot.Pan();
    const int volume = slot.Volume();
    ASSERT_LT(pan, 0);
    ASSERT_LT(volume, 0);
    clickButtonText(editor(), "OK");
    clickCell(1, 2);
    saveAs("Keep");
    ASSERT_TRUE(folder.exists("Keep.pat"));

    writeFlac("loop.flac", 3000);
    click(playList(), listItemPoint(playList(), "Keep"));
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    EXPECT_EQ(slot.Pan(), pan);
    EXPECT_EQ(slot.Volume(), volume);
    EXPECT_EQ(slot.Size(), 800 * 2) << "the sound the slot had, not a new conversion";
}

// The editor names the file the person chose, also for a sound that plays
// from a converted copy.
TEST_F(SamplesJourney, TheEditorNamesTheChosenFileOfAConvertedSound)
{
    const std::string flac = writeFlac("drums.flac", 800);
    openIntoSlot(4, flac);
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    EXPECT_EQ(editor().windowTitle().toStdString(), "Drumtide - drums.flac");
    chooseSlot(5);
    chooseSlot(4);
    EXPECT_EQ(editor().windowTitle().toStdString(), "Sample 4 : " + flac);
}

// A sound above 44100 Hz shows its own rate on the pitch bar, and a nudge
// of the bar leaves it near that rate.
TEST_F(SamplesJourney, ThePitchBarReachesASoundsOwnRate)
{
    folder.write("high.wav", steadyWav(9000, 4800, 48000));
    openIntoSlot(6, folder.file("high.wav"));
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    auto* bar = part<QSlider>(editor(), "FrequencyTrackBar");
    EXPECT_EQ(bar->value(), 48000);
    TAudioFileStream& slot = program.forms.slotBank->stream(6);
    ASSERT_EQ(slot.Frequency(), 48000);

    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.tickPosition = bar->tickPosition();
    option.pageStep = bar->pageStep();
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    const QRect handle = bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar);
    drag(bar, handle.center(), {-1, 0});
    const double semitones = 12 * std::log2(slot.Frequency() / 48000.0);
    EXPECT_LT(std::abs(semitones), 0.25) << slot.Frequency() << " Hz";
}

// Start-up with a "Blank.wav" whose data chunk is empty: a plain WAV of no
// frames, which the slots play as it is.
class SamplesOnAnEmptyBlank : public SamplesJourney {
protected:
    void prepareFolder() override { folder.write("Blank.wav", test::rawWav(WAVE_FORMAT_PCM, 1, 44100, 2, 16, {})); }
};

TEST_F(SamplesOnAnEmptyBlank, ASongNamingItPutsItBackIntoASlot)
{
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    pickInstrument("Kick");
    clickCell(1, 2);
    saveAs("Beat");
    dialogs.saveAnswers.push_back(folder.file("song.sng"));
    chooseMenu("File", "Save Song");
    ASSERT_TRUE(folder.exists("song.sng"));

    folder.write("tone.wav", steadyWav(9000, 400));
    openIntoSlot(1, folder.file("tone.wav"));
    clickButtonText(editor(), "OK");
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    chooseMenu("File", "New Song");
    dialogs.openAnswers.push_back(folder.file("song.sng"));
    chooseMenu("File", "Open Song");
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    EXPECT_EQ(items(playList()), (std::vector<std::string>{"Beat"}));
    EXPECT_EQ(program.forms.slotBank->stream(1).FileName(), "Blank.wav");
    EXPECT_EQ(part<QPushButton>(view<ExtraSamplesView>(), "Sample1")->text(), "Blank");
    EXPECT_FALSE(folder.exists("temp/converted"));
}

TEST_F(SamplesJourney, AKitBuiltFromThreeFilesLoadsAndPlays)
{
    const int16_t loudness[] = {4000, 8000, 12000};
    for (int i = 0; i < 3; ++i)
        folder.write("hit" + std::to_string(i) + ".wav", steadyWav(loudness[i], 200));
    dialogs.answers.push_back(UserDialogs::Answer::No);
    chooseMenu("View", "Kit Maker");
    auto& maker = view<KitMakerView>();
    ASSERT_TRUE(waitFor([&] { return maker.isVisible(); }));
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().text, "Do you wish to template the current drum kit?");

    auto rowButtons = [&] {
        std::vector<QPushButton*> found;
        for (auto* b : maker.findChildren<QPushButton*>())
            if (b->text() == "...")
                found.push_back(b);
        return found;
    };
    auto names = [&] { return maker.findChildren<QLineEdit*>(); };
    const char* given[] = {"Boom", "Tick", "Crack"};
    for (int row = 0; row < 3; ++row) {
        dialogs.openAnswers.push_back(folder.file("hit" + std::to_string(row) + ".wav"));
        click(rowButtons()[static_cast<size_t>(row)]);
        QLineEdit* name = names()[row];
        click(name);
        name->selectAll();
        key(name, Qt::Key_Backspace);
        type(name, given[row]);
    }
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    dialogs.saveAnswers.push_back(folder.file("mine.dxg"));
    click(part(maker, "ToolButton7"));
    ASSERT_TRUE(folder.exists("mine.dxg")) << dialogs.lastError();

    dialogs.openAnswers.push_back(folder.file("mine.dxg"));
    chooseMenu("Setup", "Drum Kit Library");
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    for (int i = 0; i < 3; ++i) {
        pickInstrument(given[i]);
        heard.clear();
        clickCell(1, 2 + i);
        wait(150);
        const auto played = peaks();
        ASSERT_EQ(played.size(), 1u) << given[i];
        EXPECT_EQ(played[0], loudness[i]) << given[i] << ": a click previews the sound as it is";
    }
}

// Rows added to the kit being made survive choosing "Kit Maker" again.
TEST_F(SamplesJourney, ChoosingTheKitMakerAgainKeepsTheRowsBeingMade)
{
    folder.write("extra.wav", steadyWav(3000, 100));
    dialogs.answers.push_back(UserDialogs::Answer::Yes);
    chooseMenu("View", "Kit Maker");
    auto& maker = view<KitMakerView>();
    ASSERT_TRUE(waitFor([&] { return maker.isVisible(); }));
    const size_t rows = program.forms.Makit->Rows.size();
    click(part(maker, "ToolButton5"));
    ASSERT_EQ(program.forms.Makit->Rows.size(), rows + 1);
    chooseMenu("View", "Kit Maker");
    EXPECT_EQ(program.forms.Makit->Rows.size(), rows + 1);

    std::vector<QPushButton*> loads;
    for (auto* b : maker.findChildren<QPushButton*>())
        if (b->text() == "...")
            loads.push_back(b);
    dialogs.openAnswers.push_back(folder.file("extra.wav"));
    click(loads.back());
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    dialogs.saveAnswers.push_back(folder.file("bigger.dxg"));
    click(part(maker, "ToolButton7"));
    TWaveCollection saved;
    loadKitFile(folder.file("bigger.dxg"), saved);
    EXPECT_EQ(saved.Count(), static_cast<int>(rows) + 2) << "the placeholder, the kit's rows and the added one";
}

} // namespace
} // namespace dt
