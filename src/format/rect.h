#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// A rectangle (the stage's, a shape's bounds): five bits that give the width of each field, then
// x min, x max, y min and y max as signed fields of that width, most significant bit first, in
// twips (a twentieth of a pixel); padded to a whole byte.
namespace lancador::swf {

struct Rect {
    qint32 xMin = 0;
    qint32 xMax = 0;
    qint32 yMin = 0;
    qint32 yMax = 0;

    friend bool operator==(const Rect&, const Rect&) = default;
};

// The bytes of a rectangle whose first byte is `first`.
int rectSize(quint8 first);

// The rectangle at the start of the bytes, or nothing when they hold fewer bytes than it takes.
std::optional<Rect> readRect(QByteArrayView bytes);

// Appends a rectangle, its fields as wide as its largest value needs.
void appendRect(QByteArray& out, const Rect& rect);

} // namespace lancador::swf
