#pragma once

#include "format/codes.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <cstdint>

// A small writer of Flash movies (SWF version 8, uncompressed): enough to build the interface
// movies and the sample activities of a collection — solid and bitmap-filled shapes, frame-by-frame
// placement, frame actions and buttons that send FSCommands.
//
// Coordinates are pixels; the writer converts them to twips (1/20 pixel) as the format wants.
namespace swf {

// The tag and action codes are the format library's (swf::TagDoAction, swf::ActionStop, ...), as
// are its header, tag and compression helpers.
using namespace lancador::swf;

// Button state transitions that can trigger a button's actions, as the two condition bytes of a
// button action read as a little-endian number.
enum ButtonCondition : std::uint16_t {
    IdleToOverUp = 0x0001,
    OverUpToIdle = 0x0002,
    OverUpToOverDown = 0x0004, // the mouse button goes down over the button: a press
    OverDownToOverUp = 0x0008, // released over the button: a click
    OverDownToOutDown = 0x0010,
    OutDownToOverDown = 0x0020,
    OutDownToIdle = 0x0040,
    IdleToOverDown = 0x0080,
    OverDownToIdle = 0x0100,
};

// Events of a movie clip that can run its clip actions (on (release) { ... }), as the four flag
// bytes of a clip action read as a little-endian number.
enum ClipEvent : std::uint32_t {
    ClipEventLoad = 0x0001,
    ClipEventEnterFrame = 0x0002,
    ClipEventPress = 0x0400,   // the mouse button goes down over the clip
    ClipEventRelease = 0x0800, // released over it: a click
};

// The condition of a button action that runs when `key` is pressed while the movie has the
// keyboard: a character code, or 13 for Enter.
constexpr quint16 keyPress(int key) {
    return quint16((key & 0x7f) << 9);
}

// A list of actions, as run by a frame (DoAction) or by a button.
class Actions {
public:
    Actions& getUrl(const QString& url, const QString& target);
    // The host receives `command` and `args` through its FSCommand handler.
    Actions& fsCommand(const QString& command, const QString& args);
    Actions& stop();
    Actions& play();
    // Jumps to a frame, counted from 0 like the format does.
    Actions& gotoFrame(int frame);

    // Stack machine steps, as ActionScript 2 compiles to them.
    Actions& push(const QString& text);
    Actions& getVariable();  // name -> value
    Actions& setVariable();  // name, value ->
    Actions& stringEquals(); // a, b -> a == b
    // Takes the condition on the stack and runs `whenTrue` or `whenFalse`.
    Actions& ifElse(const Actions& whenTrue, const Actions& whenFalse);
    // Takes url and target from the stack; loadsTarget: the target is a movie clip path rather
    // than a level; loadsVariables: the file holds variables, not a movie.
    Actions& getUrl2(bool loadsTarget = false, bool loadsVariables = false);

    // What the authoring tool writes for these calls.
    Actions& loadMovieNum(const QString& url, int level);
    Actions& loadMovie(const QString& url, const QString& target);
    Actions& loadVariablesNum(const QString& url, int level);
    // Sends `command` with the current value of `variable` as its arguments.
    Actions& fsCommandWithVariable(const QString& command, const QString& variable);
    // Jumps `offset` bytes on from the end of the jump; -5 lands on the jump itself: a loop that
    // never ends.
    Actions& jump(int offset);
    // Counts `variable` from 0 up to `count`, one step at a time: code that takes a while to run
    // (about a second for a million steps).
    Actions& countTo(const QString& variable, int count);
    // Action records written elsewhere (ActionBytes), without an end flag.
    Actions& append(const QByteArray& records);

    bool isEmpty() const { return m_bytes.isEmpty(); }
    // The action records, without the closing end flag.
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// The description of one shape: fill and line styles, then outlines drawn with them.
class Shape {
public:
    // Style indexes start at 1; 0 means "no fill" / "no line".
    int addSolidFill(const QColor& colour);
    // `bitmapToShape` maps bitmap pixels to shape pixels (identity: the bitmap at the origin).
    int addBitmapFill(quint16 bitmapId, const QTransform& bitmapToShape = {});
    int addLineStyle(qreal width, const QColor& colour);

    // Adds every subpath of `path` with the given styles. Cubic curves are approximated by
    // quadratic ones, which is all the format knows.
    void addPath(const QPainterPath& path, int fill, int line = 0);

