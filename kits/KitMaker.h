#pragma once

#include "common/Window.h"

namespace dt {

// The kit maker: builds a new kit file from WAV files.
class TMakit : public TForm {
    Q_OBJECT
public:
    explicit TMakit(Forms& forms, QObject* parent = nullptr);
};

} // namespace dt
