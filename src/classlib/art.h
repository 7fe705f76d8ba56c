#pragma once

#include <QIcon>
#include <QImage>

namespace lancador::art {

// The pictures the windows show, drawn here rather than shipped as files. The backgrounds are
// drawn for the place they fill, at the window's device pixel ratio, so that on a scaled screen
// they stay as sharp as the movies over them instead of a small picture stretched.

// The menus' background, an 800 x 600 design stretched to `size`: a sunny sky over green hills
// with a row of pennants, and a quiet middle where the menu panel sits.
QImage menuBackground(const QSize& size, qreal devicePixelRatio);

// The activity list's background, an 800 x 600 design stretched to `size`: a light-blue frame
// around a white centre, with a raised tab at the top centre (behind the logo) and one at the
// bottom right (behind the back button).
QImage listBackground(const QSize& size, qreal devicePixelRatio);

// The window icon, in 16 x 16 and 32 x 32 pixels.
QIcon windowIcon();

} // namespace lancador::art
