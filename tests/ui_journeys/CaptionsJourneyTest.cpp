#include "Journey.h"

#include "app/AudioMidi.h"
#include "app/AudioMidiView.h"
#include "app/GridColor.h"
#include "kits/KitList.h"
#include "kits/KitListView.h"
#include "kits/KitMakerView.h"
#include "render/RenderWindow.h"
#include "render/RenderWindowView.h"
#include "samples/ExtraSamples.h"
#include "samples/ExtraSamplesView.h"
#include "samples/SampleEditorView.h"
#include "ui/GridColorView.h"
#include "ui/OptionsView.h"
#include "ui/PatternGridView.h"
#include "ui/SequenceView.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <gtest/gtest.h>

namespace dt {
namespace {

// Where a widget's caption is drawn, in its window's coordinates.
QRect captionRect(QWidget* widget, const QString& text)
{
    const QFontMetrics metrics(widget->font());
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        QSize size = label->textFormat() == Qt::RichText || Qt::mightBeRichText(text)
            ? label->sizeHint() - QSize(2 * label->margin(), 2 * label->margin())
            : metrics.size(Qt::TextSingleLine, text);
        // A wrapping label breaks its text into lines as wide as it is.
        if (label->wordWrap())
            size = metrics.boundingRect(QRect(0, 0, label->contentsRect().width(), 1 << 16), Qt::TextWordWrap, text)
                       .size();
        const QRect inside =
            QStyle::alignedRect(label->layoutDirection(), label->alignment(), size, label->contentsRect());
        return QRect(widget->mapTo(widget->window(), inside.topLeft()), inside.size());
    }
    const QSize size = metrics.size(Qt::TextShowMnemonic, text);
    const QRect inside = QStyle::alignedRect(widget->layoutDirection(), Qt::AlignCenter, size, widget->rect());
    return QRect(widget->mapTo(widget->window(), inside.topLeft()), inside.size());
}

// The pixels a caption's letters cover, in its window's coordinates.
QRect inkRect(QWidget* widget, const QString& text)
{
    const QRect box = captionRect(widget, text);
    auto* label = qobject_cast<QLabel*>(widget);
    if (label && (label->textFormat() == Qt::RichText || Qt::mightBeRichText(text) || label->wordWrap()))
        return box;
    const QFontMetrics metrics(widget->font());
    return metrics.tightBoundingRect(text).translated(box.left(), box.top() + metrics.ascent());
}

// Every caption a person reads in a window is whole: it fits its widget,
// stays inside the window's outline and no neighbour covers it.
void expectCaptionsWhole(QWidget& window, const char* name)
{
    SCOPED_TRACE(name);
    const QRect area = window.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << "the window lies partly off the screen: " << window.frameGeometry().x() << ", " << window.frameGeometry().y()
        << ", " << window.frameGeometry().width() << " x " << window.frameGeometry().height();
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || widget->visibleRegion().isEmpty())
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        text.remove('&');
        if (text.trimmed().isEmpty())
            continue;
        const QRect drawn = captionRect(widget, text);
        const QRect own(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        // A row scrolled partly out of its box is seen whole by scrolling.
        bool scrolledAway = false;
        for (QWidget* up = widget->parentWidget(); up && up != &window; up = up->parentWidget())
            if (auto* box = qobject_cast<QAbstractScrollArea*>(up)) {
                const QRect shown(box->viewport()->mapTo(&window, QPoint(0, 0)), box->viewport()->size());
                scrolledAway = !shown.contains(own);
            }
        if (scrolledAway)
            continue;
        const std::string which = text.toStdString();
        EXPECT_TRUE(own.contains(drawn)) << '"' << which << "\" is wider or taller than its widget";
        EXPECT_TRUE(window.rect().contains(drawn)) << '"' << which << "\" runs off the window";
        if (!window.mask().isEmpty()) {
            EXPECT_TRUE(window.mask().contains(drawn)) << '"' << which << "\" is cut by the outline";
        }
        // A control beside the caption covers it whether it is stacked
        // above (it hides the letters) or below (it draws through them);
        // another caption's text must not run into it either.
        const auto siblings = widget->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* sibling : siblings) {
            if (sibling == widget || !sibling->isVisibleTo(&window))
                continue;
            const QPoint at = sibling->mapTo(&window, QPoint(0, 0));
            // A round control covers only its disc.
            QRegion other =
                sibling->mask().isEmpty() ? QRegion(QRect(at, sibling->size())) : sibling->mask().translated(at);
            if (auto* label = qobject_cast<QLabel*>(sibling)) {
                const QString otherText = QString(label->text()).remove('&');
                if (otherText.trimmed().isEmpty())
                    continue;
                other = inkRect(label, otherText);
            }
            EXPECT_FALSE(other.intersects(inkRect(widget, text)))
                << '"' << which << "\" is covered by " << sibling->metaObject()->className() << ' '
                << sibling->objectName().toStdString();
        }
    }
}

