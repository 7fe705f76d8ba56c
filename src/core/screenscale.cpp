#include "core/screenscale.h"

#include <QLocale>

#include <algorithm>

#include <cmath>

namespace lancador {

double fitScale(QSize window, QSize available) {
    if (window.isEmpty() || available.isEmpty())
        return scale::Smallest;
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
    if (!ok || !std::isfinite(value) || value < scale::Smallest || value > scale::Largest)
        return std::nullopt;
    const double steps = value / scale::Step;
    if (std::abs(steps - std::round(steps)) > 1e-9)
        return std::nullopt;
    return value;
}

QString scaleText(double scale) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(scale, 'g', 4);
}

} // namespace lancador
