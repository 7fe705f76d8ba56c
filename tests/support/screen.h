#pragma once

// What the user sees and does on the virtual screen: the screen read back as a picture (the
// composed X screen, as a person would see it), the mouse and keys through the X server.

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStringList>

namespace screentest {

// The whole screen as X shows it; a null image when it cannot be read.
inline QImage grabScreen() {
    QProcess import;
    import.start(QStringLiteral("import"),
                 {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    if (!import.waitForFinished(20000) || import.exitCode() != 0)
        return {};
    return QImage::fromData(import.readAllStandardOutput(), "PNG");
}

// How many pixels of `area` are within `tolerance` of `colour` on every channel.
inline int pixelsNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 24) {
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) <= tolerance &&
                std::abs(pixel.green() - colour.green()) <= tolerance &&
                std::abs(pixel.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

// Runs xdotool with `arguments`; false when it fails.
inline bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Presses the keys named by their X key names ("Tab", "shift+Tab", "Return", ...) one after
// another, as a person types them.
inline bool typeKeys(const QStringList& keys) {
    return xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")} + keys);
}

} // namespace screentest
