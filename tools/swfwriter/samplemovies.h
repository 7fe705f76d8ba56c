#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

// Ready-made movies for sample collections and test fixtures. They draw text with QPainter, so a
// QGuiApplication (or QApplication) must exist; "offscreen" is a fine platform for that.
// The same arguments give the same bytes on the same machine.
namespace swf {

// A picture of large friendly text on a colourful background, gently animated (a few frames).
QByteArray tileMovie(const QString& text, const QColor& background, int width, int height);

// A button with up/over/down looks; pressing it sends FSCommand command/args.
QByteArray buttonMovie(const QString& label, const QString& command, const QString& args, int width, int height);
QByteArray buttonMovie(const QString& label, const QString& command, const QString& args, int width, int height,
                       const QColor& colour);

// Sends the FSCommand once, on its first frame, and shows a coloured box.
QByteArray firstFrameCommandMovie(const QString& command, const QString& args, int width, int height);

// Something visibly moving: a ring of dots turning and a ball bouncing along the bottom.
QByteArray animationMovie(int width, int height, const QColor& colour);

// Writes `movie` to `path`, creating the parent folders. False when the file cannot be written.
bool writeFile(const QString& path, const QByteArray& movie);

// Text scaled to fill `size` (keeping its proportions, centred), in bold rounded letters with an
// outline, on a transparent image.
QImage textImage(const QString& text, const QSize& size, const QColor& fill, const QColor& outline,
                 qreal outlineWidth);

} // namespace swf
