/*
 * Builds the program's main window as a frameless widget, cut to an outline mask, over a
 * TSequence. The constructor connects the sequence's requests (popup menus, close, minimise,
 * opening a link) to the window. It then places the lists, knobs, bottom row, round buttons and
 * menu labels at fixed pixel positions, each bound to its model in the sequence. The pattern grid
 * and the render progress bar come last. Clicks, keys, drops and background mouse drags are handed
 * to the sequence's handlers, each call made through guarded with the sequence's dialogs.
 */
#include "ui/SequenceView.h"

#include "app/AudioMidi.h"
#include "app/OpenFiles.h"
#include "common/HandlerGuard.h"
#include "controls/BJKnobView.h"
#include "sequencer/Sequencer.h"
#include "ui/Artwork.h"
#include "ui/Bindings.h"
#include "ui/FileDrops.h"
#include "ui/PatternGridView.h"
#include "ui/RoundButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPolygon>
#include <QProgressBar>
#include <QRegion>
#include <QShortcut>
#include <QSpinBox>
#include <QToolButton>
#include <QUrl>

namespace dt {

namespace {

// A label that opens a menu or acts when clicked, as the window's menu bar.
class ClickLabel : public QLabel {
public:
    // onClick may be empty; the release handler then does nothing.
    ClickLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
        : QLabel(text, parent), onClick_(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The press is the label's own, so the window behind it never starts a
    // drag; the click counts when the left button comes up on the label.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release outside the label, after a press on it, cancels the click, as with a button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick_)
            onClick_();
    }

private:
    std::function<void()> onClick_;
};

} // namespace

SequenceView::SequenceView(TSequence& sequence, QWidget* parent) : QWidget(parent), sequence_(sequence)
{
    setAttribute(Qt::WA_QuitOnClose, true);
    // Without a frame, the window draws its own title row and is moved by the background drag
    // handled below.
    setWindowFlag(Qt::FramelessWindowHint, true);
    if (sequence_.window.stayOnTop())
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The menu number is a position in menus_, which buildMenus fills in the order File, Edit,
    // View, Setup, Help. at() throws for a number outside 0 to 4. The popup opens at the given
    // point.
    connect(&sequence_, &TSequence::popupRequested, this,
            [this](int menu, QPoint at) { menus_.at(static_cast<size_t>(menu))->popup(at); });
    connect(&sequence_, &TSequence::closeRequested, this, [this] { close(); });
    // Every visible top-level window of the application is minimised together, not only this one.
    connect(&sequence_, &TSequence::minimizeRequested, this, [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                window->showMinimized();
    });
    connect(&sequence_, &TSequence::openUrlRequested, this, [this](const QString& target, bool localFile) {
        // A local file is turned into a file URL; any other target is parsed as a URL as given.
        // When the desktop cannot open it, a message says so.
        if (!QDesktopServices::openUrl(localFile ? QUrl::fromLocalFile(target) : QUrl(target)))
            sequence_.dialogs().message("No program could open " + target.toStdString() + ".");
    });
    bindWindow(this, sequence_.window);
    setAcceptDrops(true);
    buildLists();
    buildKnobs();
    buildBottomRow();
    buildButtons();
    buildMenus();

    // The window's outline: diagonal corners and a notch down each side,
    // where the kit list and the extra samples drawer show through.
    const QPolygon outline({{128, 0},
                            {412, 0},
                            {540, 80},
                            {540, 90},
                            {520, 90},
                            {520, 410},
                            {540, 410},
                            {540, 420},
                            {412, 500},
                            {128, 500},
                            {0, 420},
                            {0, 410},
                            {20, 410},
                            {20, 90},
                            {0, 90},
                            {0, 80}});
    // The window's drawn and clickable area is cut to this 540 by 500 outline; outside it the
    // desktop shows through and receives the mouse.
    setMask(QRegion(outline, Qt::OddEvenFill));

    grid_ = new PatternGridView(sequence_.StringGrid1, 56, 14, this);
    // The width stays 418; only the height follows the model, below.
    grid_->setGeometry(62, 172, 418, 272);
    UserDialogs& dialogs = sequence_.dialogs();
    // Right and middle map to their own values; every other button counts as left.
    grid_->onMouseUp = [this, &dialogs](Qt::MouseButton button) {
        const auto which = button == Qt::RightButton ? TSequence::MouseButton::Right
            : button == Qt::MiddleButton             ? TSequence::MouseButton::Middle
                                                     : TSequence::MouseButton::Left;
        guarded(dialogs, [this, which] { sequence_.StringGrid1MouseUp(which); });
    };
    grid_->onKeyPress = [this, &dialogs](char key) { guarded(dialogs, [this, key] { sequence_.FormKeyPress(key); }); };
    grid_->onKeyDown = [this, &dialogs](int key) {
        bool handled = false;
        // Only Delete is told apart: it passes 46, and every other key passes -1. The handler's
        // result tells the grid whether the key was used.
        guarded(dialogs, [&] { handled = sequence_.StringGrid1KeyDown(key == Qt::Key_Delete ? 46 : -1); });
        return handled;
    };
    // Each change of the grid model resizes the view so its height matches the model's.
    connect(&sequence_.StringGrid1, &ControlModel::changed, grid_,
            [this] { grid_->resize(418, sequence_.StringGrid1.height()); });

    // The render's progress, under the grid while a song is rendered.
    auto* progress = new QProgressBar(this);
    progress->setGeometry(62, 446, 418, 6);
    progress->setTextVisible(false);
    auto showProgress = [progress, &bar = sequence_.ProgressBar1] {
        // A maximum of at least 1 keeps the bar from turning into Qt's busy indicator, which it
        // shows when minimum and maximum are both 0.
        progress->setMaximum(std::max(bar.maximum(), 1));
        progress->setValue(bar.position());
        progress->setVisible(bar.visible());
    };
    // Run once now so the bar matches the model before its first change.
    showProgress();
    connect(&sequence_.ProgressBar1, &ControlModel::changed, progress, showProgress);
}

// adjustSize runs after the font is set, so the label's size fits the bold or plain text.
QLabel* SequenceView::caption(const QString& text, int left, int top, bool bold)
{
    auto* label = new QLabel(text, this);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    label->move(left, top);
    label->adjustSize();
    return label;
}

void SequenceView::buildLists()
{
    UserDialogs& dialogs = sequence_.dialogs();
    TSequence& s = sequence_;
    auto* library = new QListWidget(this);
    library->setObjectName("MusicLib");
    library->setGeometry(100, 40, 125, 129);
    bindList(library, s.MusicLib);
    connect(library, &QListWidget::itemDoubleClicked, this,
            [&s, &dialogs] { guarded(dialogs, [&s] { s.MusicLibDblClick(); }); });

    auto* playList = new QListWidget(this);
    playList->setObjectName("SongList");
    playList->setGeometry(252, 40, 125, 129);
    bindList(playList, s.SongList, true);
    // Pressing an item brings its pattern into the grid.
    connect(playList, &QListWidget::itemPressed, this, [&s, &dialogs, playList](QListWidgetItem* item) {
        // The sequence's index is set before SongListMouseDown runs, so the handler reads the
        // pressed row rather than the one that was current before.
        s.SongList.setItemIndex(playList->row(item));
        guarded(dialogs, [&s] { s.SongListMouseDown(); });
    });
    // The window's focus stays where it was while another program is used.
    s.playListFocused = [view = QPointer<SequenceView>(this), playList] {
        return view && view->focusWidget() == playList;
    };

    auto* up = new QToolButton(this);
    up->setObjectName("UpDown1Up");
    up->setArrowType(Qt::UpArrow);
    up->setGeometry(380, 44, 16, 24);
    // Up passes true and down passes false to the same handler.
    connect(up, &QToolButton::clicked, this, [&s, &dialogs] { guarded(dialogs, [&s] { s.UpDown1Click(true); }); });
    auto* down = new QToolButton(this);
    down->setObjectName("UpDown1Down");
    down->setArrowType(Qt::DownArrow);
    down->setGeometry(380, 69, 16, 24);
    connect(down, &QToolButton::clicked, this, [&s, &dialogs] { guarded(dialogs, [&s] { s.UpDown1Click(false); }); });
    bindLabel(caption({}, 120, 24), s.Label1);
    bindLabel(caption({}, 288, 24), s.Label2);
}

void SequenceView::buildKnobs()
{
    auto* delay = new BJKnobView(&sequence_.Delay, this);
    delay->setObjectName("Delay");
    delay->setGeometry(408, 60, 45, 45);
    bindLabel(caption({}, 408, 92), sequence_.Label17);
    bindLabel(caption({}, 448, 96), sequence_.Label16);
    auto* bpm = new QLineEdit(this);
    bpm->setReadOnly(true);
    // Read-only: the tempo shown here is Label6's caption, converted with latin1 and read again on
    // each change of that model.
    bpm->setGeometry(456, 72, 37, 21);
    auto showTempo = [bpm, this] { bpm->setText(latin1(sequence_.Label6.caption())); };
    showTempo();
    connect(&sequence_.Label6, &ControlModel::changed, bpm, showTempo);
    bindLabel(caption({}, 456, 60), sequence_.Label5);
    auto* pan = new BJKnobView(&sequence_.Panning, this);
    pan->setObjectName("Panning");
    pan->setGeometry(440, 132, 29, 29);
}

void SequenceView::buildBottomRow()
{
    UserDialogs& dialogs = sequence_.dialogs();
    const QColor navy(0, 0, 128);
    // The captions under the bottom row's controls share one navy text colour, set through the
    // palette.
    auto navyCaption = [&](ButtonModel& model, int left, int top) {
        QLabel* label = caption({}, left, top);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, navy);
        label->setPalette(palette);
        bindLabel(label, model);
    };

