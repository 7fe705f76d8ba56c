#pragma once

#include <QSize>

#include <optional>

namespace lancador {

// Sets the scale every window of the launcher is drawn at, before the first window and the web
// engine's first page exist: `chosen` (--escala), or else the fit of a main window of
// `mainWindow` pixels to the screen it opens on (see fitScale). What the desktop already scales
// (its own setting, QT_SCALE_FACTOR, the screen's pixel ratio) stays and is not applied twice:
// the launcher's scale goes on top of it. The movies are vectors and the web engine draws them
// at the screen's full resolution. Returns the scale set: 1 where there is no screen, or where
// the scale did not take.
double applyWindowScale(std::optional<double> chosen, QSize mainWindow);

} // namespace lancador
