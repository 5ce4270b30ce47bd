#pragma once

#include "common/Window.h"

#include <array>
#include <string>
#include <vector>

namespace dt {

// The extra samples drawer docked at the main window's left: one button per
// sample slot.  Choosing a button makes that slot the current instrument
// and opens the sample editor on it; the drawer slides sideways when its
// background is dragged.
class TSamples : public TForm {
    Q_OBJECT
public:
    static constexpr int SlotCount = 32;
    // The drawer slides between the main window's left - kOutLeft (standing
    // out) and its left (behind it), kTop below the main window's top; it
    // first appears at left - kCreatedLeft.
    static constexpr int kOutLeft = 94;
    static constexpr int kCreatedLeft = 92;
    static constexpr int kTop = 67;

    explicit TSamples(Forms& forms, QObject* parent = nullptr);

    LabelModel Label2; // "Active Sample"
    LabelModel Label1; // the active slot number
    // The slot buttons in slot order: index i - 1 is slot i.
    std::array<ButtonModel, SlotCount> SampleButtons;

    // The top of slot i's button in the scroll box: groups of four.
    static int ButtonTop(int slot) { return 25 * (slot - 1) + 6 * ((slot - 1) / 4); }

    void FormCreate();
    void Select_Sample(int slot);
    void Select_number(int slot);
    // Sound files dropped on slot's button.
    void DropFiles(int slot, const std::vector<std::string>& paths);

    enum class MouseButton { Left, Right, Middle };
    void Image1MouseDown(MouseButton button, int x, int y);
    void Image1MouseMove(int x, int y);
    void Image1MouseUp(MouseButton button);
    bool Dragging() const { return dragging_; }

private:
    void SetSlotCaption(int slot, const std::string& caption);

    bool dragging_ = false;
    bool following_ = true;
    int pressX_ = 0;
};

} // namespace dt