    auto* timeBar = new QComboBox(this);
    timeBar->setObjectName("TimeBar");
    timeBar->setGeometry(140, 468, 61, 21);
    bindCombo(timeBar, sequence_.TimeBar, dialogs, [this] { sequence_.TimeBarChange(); });
    navyCaption(sequence_.Label15, 140, 452);

    auto* name = new QLineEdit(this);
    name->setObjectName("Edit2");
    name->setGeometry(240, 468, 81, 21);
    bindEdit(name, sequence_.Edit2, dialogs);
    navyCaption(sequence_.Label13, 240, 452);

    auto* loops = new QSpinBox(this);
    loops->setObjectName("Loop");
    loops->setGeometry(378, 468, 35, 22);
    bindSpin(loops, sequence_.Loop);
    navyCaption(sequence_.Label14, 376, 452);
}

void SequenceView::buildButtons()
{
    UserDialogs& dialogs = sequence_.dialogs();
    TSequence& s = sequence_;
    struct Place {
        const char* name;
        ButtonModel& model;
        int left, top;
        const char* glyph;
        Handler onClick;
    };
    // The crossed handlers are the window's own wiring, not a slip: "Play
    // instrument" (BitBtn6) runs BitBtn11Click and "Save pattern" (BitBtn11)
    // runs BitBtn6Click.
    const Place places[] = {
        {"BitBtn1", s.BitBtn1, 220, 60, "glyph-add-to-playlist", [&s] { s.MusicLibDblClick(); }},
        {"BitBtn2", s.BitBtn2, 220, 96, "glyph-take-off", [&s] { s.BitBtn2Click(); }},
        {"LibBin", s.LibBin, 68, 132, "glyph-library-bin", [&s] { s.LibBinClick(); }},
        {"SongBin", s.SongBin, 372, 132, "glyph-playlist-bin", [&s] { s.SongBinClick(); }},
        {"BitBtn3", s.BitBtn3, 24, 204, "glyph-play-pattern", [&s] { s.BitBtn3Click(); }},
        {"BitBtn5", s.BitBtn5, 24, 236, "glyph-repeat-pattern", [&s] { s.ToolButton3Click(); }},
        {"BitBtn4", s.BitBtn4, 24, 268, "glyph-stop", [&s] { s.BitBtn4Click(); }},
        {"BitBtn6", s.BitBtn6, 24, 300, "glyph-play-instrument", [&s] { s.BitBtn11Click(); }},
        {"BitBtn14", s.BitBtn14, 24, 332, "glyph-clear-pattern", [&s] { s.BitBtn7Click(); }},
        {"BitBtn7", s.BitBtn7, 480, 204, "glyph-play-playlist", [&s] { s.BitBtn12Click(); }},
        {"BitBtn8", s.BitBtn8, 480, 236, "glyph-repeat-song", [&s] { s.ToolButton8Click(); }},
        {"BitBtn10", s.BitBtn10, 480, 268, "glyph-render", [&s] { s.RendorClick(); }},
        {"BitBtn12", s.BitBtn12, 480, 300, "glyph-global-speed", [&s] { s.ToolButton19Click(); }},
        {"BitBtn9", s.BitBtn9, 480, 332, "glyph-clear-all", [&s] { s.BitBtn10Click(); }},
        {"BitBtn13", s.BitBtn13, 196, 460, "glyph-apply-time", [&s] { s.BitBtn13Click(); }},
        {"BitBtn11", s.BitBtn11, 316, 460, "glyph-save-pattern", [&s] { s.BitBtn6Click(); }},
    };
    // Each place makes one 37 by 37 RoundButton at its top-left corner, named after the place. A
    // place without a handler would show greyed out.
    for (const auto& place : places) {
        auto* button = new RoundButton(QString::fromLatin1(place.glyph), place.model, this);
        button->setObjectName(place.name);
        button->move(place.left, place.top);
        bindButton(button, place.model, dialogs, place.onClick);
        if (!place.onClick)
            button->setEnabled(false);
    }
}