// The pixels a grid leaves of a cell for its text (it draws 2 pixels in
// from the left line and 1 from the right).
constexpr int kCellTextMargins = 3;

// Every text of a grid is drawn whole in its cell.
void expectCellsWhole(PatternGridView& grid, const GridModel& cells, const char* name)
{
    SCOPED_TRACE(name);
    const QFontMetrics metrics(grid.font());
    for (int row = 0; row < cells.rowCount(); ++row) {
        for (int column = 0; column < cells.colCount(); ++column) {
            const QString text = QString::fromLatin1(cells.cell(column, row).c_str());
            if (text.isEmpty())
                continue;
            EXPECT_LE(metrics.horizontalAdvance(text), grid.cellRect(column, row).width() - kCellTextMargins)
                << '"' << text.toStdString() << "\" is cut at cell " << column << ", " << row;
        }
    }
}

class Captions : public test::Journey { };

// The longest instrument names of the kit, with and without a level digit,
// show their level bracket whole in the grid, and so do the colour
// preview's texts.
TEST_F(Captions, EveryInstrumentsCellIsWhole)
{
    const auto& names = test::journeyInstruments();
    for (size_t i = 0; i < names.size(); ++i) {
        const int column = 1 + static_cast<int>(i % 6);
        const int row = 2 + static_cast<int>(i / 6);
        pickInstrument(names[i]);
        clickCell(column, row);
        clickCell(column, row + 4);
        type(&mainWindow(), "9");
    }
    ASSERT_EQ(s->StringGrid1.cell(5, 3), test::kitName("Cymbol1"));
    expectCellsWhole(*windows->main().grid(), s->StringGrid1, "main grid");

    chooseMenu("Setup", "Pattern Grid Color");
    ASSERT_TRUE(waitFor([&] { return view<GridColorView>().isVisible(); }));
    auto* preview = view<GridColorView>().findChild<PatternGridView*>();
    ASSERT_NE(preview, nullptr);
    expectCellsWhole(*preview, program.forms.GridColor->StringGrid1, "colour preview");
    clickButtonText(view<GridColorView>(), "Cancel");

    chooseMenu("Setup", "Audio and MIDI\u2026");
    ASSERT_TRUE(waitFor([&] { return view<AudioMidiView>().isVisible(); }));
    expectCaptionsWhole(view<AudioMidiView>(), "audio and MIDI");
    // The longest status it shows: a second client's name, a fast server
    // with long periods.
    program.forms.AudioMidi->Status.setCaption("Playing through JACK as Drumtide-01, 192000 Hz, 4096 frames a period");
    QApplication::processEvents();
    expectCaptionsWhole(view<AudioMidiView>(), "audio and MIDI, playing through JACK");
    view<AudioMidiView>().close();
}

