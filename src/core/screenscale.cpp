/*
 * Chooses, parses and prints the window scale, keeping it on multiples of scale::Step between
 * Smallest and Largest.
 */
#include "core/screenscale.h"

#include <QLocale>

#include <algorithm>

#include <cmath>

namespace lancador {

double fitScale(QSize window, QSize available) {
    if (window.isEmpty() || available.isEmpty())
        return scale::Smallest;
    // For an 800x600 window on 1920x1080, width allows (1728 - 8) / 800 = 2.15 and height (972 -
    // 30) / 600 = 1.57. The smaller gives 6 whole steps, so 1.5.
    const double width = (available.width() * scale::ScreenShare - scale::FrameWidth) / window.width();
    const double height = (available.height() * scale::ScreenShare - scale::FrameHeight) / window.height();
    const double steps = std::floor(std::min(width, height) / scale::Step);
    return std::clamp(steps * scale::Step, scale::Smallest, scale::Largest);
}

std::optional<double> parseScale(const QString& text) {
    QString number = text.trimmed();
    number.replace(u',', u'.');
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // A value a hair off a step (1.7500000001, as a script's arithmetic may give) is that step:
    // the scale in use is always one of the steps the help names. Any other value is refused.
    const double steps = value / scale::Step;
    const double step = std::round(steps) * scale::Step;
    // 1.3 is 5.2 steps, 0.2 away from a whole one, so it is refused. The range is tested on the
    // rounded step, so 4.0000000001 still passes as 4.
    if (std::abs(steps - std::round(steps)) > 1e-6 || step < scale::Smallest || step > scale::Largest)
        return std::nullopt;
    return step;
}

bool readScaleOption(const QStringList& arguments, qsizetype* index, std::optional<double>* scale,
                     QString* error) {
    const QString& argument = arguments.at(*index);
    QString value;
    if (argument == u"--escala") {
        if (*index + 1 == arguments.size()) {
            scale->reset();
            *error = QStringLiteral("falta o valor de --escala (de 1 a 4, em passos de 0,25).");
            return true;
        }
        // Leaves the index on the value, so a caller that then advances by one does not read it as
        // another argument.
        value = arguments.at(++*index);
    } else if (argument.startsWith(u"--escala=")) {
        value = argument.mid(argument.indexOf(u'=') + 1);
    } else {
        return false;
    }
    *scale = parseScale(value);
    if (!*scale)
        *error = QStringLiteral("escala inválida: %1 (de 1 a 4, em passos de 0,25, como 1,5).").arg(value);
    // True even for a bad value: the argument was recognised, and an empty *scale marks the
    // failure.
    return true;
}

QString scaleText(double scale) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(scale, 'g', 4);
}

} // namespace lancador