void SequenceView::buildMenus()
{
    UserDialogs& dialogs = sequence_.dialogs();
    TSequence& s = sequence_;
    // An item with a shortcut shows it, and the shortcut works in every
    // window of the program while its menu is closed (a text box keeps the
    // keys it types or edits with).
    auto addItem = [this, &dialogs](QMenu* menu, const char* caption, const Handler& handler,
                                    const QList<QKeySequence>& keys = {}) {
        QAction* action = menu->addAction(QString::fromLatin1(caption));
        QObject::connect(action, &QAction::triggered, menu, [&dialogs, handler] { guarded(dialogs, handler); });
        if (!keys.isEmpty()) {
            action->setShortcuts(keys);
            action->setShortcutContext(Qt::ApplicationShortcut);
            // A shortcut only fires for an action that belongs to a shown widget, and a closed
            // menu is not shown, so the action is also added to this window.
            addAction(action);
        }
        return action;
    };
    struct Label {
        const char* caption;
        int left;
    };
    // The position of each label in this array is its menu's number in menus_, the number
    // LabelMenuClick and popupRequested use.
    const Label labels[] = {{"&File", 148}, {"&Edit", 196}, {"&View", 248}, {"&Setup", 300}, {"&Help", 356}};
    for (const auto& label : labels) {
        auto* menu = new QMenu(this);
        menus_.push_back(menu);
        QString text = QString::fromLatin1(label.caption);
        // The '&' marks the letter to underline. For "&File", mark is 0, removing the '&' leaves
        // "File", and the text becomes "<u>F</u>ile"; the object name is the caption without the
        // '&', here "File".
        const int mark = static_cast<int>(text.indexOf('&'));
        text.remove(mark, 1);
        text = text.left(mark) + "<u>" + text.mid(mark, 1) + "</u>" + text.mid(mark + 1);
        // Captured by value, so each label reports its own menu's number after the vector grows.
        const int index = static_cast<int>(menus_.size()) - 1;
        auto* item = new ClickLabel(text, this, [this, index] {
            guarded(sequence_.dialogs(), [this, index] { sequence_.LabelMenuClick(index); });
        });
        item->setObjectName(QString::fromLatin1(label.caption).remove('&'));
        item->setTextFormat(Qt::RichText);
        item->setStyleSheet("color: #800000; font-weight: bold; font-style: italic;");
        item->move(label.left, 4);
        item->adjustSize();
    }
    addItem(menus_[0], "New Song", [&s] { s.New_SongClick(); }, {QKeySequence(Qt::CTRL | Qt::Key_N)});
    addItem(menus_[0], "Open Song", [&s] { s.BitBtn8Click(); }, {QKeySequence(Qt::CTRL | Qt::Key_O)});
    addItem(menus_[0], "Save Song", [&s] { s.BitBtn9Click(); }, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
    addItem(menus_[0], "Rendor song to wave", [&s] { s.RendorClick(); }, {QKeySequence(Qt::CTRL | Qt::Key_R)});
    addItem(menus_[0], "Export MIDI file...", [&s] { s.ExportMidiClick(); });
    addItem(menus_[0], "Export stems...", [&s] { s.ExportStemsClick(); });
    menus_[0]->addSeparator();
    addItem(menus_[0], "Exit", [&s] { s.Exit2Click(); });
    addItem(menus_[1], "Clear Pattern", [&s] { s.BitBtn7Click(); });
    addItem(menus_[1], "Clear List", [&s] { s.BitBtn10Click(); });
    addItem(menus_[1], "Insert instrument", [&s] { s.Insertinstrument1Click(); });
    menus_[1]->addSeparator();
    // Record and Follow are checkable; their marks are copied from the sequence each time the Edit
    // menu opens, below.
    QAction* record = addItem(menus_[1], "Record from MIDI", [&s] { s.RecordFromMidi1Click(); });
    QAction* follow = addItem(menus_[1], "Follow transport", [&s] { s.FollowTransport1Click(); });
    record->setCheckable(true);
    follow->setCheckable(true);
    menus_[1]->addSeparator();
    QAction* undo = addItem(menus_[1], "Undo", [&s] { s.UndoClick(); }, {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    QAction* redo = addItem(menus_[1], "Redo", [&s] { s.RedoClick(); },
                            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Greyed in the open menu when there is nothing to take back; the keys
    // always work (with nothing to undo they do nothing).
    connect(menus_[1], &QMenu::aboutToShow, this, [undo, redo, record, follow, &s] {
        undo->setEnabled(s.History.canUndo());
        redo->setEnabled(s.History.canRedo());
        record->setChecked(s.RecordFromMidi);
        follow->setChecked(s.FollowTransport);
    });
    // A disabled action ignores its shortcut, so both are enabled again as the menu closes, which
    // keeps Ctrl+Z and the redo keys live.
    connect(menus_[1], &QMenu::aboutToHide, this, [undo, redo] {
        undo->setEnabled(true);
        redo->setEnabled(true);
    });
    addItem(menus_[2], "Kit Maker", [&s] { s.KitMakeClick(); });
    addItem(menus_[3], "Drum Kit Library", [&s] { s.SoundLibrary1Click(); });
    menus_[3]->addSeparator();
    addItem(menus_[3], "Cell Jump", [&s] { s.CellJump1Click(); });
    menus_[3]->addSeparator();
    addItem(menus_[3], "Pattern Grid Color", [&s] { s.PatternGridColor1Click(); });
    menus_[3]->addSeparator();
    // The menu's captions are Latin-1, which has no ellipsis.
    addItem(menus_[3], "Audio and MIDI", [&s] {
        // When forms.AudioMidi is null, the item does nothing.
        if (s.forms.AudioMidi)
            s.forms.AudioMidi->Show();
    })->setText(QString::fromUtf8("Audio and MIDI\u2026"));
    addItem(menus_[4], "Help Contents", [&s] { s.HelpContents1Click(); });
    menus_[4]->addSeparator();
    addItem(menus_[4], "Visit the Drumtide home page", [&s] { s.Vis_SiteClick(); });

    // Keys with no menu item of their own.
    auto addKey = [this, &dialogs](const QKeySequence& key, const Handler& handler) {
        // Each shortcut is owned by this window and, as an application shortcut, fires whichever
        // of the program's windows is active.
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::ApplicationShortcut);
        QObject::connect(shortcut, &QShortcut::activated, this, [&dialogs, handler] { guarded(dialogs, handler); });
    };
    addKey(QKeySequence(Qt::Key_Space), [&s] { s.PlayOrStopPattern(); });
    // Plain Ctrl+S runs the same handler as the Save pattern button; Save Song takes Ctrl+Shift+S
    // above.
    addKey(QKeySequence(Qt::CTRL | Qt::Key_S), [&s] { s.BitBtn6Click(); });

    // The window's own minimise and close marks, placed in the top row because the window has no
    // frame.
    auto* minimise = new ClickLabel("_", this, [&s] { s.Label12Click(); });
    minimise->setObjectName("Label12");
    minimise->setStyleSheet("font-weight: bold;");
    minimise->move(392, 4);
    auto* closeMark = new ClickLabel("x", this, [&s] { s.Label10Click(); });
    closeMark->setObjectName("Label10");
    closeMark->setStyleSheet("font-weight: bold;");
    closeMark->move(404, 4);
}

namespace {

TSequence::ChromeButton chromeButton(Qt::MouseButton button)
{
    // Any button other than left and right, extra buttons included, is reported as Middle.
    return button == Qt::LeftButton ? TSequence::ChromeButton::Left
        : button == Qt::RightButton ? TSequence::ChromeButton::Right
                                    : TSequence::ChromeButton::Middle;
}

} // namespace

void SequenceView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Only the background drags the window: a press a child widget let
    // through (a caption, a list's margin) is not the background's.
    if (childAt(at)) {
        event->ignore();
        return;
    }
    // The point is in window coordinates; the sequence gets the button and where it went down, and
    // the moves that follow carry each new point.
    guarded(sequence_.dialogs(), [&] { sequence_.Image1MouseDown(chromeButton(event->button()), at.x(), at.y()); });
}

void SequenceView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    guarded(sequence_.dialogs(), [&] { sequence_.Image1MouseMove(at.x(), at.y()); });
}

void SequenceView::mouseReleaseEvent(QMouseEvent* event)
{
    // The release passes only the button, not the point.
    guarded(sequence_.dialogs(), [&] { sequence_.Image1MouseUp(chromeButton(event->button())); });
}

void SequenceView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // The background picture is drawn over the whole window from its top-left corner, with the
    // children painting above it. A FormPaint call is queued on every paint, so repeated repaints
    // queue repeated calls.
    QPainter(this).drawPixmap(0, 0, artwork(QStringLiteral("main-background")));
    // Raising the companions is not done inside the paint itself.
    QMetaObject::invokeMethod(
        this, [this] { guarded(sequence_.dialogs(), [this] { sequence_.FormPaint(); }); }, Qt::QueuedConnection);
}