TEST_F(Captions, EveryWindowsCaptionsAreWhole)
{
    expectCaptionsWhole(mainWindow(), "main window");
    expectCaptionsWhole(view<KitListView>(), "kit list");
    expectCaptionsWhole(view<ExtraSamplesView>(), "extra samples");

    // The side panels dock behind the main window's edges, their names
    // clear of it, where the screen leaves them room; a screen too narrow
    // for the three side by side pulls them onto it, over those edges.
    const QRegion mainOutline = mainWindow().mask().translated(mainWindow().pos());
    const QPoint kitListDocked = mainWindow().pos() + QPoint(TKit_List::kDockedLeft, TKit_List::kDockedTop);
    if (view<KitListView>().pos() == kitListDocked) {
        for (QLabel* name : view<KitListView>().findChildren<QLabel*>()) {
            const QRect drawn = captionRect(name, name->text()).translated(view<KitListView>().pos());
            EXPECT_FALSE(mainOutline.intersects(drawn)) << name->text().toStdString() << " is under the main window";
        }
    } else {
        EXPECT_LT(screenArea().width(), kitListDocked.x() + view<KitListView>().width()) << "moved with room to spare";
    }
    const QPoint drawerDocked = mainWindow().pos() + QPoint(-TSamples::kCreatedLeft, TSamples::kTop);
    if (view<ExtraSamplesView>().pos() == drawerDocked) {
        for (QPushButton* slotButton : view<ExtraSamplesView>().findChildren<QPushButton*>()) {
            const QRect drawn = captionRect(slotButton, slotButton->text()).translated(view<ExtraSamplesView>().pos());
            EXPECT_FALSE(mainOutline.intersects(drawn))
                << slotButton->text().toStdString() << " is under the main window";
        }
    } else {
        EXPECT_LT(drawerDocked.x(), 0) << "moved with room to spare";
    }

    click(part(view<ExtraSamplesView>(), "Sample10"));
    ASSERT_TRUE(waitFor([&] { return view<SampleEditorView>().isVisible(); }));
    expectCaptionsWhole(view<SampleEditorView>(), "sample editor");
    clickButtonText(view<SampleEditorView>(), "OK");

    dialogs.answers.push_back(UserDialogs::Answer::Yes);
    chooseMenu("View", "Kit Maker");
    ASSERT_TRUE(waitFor([&] { return view<KitMakerView>().isVisible(); }));
    expectCaptionsWhole(view<KitMakerView>(), "kit maker");
    for (auto* name : view<KitMakerView>().findChildren<QLineEdit*>())
        EXPECT_LE(name->fontMetrics().horizontalAdvance("WWWWWWWWWW"), name->contentsRect().width())
            << "a ten-letter name does not fit its row";
    view<KitMakerView>().close();

    chooseMenu("Setup", "Cell Jump");
    ASSERT_TRUE(waitFor([&] { return view<OptionsView>().isVisible(); }));
    expectCaptionsWhole(view<OptionsView>(), "options");
    view<OptionsView>().close();

    chooseMenu("Setup", "Pattern Grid Color");
    ASSERT_TRUE(waitFor([&] { return view<GridColorView>().isVisible(); }));
    expectCaptionsWhole(view<GridColorView>(), "colour dialog");
    auto* preview = view<GridColorView>().findChild<PatternGridView*>();
    ASSERT_NE(preview, nullptr);
    const TGridColor& colours = *program.forms.GridColor;
    for (int column = 0; column < colours.StringGrid1.colCount(); ++column)
        EXPECT_TRUE(preview->viewport()->rect().contains(preview->cellRect(column, 1)))
            << "preview column " << column << " is cut";
    clickButtonText(view<GridColorView>(), "Cancel");
}

// The render window's captions change while it renders: each is whole.
TEST_F(Captions, TheRenderWindowsCaptionsAreWhole)
{
    pickInstrument("Short Kick");
    clickCell(1, 2);
    saveAs("Beat");
    ASSERT_TRUE(folder.exists("Beat.pat"));

    int checked = 0;
    auto& renderView = view<RenderWindowView>();
    QObject::connect(&program.forms.Form1->Label2, &ControlModel::changed, &renderView, [&] {
        if (!renderView.isVisible())
            return;
        QApplication::processEvents();
        expectCaptionsWhole(renderView, "render window");
        ++checked;
    });
    dialogs.saveAnswers.push_back(folder.file("beat.wav"));
    chooseMenu("File", "Rendor song to wave");
    ASSERT_TRUE(waitFor([&] { return folder.exists("beat.wav"); }, 20000)) << dialogs.lastError();
    EXPECT_GT(checked, 0);
}

} // namespace
} // namespace dt
