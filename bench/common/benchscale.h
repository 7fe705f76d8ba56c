#pragma once

// The scale the benchmarks draw their windows at, as the launcher chooses it: LANCADOR_BENCH_ESCALA
// "fit" fits the main window to the screen as the launcher does by default, a number (1.75) is
// what --escala gives; unset or empty keeps the windows at their pixel sizes. Called before any
// window exists; returns the scale set, or 0 when the value is none of those.

#include "classlib/windowscale.h"
#include "core/screenscale.h"
#include "windows/frmmain.h"

#include <QString>

inline double applyBenchScale() {
    const QString value = qEnvironmentVariable("LANCADOR_BENCH_ESCALA");
    if (value.isEmpty())
        return 1.0;
    if (value == QStringLiteral("fit"))
        return lancador::applyWindowScale(std::nullopt, TFRMmain::ClientSize);
    const std::optional<double> scale = lancador::parseScale(value);
    return scale ? lancador::applyWindowScale(scale, TFRMmain::ClientSize) : 0.0;
}
