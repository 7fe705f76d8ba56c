#pragma once

#include <QIcon>
#include <QImage>

namespace lancador::art {

// The pictures the windows show, drawn here rather than shipped as files. The backgrounds are
// drawn at a window's device pixel ratio, so that on a scaled screen they stay as sharp as the
// movies over them instead of a small picture stretched.

// The menus' background, 800 x 600: a sunny sky over green hills with a row of pennants, and a
// quiet middle where the menu panel sits.
QImage menuBackground(qreal devicePixelRatio = 1.0);

// The activity list's background, 800 x 600: a light-blue frame around a white centre, with a
// raised tab at the top centre (behind the logo) and one at the bottom right (behind the back
// button).
QImage listBackground(qreal devicePixelRatio = 1.0);

// The window icon, in 16 x 16 and 32 x 32 pixels.
QIcon windowIcon();

} // namespace lancador::art
