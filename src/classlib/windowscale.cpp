#include "classlib/windowscale.h"

#include "core/screenscale.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <cstdio>

// Qt's global scale factor, the one QT_SCALE_FACTOR sets at start: every window, font, frame and
// the web engine's pixel ratio follow it. Only the launcher's choice of it needs the screen, which
// is known only once the application object exists, so it is set here rather than through the
// environment.
#include <QtGui/private/qhighdpiscaling_p.h>

namespace lancador {

double applyWindowScale(std::optional<double> chosen, QSize mainWindow) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen there is nothing to scale: the windows stay at scale 1, and so does the
    // scale returned.
    if (!screen)
        return 1.0;
    const double scale = chosen ? *chosen : fitScale(mainWindow, screen->availableGeometry().size());
    if (scale == 1.0)
        return scale;
    bool given = false;
    const double desktopFactor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&given);
    const double desktop = given && desktopFactor > 0 ? desktopFactor : 1.0;
    const double before = screen->devicePixelRatio();
    QHighDpiScaling::setGlobalFactor(desktop * scale);
    // The factor is Qt's private interface, which a Qt other than the one the launcher was built
    // with may read otherwise: the windows' pixel ratio says whether it took. A launcher drawn at
    // a scale it did not choose would be cut by the screen's edges, so it goes on at scale 1.
    const double after = screen->devicePixelRatio();
    if (std::abs(after - before * scale) > 0.01 * before * scale) {
        QHighDpiScaling::setGlobalFactor(desktop);
        std::fprintf(stderr,
                     "lancador: a escala %s não foi aplicada (as janelas ficaram %s vezes maiores); "
                     "o lançador segue na escala 1.\n",
                     qPrintable(scaleText(scale)), qPrintable(scaleText(after / before)));
        return 1.0;
    }
    return scale;
}

} // namespace lancador
