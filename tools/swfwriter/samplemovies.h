#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>

#include "swfwriter/swfwriter.h"

// Ready-made movies for sample collections and test fixtures. They draw text with QPainter, so a
// QGuiApplication (or QApplication) must exist; "offscreen" is a fine platform for that.
// The same arguments give the same bytes on the same machine.
namespace swf {

// A picture of large friendly text on a colourful background, gently animated (a few frames).
// Text drawn by these functions may hold line breaks ('\n').
QByteArray tileMovie(const QString& text, const QColor& background, int width, int height);

// A button with up/over/down looks; pressing it sends FSCommand command/args.
QByteArray buttonMovie(const QString& label, const QString& command, const QString& args, int width, int height);
QByteArray buttonMovie(const QString& label, const QString& command, const QString& args, int width, int height,
                       const QColor& colour);

// Sends the FSCommand once, on its first frame, and shows a coloured box.
QByteArray firstFrameCommandMovie(const QString& command, const QString& args, int width, int height);

// Something visibly moving: a ring of dots turning and a ball bouncing along the bottom.
QByteArray animationMovie(int width, int height, const QColor& colour);
// The same with a caption under the ring, for example "Aguarde...".
QByteArray animationMovie(int width, int height, const QColor& colour, const QString& caption);

// Text as outlines, scaled to fill `box` (keeping its proportions, centred), with an optional
// outline drawn over the letters' edges. Vector text stays sharp at every size and costs far
// fewer bytes than a bitmap of it.
Shape textShape(const QString& text, const QRectF& box, const QColor& fill, const QColor& outline = {},
                qreal outlineWidth = 0);

// Defines, in `movie`, a rounded button of `size` with a white label and up/over/down looks in
// shades of `colour`; `actions` run on the button's transitions. Returns the button's id. The
// label is a bitmap, or outlines when `vectorLabel` is set.
quint16 defineLabelButton(Writer& movie, const QString& label, const QSizeF& size, const QColor& colour,
                          const QList<ButtonAction>& actions, bool vectorLabel = false);

// Writes `movie` to `path`, creating the parent folders. False when the file cannot be written.
bool writeFile(const QString& path, const QByteArray& movie);

// Text scaled to fill `size` (keeping its proportions, centred), in bold rounded letters with an
// outline, on a transparent image.
QImage textImage(const QString& text, const QSize& size, const QColor& fill, const QColor& outline,
                 qreal outlineWidth);

} // namespace swf
