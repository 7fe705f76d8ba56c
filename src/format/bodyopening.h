#pragma once

#include "format/rect.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// What a movie's body opens with, before its first tag: the stage's rectangle, the frame rate
// (8.8 fixed point, 16 bits) and the frame count (16 bits).
namespace lancador::swf {

struct BodyOpening {
    Rect stage; // twips
    double frameRate = 0;
    int frameCount = 0;
};

// The bytes the opening takes, from the body's first byte: the first tag starts there.
int bodyOpeningSize(quint8 first);

// The opening at the start of the body, or nothing when the body is shorter than it.
std::optional<BodyOpening> readBodyOpening(QByteArrayView body);

// Appends an opening; the rate is rounded to the format's 256ths.
void appendBodyOpening(QByteArray& out, const BodyOpening& opening);

} // namespace lancador::swf
