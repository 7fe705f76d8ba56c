#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPair>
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
// The same picture standing still: one frame, nothing that moves.
QByteArray stillTileMovie(const QString& text, const QColor& background, int width, int height);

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

// Sound: 16-bit mono samples at SampleRate, as defineSound() takes them. Each note fades in and
// out, so that it starts and ends without a click.
constexpr int SampleRate = 22050;
QByteArray toneSamples(qreal frequency, int milliseconds, qreal volume = 0.35);
QByteArray melodySamples(const QList<qreal>& frequencies, int noteMilliseconds);

// A button like buttonMovie() that also plays a short click sound when it is pressed.
QByteArray soundButtonMovie(const QString& label, const QString& command, const QString& args, int width,
                            int height, const QColor& colour);

// A lesson that narrates from its first frame: the animation with a caption, and a melody that
// starts with the movie, without any click.
QByteArray narratedMovie(int width, int height, const QColor& colour, const QString& caption);

// One part of an activity made of several movies: its title on a coloured background and, when
// `nextPart` is given, a "Próxima parte" button that loads that file into `level` (1 lays it
// over this one, 0 replaces it). The path is written as the author wrote it, relative and with
// whatever separator and letter case.
QByteArray partMovie(const QString& title, const QColor& colour, const QString& nextPart, int level, int width,
                     int height);

// Loads `part` into level 1 on its first frame and goes on playing. With the load it sends the
// FSCommand "pai" with the part's path as its arguments; from its last frame, every second after,
// whether the part came or not, it sends "volta" with the same arguments and plays its loop again
// from its second frame. Only a movie that keeps playing sends "volta", and the part's path in both
// keeps them from being taken for the commands of the movie it replaced.
QByteArray loaderMovie(const QString& part, int width, int height);

// A question answered by typing: an input field (the computer's font `fontName`) holding the
// variable "resposta" and a "Verificar" button, also run by Enter. Checking sends the FSCommand
// "resposta" with the typed text and shows a green "Muito bem!" when it equals `answer`, else a
// red "Tente de novo".
QByteArray typedAnswerMovie(const QString& question, const QString& answer, const QString& fontName, int width,
                            int height);
// The colours that typedAnswerMovie() shows for a right and a wrong answer.
QColor rightAnswerColour();
QColor wrongAnswerColour();

// Lines of text each in the computer's font it names ("_sans", "Arial", "Times New Roman", ...),
// shown in dynamic text fields one under the other.
QByteArray deviceTextMovie(const QList<QPair<QString, QString>>& fontAndText, int width, int height);

// Writes `movie` to `path`, creating the parent folders. False when the file cannot be written.
bool writeFile(const QString& path, const QByteArray& movie);

// Text scaled to fill `size` (keeping its proportions, centred), in bold rounded letters with an
// outline, on a transparent image.
QImage textImage(const QString& text, const QSize& size, const QColor& fill, const QColor& outline,
                 qreal outlineWidth);

} // namespace swf
