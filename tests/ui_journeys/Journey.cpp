/*
 * Drives the started program's windows in tests the way a person would, and hears its sound
 * offline. HeardSound switches the sound platform to an offline mixer. A 5 ms precise timer then
 * pulls as many stereo frames as the real clock says are due into one buffer, and hits() scans
 * that buffer for sounds that follow silence, keeping each one's peak. writeJourneyKit writes a
 * kit of constant-valued sounds that grow by a fixed step, so instrumentOfPeak can turn a peak
 * back into a name. Journey's input helpers post mouse, key and drop events to the top-level
 * QWindow at window coordinates, then let the event loop run briefly.
 */
#include "Journey.h"

#include "kits/KitFile.h"
#include "kits/KitListView.h"
#include "sound/Wave.h"
#include "sound/WaveCollection.h"
#include "sound/mixer/SoundPlatform.h"
#include "ui/GuardedApplication.h"
#include "ui/PatternGridView.h"
#include "ui/SequenceView.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

#include <cmath>
#include <cstdlib>

namespace dt::test {

namespace {

// Frames a sound of the journey kit lasts, and the silence that must come
// before a new hit is told apart from the one before.
constexpr int kHitFrames = 256;
// hits() starts its silence count at this value, so a sound at frame 0 counts as a hit.
constexpr int kSilenceBeforeHit = 128;
// The gain of a cell at level 1: 10^(-500 / 2000).
const double kLevelOneGain = std::pow(10.0, -0.25);

// The point (-1, -1) means the widget's centre, so that exact point can never be targeted. The
// result is in the top-level window's coordinates because events go to that window.
QPoint pointIn(QWidget* widget, QPoint at)
{
    if (at == QPoint(-1, -1))
        at = widget->rect().center();
    return widget->mapTo(widget->window(), at);
}

// winId() makes a native window, so windowHandle() is not null for a widget that has none yet.
QWindow* windowOf(QWidget* widget)
{
    QWidget* top = widget->window();
    if (!top->windowHandle())
        top->winId();
    return top->windowHandle();
}

} // namespace

// The clock's zero is construction time; the pump runs from the event loop only, so sound is
// rendered only while a test waits.
HeardSound::HeardSound() : mixer_(SoundPlatform::useOffline(MixClock{})), start_(std::chrono::steady_clock::now())
{
    pump_.setTimerType(Qt::PreciseTimer);
    pump_.setInterval(5);
    QObject::connect(&pump_, &QTimer::timeout, [this] { pull(); });
    pump_.start();
}

// The pump stops before the platform goes back to the device, so no pull renders after the swap.
HeardSound::~HeardSound()
{
    pump_.stop();
    SoundPlatform::useDevice();
}

// Renders only the frames due since the last pull. At an output rate of 48000, 5 ms elapsed gives
// 240 due frames. out_ is interleaved stereo with two samples per frame, so it grows by 2 × count
// and the mixer writes into the new tail. After clear(), pulled_ keeps counting while out_
// restarts, so frame numbers count from the clear.
void HeardSound::pull()
{
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    const auto due = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()
                                           * SoundMixer::kOutputRate / 1000000);
    // Nothing new is due, also when the timer fires twice within one frame.
    if (due <= pulled_)
        return;
    const size_t count = static_cast<size_t>(due - pulled_);
    const size_t at = out_.size();
    out_.resize(at + 2 * count);
    mixer_->render(out_.data() + at, count);
    pulled_ = due;
}

// A frame is silent only if both channels are exactly 0. A sounding frame after at least 128
// silent ones starts a hit. Its peak is the largest absolute sample of either channel over the
// next 256 frames, cut at the buffer's end. Example: sound on frames 0–255 and silence on 256–383
// make frame 384 a new hit. One frame of silence fewer and it is not.
std::vector<HeardSound::Hit> HeardSound::hits()
{
    pull();
    std::vector<Hit> found;
    uint64_t silentRun = kSilenceBeforeHit;
    const uint64_t total = frames();
    for (uint64_t f = 0; f < total; ++f) {
        const bool silent = out_[2 * f] == 0 && out_[2 * f + 1] == 0;
        if (silent) {
            ++silentRun;
            continue;
        }
        if (silentRun >= kSilenceBeforeHit) {
            int peak = 0;
            for (uint64_t g = f; g < f + kHitFrames && g < total; ++g)
                peak = std::max({peak, std::abs(int(out_[2 * g])), std::abs(int(out_[2 * g + 1]))});
            found.push_back({f, peak});
        }
        silentRun = 0;
    }
    return found;
}

