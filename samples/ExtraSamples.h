#pragma once

#include "common/Window.h"

#include <array>

namespace dt {

// The extra samples drawer docked at the main window's left: one button
// per sample slot.
class TSamples : public TForm {
    Q_OBJECT
public:
    static constexpr int SlotCount = 32;

    explicit TSamples(Forms& forms, QObject* parent = nullptr);

    // The slot buttons in slot order: index i - 1 is slot i.
    std::array<ButtonModel, SlotCount> SampleButtons;

    // Slot i's button caption.
    void SetSlotCaption(int slot, const std::string& caption);

    void FormCreate();
};

} // namespace dt
