#pragma once

// What the user sees and does on the virtual screen: the screen read back as a picture (the
// composed X screen, as a person would see it), the mouse and keys through the X server. The
// programs that do it run while the event loop goes on, so the web engine never waits for them.

#include <QColor>
#include <QEventLoop>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTimer>

namespace screentest {

// Runs `process` to its end while the event loop goes on, for at most `timeoutMs`; true when it
// ended by itself with exit code 0. The web engine's browser side lives on the GUI thread: its
// requests, the pages' frames and their reports all wait for that thread. Waiting on a program
// there (QProcess::waitForFinished) would hold them all for as long as the program runs, and a
// test that does it again and again (a screen read in a loop) starves the engine: the movie it
// waits for stops coming. So the wait is an event loop of its own.
inline bool runToEnd(QProcess& process, const QString& program, const QStringList& arguments, int timeoutMs) {
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(timeoutMs);
    process.start(program, arguments);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The whole screen as X shows it; a null image when it cannot be read. The event loop goes on
// while the screen is read (see runToEnd).
inline QImage grabScreen() {
    QProcess import;
    if (!runToEnd(import, QStringLiteral("import"),
                  {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")}, 20000))
        return {};
    return QImage::fromData(import.readAllStandardOutput(), "PNG");
}

// How many pixels of `area` are within `tolerance` of `colour` on every channel.
inline int pixelsNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 24) {
    int count = 0;
    const QImage rgb = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    const QRect inside = area & rgb.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = line[x];
            if (std::abs(qRed(pixel) - colour.red()) <= tolerance &&
                std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
                std::abs(qBlue(pixel) - colour.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

// Runs xdotool with `arguments`; false when it fails.
inline bool xdotool(const QStringList& arguments) {
    QProcess process;
    return runToEnd(process, QStringLiteral("xdotool"), arguments, 20000);
}

// Presses the keys named by their X key names ("Tab", "shift+Tab", "Return", ...) one after
// another, as a person types them.
inline bool typeKeys(const QStringList& keys) {
    return xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")} + keys);
}

} // namespace screentest