// Pulls first, so frames already due are dropped now instead of showing up after the clear.
void HeardSound::clear()
{
    pull();
    out_.clear();
}

const std::vector<std::string>& journeyInstruments()
{
    return standardInstruments();
}

// Each sound is 256 frames of one 16-bit mono little-endian sample at 44100 Hz. The first kit item
// is an unnamed silent sound. The k-th bare name gets k × step, capped at 32000, so with step 1000
// the second name sounds at 2000 and names from the 32nd on all share 32000.
void writeJourneyKit(const std::string& path, const std::vector<std::string>& bareNames, int loudnessStep)
{
    auto constant = [](int16_t value) {
        std::vector<uint8_t> data;
        for (int i = 0; i < kHitFrames; ++i) {
            data.push_back(static_cast<uint8_t>(value & 0xFF));
            data.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
        }
        TWave wave;
        wave.SetPCM(44100, 16, 1, data);
        return wave;
    };
    TWaveCollection kit;
    kit.Add().SetWave(constant(0));
    int loudness = loudnessStep;
    for (const auto& bare : bareNames) {
        auto& item = kit.Add();
        item.SetName(kitName(bare));
        item.SetWave(constant(static_cast<int16_t>(std::min(loudness, 32000))));
        loudness += loudnessStep;
    }
    saveKitFile(path, kit);
}

// For each gain, k is the rounded ratio of the peak to step × gain. It is accepted if k names an
// instrument and the peak lies within 2 of k × step × gain. Example: peak 1125 fails at gain 1 (k
// = 1, off by 125). At level 1 gain it gives k = 2, expected 1124.7, so the second name is
// returned.
std::string instrumentOfPeak(int peak, const std::vector<std::string>& bareNames, int loudnessStep)
{
    // A preview plays the sound at the volume it has; a step sets it to
    // the cell's level first.
    for (const double gain : {1.0, kLevelOneGain}) {
        const long k = std::lround(peak / (loudnessStep * gain));
        if (k >= 1 && k <= static_cast<long>(bareNames.size()) && std::abs(peak - k * loudnessStep * gain) <= 2.0)
            return bareNames[static_cast<size_t>(k - 1)];
    }
    return {};
}

namespace {

// The handler that was installed before ours; every message not dropped is passed on to it.
QtMessageHandler standardHandler = nullptr;

// The offscreen platform says so for every mask, raise and keyboard grab.
void dropPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Only messages starting with this text are dropped; everything else reaches the standard
    // handler.
    if (text.startsWith("This plugin does not support"))
        return;
    if (standardHandler)
        standardHandler(type, context, text);
}

} // namespace

// Called while the program member is built, before SetUp runs.
QSize Journey::screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry().size();
}

// The handler is installed once per process, since standardHandler stays set across tests. The kit
// is written, and the subclass hook runs, before the forms are created. The short wait lets queued
// start-up work run.
void Journey::SetUp()
{
    if (!standardHandler)
        standardHandler = qInstallMessageHandler(dropPlatformNotes);
    writeJourneyKit(folder.file("power.dxg"), journeyInstruments());
    prepareFolder();
    program.CreateForms();
    s = program.forms.Sequence;
    showWindows(program.forms);
    GuardedApplication::setDialogs(&dialogs);
    wait(50);
}

// The flag is shared with the callback, so it stays valid even if the callback fires after an
// assertion has left this method.
void Journey::showWindows(const Forms& forms)
{
    windows = std::make_unique<ProgramWindows>(forms);
    // The windows show themselves from the event loop, as they do at start;
    // the companions follow the main window's first frame.
    ASSERT_TRUE(waitFor([this] { return windows->main().isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&windows->main()));
    auto allShown = std::make_shared<bool>(false);
    windows->whenShown([allShown] { *allShown = true; });
    ASSERT_TRUE(waitFor([allShown] { return *allShown; }));
}

// Dialogs are unhooked before the windows they serve are destroyed.
void Journey::TearDown()
{
    GuardedApplication::setDialogs(nullptr);
    windows.reset();
}

void Journey::wait(int milliseconds)
{
    QTest::qWait(milliseconds);
}

// The action is queued at zero delay so that it runs inside exec(). If nothing has ended the loop
// after 10 s, it exits with 99.
int Journey::runUntilTheProgramEnds(const std::function<void()>& action)
{
    QTimer::singleShot(0, action);
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });
    return QCoreApplication::exec();
}

namespace {

// A press on a window makes it the active one, as on a desktop, so that
// keys typed next reach it.
void activate(QWidget* widget)
{
    QWidget* top = widget->window();
    // Already-active windows and popups are left as they are.
    if (top->isActiveWindow() || top->windowType() == Qt::Popup)
        return;
    top->activateWindow();
    // Offscreen, a window may not report itself active; the keys still go to it.
    (void)QTest::qWaitForWindowActive(top, 500);
}

} // namespace

