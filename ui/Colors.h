#pragma once

#include <QColor>

namespace dt {

// The program's colour values are blue * 65536 + green * 256 + red.
inline QColor colorFromValue(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

} // namespace dt
