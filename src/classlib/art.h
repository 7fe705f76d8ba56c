#pragma once

#include <QIcon>
#include <QImage>

namespace lancador::art {

// The pictures the windows show, drawn here rather than shipped as files.

// The menus' background, 800 x 600: a sunny sky over green hills with a row of pennants, and a
// quiet middle where the menu panel sits.
QImage menuBackground();

// The activity list's background, 800 x 600: a light-blue frame around a white centre, with a
// raised tab at the top centre (behind the logo) and one at the bottom right (behind the back
// button).
QImage listBackground();

// The window icon, in 16 x 16 and 32 x 32 pixels.
QIcon windowIcon();

} // namespace lancador::art
