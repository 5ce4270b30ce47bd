#pragma once

#include "common/Window.h"

#include <memory>
#include <vector>

namespace dt {

// The kit list window: a side panel docked at the main window's right that
// lists the current kit's instruments by their bare names.
class TKit_List : public TForm {
    Q_OBJECT
public:
    explicit TKit_List(Forms& forms, QObject* parent = nullptr);
    // One label per kit instrument (kit item k + 1 for label k).
    std::vector<std::unique_ptr<LabelModel>> Labels;

    void FormCreate();
    void PaintLabels();

signals:
    void labelsRebuilt();
};

// The name a kit item shows: the stored name without its last three
// characters ("[ ]"), blanks trimmed.
std::string bareInstrumentName(const std::string& stored);

} // namespace dt
