/*
 * Builds the kit maker window over a TMakit: a tool bar of Listen, Add, Save and Import buttons
 * above a scroll area of instrument rows. The buttons are bound to the maker's models and click
 * handlers. The rows are rebuilt whenever the maker emits rowsRebuilt. Each row's widgets read and
 * write that row's models, and a row's clicks reach GetRadioTag or GetButtonTag with the row index
 * through guarded and the maker's dialogs. Dropped files go through droppedFiles and fromFsPaths
 * to DropFiles, and scrollRequested moves the scroll bar to its top or bottom.
 */
#include "kits/KitMakerView.h"

#include "common/Files.h"
#include "common/HandlerGuard.h"
#include "kits/KitMaker.h"
#include "ui/Artwork.h"
#include "ui/Bindings.h"
#include "ui/FileDrops.h"
#include "ui/WindowFont.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>

namespace dt {

KitMakerView::KitMakerView(TMakit& maker, QWidget* parent) : FormView(maker, {}, parent), maker_(maker)
{
    UserDialogs& dialogs = maker.dialogs();
    auto* tools = new QToolBar(this);
    tools->setGeometry(0, 0, 223, 28);
    struct Tool {
        const char* name;
        ButtonModel& model;
        const char* face;
        Handler onClick;
    };
    // Each entry gives the object name, the model bindButton ties the button to, the artwork name
    // of its icon and the maker method its click calls.
    const Tool buttons[] = {
        {"ToolButton1", maker.ToolButton1, "tool-listen", [&maker] { maker.PlayClick(); }},
        {"ToolButton5", maker.ToolButton5, "tool-add", [&maker] { maker.ToolButton5Click(); }},
        {"ToolButton7", maker.ToolButton7, "tool-save", [&maker] { maker.Save_libraryClick(); }},
    };
    for (const auto& tool : buttons) {
        auto* button = new QToolButton(tools);
        button->setObjectName(tool.name);
        button->setIcon(artwork(QString::fromLatin1(tool.face)));
        button->setIconSize(QSize(20, 20));
        bindButton(button, tool.model, dialogs, tool.onClick);
        tools->addWidget(button);
        tools->addSeparator();
    }
    // "Import kit..." says what it does in words: no picture tells it.
    auto* import = new QToolButton(tools);
    import->setObjectName("ToolButton9");
    import->setText(QString::fromLatin1(maker.ToolButton9.hint()));
    import->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bindButton(import, maker.ToolButton9, dialogs, [&maker] { maker.ToolButton9Click(); });
    tools->addWidget(import);
    scroll_ = new QScrollArea(this);
    // The scroll area starts under the 28-pixel tool bar and fills the rest of the 401-pixel
    // height.
    scroll_->setGeometry(0, 28, 223, 401 - 28);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(&maker_, &TMakit::rowsRebuilt, this, &KitMakerView::rebuild);
    setAcceptDrops(true);
    connect(&maker_, &TMakit::scrollRequested, this, [this](bool toBottom) {
        QScrollBar* bar = scroll_->verticalScrollBar();
        bar->setValue(toBottom ? bar->maximum() : 0);
    });
    // Builds the first rows now; after this, rows are rebuilt only when rowsRebuilt is emitted.
    rebuild();
}

void KitMakerView::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag is accepted only when it carries at least one file.
    if (!droppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void KitMakerView::dropEvent(QDropEvent* event)
{
    const auto files = droppedFiles(event->mimeData());
    if (files.empty())
        return;
    event->acceptProposedAction();
    guarded(maker_.dialogs(), [this, &files] { maker_.DropFiles(fromFsPaths(files)); });
}

void KitMakerView::rebuild()
{
    UserDialogs& dialogs = maker_.dialogs();
    auto* box = new QWidget;
    const int rows = static_cast<int>(maker_.Rows.size());
    for (int r = 0; r < rows; ++r) {
        TMakit::Row& row = *maker_.Rows[static_cast<size_t>(r)];
        // Rows stand 24 pixels apart below an 8-pixel margin: row 0 at 8, row 2 at 56.
        const int top = r * 24 + 8;
        auto* radio = new QRadioButton(box);
        radio->setGeometry(4, top, 17, 20);
        // Auto exclusion is off because the row models decide which radio is checked.
        radio->setAutoExclusive(false);
        auto showRadio = [radio, &row] {
            const QSignalBlocker blocker(radio);
            radio->setChecked(row.radio.checked());
        };
        showRadio();
        connect(&row.radio, &ControlModel::changed, radio, showRadio);
        connect(radio, &QRadioButton::clicked, radio, [this, &dialogs, r, showRadio] {
            guarded(dialogs, [this, r] { maker_.GetRadioTag(r); });
            // Qt has already flipped the button on click, so the model is read again after
            // GetRadioTag, even when the click changed nothing there.
            showRadio();
        });
        auto* name = new QLineEdit(box);
        name->setGeometry(40, top, 120, 20);
        name->setMaxLength(TMakit::NameLength);
        name->setCursor(Qt::PointingHandCursor);
        name->setFont(windowFont(11, true));
        bindEdit(name, row.name, dialogs);
        auto* load = new QPushButton("...", box);
        load->setGeometry(164, top, 20, 20);
        connect(load, &QPushButton::clicked, load,
                [this, &dialogs, r] { guarded(dialogs, [this, r] { maker_.GetButtonTag(r); }); });
    }
    // Every row plus 8 pixels above and below: 3 rows need 88 pixels.
    box->resize(200, rows * 24 + 16);
    scroll_->setWidget(box);
}

} // namespace dt
