/*
 * Reads and writes the fields before a movie's first tag; the rectangle's size, told by its first
 * byte, places the two that follow.
 */
#include "format/bodyopening.h"

#include "format/littleendian.h"

#include <QtMath>

namespace lancador::swf {

int bodyOpeningSize(quint8 first) {
    return rectSize(first) + 4;
}

std::optional<BodyOpening> readBodyOpening(QByteArrayView body) {
    if (body.isEmpty() || body.size() < bodyOpeningSize(quint8(body[0])))
        return std::nullopt;
    const qsizetype rate = rectSize(quint8(body[0]));
    BodyOpening opening;
    opening.stage = *readRect(body);
    // A stored 3072 is 12 frames a second. Writing rounds: 29.97 becomes 7672, which reads back as
    // 29.96875.
    opening.frameRate = le::u16(body.data() + rate) / 256.0;
    opening.frameCount = le::u16(body.data() + rate + 2);
    return opening;
}

void appendBodyOpening(QByteArray& out, const BodyOpening& opening) {
    appendRect(out, opening.stage);
    le::appendU16(out, quint16(qRound(opening.frameRate * 256)));
    le::appendU16(out, quint16(opening.frameCount));
}

} // namespace lancador::swf