// Activates the window so keys typed afterwards reach it; release() does not activate.
void Journey::press(QWidget* widget, QPoint at, Qt::MouseButton button)
{
    activate(widget);
    QTest::mousePress(windowOf(widget), button, {}, pointIn(widget, at));
}

void Journey::moveTo(QWidget* widget, QPoint at, Qt::MouseButton)
{
    QTest::mouseMove(windowOf(widget), pointIn(widget, at));
}

void Journey::release(QWidget* widget, QPoint at, Qt::MouseButton button)
{
    QTest::mouseRelease(windowOf(widget), button, {}, pointIn(widget, at));
}

// Press and release land on the same window point; the 1 ms wait lets the widget handle the click.
void Journey::click(QWidget* widget, QPoint at, Qt::MouseButton button)
{
    activate(widget);
    const QPoint point = pointIn(widget, at);
    QWindow* window = windowOf(widget);
    QTest::mousePress(window, button, {}, point);
    QTest::mouseRelease(window, button, {}, point);
    wait(1);
}

// A plain press and release come first, so the widget sees a first click before the double-click
// event, as from a real mouse.
void Journey::doubleClick(QWidget* widget, QPoint at)
{
    activate(widget);
    const QPoint point = pointIn(widget, at);
    QWindow* window = windowOf(widget);
    QTest::mousePress(window, Qt::LeftButton, {}, point);
    QTest::mouseRelease(window, Qt::LeftButton, {}, point);
    QTest::mouseDClick(window, Qt::LeftButton, {}, point);
    wait(1);
}

// Moves in two steps, half the offset and then all of it. For an offset of (41, 10) the steps are
// (20, 5) and (41, 10), since the halves round toward zero.
void Journey::drag(QWidget* widget, QPoint from, QPoint by)
{
    // The cursor moves on the screen; a window that follows it sees it
    // where it now is over that window.
    const QPoint start = widget->mapToGlobal(from);
    press(widget, from);
    for (const QPoint step : {QPoint(by.x() / 2, by.y() / 2), by}) {
        moveTo(widget, widget->mapFromGlobal(start + step));
        wait(5);
    }
    release(widget, widget->mapFromGlobal(start + by));
    wait(5);
}

// The file URLs are offered as a copy with the left button held; drag and drop both go to the same
// window point. The wait gives the drop's handlers time to run.
void Journey::dropFiles(QWidget* widget, const std::vector<std::string>& paths, QPoint at)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const auto& path : paths)
        urls << QUrl::fromLocalFile(QString::fromStdString(path));
    data.setUrls(urls);
    activate(widget);
    QWindow* window = windowOf(widget);
    const QPoint point = pointIn(widget, at);
    QWindowSystemInterface::handleDrag(window, &data, point, Qt::CopyAction, Qt::LeftButton, {});
    QWindowSystemInterface::handleDrop(window, &data, point, Qt::CopyAction, Qt::LeftButton, {});
    wait(20);
}

// Sent to the top-level window, so the key reaches whichever widget has focus there.
void Journey::key(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(windowOf(window), key, modifiers);
    wait(1);
}

void Journey::type(QWidget* window, const std::string& text)
{
    for (const char c : text)
        QTest::keyClick(windowOf(window), c);
    wait(1);
}

// Ctrl+A then Backspace empties the box before the new text is typed.
void Journey::typeOver(QWidget* edit, const std::string& text)
{
    click(edit);
    key(edit, Qt::Key_A, Qt::ControlModifier);
    key(edit, Qt::Key_Backspace);
    type(edit, text);
}

QWidget& Journey::mainWindow() const
{
    return windows->main();
}

// The menu label opens a popup, found afterwards as the application's active popup widget.
void Journey::chooseMenu(const char* label, const char* item)
{
    auto* menuLabel = part<QLabel>(mainWindow(), label);
    ASSERT_NE(menuLabel, nullptr);
    click(menuLabel);
    QMenu* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(open, nullptr) << "the " << label << " menu did not open";
    chooseItem(open, item);
}

// Ampersands are removed from both captions, so mnemonics never affect the match. Only the first
// matching item is clicked.
void Journey::chooseItem(QMenu* menu, const char* item)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    for (QAction* action : menu->actions()) {
        if (action->text().remove('&') == QString::fromUtf8(item).remove('&')) {
            click(menu, menu->actionGeometry(action).center());
            return;
        }
    }
    ADD_FAILURE() << "no menu item " << item;
}

