#pragma once

#include "common/ControlModels.h"
#include "common/GridModel.h"
#include "common/UserDialogs.h"
#include "common/Window.h"
#include "controls/BJKnob.h"
#include "controls/SuperTimer.h"
#include "library/LibraryBoxes.h"
#include "library/PatternFile.h"
#include "music/Pattern.h"
#include "music/PatternFormat.h"
#include "music/Song.h"
#include "music/Timeline.h"
#include "sequencer/CellSound.h"
#include "sequencer/EditHistory.h"
#include "sequencer/MidiRecording.h"
#include "sequencer/PatternGridModel.h"
#include "sequencer/PlaybackTransport.h"
#include "sequencer/PlaybackVoices.h"
#include "sound/WaveCollection.h"

#include <QPoint>

#include <memory>
#include <set>
#include <string>

namespace dt {

class TAudioFileStream;
class TDXSound;
class MidiOutPort;
class PlaybackVoices;
class SoundMixer;

// The main window "Drumtide Pro v6.0": it holds the one pattern (shown by
// its grid, tempo knob, loops box and name box), the instrument list of the current kit, the pattern library and
// play list, the two playback timers and the state shared by editing,
// playback, files and rendering.  Its view only draws these models and
// calls the handlers below.
class TSequence : public TForm {
    Q_OBJECT
    // The pattern the window shows and edits; the controls below are its
    // views.  Before start-up writes its header every text is empty.
    music::Pattern pattern_ = blankGridPattern();
    // The pattern library and the play list, shown by MusicLib and SongList.
    music::PatternLibrary library_;
    music::PlayList playList_;

public:
    static constexpr int GridColumns = 7;
    // The longest pattern shows 66 rows (64 steps and two header rows); the
    // cell store keeps one more, the extra row pattern files carry.
    static constexpr int GridMaxRows = 66;
    static constexpr int GridCapacityRows = GridMaxRows + 1;
    static constexpr int DefaultGridColor = 64 * 65536 + 221 * 256 + 170;
    static constexpr int DefaultGridFontColor = 128 * 65536 + 64 * 256 + 64;

    explicit TSequence(Forms& forms, QObject* parent = nullptr);
    ~TSequence() override;

    // The pattern's grid and the instrument list ComboBox1.
    PatternGridModel StringGrid1{pattern_};
    ListModel ComboBox1;
    ListModel TimeBar;
    LabelModel Label15; // "Time/Bar"

    // Tempo knob, its BPM box, the pan knob.
    TBJKnob Delay;
    LabelModel Label6;
    LabelModel Label5;  // "BPM"
    LabelModel Label16; // "+"
    LabelModel Label17; // "_"
    TBJKnob Panning;

    // Pattern name, loop count, library and play list.
    EditModel Edit2;
    LabelModel Label13; // "Pattern name"
    SpinModel Loop;
    LabelModel Label14; // "Loops"
    PatternLibraryBox MusicLib{library_};
    LabelModel Label1; // "Pattern Library"
    PlayListBox SongList{playList_};
    LabelModel Label2; // "Play List"
    ButtonModel UpDown1;

    // The round buttons, by component name.
    ButtonModel BitBtn1, BitBtn2, LibBin, SongBin, BitBtn3, BitBtn5, BitBtn4, BitBtn6, BitBtn14, BitBtn7, BitBtn8,
        BitBtn10, BitBtn12, BitBtn9, BitBtn13, BitBtn11;

    // Hidden helper: the line buffer for text files.
    ListModel MusicPad;
    // The play list's steps while it plays, as the transport plays them:
    // what DXTimer1Timer follows.  Empty while no play list plays.
    music::Timeline PlaySequence;

    // The current kit on the window's sound device, and the two timers.
    std::unique_ptr<TDXSound> DXSound1;
    TDXWaveList DXWaveList1;
    TSuperTimer DXTimer1; // play-list playback
    TSuperTimer DXTimer2; // pattern playback

