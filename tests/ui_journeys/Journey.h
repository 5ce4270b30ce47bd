#pragma once

#include "PrivateDataHome.h"
#include "ScriptedDialogs.h"
#include "WorkingFolder.h"

#include "app/Program.h"
#include "sequencer/Sequencer.h"
#include "sound/mixer/Mixer.h"
#include "ui/ProgramWindows.h"

#include <QPoint>
#include <QSize>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QComboBox;
class QListWidget;
class QLabel;
class QMenu;
class QWidget;

namespace dt::test {

// What a person hears, offline: the sound platform's mixer pulled from the
// event loop as fast as a sound card would pull it, on the real clock.  A
// hit is a sound that starts after a stretch of silence; its peak tells
// which sound it was (the journey kit's sounds differ in loudness).
class HeardSound {
public:
    HeardSound();
    ~HeardSound();

    struct Hit {
        uint64_t frame;
        int peak;
    };
    // The hits heard so far (pulls what is due first).
    std::vector<Hit> hits();
    // Forgets what was heard.
    void clear();
    size_t frames() const { return out_.size() / 2; }

private:
    void pull();

    std::shared_ptr<SoundMixer> mixer_;
    std::chrono::steady_clock::time_point start_;
    std::vector<int16_t> out_;
    uint64_t pulled_ = 0;
    uint64_t forgotten_ = 0;
    QTimer pump_;
};

// The journey kit: power.dxg with sounds whose loudness names them, so that
// a hit's peak tells the instrument (at level 1, the cell's default).
const std::vector<std::string>& journeyInstruments();
void writeJourneyKit(const std::string& path, const std::vector<std::string>& bareNames, int loudnessStep = 1000);
// The kit instrument (bare name) a hit at level 1 came from, "" for none.
std::string instrumentOfPeak(int peak, const std::vector<std::string>& bareNames = journeyInstruments(),
                             int loudnessStep = 1000);

// Stands in for the desktop's opener of a URL scheme.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QUrl opened;
public slots:
    void open(const QUrl& url) { opened = url; }
};

// A started program with every window's real view, in a fresh working
// folder, its dialogs scripted and its sound heard offline.  Input goes to
// the windows as a person's does: mouse and keys are delivered to the
// top-level window at window coordinates, so that child widgets, masks and
// mouse grabs route them as on a desktop.
class Journey : public ::testing::Test {
protected:
    WorkingFolder folder;
    // Deleted patterns go to a trash of the journey's own.
    PrivateDataHome dataHome;
    ScriptedDialogs dialogs;
    HeardSound heard;
    // The program is told the screen's available area, as at a real start.
    Program program{dialogs, screenArea().width(), screenArea().height()};
    std::unique_ptr<ProgramWindows> windows;
    TSequence* s = nullptr;

    virtual void prepareFolder() { }
    static QSize screenArea();
    void SetUp() override;
    // Makes the windows of the started program's forms and waits, as a
    // person does, until the main window and its companions are all up.
    void showWindows(const Forms& forms);
    void TearDown() override;

    // Lets the event loop run (timers, queued calls, the sound pump).
    static void wait(int milliseconds);
    // Runs the event loop as the program does until it is left, with the
    // action inside it; the loop's status (99: it was never left).
    static int runUntilTheProgramEnds(const std::function<void()>& action);
    // Waits until cond holds or the time is up; returns cond().
    template <typename Cond> static bool waitFor(Cond cond, int milliseconds = 5000)
    {
        for (int waited = 0; !cond() && waited < milliseconds; waited += 10)
            wait(10);
        return cond();
    }

    // Mouse input at a point of a widget (its centre by default).
    static void press(QWidget* widget, QPoint at = {-1, -1}, Qt::MouseButton button = Qt::LeftButton);
    static void moveTo(QWidget* widget, QPoint at, Qt::MouseButton held = Qt::LeftButton);
    static void release(QWidget* widget, QPoint at = {-1, -1}, Qt::MouseButton button = Qt::LeftButton);
    static void click(QWidget* widget, QPoint at = {-1, -1}, Qt::MouseButton button = Qt::LeftButton);
    static void doubleClick(QWidget* widget, QPoint at = {-1, -1});
    // Drags with the left button from a point of a widget by an offset.
    static void drag(QWidget* widget, QPoint from, QPoint by);
    // Drags local files from outside the program and drops them on a
    // point of a widget, through the platform's drag and drop.
    static void dropFiles(QWidget* widget, const std::vector<std::string>& paths, QPoint at = {-1, -1});
    // Keys to the window's focus widget.
    static void key(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    static void type(QWidget* window, const std::string& text);
    // Clicks a text box and types over all of its text, with the keys a
    // person uses (select all, then the new text).
    static void typeOver(QWidget* edit, const std::string& text);

    // The main window and its parts, found as a person finds them.
    QWidget& mainWindow() const;
    // A widget of a window by its object name (the control's name).
    template <typename Widget = QWidget> static Widget* part(QWidget& window, const char* name)
    {
        auto* found = window.findChild<Widget*>(QString::fromLatin1(name));
        if (!found)
            ADD_FAILURE() << "no widget named " << name;
        return found;
    }
    // Clicks a menu label of the main window and then the item's caption.
    void chooseMenu(const char* label, const char* item);
    // Clicks an item of a menu that is open.
    static void chooseItem(QMenu* menu, const char* item);
    // The row of a list widget showing text.
    static QPoint listItemPoint(QWidget* list, const std::string& text);
    // The main window's parts a person uses most.
    QWidget* button(const char* name) const { return part(mainWindow(), name); }
    QListWidget* library() const;
    QListWidget* playList() const;
    // The texts a list shows, top to bottom.
    static std::vector<std::string> items(QListWidget* list);
    // Picks a length in the Time/Bar list and applies it.
    void chooseLength(const char* entry);
    // Types a name over the name box's text.
    void typePatternName(const std::string& name);
    // Names the pattern and presses "Save pattern".
    void saveAs(const std::string& name);
    // The kit instruments heard so far, in order (level 1 or a preview).
    std::vector<std::string> heardInstruments();

    // Clicks the button of a window that shows this text.
    static void clickButtonText(QWidget& window, const char* text);
    // Picks an entry of a drop-down list with the mouse.
    static void chooseCombo(QComboBox* combo, const std::string& text);
    // Clicks a window's menu bar title, then the item.
    static void chooseMenuBar(QWidget& window, const char* title, const char* item);
    // Clicks a grid cell (column 1 .. 6, row 2 ..) with a button.
    void clickCell(int column, int row, Qt::MouseButton button = Qt::LeftButton);
    // Picks an instrument in the kit list by its bare name.
    void pickInstrument(const std::string& bare);
    // The kit list's label showing a bare name.
    QLabel* instrumentLabel(const std::string& bare) const;
    template <typename View> View& view() const { return windows->view<View>(); }
};

} // namespace dt::test
