#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

// Reads back the structure of a Flash movie: header, tags and the actions of frames and buttons.
// Used to check movies (ours and a collection's) without playing them.
namespace swf {

struct Tag {
    int code = 0;
    QByteArray body;
};

struct Action {
    int code = 0;
    QByteArray payload;
    // For a GetURL action: its two strings. An FSCommand is a URL starting with "FSCommand:".
    QString url;
    QString target;
    // For a GotoFrame action: the frame, counted from 0.
    int frame = -1;
};

// A button's actions and the transitions that trigger them.
struct ButtonActions {
    quint16 conditions = 0;
    QList<Action> actions;
};

struct Button {
    quint16 id = 0;
    int recordCount = 0;
    quint8 stateFlags = 0; // union of the up/over/down/hit flags of its records
    QList<ButtonActions> actions;
};

// A placement matrix: scale and skew factors, translation in pixels.
struct Matrix {
    qreal scaleX = 1;
    qreal scaleY = 1;
    qreal rotateSkew0 = 0;
    qreal rotateSkew1 = 0;
    qreal translateX = 0;
    qreal translateY = 0;
};

// A PlaceObject2 tag: what goes where.
struct Placement {
    int depth = 0;
    bool move = false;
    quint16 characterId = 0; // 0 when the tag only moves what is at `depth`
    bool hasMatrix = false;
    Matrix matrix;
};

// The outline of a shape as its records draw it: every contour from its move to its last anchor
// point, in twips (1/20 pixel). Curves contribute their anchor points.
struct ShapeOutline {
    quint16 id = 0;
    QRect bounds; // twips, from the tag
    int fillStyles = 0;
    int lineStyles = 0;
    QList<QList<QPoint>> contours;
};

class Movie {
public:
    // Parses `file`; on failure isValid() is false and errorString() says what and where.
    static Movie parse(const QByteArray& file);

    bool isValid() const { return m_error.isEmpty(); }
    const QString& errorString() const { return m_error; }

    char compression() const { return m_signature; } // 'F' plain, 'C' zlib, 'Z' LZMA
    int version() const { return m_version; }
    quint32 declaredLength() const { return m_declaredLength; }
    // Stage size in pixels.
    int width() const { return m_width; }
    int height() const { return m_height; }
    qreal frameRate() const { return m_frameRate; }
    int declaredFrameCount() const { return m_declaredFrameCount; }
    // The frames actually present: ShowFrame tags.
    int shownFrameCount() const;
    const QList<Tag>& tags() const { return m_tags; }
    QList<int> tagCodes() const;

    // Frame actions (DoAction tags) in file order.
    QList<QList<Action>> frameActions() const;
    QList<Button> buttons() const;
    QList<Placement> placements() const;
    // The outlines of the DefineShape3 tags; isValid() stays true, a shape that cannot be read
    // is reported through `error`.
    QList<ShapeOutline> shapes(QString* error = nullptr) const;

    // Parses a list of action records ending with the end flag.
    static QList<Action> parseActions(const QByteArray& bytes, qsizetype offset, QString* error = nullptr);

private:
    char m_signature = 0;
    int m_version = 0;
    quint32 m_declaredLength = 0;
    int m_width = 0;
    int m_height = 0;
    qreal m_frameRate = 0;
    int m_declaredFrameCount = 0;
    QList<Tag> m_tags;
    QString m_error;
};

} // namespace swf