void SequenceView::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // Only a single character with a code below 256 goes to FormKeyPress as a Latin-1 char: "é"
    // (233) is passed on. A key with no text, such as an arrow, or a character like the euro sign,
    // goes to QWidget's own handler.
    if (text.size() == 1 && text[0].unicode() < 256) {
        const char key = static_cast<char>(text[0].unicode());
        guarded(sequence_.dialogs(), [this, key] { sequence_.FormKeyPress(key); });
        return;
    }
    QWidget::keyPressEvent(event);
}

void SequenceView::dragEnterEvent(QDragEnterEvent* event)
{
    // Only a drag carrying files that droppedFiles accepts is taken; any other drag keeps the
    // no-drop cursor.
    if (!droppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void SequenceView::dropEvent(QDropEvent* event)
{
    // Songs, patterns, kits and sounds dropped on the window open as if
    // named on the command line.
    const auto files = droppedFiles(event->mimeData());
    if (files.empty())
        return;
    event->acceptProposedAction();
    guarded(sequence_.dialogs(), [this, &files] { openFiles(sequence_.forms, files); });
}

void SequenceView::closeEvent(QCloseEvent* event)
{
    // FormClose decides: true lets the window close, false keeps it open and the program running.
    if (sequence_.FormClose()) {
        event->accept();
        // quit() would first ask every window to close, and the companions
        // only hide: leave the event loop directly once the settings are
        // written.
        QCoreApplication::exit(0);
    } else {
        event->ignore();
    }
}

} // namespace dt
