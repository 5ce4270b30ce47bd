/*
 * The grid colour dialog copies the pattern grid's background and font colours into its preview
 * grid at FormCreate and fills a few sample cells to show them. The colour buttons change only the
 * preview; OK copies both colours back to the pattern grid, and Cancel closes without doing so.
 * FormCreate and OKClick both use forms.Sequence without checking it, so the main window must
 * exist first.
 */
#include "app/GridColor.h"

#include "common/UserDialogs.h"
#include "sequencer/Sequencer.h"

namespace dt {

TGridColor::TGridColor(Forms& forms_, QObject* parent) : TForm(forms_, "GridColor", 312, 210, false, parent)
{
    window.setStayOnTop(true);
    window.setPosition(200, 108);
    StringGrid1.setFixed(1, 2);
    StringGrid1.setRowCount(5);
}

void TGridColor::FormCreate()
{
    const auto& grid = forms.Sequence->StringGrid1;
    StringGrid1.setColor(grid.color());
    StringGrid1.setFontColor(grid.fontColor());
    // Each entry is a column, a row and the text that goes into that cell.
    const struct {
        int column, row;
        const char* text;
    } cells[] = {
        {1, 0, "Length:"},       {2, 0, "16"},
        {3, 0, "Time:"},         {4, 0, "4"},
        {1, 1, "Channel1"},      {2, 1, "Channel2"},
        {3, 1, "Channel3"},      {4, 1, "Channel4"},
        {0, 2, "1:0*"},          {0, 3, "2:1"},
        {0, 4, "3:2"},           {1, 2, "Kick      [ ]"},
        {2, 4, "Snare     [ ]"}, {3, 2, "ClsHiat   [ ]"},
        {3, 3, "ClsHiat   [ ]"}, {3, 4, "ClsHiat   [ ]"},
    };
    for (const auto& c : cells)
        StringGrid1.setCell(c.column, c.row, c.text);
}

void TGridColor::Button1Click()
{
    // A cancelled colour dialog gives no value and leaves the colour as it was.
    if (const auto chosen = dialogs().chooseColor(StringGrid1.color()))
        StringGrid1.setColor(*chosen);
}

void TGridColor::Button2Click()
{
    if (const auto chosen = dialogs().chooseColor(StringGrid1.fontColor()))
        StringGrid1.setFontColor(*chosen);
}

void TGridColor::OKClick()
{
    auto& grid = forms.Sequence->StringGrid1;
    grid.setColor(StringGrid1.color());
    grid.setFontColor(StringGrid1.fontColor());
    Close();
}

void TGridColor::CancelClick()
{
    Close();
}

} // namespace dt
