#pragma once

#include "common/Window.h"
#include "kits/InstrumentName.h"

#include <memory>
#include <vector>

namespace dt {

// The kit list window: a side panel docked at the main window's right that
// lists the current kit's instruments by their bare names.  Clicking one
// makes it the current instrument; dragging the background slides the
// panel sideways within a band, snapping back to the main window's edge.
class TKit_List : public TForm {
    Q_OBJECT
public:
    static constexpr int Red = 255;
    // Where the panel docks, from the main window's top-left corner.
    static constexpr int kDockedLeft = 508;
    static constexpr int kDockedTop = 68;
    // A drag slides the panel while its left edge lies from kSlideLeftmost
    // to kDockedLeft; released left of kSnapLimit, it stays pulled in at
    // kPulledInLeft (not at the limit itself).
    static constexpr int kSlideLeftmost = 414;
    static constexpr int kSnapLimit = 420;
    static constexpr int kPulledInLeft = 427;

    explicit TKit_List(Forms& forms, QObject* parent = nullptr);

    // One label per kit instrument (kit item k + 1 for label k).
    std::vector<std::unique_ptr<LabelModel>> Labels;

    void FormCreate();
    void PaintLabels();
    void SelectInstrument(int tag);

    enum class MouseButton { Left, Right, Middle };
    void Image1MouseDown(MouseButton button, int x, int y);
    void Image1MouseMove(int x, int y);
    void Image1MouseUp(MouseButton button);
    bool Dragging() const { return dragging_; }

    static int LabelTop(int k) { return k * 16 + 4; }

signals:
    void labelsRebuilt();

private:
    bool dragging_ = false;
    bool following_ = true;
    int pressX_ = 0;
    int pressY_ = 0;
};

} // namespace dt
