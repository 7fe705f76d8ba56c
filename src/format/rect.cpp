#include "format/rect.h"

#include <algorithm>

namespace lancador::swf {

namespace {

constexpr int FieldWidthBits = 5;

// Bits a signed value takes in a field, its sign included; a zero takes none, so a rectangle of
// zeros is its one byte.
int signedWidth(qint32 value) {
    if (value == 0)
        return 0;
    quint32 magnitude = quint32(value < 0 ? ~value : value);
    int bits = 1;
    for (; magnitude; magnitude >>= 1)
        ++bits;
    return bits;
}

} // namespace

int rectSize(quint8 first) {
    return (FieldWidthBits + 4 * (first >> 3) + 7) / 8;
}

std::optional<Rect> readRect(QByteArrayView bytes) {
    if (bytes.isEmpty() || bytes.size() < rectSize(quint8(bytes[0])))
        return std::nullopt;
    qsizetype bit = 0;
    const auto take = [&](int width) {
        quint32 value = 0;
        for (int i = 0; i < width; ++i, ++bit)
            value = value << 1 | ((quint8(bytes[bit / 8]) >> (7 - bit % 8)) & 1);
        return value;
    };
    const int width = int(take(FieldWidthBits));
    const auto field = [&] {
        const quint32 value = take(width);
        // The sign bit, the field's first, is extended.
        return width > 0 && (value >> (width - 1)) ? qint32(value | ~quint32(0) << (width - 1)) : qint32(value);
    };
    Rect rect;
    rect.xMin = field();
    rect.xMax = field();
    rect.yMin = field();
    rect.yMax = field();
    return rect;
}

void appendRect(QByteArray& out, const Rect& rect) {
    const int width =
        std::max({signedWidth(rect.xMin), signedWidth(rect.xMax), signedWidth(rect.yMin), signedWidth(rect.yMax)});
    quint32 bits = 0; // the byte being filled, most significant bit first
    int used = 0;
    QByteArray bytes;
    const auto put = [&](quint32 value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            bits = bits << 1 | ((value >> i) & 1);
            if (++used == 8) {
                bytes.append(char(bits & 0xff));
                bits = 0;
                used = 0;
            }
        }
    };
    put(quint32(width), FieldWidthBits);
    for (const qint32 value : {rect.xMin, rect.xMax, rect.yMin, rect.yMax})
        put(quint32(value), width);
    if (used)
        bytes.append(char((bits << (8 - used)) & 0xff));
    out.append(bytes);
}

} // namespace lancador::swf
