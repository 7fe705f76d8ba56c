/*
 * Draws and assembles small Flash movies in code: animated tiles, buttons that send commands,
 * movies that load other movies, a typed question, and sound. Each builder creates a Writer,
 * defines shapes, images, fonts or sounds to get their ids, places those ids at numbered depths,
 * closes every frame with showFrame and returns the bytes of finish. An object stays at its depth
 * from frame to frame, so later frames only move or replace what the first one placed. Texts
 * become outlines scaled to fit a box, then either pixels or vector shapes.
 */
#include "swfwriter/samplemovies.h"

#include "swfwriter/swfwriter.h"

#include "format/littleendian.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>

namespace swf {

namespace {
// Labels are drawn at twice their size: the windows often show movies larger than their stage.
constexpr int LabelPixelRatio = 2;

// The outline of `text` in bold rounded letters; lines split at '\n' are centred one under the
// other.
QPainterPath textPath(const QString& text) {
    // 100 pixels is only a working size: textImage and fittedText scale the finished outline to
    // the room they have. The line step of 118 below belongs to this size and must change with it.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(100);
    font.setBold(true);
    const QStringList lines = text.split(QLatin1Char('\n'));
    QList<QPainterPath> linePaths;
    qreal widest = 0;
    for (const QString& line : lines) {
        QPainterPath path;
        path.addText(0, 0, font, line);
        widest = std::max(widest, path.boundingRect().width());
        linePaths.append(path);
    }
    QPainterPath all;
    for (int i = 0; i < int(linePaths.size()); ++i) {
        const qreal indent =
            (widest - linePaths[i].boundingRect().width()) / 2 - linePaths[i].boundingRect().left();
        all.addPath(linePaths[i].translated(indent, i * 118.0));
    }
    return all;
}
} // namespace

// Returns an image of exactly the given size, with a transparent ground and the text centred as
// large as fits. A text without ink, empty or only spaces, gives the blank image; stopping there
// also avoids dividing by a zero width or height.
QImage textImage(const QString& text, const QSize& size, const QColor& fill, const QColor& outline,
                 qreal outlineWidth) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    const QPainterPath path = textPath(text);
    const QRectF bounds = path.boundingRect();
    if (bounds.isEmpty())
        return image;