    void addRect(const QRectF& rect, int fill, int line = 0);
    void addRoundedRect(const QRectF& rect, qreal radius, int fill, int line = 0);
    void addEllipse(const QRectF& rect, int fill, int line = 0);

    struct FillStyle {
        QColor colour;
        quint16 bitmapId = 0; // 0: solid fill
        QTransform bitmapToShape;
    };
    struct LineStyle {
        qreal width = 1;
        QColor colour;
    };
    struct Part {
        QPainterPath path;
        int fill = 0;
        int line = 0;
    };
    const QList<FillStyle>& fills() const { return m_fills; }
    const QList<LineStyle>& lines() const { return m_lines; }
    const QList<Part>& parts() const { return m_parts; }

private:
    QList<FillStyle> m_fills;
    QList<LineStyle> m_lines;
    QList<Part> m_parts;
};

// One character of a button, shown in the states whose flags are set.
struct ButtonRecord {
    quint16 characterId = 0;
    int depth = 1;
    bool up = true;
    bool over = true;
    bool down = true;
    bool hitTest = false;
    QTransform transform;
};

struct ButtonAction {
    quint16 conditions = OverUpToOverDown;
    Actions actions;
};

struct ClipAction {
    quint32 events = ClipEventRelease;
    Actions actions;
};

// Builds one movie tag by tag. Define characters, place them, end each frame with showFrame(),
// and take the finished file from finish().
class Writer {
public:
    Writer(int width, int height, qreal frameRate = 12, int version = 8);

    void setBackgroundColor(const QColor& colour);

    quint16 defineShape(const Shape& shape);
    // A lossless bitmap with alpha (DefineBitsLossless2).
    quint16 defineBitmap(const QImage& image);
    // A rectangle filled with `image`, its top-left corner at `topLeft`. An image drawn at
    // `pixelRatio` times the size it is shown at stays sharp when the player scales the movie up.
    quint16 defineImage(const QImage& image, QPointF topLeft = {}, qreal pixelRatio = 1);
    quint16 defineButton(const QList<ButtonRecord>& records, const QList<ButtonAction>& actions);
    // A movie clip of one frame that shows `characterId` at its origin.
    quint16 defineClip(quint16 characterId);
    // Places a clip whose `actions` run on its events: a clip with a release action answers a
    // click as a button does.
    void placeClip(quint16 clipId, int depth, const QTransform& transform, const QList<ClipAction>& actions);

    void placeObject(quint16 characterId, int depth, const QTransform& transform = {});
    // Changes the transform of what is already at `depth`.
    void moveObject(int depth, const QTransform& transform);
    void removeObject(int depth);
    void doAction(const Actions& actions);
    void showFrame();

    int frameCount() const { return m_frameCount; }
    // Closes the movie (End tag) and returns the file's bytes. The writer is spent afterwards.
    QByteArray finish();

    // A font the movie names but does not carry: the player draws its text with the computer's
    // font of that name ("_sans", "_serif", "_typewriter", "Arial", ...).
    quint16 defineDeviceFont(const QString& name, bool bold = false, bool italic = false);
    struct EditText {
        QRectF bounds;         // in the character's own pixels
        quint16 fontId = 0;    // 0: no font
        qreal fontHeight = 20; // pixels
        QColor colour = Qt::black;
        QString variable;   // the script variable that holds the text
        QString text;       // what the field shows at first
        bool input = false; // the user can type into it
        bool border = false;
        int maxLength = 0; // 0: no limit
    };
    quint16 defineEditText(const EditText& field);
    // Uncompressed 16-bit mono samples (little-endian) at 5512, 11025, 22050 or 44100 Hz.
    quint16 defineSound(const QByteArray& samples, int sampleRate);
    void startSound(quint16 soundId);
    // The sound a button plays when it is pressed.
    void defineButtonPressSound(quint16 buttonId, quint16 soundId);
    // Puts another character at `depth`, in place of the one there.
    void replaceObject(quint16 characterId, int depth, const QTransform& transform = {});

    // Writes one tag with the short or long header as its length needs.
    void writeTag(int code, const QByteArray& body);

private:
    quint16 nextId() { return m_nextId++; }

    int m_width;
    int m_height;
    qreal m_frameRate;
    int m_version;
    int m_frameCount = 0;
    quint16 m_nextId = 1;
    QByteArray m_tags;
};

} // namespace swf