    // Window state shared by editing, playback and files.
    // StopMarker holds kStopped while nothing plays and is cleared when
    // playback starts; a play-list tick that finds it set ends playback.
    static constexpr const char* kStopped = "Stop";
    std::string StopMarker;
    int StepDelay = 60;
    int StepInterval = 120;
    int PrimaryRate = 44200;
    int PrimaryBits = 16;
    // The step of PlaySequence the play-list tick shows next.
    int PlayPos = 0;
    int PlayLength = 0;
    int PlayRow = 0;
    std::string ChosenLength;
    std::string ChosenTime;
    std::string WorkingFolder;
    int CellJump = 0;
    int KitLastIndex = -1;
    std::string KitFileName = "power.dxg";
    bool FirstKitLoad = true;
    bool PatternOnce = true;
    bool SongOnce = true;
    bool PerPatternSpeed = true;

    // The person's edits of the pattern and the play list, for Edit > Undo
    // and Redo.
    EditHistory History{*this};
    void UndoClick() { History.undo(); }
    void RedoClick() { History.redo(); }

    // Start-up and shutdown.
    void FormCreate();
    // Writes Panning.dat; false (with the message shown) keeps the window open.
    bool FormClose();

    // Length/time choice.
    void TimeBarChange();
    void BitBtn13Click();
    void WriteStepLabels(int length, int time);
    void WriteChannelRow();

    // Tempo.
    void DelayChange();
    void DelayMouseMove() { DelayChange(); }

    // Grid editing.
    enum class MouseButton { Left, Right, Middle };
    void StringGrid1MouseUp(MouseButton button);
    void FormKeyPress(char key);
    // True when the key was the grid's Delete.
    bool StringGrid1KeyDown(int key);
    void Insertinstrument1Click();
    void CellJump1Click();
    void SampleVolume(int column, int row);
    void PanningMouseDown();
    void PanningMouseMove();
    void BitBtn11Click();

    // Pattern playback.
    static constexpr int RepeatOnPicture = 2;
    static constexpr int RepeatOffPicture = 3;
    // "Play pattern" and "Play, play list" can be pressed only while
    // nothing plays or renders.
    void SetPlayButtonsEnabled(bool enabled);
    void BitBtn3Click();
    void DXTimer2Timer();
    void BitBtn4Click();
    void ToolButton3Click();
    // The space bar: "Play pattern" while it can be pressed, else Stop.
    void PlayOrStopPattern();
    void DXSound1Initialize();
    // Plays what a cell holds: a kit sound at its level, or a sample slot
    // from its start.
    void PlayCell(const std::string& text);
    void PlaySampleSlot(int slot);
    // Edit > "Record from MIDI" and "Follow transport" (MidiRecording.cpp).
    bool RecordFromMidi = false;
    bool FollowTransport = false;
    void RecordFromMidi1Click() { RecordFromMidi = !RecordFromMidi; }
    void FollowTransport1Click() { FollowTransport = !FollowTransport; }
    // A pad's note, played at the mixer's output frame: while a pattern
    // plays with Record from MIDI on, it is written into the grid too.  A
    // take, from Play to Stop, is one undo step.
    void RecordPad(int64_t frame, const std::string& text);
    // Other gear started (MIDI Start or Continue, JACK transport rolling) or
    // stopped: with Follow transport on, the pattern plays (the play list
    // when it has the focus) or stops.
    void FollowStart();
    void FollowStop();
    // Voices for the MIDI input's pads, on the mixer's live queue: previous
    // again while the kit and the slots are the same.
    std::shared_ptr<const PlaybackVoices> PadVoices(std::shared_ptr<const PlaybackVoices> previous) const;
    // Whether the play list has the keyboard focus in the window; the view
    // says.
    std::function<bool()> playListFocused;
    // Both kinds of playback are played by the transport, ahead of the
    // output; DXTimer2Timer and DXTimer1Timer follow the steps it reports
    // sounded (the cursor, labels, tempo box, end of playback, messages),
    // and the two timers only say which kind plays.
    std::unique_ptr<PlaybackTransport> Transport;
    // Hands the transport the grid, knob, repeat switches and kit as they
    // are now, for the steps it has not queued yet.
    void PublishPlayback();
    // Playback and previews send their notes to the MIDI output the "Audio
    // and MIDI" window has now (none without a JACK client): called when
    // that changes, before the old one closes.
    void SyncMidiOut();

