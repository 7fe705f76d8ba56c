#pragma once

// The scale the launcher draws its windows at. The collections were drawn for 800x600 screens,
// where the menus filled the screen; on today's larger screens every window, its movies, fonts
// and frames are drawn that many times larger, so that they fill the screen as they did then.
// The steps are those of a quarter; 1 keeps the windows at their pixel sizes.

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace lancador {

namespace scale {
constexpr double Step = 0.25;
constexpr double Smallest = 1.0;
constexpr double Largest = 4.0;
// How much of the screen's available area the main window may take at most, frame included.
constexpr double ScreenShare = 0.9;
// The window manager's frame around the main window, drawn at its own size whatever the scale:
// its borders and its title bar.
constexpr int FrameWidth = 8;
constexpr int FrameHeight = 30;
} // namespace scale

// The largest step of scale::Step, from 1 to scale::Largest, at which a window of `window` pixels
// at scale 1 (without its frame) fits with its frame in scale::ScreenShare of a screen's
// `available` area. Both are in the desktop's own pixels: a desktop that already draws everything
// twice as large gives half its device pixels, so its scale is not applied twice. Never below 1.
double fitScale(QSize window, QSize available);

// The value of --escala: a number from 1 to 4 in steps of 0.25, with a point or a comma ("1.5",
// "1,75"), given as the step itself; a number within a millionth of a step is taken as the step
// ("1.7500000001" is 1.75). Nothing when it is none of them: 1.3 is refused, not rounded.
std::optional<double> parseScale(const QString& text);

// The scale option at arguments[*index], as lancador and lancador-abrir take it: --escala N (the
// value in the next argument) or --escala=N. False when that argument is no scale option.
// Otherwise moves *index to the option's last argument and sets *scale, or leaves *scale empty
// and sets *error to what was wrong, in Portuguese.
bool readScaleOption(const QStringList& arguments, qsizetype* index, std::optional<double>* scale, QString* error);

// A scale as the launcher says it, in Portuguese: "1,75".
QString scaleText(double scale);

} // namespace lancador
