#include "classlib/windowscale.h"

#include "core/screenscale.h"

#include <QGuiApplication>
#include <QScreen>

// Qt's global scale factor, the one QT_SCALE_FACTOR sets at start: every window, font, frame and
// the web engine's pixel ratio follow it. Only the launcher's choice of it needs the screen, which
// is known only once the application object exists, so it is set here rather than through the
// environment.
#include <QtGui/private/qhighdpiscaling_p.h>

namespace lancador {

double applyWindowScale(std::optional<double> chosen, QSize mainWindow) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double scale = chosen   ? *chosen
                         : screen ? fitScale(mainWindow, screen->availableGeometry().size())
                                  : 1.0;
    if (scale != 1.0) {
        bool given = false;
        const double desktop = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&given);
        QHighDpiScaling::setGlobalFactor((given && desktop > 0 ? desktop : 1.0) * scale);
    }
    return scale;
}

} // namespace lancador