    // Kits.
    void GetDrumLibrary();
    void SoundLibrary1Click();
    void KitMakeClick();

    // Pattern library and pattern files.
    void Edit2Change();
    void LoopChange();
    void BitBtn6Click();
    void SongListMouseDown();
    void LoadPattern(const std::string& name);
    void LibBinClick();
    void BitBtn7Click();
    // Empties every step cell and the name; the row count is kept.
    void ClearGrid();
    // The library pattern whose file the grid was last loaded from or saved
    // to ("" after a clear): saving under another pattern's name puts a
    // copy of that pattern's file in the trash first.
    std::string LoadedPatternName;
    // Each sample slot's file, frequency and pan as files record them.
    std::vector<music::SlotLine> SlotLines() const;
    TAudioFileStream* SlotStream(int slot) const;

    // Play list and song files.
    void MusicLibDblClick();
    void BitBtn2Click();
    void UpDown1Click(bool up);
    void SongBinClick();
    void BitBtn10Click();
    void New_SongClick();
    void BitBtn9Click();
    void BitBtn8Click();

    // Play-list playback.
    static constexpr int GlobalSpeedOffPicture = 8;
    static constexpr int GlobalSpeedOnPicture = 9;
    void BitBtn12Click();
    // The play list from entry `start` on as the song's steps, for the
    // player whose rules are given; each pattern passes through the grid,
    // tempo knob and loops box.
    music::Timeline BuildPlaySequence(int start, const music::TimelineRules& rules = {});
    void DXTimer1Timer();
    void ToolButton8Click();
    void ToolButton19Click();

    // Rendering the song to one WAV file.
    void RendorClick();
    // The instrument list indexes the song being rendered uses, in the
    // order of first appearance.
    std::vector<int> UsedInstruments;
    ProgressBarModel ProgressBar1;
    // File menu exports of the play list from its selected entry: a MIDI
    // file, and stems.
    void ExportMidiClick();
    void ExportStemsClick();

    // The window's frame: dragging by the background with the two side
    // windows, the label menus, minimising, closing, help and web page.
    static const char* const HomePage;
    // The README of the source tree the program was built from.
    static const char* const SourceReadme;
    // The manual Help Contents opens: the README installed with the program.
    static const char* const Manual;
    enum class ChromeButton { Left, Right, Middle };
    void Image1MouseDown(ChromeButton button, int x, int y);
    void Image1MouseMove(int x, int y);
    void Image1MouseUp(ChromeButton button);
    bool Dragging() const { return dragging_; }
    void DockCompanions();
    // Where label menu 0 .. 4 (File, Edit, View, Setup, Help) opens.
    QPoint LabelMenuPosition(int menu) const;
    void LabelMenuClick(int menu);
    void Label10Click();
    void Exit2Click() { Label10Click(); }
    void Label12Click();
    void HelpContents1Click();
    void Vis_SiteClick();
    void FormPaint();
    void FormResize(int height);
    void PatternGridColor1Click();

signals:
    void popupRequested(int menu, QPoint at);
    void closeRequested();
    // A pattern or song file now holds the work (emitted once it is written).
    void workSaved();
    void minimizeRequested();
    // A document (a local file) or a web address for the desktop to open.
    void openUrlRequested(const QString& target, bool localFile);

public:
    // The window's music as plain values: the pattern the grid, the tempo
    // knob and the loops box show, the current kit's names and pans, the
    // play list with its ticks and the pattern library.
    music::Pattern GridPattern() const { return pattern_; }
    const music::Pattern& CurrentPattern() const { return pattern_; }
    music::Kit KitModel() const;
    const music::PlayList& PlayListModel() const { return playList_; }
    const music::PatternLibrary& LibraryModel() const { return library_; }
    // Takes a whole play list, ticks included; the box keeps its selection
    // when only ticks changed.
    void ReplacePlayList(const music::PlayList& playList);
    // Shows a pattern's texts in the grid's first `rows` rows.
    void ShowPattern(const music::Pattern& pattern, int rows);
    // Takes a whole pattern: every step, shown or hidden, and the texts
    // around them.  The knob and the loops box are the caller's to set.
    void ReplacePattern(const music::Pattern& pattern);