    // The outline reaches outlineWidth beyond the letters on both sides, plus one pixel to spare.
    // An outline of 3 in a 100 x 50 image takes 7, which leaves 93 x 43 for the letters.
    const qreal room = outlineWidth * 2 + 1;
    const qreal scale = std::min((size.width() - room) / bounds.width(), (size.height() - room) / bounds.height());
    QTransform fit;
    // The steps apply to the points in reverse: the text's centre goes to the origin, is scaled
    // there, then moves to the image's centre. Another order would scale the offset too and push
    // the text off centre.
    fit.translate(size.width() / 2.0, size.height() / 2.0);
    fit.scale(scale, scale);
    fit.translate(-bounds.center().x(), -bounds.center().y());
    const QPainterPath placed = fit.map(path);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (outlineWidth > 0) {
        // A stroke lies half inside and half outside the edge, so the pen is twice the wanted
        // width. The fill painted afterwards covers the inner half and keeps the letters at full
        // weight.
        painter.strokePath(placed, QPen(outline, outlineWidth * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    painter.fillPath(placed, fill);
    return image;
}

namespace {

// Does the work for tileMovie and stillTileMovie, which differ only in the number of frames. The
// count must be at least 1, since the objects are placed in the first pass of the frame loop.
QByteArray tileMovie(const QString& text, const QColor& background, int width, int height, int frames) {
    Writer movie(width, height, 12);
    movie.setBackgroundColor(Qt::white);

    const qreal radius = std::min(width, height) * 0.12;
    Shape card;
    const int cardFill = card.addSolidFill(background);
    const int cardLine = card.addLineStyle(2, background.darker(150));
    // The border is 2 wide and centred on the rectangle's edge, so an inset of 1 keeps all of it
    // on the stage.
    card.addRoundedRect(QRectF(1, 1, width - 2, height - 2), radius, cardFill, cardLine);
    const int shine = card.addSolidFill(QColor(255, 255, 255, 70));
    // The ellipse runs from -0.35 to 0.35 of the height: its upper half lies above the stage, and
    // what shows is a curved gloss over the top of the card.
    card.addEllipse(QRectF(width * 0.08, -height * 0.35, width * 0.84, height * 0.7), shine);
    const quint16 cardId = movie.defineShape(card);

    // Bubbles that drift slowly behind the text.
    struct Bubble {
        qreal x, y, size, phase;
        QColor colour;
    };
    // Positions are fractions of the stage and sizes fractions of its shorter side. The different
    // phases keep the bubbles from moving in step.
    const QList<Bubble> bubbles = {
        {0.15, 0.78, 0.16, 0.0, background.lighter(140)},
        {0.86, 0.70, 0.20, 2.1, QColor(255, 255, 255, 90)},
        {0.80, 0.22, 0.10, 4.2, background.lighter(160)},
    };
    QList<quint16> bubbleIds;
    for (const Bubble& bubble : bubbles) {
        Shape shape;
        const int fill = shape.addSolidFill(bubble.colour);
        const qreal d = std::min(width, height) * bubble.size;
        // Centred on its own origin, so the translation in the frame loop gives the bubble's
        // centre directly.
        shape.addEllipse(QRectF(-d / 2, -d / 2, d, d), fill);
        bubbleIds.append(movie.defineShape(shape));
    }

    const QSize textSize(int(width * 0.88), int(height * 0.62));
    // Both the image size and the outline width are multiplied by the ratio; scaling only one
    // would change the outline's weight against the letters. The label's position below uses the
    // unscaled size.
    const QImage label = textImage(text, textSize * LabelPixelRatio, Qt::white, background.darker(190),
                                   std::max(1.5, height / 40.0) * LabelPixelRatio);
    const quint16 labelId = movie.defineImage(label, {}, LabelPixelRatio);
    const QPointF labelHome((width - textSize.width()) / 2.0, (height - textSize.height()) / 2.0);

    for (int frame = 0; frame < frames; ++frame) {
        // The angle never reaches a full turn, so the last frame leads into the first without a
        // repeated position. In frame 6 of 24 it is a quarter turn and the label is 0.025 of the
        // height below its home: 5 on a stage of 200.
        const qreal angle = 2 * M_PI * frame / frames;
        for (int i = 0; i < bubbles.size(); ++i) {
            const Bubble& bubble = bubbles[i];
            const QTransform at =
                QTransform::fromTranslate(width * bubble.x + 3 * std::cos(angle + bubble.phase),
                                          height * bubble.y + 4 * std::sin(angle + bubble.phase));
            if (frame == 0)
                movie.placeObject(bubbleIds[i], 2 + i, at);
            else
                movie.moveObject(2 + i, at);
        }
        const QTransform labelAt =
            QTransform::fromTranslate(labelHome.x(), labelHome.y() + height * 0.025 * std::sin(angle));
        // The card never moves, so it is placed once at depth 1, under the bubbles at 2 to 4 and
        // the label at 10. Another bubble is fine as long as its depth stays below 10.
        if (frame == 0) {
            movie.placeObject(cardId, 1);
            movie.placeObject(labelId, 10, labelAt);
        } else {
            movie.moveObject(10, labelAt);
        }
        movie.showFrame();
    }
    return movie.finish();
}

} // namespace

QByteArray tileMovie(const QString& text, const QColor& background, int width, int height) {
    return tileMovie(text, background, width, height, 24);
}

// With one frame the angle is 0 and everything is placed but never moved, so the picture equals
// the first frame of the animated tile.
QByteArray stillTileMovie(const QString& text, const QColor& background, int width, int height) {
    return tileMovie(text, background, width, height, 1);
}

QByteArray buttonMovie(const QString& label, const QString& command, const QString& args, int width, int height) {
    return buttonMovie(label, command, args, width, height, QColor(0x2e, 0xa0, 0x4a));
}

// The vector counterpart of the fitting in textImage: it returns the outline itself, centred in
// the box with its proportions kept. A text without ink comes back as it is, unscaled.
static QPainterPath fittedText(const QString& text, const QRectF& box) {
    const QPainterPath path = textPath(text);
    const QRectF bounds = path.boundingRect();
    if (bounds.isEmpty())
        return path;
    // The tighter side decides: a text of 400 x 100 in a box of 200 x 80 gives min(0.5, 0.8) =
    // 0.5, so it becomes 200 x 50 with 15 free above and below.
    const qreal scale = std::min(box.width() / bounds.width(), box.height() / bounds.height());
    QTransform fit;
    fit.translate(box.center().x(), box.center().y());
    fit.scale(scale, scale);
    fit.translate(-bounds.center().x(), -bounds.center().y());
    return fit.map(path);
}

Shape textShape(const QString& text, const QRectF& box, const QColor& fill, const QColor& outline,
                qreal outlineWidth) {
    Shape shape;
    const int fillStyle = shape.addSolidFill(fill);
    // Style 0 stands for no line, used when the outline has no width.
    const int lineStyle = outlineWidth > 0 ? shape.addLineStyle(outlineWidth, outline) : 0;
    // The line is centred on the letters' edge, so half its width falls outside them; shrinking
    // the box by that half keeps the outline within the box the caller gave.
    const qreal inset = outlineWidth / 2;
    shape.addPath(fittedText(text, box.adjusted(inset, inset, -inset, -inset)), fillStyle, lineStyle);
    return shape;
}

// Defines the button and returns its id without placing it; the caller places it and may attach a
// press sound first. The label is a bitmap, or letters as shapes when vectorLabel is set.
quint16 defineLabelButton(Writer& movie, const QString& label, const QSizeF& size, const QColor& colour,
                          const QList<ButtonAction>& actions, bool vectorLabel) {
    const qreal width = size.width();
    const qreal height = size.height();
    const QRectF face(0.5, 0.5, width - 1, height - 1);
    const qreal radius = std::min(width, height) * 0.3;
    // The three faces share geometry and border, which is taken from the button's colour and not
    // from fillColour, so only the inside changes as the mouse moves over and presses.
    const auto faceShape = [&](const QColor& fillColour) {
        Shape shape;
        const int fill = shape.addSolidFill(fillColour);
        const int line = shape.addLineStyle(1, colour.darker(170));
        shape.addRoundedRect(face, radius, fill, line);
        const int shine = shape.addSolidFill(QColor(255, 255, 255, 60));
        shape.addRoundedRect(QRectF(face.left() + 2, face.top() + 1.5, face.width() - 4, face.height() * 0.42),
                             radius * 0.6, shine);
        return movie.defineShape(shape);
    };
    const quint16 up = faceShape(colour);
    const quint16 over = faceShape(colour.lighter(130));
    const quint16 down = faceShape(colour.darker(135));

    // At least one pixel each way, so that a very small button still gets a valid label size.
    const QSize textSize(std::max(1, int(width * 0.84)), std::max(1, int(height * 0.7)));
    const QPointF textAt((width - textSize.width()) / 2.0, (height - textSize.height()) / 2.0);
    quint16 labelId = 0;
    if (vectorLabel) {
        labelId = movie.defineShape(textShape(label, QRectF(QPointF(), QSizeF(textSize)).adjusted(0, 4, 0, -4),
                                              Qt::white, colour.darker(220), std::max(1.0, height / 30.0)));
    } else {
        const QImage text = textImage(label, textSize * LabelPixelRatio, Qt::white, colour.darker(220),
                                      std::max(1.0, height / 24.0) * LabelPixelRatio);
        labelId = movie.defineImage(text, {}, LabelPixelRatio);
    }

    // The whole rectangle answers the mouse: a plain shape, so that the press is found however
    // small the button is drawn.
    Shape hitArea;
    hitArea.addRect(QRectF(0, 0, width, height), hitArea.addSolidFill(colour));
    const quint16 hit = movie.defineShape(hitArea);

    // The four flags say in which states a record applies: up, over, down, hit area. The hit shape
    // has only the last one, so it is never drawn. The faces share depth 1 because just one shows
    // at a time, with the label above them at 2.
    const ButtonRecord hitRecord{hit, 3, false, false, false, true, {}};
    const ButtonRecord upRecord{up, 1, true, false, false, false, {}};
    const ButtonRecord overRecord{over, 1, false, true, false, false, {}};
    const ButtonRecord downRecord{down, 1, false, false, true, false, {}};
    const ButtonRecord labelRecord{
        labelId, 2, true, true, false, false, QTransform::fromTranslate(textAt.x(), textAt.y())};
    // Pressed, the label sinks by a pixel.
    const ButtonRecord pressedLabel{
        labelId, 2, false, false, true, false, QTransform::fromTranslate(textAt.x() + 1, textAt.y() + 1)};
    return movie.defineButton({hitRecord, upRecord, overRecord, downRecord, labelRecord, pressedLabel}, actions);
}

QByteArray buttonMovie(const QString& label, const QString& command, const QString& args, int width, int height,
                       const QColor& colour) {
    Writer movie(width, height, 12);
    movie.setBackgroundColor(Qt::white);
    ButtonAction press;
    // The transition from over to pressed: the command goes out when the mouse button goes down,
    // not when it is released.
    press.conditions = OverUpToOverDown;
    press.actions.fsCommand(command, args);
    const quint16 button = defineLabelButton(movie, label, QSizeF(width, height), colour, {press});
    movie.placeObject(button, 1);
    movie.doAction(Actions().stop());
    movie.showFrame();
    return movie.finish();
}

// The command belongs to the frame's own actions, so it is sent as soon as the first frame runs,
// without a click. The box only gives the movie something to show.
QByteArray firstFrameCommandMovie(const QString& command, const QString& args, int width, int height) {
    Writer movie(width, height, 12);
    movie.setBackgroundColor(QColor(0xff, 0xf5, 0xd6));
    Shape box;
    const int fill = box.addSolidFill(QColor(0x1e, 0x9e, 0xd8));
    const int line = box.addLineStyle(3, QColor(0x0b, 0x5c, 0x85));
    box.addRoundedRect(QRectF(width * 0.2, height * 0.2, width * 0.6, height * 0.6),
                       std::min(width, height) * 0.08, fill, line);
    movie.placeObject(movie.defineShape(box), 1);
    movie.doAction(Actions().fsCommand(command, args).stop());
    movie.showFrame();
    return movie.finish();
}

QByteArray animationMovie(int width, int height, const QColor& colour) {
    return animationMovie(width, height, colour, QString());
}

// Declared ahead because animationMovie calls it before its definition. Empty narration means a
// movie without sound.
static QByteArray animationWithNarration(int width, int height, const QColor& colour, const QString& caption,
                                         const QByteArray& narration);

QByteArray animationMovie(int width, int height, const QColor& colour, const QString& caption) {
    return animationWithNarration(width, height, colour, caption, {});
}

static QByteArray animationWithNarration(int width, int height, const QColor& colour, const QString& caption,
                                         const QByteArray& narration) {
    constexpr int Frames = 24;
    constexpr int Dots = 8;
    Writer movie(width, height, 24);
    movie.setBackgroundColor(Qt::white);
    // The narration starts with the first frame and plays once, while the animation loops.
    if (!narration.isEmpty())
        movie.startSound(movie.defineSound(narration, SampleRate));

    const qreal unit = std::min(width, height);
    const QPointF centre(width / 2.0, height * 0.42);
    const qreal ringRadius = unit * 0.25;

    // Dots shrink and fade along the ring, like the tail of a comet.
    QList<quint16> dots;
    for (int i = 0; i < Dots; ++i) {
        Shape shape;
        QColor dotColour = colour;
        // Alpha falls from 255 for the leading dot to 255 - 7 * 24 = 87 for the last, and the
        // diameter from 0.12 to 0.064 of the shorter side, so the tail's end is still visible.
        // More dots would need smaller steps.
        dotColour.setAlpha(255 - i * 24);
        const int fill = shape.addSolidFill(dotColour);
        const qreal d = unit * (0.12 - i * 0.008);
        shape.addEllipse(QRectF(-d / 2, -d / 2, d, d), fill);
        dots.append(movie.defineShape(shape));
    }
    Shape ballShape;
    const int ballFill = ballShape.addSolidFill(colour.darker(130));
    const qreal ballSize = unit * 0.1;
    ballShape.addEllipse(QRectF(-ballSize / 2, -ballSize / 2, ballSize, ballSize), ballFill);
    const quint16 ball = movie.defineShape(ballShape);
    if (!caption.isEmpty()) {
        const QRectF box(width * 0.1, height * 0.7, width * 0.8, height * 0.1);
        // Depth 30 keeps the caption above the ball at 20 and the dots at 1 to 8.
        movie.placeObject(movie.defineShape(textShape(caption, box, colour.darker(150))), 30);
    }

    for (int frame = 0; frame < Frames; ++frame) {
        const qreal turn = 2 * M_PI * frame / Frames;
        for (int i = 0; i < Dots; ++i) {
            // Each dot trails the one before it by a twelfth of a turn, 30 degrees. Eight dots
            // span 210 degrees, which leaves the gap that separates the head from the tail.
            const qreal angle = turn - i * (2 * M_PI / 12);
            const QTransform at = QTransform::fromTranslate(centre.x() + ringRadius * std::cos(angle),
                                                            centre.y() + ringRadius * std::sin(angle));
            if (frame == 0)
                movie.placeObject(dots[i], 1 + i, at);
            else
                movie.moveObject(1 + i, at);
        }
        // Left to right and back, bouncing.
        const qreal progress = frame < Frames / 2 ? frame / (Frames / 2.0) : 2 - frame / (Frames / 2.0);
        // Progress goes from 0 in frame 0 to 1 in frame 12 and back to 1/12 in frame 23, so the
        // loop closes smoothly. The ball's centre stays between ballSize and width - ballSize,
        // clear of the edges.
        const qreal x = ballSize + progress * (width - 2 * ballSize);
        // The absolute sine gives four bounces a loop: the ball is down at 0.88 of the height in
        // frames 0, 6, 12 and 18, and at its top, 0.80, in frames 3, 9, 15 and 21.
        const qreal y = height * 0.88 - std::abs(std::sin(turn * 2)) * height * 0.08;
        const QTransform ballAt = QTransform::fromTranslate(x, y);
        if (frame == 0)
            movie.placeObject(ball, 20, ballAt);
        else
            movie.moveObject(20, ballAt);
        movie.showFrame();
    }
    return movie.finish();
}

QByteArray toneSamples(qreal frequency, int milliseconds, qreal volume) {
    const int count = SampleRate * milliseconds / 1000;
    // The note swells and dies away over a hundredth of a second, or a quarter of the note if that
    // is shorter, since a sudden start or stop is heard as a click. With a fade of 4 the first
    // samples are scaled by 0, 0.25, 0.5 and 0.75.
    const int fade = std::min(count / 4, SampleRate / 100);
    QByteArray samples;
    samples.reserve(count * 2);
    for (int i = 0; i < count; ++i) {
        qreal envelope = 1;
        if (fade > 0 && i < fade)
            envelope = qreal(i) / fade;
        else if (fade > 0 && count - i < fade)
            envelope = qreal(count - i) / fade;
        const qreal value = std::sin(2 * M_PI * frequency * i / SampleRate) * volume * envelope;
        // A volume above 1 is clipped here; without the bound, the cast to 16 bits would wrap loud
        // peaks round to the opposite sign.
        const int sample = qBound(-32768, qRound(value * 32767), 32767);
        lancador::le::appendU16(samples, quint16(sample));
    }
    return samples;
}

// Joins the notes end to end, each with its own fades, so there is no click where two meet. An
// empty list gives no samples, which animationWithNarration takes as silence.
QByteArray melodySamples(const QList<qreal>& frequencies, int noteMilliseconds) {
    QByteArray samples;
    for (qreal frequency : frequencies)
        samples += toneSamples(frequency, noteMilliseconds);
    return samples;
}

QByteArray soundButtonMovie(const QString& label, const QString& command, const QString& args, int width,
                            int height, const QColor& colour) {
    Writer movie(width, height, 12);
    movie.setBackgroundColor(Qt::white);
    ButtonAction press;
    press.conditions = OverUpToOverDown;
    press.actions.fsCommand(command, args);
    const quint16 button = defineLabelButton(movie, label, QSizeF(width, height), colour, {press});
    // The sound is attached by the button's id, so the button must be defined first. The tone is a
    // short beep of 60 milliseconds.
    movie.defineButtonPressSound(button, movie.defineSound(toneSamples(880, 60), SampleRate));
    movie.placeObject(button, 1);
    movie.doAction(Actions().stop());
    movie.showFrame();
    return movie.finish();
}

// Seven notes of 280 milliseconds make a narration of just under two seconds.
QByteArray narratedMovie(int width, int height, const QColor& colour, const QString& caption) {
    return animationWithNarration(width, height, colour, caption,
                                  melodySamples({523.25, 659.25, 783.99, 659.25, 523.25, 783.99, 1046.5}, 280));
}

QByteArray partMovie(const QString& title, const QColor& colour, const QString& nextPart, int level, int width,
                     int height) {
    Writer movie(width, height, 12);
    movie.setBackgroundColor(Qt::white);
    Shape background;
    // A movie loaded into a higher level does not change the stage's background colour, so the
    // part's colour has to be a drawn rectangle to show there.
    background.addRect(QRectF(0, 0, width, height), background.addSolidFill(colour));
    movie.placeObject(movie.defineShape(background), 1);
    movie.placeObject(
        movie.defineShape(textShape(title, QRectF(width * 0.1, height * 0.12, width * 0.8, height * 0.4),
                                    Qt::white, colour.darker(200), 2)),
        2);
    // An empty nextPart ends the chain: the part has a title but no button. Otherwise a press
    // loads the next part into the given level, replacing whatever that level holds.
    if (!nextPart.isEmpty()) {
        ButtonAction press;
        press.conditions = OverUpToOverDown;
        press.actions.loadMovieNum(nextPart, level);
        const QSizeF size(width * 0.4, height * 0.16);
        const quint16 button =
            defineLabelButton(movie, QStringLiteral("Próxima parte"), size, colour.darker(140), {press}, true);
        movie.placeObject(button, 3, QTransform::fromTranslate((width - size.width()) / 2, height * 0.68));
    }
    movie.doAction(Actions().stop());
    movie.showFrame();
    return movie.finish();
}

QByteArray loaderMovie(const QString& part, int width, int height) {
    Writer movie(width, height, 12);
    movie.setBackgroundColor(QColor(0xf4, 0xe1, 0xc1));
    Shape dot;
    dot.addEllipse(QRectF(-8, -8, 16, 16), dot.addSolidFill(QColor(0x8a, 0x4b, 0x0f)));
    const quint16 dotId = movie.defineShape(dot);
    // Runs only in the first frame: it announces the part by command, then loads it into level 1,
    // above this movie, which keeps playing.
    movie.doAction(Actions().fsCommand(QStringLiteral("pai"), part).loadMovieNum(part, 1));
    const int frames = 12;
    for (int frame = 0; frame < frames; ++frame) {
        // Dividing by frames - 1 makes the dot reach the far side in the last frame: x goes from
        // 10 to width - 10.
        const QTransform at = QTransform::fromTranslate(10 + (width - 20) * frame / (frames - 1.0), height - 12);
        if (frame == 0)
            movie.placeObject(dotId, 1, at);
        else
            movie.moveObject(1, at);
        // gotoFrame counts from 0, so 1 is the second frame. Going back there skips the first
        // frame's actions, and the part is not loaded again on each round; "volta" is sent at the
        // end of every round. play() is needed because gotoFrame leaves the movie stopped.
        if (frame == frames - 1)
            movie.doAction(Actions().fsCommand(QStringLiteral("volta"), part).gotoFrame(1).play());
        movie.showFrame();
    }
    return movie.finish();
}

// typedAnswerMovie fills the verdict box of its second frame with this colour, and that of its
// third with wrongAnswerColour.
QColor rightAnswerColour() {
    return QColor(0x2e, 0xa0, 0x43);
}

QColor wrongAnswerColour() {
    return QColor(0xd6, 0x33, 0x2b);
}

// Three frames, each stopped: waiting, right and wrong. The question, field and button are placed
// once and stay through all three; only the verdict at depths 4 and 5 changes.
QByteArray typedAnswerMovie(const QString& question, const QString& answer, const QString& fontName, int width,
                            int height) {
    Writer movie(width, height, 12);
    movie.setBackgroundColor(QColor(0xfd, 0xf6, 0xe3));
    movie.placeObject(
        movie.defineShape(textShape(question, QRectF(width * 0.06, height * 0.05, width * 0.88, height * 0.22),
                                    QColor(0x1d, 0x3b, 0x6e))),
        1);

    Writer::EditText field;
    field.fontId = movie.defineDeviceFont(fontName);
    field.fontHeight = std::max(12.0, height * 0.09);
    field.bounds = QRectF(0, 0, width * 0.6, field.fontHeight * 1.5);
    field.colour = QColor(0x10, 0x10, 0x10);
    // The script below reads what was typed through this variable, so the name must be the same in
    // both places.
    field.variable = QStringLiteral("resposta");
    field.input = true;
    field.border = true;
    field.maxLength = 40;
    movie.placeObject(movie.defineEditText(field), 2, QTransform::fromTranslate(width * 0.2, height * 0.34));

    Actions check;
    // The command comes before the comparison, so it is sent for right and wrong answers alike.
    check.fsCommandWithVariable(QStringLiteral("resposta"), QStringLiteral("resposta"));
    // The comparison is exact: a different capital or an extra space counts as wrong. Its result
    // stays on the stack for ifElse, which goes to frame 1 (the second, right) or frame 2 (the
    // third, wrong).
    check.push(QStringLiteral("resposta")).getVariable().push(answer).stringEquals();
    check.ifElse(Actions().gotoFrame(1), Actions().gotoFrame(2));
    const QSizeF size(width * 0.34, height * 0.13);
    // The same script serves the mouse press and the Enter key, so the answer can be given without
    // leaving the keyboard.
    const quint16 button = defineLabelButton(movie, QStringLiteral("Verificar"), size, QColor(0x1d, 0x6f, 0xb8),
                                             {{OverUpToOverDown, check}, {keyPress(13), check}}, true);
    movie.placeObject(button, 3, QTransform::fromTranslate((width - size.width()) / 2, height * 0.52));

    const QRectF verdict(width * 0.1, height * 0.72, width * 0.8, height * 0.22);
    Shape waiting;
    waiting.addRect(verdict, waiting.addSolidFill(QColor(0xe8, 0xe2, 0xd0)));
    const auto verdictShape = [&](const QColor& colour, const QString& text) {
        Shape shape;
        shape.addRoundedRect(verdict, verdict.height() * 0.2, shape.addSolidFill(colour));
        const quint16 box = movie.defineShape(shape);
        const quint16 words =
            movie.defineShape(textShape(text,
                                        verdict.adjusted(verdict.width() * 0.1, verdict.height() * 0.15,
                                                         -verdict.width() * 0.1, -verdict.height() * 0.15),
                                        Qt::white));
        return std::pair{box, words};
    };
    const auto right = verdictShape(rightAnswerColour(), QStringLiteral("Muito bem!"));
    const auto wrong = verdictShape(wrongAnswerColour(), QStringLiteral("Tente de novo"));
    const quint16 blank = movie.defineShape(waiting);
    // An empty shape holds depth 5 in the waiting frame, so that the later frames have an object
    // there to replace with their words.
    const quint16 nothing = movie.defineShape(Shape());

    movie.placeObject(blank, 4);
    movie.placeObject(nothing, 5);
    movie.doAction(Actions().stop());
    movie.showFrame();
    movie.replaceObject(right.first, 4);
    movie.replaceObject(right.second, 5);
    movie.doAction(Actions().stop());
    movie.showFrame();
    // Both depths are replaced again, so the wrong verdict leaves nothing of the right one from
    // the frame before.
    movie.replaceObject(wrong.first, 4);
    movie.replaceObject(wrong.second, 5);
    movie.doAction(Actions().stop());
    movie.showFrame();
    return movie.finish();
}

QByteArray deviceTextMovie(const QList<QPair<QString, QString>>& fontAndText, int width, int height) {
    Writer movie(width, height, 12);
    movie.setBackgroundColor(Qt::white);
    // The rows share the height evenly, in whole pixels: 100 for three texts gives 33 each. The
    // lower bound of 1 avoids a division by zero when the list is empty.
    const qreal lineHeight = height / std::max<qsizetype>(1, fontAndText.size());
    int depth = 1;
    for (const auto& [font, text] : fontAndText) {
        Writer::EditText field;
        field.fontId = movie.defineDeviceFont(font);
        field.fontHeight = std::max(10.0, lineHeight * 0.55);
        field.bounds = QRectF(0, 0, width - 16, lineHeight - 4);
        field.colour = QColor(0x14, 0x2a, 0x5c);
        field.text = text;
        // The depth doubles as the row number: the first row is at depth 1 and y = 2, the next one
        // lineHeight lower. The 8 on the left matches the 16 taken from the field's width.
        movie.placeObject(movie.defineEditText(field), depth,
                          QTransform::fromTranslate(8, (depth - 1) * lineHeight + 2));
        ++depth;
    }
    movie.doAction(Actions().stop());
    movie.showFrame();
    return movie.finish();
}

// Creates the missing folders and replaces an existing file. It returns true only when every byte
// was written and flushed; after a failed write the old content is already gone and a partial file
// may remain.
bool writeFile(const QString& path, const QByteArray& movie) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(movie) == movie.size() && file.flush();
}

} // namespace swf
