#pragma once

#include <QColor>

namespace lancador {

// Colours as the windows write them: one integer with red in the low byte, then green, then
// blue (255 is red, 8388608 is navy).
inline QColor colorFromDelphi(int value) {
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

inline int delphiFromColor(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

namespace colors {
constexpr int black = 0;
constexpr int red = 255;
constexpr int navy = 8388608;
} // namespace colors

} // namespace lancador