    // What a cell's text plays.
    CellSound ResolveCell(const std::string& text) const;
    // The file a bare or relative name means: the working folder's.
    std::string InWorkingFolder(const std::string& name) const;

private:
    // The texts of the cells this playback found it cannot play.
    std::set<std::string> unplayableCells_;
    enum class PlaybackKind { None, Pattern, PlayList };
    PlaybackKind playbackKind_ = PlaybackKind::None;
    // The step the transport reported, while its window steps run.
    const PlaybackTransport::Sounded* reported_ = nullptr;
    // A window step is changing the timers: not a person's change.
    bool following_ = false;
    bool playbackLinked_ = false;
    bool publishQueued_ = false;
    uint64_t tempoChanges_ = 0;
    std::shared_ptr<const PlaybackVoices> playbackVoices_;
    void LinkPlayback();
    void EnsureTransport();
    MidiOutPort* MidiOut() const;
    // A kit sound's preview (entry index of the instrument list): `play`
    // sounds it, and its note goes out at the frame it is heard.
    void PreviewKitSound(int index, const std::function<void()>& play);
    void StartTransport(PlaybackKind kind, int firstIntervalMs, music::Timeline timeline);
    // Makes the voices again when the kit or the slots changed; true then.
    bool RefreshPlaybackVoices();
    void PlaybackSoundsNow(std::vector<PlaybackVoices::KitSound>& kit, PlaybackVoices::Slots& streams) const;
    std::shared_ptr<const PlaybackTransport::PatternNow> PatternNow() const;
    std::shared_ptr<const PlaybackTransport::PlayListNow> PlayListNow() const;
    void PlaybackModelChanged();
    void FollowSounded(PlaybackTransport::Sounded step);
    MidiTake take_;
    void WriteTakeNotes(const std::vector<MidiTake::Placed>& placed);
    void EndTake();
    std::shared_ptr<SoundMixer> PlaybackMixer() const;
    // A followed step's cell: a kit cell leaves its level's volume on the
    // kit sound; a failure (a sound not found or not made, a level that is
    // not a digit) is noted in failure the first time this playback meets
    // that cell's text.
    void FollowCellOrNote(const std::string& text, std::string& failure);
    // The same for a play-list step's hit; a level that is not a digit is
    // said once per playback.
    void FollowHitOrNote(const music::Hit& hit, std::string& failure);
    void NoteReportedFailures(std::string& failure);
    void EndOfSequence(bool repeat);
    bool dragging_ = false;
    int pressX_ = 0;
    int pressY_ = 0;
    void ToggleCurrentCell(bool preview);
    int InstrumentIndex(const std::string& name) const;
    void readSettingsFile();
    void applyKitPans();
    void applyGridColours();
    void resetSlotFiles();
};

// The readout of the tempo box for a step delay d: 7200 / d rounded.
std::string tempoReadout(int stepDelay);
// The pattern's tempo for a tempo knob's value: rounded, halves to even,
// within the knob's range.
int knobTempo(double value);

// The length and time texts of a TimeBar entry ("16 | 4" gives "16", "4").
std::string timeBarLength(const std::string& entry);
std::string timeBarTime(const std::string& entry);

} // namespace dt