// visualItemRect is in viewport coordinates, so it is mapped to the list's own coordinates for
// click(list, point). A widget that is not a QListWidget, or a missing text, fails and yields (0,
// 0).
QPoint Journey::listItemPoint(QWidget* list, const std::string& text)
{
    auto* widget = qobject_cast<QListWidget*>(list);
    for (int row = 0; widget && row < widget->count(); ++row)
        if (widget->item(row)->text() == QString::fromLatin1(text.c_str()))
            return widget->viewport()->mapTo(widget, widget->visualItemRect(widget->item(row)).center());
    ADD_FAILURE() << "no list item " << text;
    return {};
}

QListWidget* Journey::library() const
{
    return part<QListWidget>(mainWindow(), "MusicLib");
}

QListWidget* Journey::playList() const
{
    return part<QListWidget>(mainWindow(), "SongList");
}

// A null list gives an empty vector.
std::vector<std::string> Journey::items(QListWidget* list)
{
    std::vector<std::string> texts;
    for (int row = 0; list && row < list->count(); ++row)
        texts.push_back(list->item(row)->text().toStdString());
    return texts;
}

// The chosen entry is applied by clicking the main window's BitBtn13.
void Journey::chooseLength(const char* entry)
{
    chooseCombo(part<QComboBox>(mainWindow(), "TimeBar"), entry);
    click(button("BitBtn13"));
}

void Journey::typePatternName(const std::string& name)
{
    typeOver(part<QLineEdit>(mainWindow(), "Edit2"), name);
}

void Journey::saveAs(const std::string& name)
{
    typePatternName(name);
    click(button("BitBtn11"));
}

// A peak that matches no instrument stays in the list as an empty string, so positions still
// follow the hits.
std::vector<std::string> Journey::heardInstruments()
{
    std::vector<std::string> names;
    for (const auto& hit : heard.hits())
        names.push_back(instrumentOfPeak(hit.peak));
    return names;
}

// Hidden buttons are skipped, and only the button's text loses its ampersands.
void Journey::clickButtonText(QWidget& window, const char* text)
{
    for (auto* button : window.findChildren<QAbstractButton*>()) {
        if (button->text().remove('&') == QString::fromLatin1(text) && button->isVisible()) {
            click(button);
            return;
        }
    }
    ADD_FAILURE() << "no button " << text;
}

void Journey::chooseCombo(QComboBox* combo, const std::string& text)
{
    click(combo);
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const int index = combo->findText(QString::fromLatin1(text.c_str()));
    ASSERT_GE(index, 0) << "no entry " << text;
    // The person scrolls a long list to the entry first, and takes longer
    // than a double click to get there (the list ignores a release that
    // comes sooner, as the end of the click that opened it).
    list->scrollTo(list->model()->index(index, 0));
    wait(QApplication::doubleClickInterval() + 50);
    // Clipped to the viewport, so the clicked centre lies on the visible part of the row.
    const QRect row = list->visualRect(list->model()->index(index, 0)).intersected(list->viewport()->rect());
    click(list->viewport(), row.center());
    wait(20);
    EXPECT_EQ(combo->currentIndex(), index) << "the list did not take " << text;
}

// Only the bar's title text has its ampersands removed before comparing.
void Journey::chooseMenuBar(QWidget& window, const char* title, const char* item)
{
    auto* bar = window.findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    for (QAction* action : bar->actions()) {
        if (action->text().remove('&') == QString::fromLatin1(title)) {
            click(bar, bar->actionGeometry(action).center());
            ASSERT_NE(action->menu(), nullptr);
            chooseItem(action->menu(), item);
            return;
        }
    }
    ADD_FAILURE() << "no menu " << title;
}

void Journey::clickCell(int column, int row, Qt::MouseButton button)
{
    PatternGridView* grid = windows->main().grid();
    click(grid->viewport(), grid->cellRect(column, row).center(), button);
}

// Label text is trimmed before it is compared, so padding around a name does not prevent a match.
QLabel* Journey::instrumentLabel(const std::string& bare) const
{
    for (auto* label : view<KitListView>().findChildren<QLabel*>())
        if (label->text().trimmed() == QString::fromLatin1(bare.c_str()))
            return label;
    ADD_FAILURE() << "no kit list label " << bare;
    return nullptr;
}

// A missing label has already been reported as a failure, so no click is made.
void Journey::pickInstrument(const std::string& bare)
{
    QLabel* label = instrumentLabel(bare);
    if (label)
        click(label, {label->width() / 2, label->height() / 2});
}

} // namespace dt::test
