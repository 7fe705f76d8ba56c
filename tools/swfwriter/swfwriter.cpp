/*
 * Builds a Flash movie in memory, tag by tag. The Writer's methods pack their arguments into a tag
 * body and add it to m_tags, so the order of calls is the order in the file: define a character
 * before placing it, and give what belongs to a frame before its showFrame(). The id that a define
 * method returns is how later calls name the character. Actions gathers action records without an
 * end flag and Shape gathers paths and styles; a Writer turns both into tags. finish() closes the
 * list and makes the file.
 */
#include "swfwriter/swfwriter.h"

#include "format/actions.h"
#include "format/body.h"
#include "format/bodyopening.h"
#include "format/header.h"
#include "format/littleendian.h"
#include "format/rect.h"
#include "format/tags.h"

#include <QLineF>
#include <QtMath>

#include <algorithm>
#include <cstdlib>

namespace swf {

namespace {

namespace le = lancador::le;

constexpr int TwipsPerPixel = 20;

// Rounds to the nearest twip: 1.03 pixels are 20.6 twips and become 21.
int toTwips(qreal pixels) {
    return qRound(pixels * TwipsPerPixel);
}

// Only the low eight bits are kept, so a count or size must fit in them.
void putU8(QByteArray& out, int value) {
    out.append(char(value & 0xff));
}

void putString(QByteArray& out, const QString& text) {
    out.append(text.toUtf8());
    out.append('\0');
}

// The alpha is stored beside unchanged colour channels, unlike in defineBitmap(), where it is
// multiplied into them.
void putRgba(QByteArray& out, const QColor& colour) {
    const QColor rgb = colour.toRgb();
    putU8(out, rgb.red());
    putU8(out, rgb.green());
    putU8(out, rgb.blue());
    putU8(out, rgb.alpha());
}

// Bits a signed value needs in the format's two's-complement bit fields, sign bit included.
int signedBits(qint64 value) {
    // ~value turns -8 into 7, so both ends of a range need the same width: 5 takes 4 bits (0101),
    // -8 takes 4 (1000), and 0 and -1 take 1.
    qint64 magnitude = value < 0 ? ~value : value;
    int bits = 1;
    while (magnitude) {
        ++bits;
        magnitude >>= 1;
    }
    return bits;
}

int unsignedBits(quint64 value) {
    // The width for an index from 0 to `value`: 3 needs 2 bits and 4 needs 3. For 0 the width is
    // 0, and such a field takes no room.
    int bits = 0;
    while (value) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

// Packs values into bit fields, most significant bit first, as the format's records need.
class BitWriter {
public:
    explicit BitWriter(QByteArray& out)
        : m_out(out) {}
    // A partly filled byte reaches the array only through align(), so a BitWriter must be gone, or
    // aligned, before anything else is appended there.
    ~BitWriter() { align(); }

    void unsignedValue(quint64 value, int bits) {
        for (int bit = bits - 1; bit >= 0; --bit) {
            m_current = quint8((m_current << 1) | ((value >> bit) & 1));
            if (++m_used == 8) {
                m_out.append(char(m_current));
                m_current = 0;
                m_used = 0;
            }
        }
    }
    // Cuts the two's-complement number to the width: -3 in 4 bits is 1101. The value has to fit,
    // so take the width from signedBits().
    void signedValue(qint64 value, int bits) { unsignedValue(quint64(value) & ((quint64(1) << bits) - 1), bits); }
    void flag(bool value) { unsignedValue(value ? 1 : 0, 1); }
    void align() {
        if (m_used) {
            // Moves the used bits to the top and fills up with zeros: 101 becomes 10100000.
            m_out.append(char(quint8(m_current << (8 - m_used))));
            m_current = 0;
            m_used = 0;
        }
    }

private:
    QByteArray& m_out;
    quint8 m_current = 0;
    int m_used = 0;
};

// A matrix whose translation is already in twips; scale and rotation are plain factors.
void putMatrix(QByteArray& out, qreal scaleX, qreal rotateSkew0, qreal rotateSkew1, qreal scaleY, int translateX,
               int translateY) {
    // 16.16 fixed point: 1.0 becomes 65536, which takes 18 bits with its sign.
    const auto fixed = [](qreal value) {
        return qint64(qRound64(value * 65536.0));
    };
    BitWriter writer(out);
    // A missing scale means 1, so the pair is left out when both factors are 1. When either
    // differs, both are written in one shared width.
    const bool hasScale = !qFuzzyCompare(scaleX, 1.0) || !qFuzzyCompare(scaleY, 1.0);
    writer.flag(hasScale);
    if (hasScale) {
        const int bits = std::max(signedBits(fixed(scaleX)), signedBits(fixed(scaleY)));
        writer.unsignedValue(bits, 5);
        writer.signedValue(fixed(scaleX), bits);
        writer.signedValue(fixed(scaleY), bits);
    }
    const bool hasRotate = !qFuzzyIsNull(rotateSkew0) || !qFuzzyIsNull(rotateSkew1);
    writer.flag(hasRotate);
    if (hasRotate) {
        const int bits = std::max(signedBits(fixed(rotateSkew0)), signedBits(fixed(rotateSkew1)));
        writer.unsignedValue(bits, 5);
        writer.signedValue(fixed(rotateSkew0), bits);
        writer.signedValue(fixed(rotateSkew1), bits);
    }
    // The translation has no flag. When it is zero, a width of 0 leaves just the five count bits,
    // so an identity matrix is seven zero bits, padded to one byte.
    const int bits = (translateX || translateY) ? std::max(signedBits(translateX), signedBits(translateY)) : 0;
    writer.unsignedValue(bits, 5);
    writer.signedValue(translateX, bits);
    writer.signedValue(translateY, bits);
}

// A placement transform: pixels translation, QTransform's m12/m21 are the format's skews.
void putPlacementMatrix(QByteArray& out, const QTransform& transform) {
    putMatrix(out, transform.m11(), transform.m12(), transform.m21(), transform.m22(), toTwips(transform.dx()),
              toTwips(transform.dy()));
}

// Writes the edges of a shape in twips, keeping the pen position exact so that rounding errors
// never add up and every subpath closes where it started.
class EdgeWriter {
public:
    EdgeWriter(BitWriter& bits, int fillBits, int lineBits)
        : m_bits(bits)
        , m_fillBits(fillBits)
        , m_lineBits(lineBits) {}

    void moveTo(QPointF point, int fill, int line) {
        const int x = toTwips(point.x());
        const int y = toTwips(point.y());
        // The flags have a fixed order. Those for the fill and the move are always set, so this
        // record cannot be taken for the six zero bits that end the shape. The position is
        // absolute, unlike the deltas of the edges.
        m_bits.unsignedValue(0, 1); // style change record
        m_bits.flag(false);         // no new styles
        m_bits.flag(m_lineBits > 0);
        m_bits.flag(false); // fill style 1 unchanged (stays 0)
        m_bits.flag(true);  // fill style 0
        m_bits.flag(true);  // move to
        const int moveBits = std::max(signedBits(x), signedBits(y));
        m_bits.unsignedValue(moveBits, 5);
        m_bits.signedValue(x, moveBits);
        m_bits.signedValue(y, moveBits);
        // The styles follow the position, in the widths announced at the start of the records.
        // Index 0 means no fill or no line.
        m_bits.unsignedValue(fill, m_fillBits);
        if (m_lineBits > 0)
            m_bits.unsignedValue(line, m_lineBits);
        m_x = x;
        m_y = y;
    }

    void lineTo(QPointF point) {
        // The delta is taken from the rounded pen, not from the last exact point. Points at 0,
        // 0.03 and 0.06 pixels are twips 0, 1 and 1, so the deltas are 1 and 0 and the error does
        // not grow.
        const int dx = toTwips(point.x()) - m_x;
        const int dy = toTwips(point.y()) - m_y;
        if (!dx && !dy)
            return;
        // At least 2, because the record stores the width less 2.
        const int bits = std::max({signedBits(dx), signedBits(dy), 2});
        // A delta of 80000 twips (4000 pixels) needs 18 bits, so it is written as two of 40000,
        // which need 17. The second call starts from where the pen really landed.
        if (bits > MaxEdgeBits) {
            lineTo((position() + point) / 2);
            lineTo(point);
            return;
        }
        m_bits.unsignedValue(1, 1); // edge record
        m_bits.unsignedValue(1, 1); // straight
        m_bits.unsignedValue(bits - 2, 4);
        m_bits.flag(true); // general line: both deltas
        m_bits.signedValue(dx, bits);
        m_bits.signedValue(dy, bits);
        m_x += dx;
        m_y += dy;
    }

    void quadTo(QPointF control, QPointF anchor) {
        const int cx = toTwips(control.x()) - m_x;
        const int cy = toTwips(control.y()) - m_y;
        // The anchor counts from the control point, not from the pen. With the pen at (0, 0),
        // control (10, 20) and anchor (40, 15), all in twips, the deltas are (10, 20) and (30,
        // -5).
        const int ax = toTwips(anchor.x()) - m_x - cx;
        const int ay = toTwips(anchor.y()) - m_y - cy;
        // All four must be zero: a curve that returns to its start by way of another point is
        // still drawn.
        if (!ax && !ay && !cx && !cy)
            return;
        const int bits = std::max({signedBits(cx), signedBits(cy), signedBits(ax), signedBits(ay), 2});
        if (bits > MaxEdgeBits) {
            // Halve the curve (de Casteljau) until each half fits.
            const QPointF toControl = (position() + control) / 2;
            const QPointF fromControl = (control + anchor) / 2;
            const QPointF middle = (toControl + fromControl) / 2;
            // The points above had to be worked out first, since this call moves the pen that
            // position() reports.
            quadTo(toControl, middle);
            quadTo(fromControl, anchor);
            return;
        }
        m_bits.unsignedValue(1, 1); // edge record
        m_bits.unsignedValue(0, 1); // curved
        m_bits.unsignedValue(bits - 2, 4);
        m_bits.signedValue(cx, bits);
        m_bits.signedValue(cy, bits);
        m_bits.signedValue(ax, bits);
        m_bits.signedValue(ay, bits);
        m_x += cx + ax;
        m_y += cy + ay;
    }

    // A style change record with no flag set marks the end.
    void end() { m_bits.unsignedValue(0, 6); }

private:
    // An edge record's deltas have at most 17 bits (a 4-bit count plus 2); longer edges are
    // written in pieces.
    static constexpr int MaxEdgeBits = 17;

    QPointF position() const { return QPointF(m_x, m_y) / TwipsPerPixel; }

    BitWriter& m_bits;
    int m_fillBits;
    int m_lineBits;
    int m_x = 0;
    int m_y = 0;
};

QPointF lerp(QPointF a, QPointF b, qreal t) {
    return a + (b - a) * t;
}

// Splits a cubic Bézier into four pieces and fits a quadratic to each.
void cubicToQuads(EdgeWriter& edges, QPointF p0, QPointF c1, QPointF c2, QPointF p3) {
    // Font outlines are quadratic curves that QPainterPath raised to cubic ones; those go back
    // exactly to one quadratic.
    const QPointF viaStart = (3 * c1 - p0) / 2;
    // A quadratic with control q has the cubic controls (p0 + 2q) / 3 and (p3 + 2q) / 3, and these
    // two formulas give q back. For p0 (0, 0), c1 (20, 40), c2 (40, 40) and p3 (60, 0), both give
    // (30, 60).
    const QPointF viaEnd = (3 * c2 - p3) / 2;
    // A hundredth of a pixel is a fifth of a twip, so a difference below it is lost in rounding.
    if (QLineF(viaStart, viaEnd).length() < 0.01) {
        edges.quadTo((viaStart + viaEnd) / 2, p3);
        return;
    }
    constexpr int Pieces = 4;
    QPointF start = p0;
    for (int piece = 0; piece < Pieces; ++piece) {
        const qreal t0 = qreal(piece) / Pieces;
        const qreal t1 = qreal(piece + 1) / Pieces;
        const auto at = [&](qreal t) {
            // The point at t by repeated interpolation between the control points (de Casteljau).
            const QPointF a = lerp(p0, c1, t), b = lerp(c1, c2, t), c = lerp(c2, p3, t);
            const QPointF d = lerp(a, b, t), e = lerp(b, c, t);
            return lerp(d, e, t);
        };
        const auto derivative = [&](qreal t) {
            const qreal u = 1 - t;
            return 3 * u * u * (c1 - p0) + 6 * u * t * (c2 - c1) + 3 * t * t * (p3 - c2);
        };
        const QPointF end = at(t1);
        // Control point: where the tangents at both ends of the piece meet, approximated by the
        // average of the two single-tangent estimates (exact for quadratics, close for cubics).
        const qreal span = t1 - t0;
        // The control point of a quadratic lies half the span along the tangent at its start. With
        // four pieces the span is 0.25, so the step is an eighth of the derivative.
        const QPointF fromStart = start + derivative(t0) * (span / 2);
        const QPointF fromEnd = end - derivative(t1) * (span / 2);
        edges.quadTo((fromStart + fromEnd) / 2, end);
        // Each piece starts at the end of the one before, so no gap opens between them.
        start = end;
    }
}

} // namespace

// ---- Actions ----

namespace {

// The payload of a record that carries one 16-bit number (a frame, a jump's offset).
QByteArray u16Payload(int value) {
    // Going through qint16 keeps the sign of a backward jump: -65 is written as BF FF.
    QByteArray payload;
    le::appendU16(payload, quint16(qint16(value)));
    return payload;
}

// A Push of one 32-bit integer.
void pushNumber(QByteArray& out, qint32 number) {
    QByteArray payload;
    putU8(payload, 7); // a 32-bit integer
    le::appendU32(payload, quint32(number));
    appendAction(out, ActionPush, payload);
}

// The bytes of a jump (or an If): its code, its length and its 16-bit offset, which counts from
// the record's end.
constexpr int JumpSize = 5;

} // namespace

// Both strings lie in the record and are fixed when the movie is written. getUrl2() takes them
// from the stack while it plays.
Actions& Actions::getUrl(const QString& url, const QString& target) {
    QByteArray payload;
    putString(payload, url);
    putString(payload, target);
    appendAction(m_bytes, ActionGetUrl, payload);
    return *this;
}

// The command goes as the address and its arguments as the target, so Movie::parseActions() gives
// them back in `url` and `target`.
Actions& Actions::fsCommand(const QString& command, const QString& args) {
    return getUrl(QStringLiteral("FSCommand:") + command, args);
}

Actions& Actions::stop() {
    appendAction(m_bytes, ActionStop);
    return *this;
}

Actions& Actions::play() {
    appendAction(m_bytes, ActionPlay);
    return *this;
}

// Frames count from 0 here.
Actions& Actions::gotoFrame(int frame) {
    appendAction(m_bytes, ActionGotoFrame, u16Payload(frame));
    return *this;
}

Actions& Actions::push(const QString& text) {
    QByteArray payload;
    putU8(payload, 0); // a string
    putString(payload, text);
    appendAction(m_bytes, ActionPush, payload);
    return *this;
}

// Takes the name from the top of the stack and leaves the variable's value there.
Actions& Actions::getVariable() {
    appendAction(m_bytes, ActionGetVariable);
    return *this;
}

// Takes the value from the top and the name below it, so the name is pushed first.
Actions& Actions::setVariable() {
    appendAction(m_bytes, ActionSetVariable);
    return *this;
}

// Takes two values and leaves the result, which ifElse() can test.
Actions& Actions::stringEquals() {
    appendAction(m_bytes, ActionStringEquals);
    return *this;
}

// Expects the condition on the stack. The order is If, false branch, Jump, true branch: with a
// false branch of 10 bytes and a true one of 8, If skips 15 and Jump skips 8. Neither branch may
// hold an end flag, which would stop the whole list.
Actions& Actions::ifElse(const Actions& whenTrue, const Actions& whenFalse) {
    // If jumps over the false branch and the jump that closes it.
    appendAction(m_bytes, ActionIf, u16Payload(int(whenFalse.bytes().size()) + JumpSize));
    m_bytes.append(whenFalse.bytes());
    appendAction(m_bytes, ActionJump, u16Payload(int(whenTrue.bytes().size())));
    m_bytes.append(whenTrue.bytes());
    return *this;
}

// Takes the target from the top of the stack and the URL below it, so the URL must be pushed
// first.
Actions& Actions::getUrl2(bool loadsTarget, bool loadsVariables) {
    // Method 0: it sends no variables.
    appendAction(m_bytes, ActionGetUrl2,
                 QByteArray(1, char((loadsVariables ? GetUrl2LoadsVariables : 0) |
                                    (loadsTarget ? GetUrl2LoadsTarget : 0))));
    return *this;
}

Actions& Actions::loadMovieNum(const QString& url, int level) {
    return push(url).push(QStringLiteral("_level%1").arg(level)).getUrl2();
}

Actions& Actions::loadMovie(const QString& url, const QString& target) {
    return push(url).push(target).getUrl2(true);
}

Actions& Actions::loadVariablesNum(const QString& url, int level) {
    return push(url).push(QStringLiteral("_level%1").arg(level)).getUrl2(false, true);
}

// getVariable() runs with the movie, so the arguments are what the variable holds at that moment.
Actions& Actions::fsCommandWithVariable(const QString& command, const QString& variable) {
    return push(QStringLiteral("FSCommand:") + command).push(variable).getVariable().getUrl2();
}

// The offset counts from the end of this record: 0 goes on with the next one, and -5 would land on
// the jump itself.
Actions& Actions::jump(int offset) {
    appendAction(m_bytes, ActionJump, u16Payload(offset));
    return *this;
}

// The loop runs within one action list, with no frame shown in between. The test follows the step,
// so the step runs at least once: a count of 3 stores 1, 2 and 3 and then goes on, while a count
// of 0 leaves 1.
Actions& Actions::countTo(const QString& variable, int count) {
    push(variable);
    pushNumber(m_bytes, 0);
    setVariable();
    // variable = variable + 1; if (variable < count) back to the start of this.
    Actions step;
    // The first name waits on the stack for setVariable(); the second is used up by getVariable().
    step.push(variable).push(variable).getVariable();
    appendAction(step.m_bytes, ActionIncrement);
    step.setVariable().push(variable).getVariable();
    // Pushed last, because the comparison asks whether the lower value is less than the top one.
    pushNumber(step.m_bytes, count);
    appendAction(step.m_bytes, ActionLess2);
    // The offset counts from the end of the If: back over the steps and the If itself.
    appendAction(step.m_bytes, ActionIf, u16Payload(-int(step.m_bytes.size() + JumpSize)));
    // The steps were built in a list of their own, so its size was the distance to jump back,
    // whatever m_bytes held before. With 60 bytes of steps the offset is -65.
    m_bytes.append(step.m_bytes);
    return *this;
}

// Jumps are relative, so whole records can be added unchanged. They must not include an end flag.
Actions& Actions::append(const QByteArray& records) {
    m_bytes.append(records);
    return *this;
}

// ---- Shape ----

int Shape::addSolidFill(const QColor& colour) {
    // Styles count from 1, as 0 stands for no style. The bitmap id 0 is what marks this fill as a
    // plain colour.
    m_fills.append({colour, 0, {}});
    return int(m_fills.size());
}

int Shape::addBitmapFill(quint16 bitmapId, const QTransform& bitmapToShape) {
    // Shares its numbering with the solid fills. `bitmapId` must not be 0, or defineShape() would
    // write a plain colour.
    m_fills.append({{}, bitmapId, bitmapToShape});
    return int(m_fills.size());
}

int Shape::addLineStyle(qreal width, const QColor& colour) {
    m_lines.append({width, colour});
    return int(m_lines.size());
}

void Shape::addPath(const QPainterPath& path, int fill, int line) {
    // Nothing is checked here: `fill` and `line` must be 0 or numbers returned by this same Shape,
    // since defineShape() looks the line up in its list.
    m_parts.append({path, fill, line});
}

void Shape::addRect(const QRectF& rect, int fill, int line) {
    QPainterPath path;
    path.addRect(rect);
    addPath(path, fill, line);
}

void Shape::addRoundedRect(const QRectF& rect, qreal radius, int fill, int line) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    addPath(path, fill, line);
}

void Shape::addEllipse(const QRectF& rect, int fill, int line) {
    QPainterPath path;
    path.addEllipse(rect);
    addPath(path, fill, line);
}

// ---- Writer ----

Writer::Writer(int width, int height, qreal frameRate, int version)
    : m_width(width)
    , m_height(height)
    , m_frameRate(frameRate)
    , m_version(version) {
    // Version 8 movies start with their attributes: no network access, ActionScript 1/2.
    QByteArray attributes;
    le::appendU32(attributes, 0);
    // Put into m_tags at once, ahead of whatever the caller adds.
    writeTag(TagFileAttributes, attributes);
}

void Writer::writeTag(int code, const QByteArray& body) {
    // Bitmaps always take the long header: some players expect it for them.
    appendTag(m_tags, code, body, code == TagDefineBitsLossless || code == TagDefineBitsLossless2);
}

void Writer::setBackgroundColor(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    QByteArray body;
    putU8(body, rgb.red());
    putU8(body, rgb.green());
    putU8(body, rgb.blue());
    writeTag(TagSetBackgroundColor, body);
}

quint16 Writer::defineShape(const Shape& shape) {
    const quint16 id = nextId();
    QByteArray body;
    le::appendU16(body, id);

    QRectF bounds;
    qreal widestLine = 0;
    for (const Shape::Part& part : shape.parts()) {
        // united() ignores a null rectangle, so the empty start value does not pull the bounds to
        // the origin.
        bounds = bounds.united(part.path.boundingRect());
        if (part.line > 0)
            widestLine = std::max(widestLine, shape.lines().at(part.line - 1).width);
    }
    // Half a line's width lies outside its path. With 2-pixel lines, a path from 0 to 10 gets
    // bounds from -1 to 11, which are -20 to 220 twips.
    bounds.adjust(-widestLine / 2, -widestLine / 2, widestLine / 2, widestLine / 2);
    appendRect(body,
               {toTwips(bounds.left()), toTwips(bounds.right()), toTwips(bounds.top()), toTwips(bounds.bottom())});

    const auto putCount = [&body](qsizetype count) {
        if (count < 0xff) {
            putU8(body, int(count));
        } else {
            putU8(body, 0xff);
            le::appendU16(body, quint16(count));
        }
    };
    putCount(shape.fills().size());
    for (const Shape::FillStyle& fill : shape.fills()) {
        if (fill.bitmapId == 0) {
            putU8(body, 0x00);
            putRgba(body, fill.colour);
        } else {
            putU8(body, 0x41); // clipped, smoothed bitmap
            le::appendU16(body, fill.bitmapId);
            // The fill matrix maps bitmap pixels to twips.
            const QTransform& t = fill.bitmapToShape;
            // The four factors are also multiplied by 20, so a bitmap shown at one image pixel per
            // stage pixel has a scale of 20, not 1.
            putMatrix(body, t.m11() * TwipsPerPixel, t.m12() * TwipsPerPixel, t.m21() * TwipsPerPixel,
                      t.m22() * TwipsPerPixel, toTwips(t.dx()), toTwips(t.dy()));
        }
    }
    putCount(shape.lines().size());
    for (const Shape::LineStyle& line : shape.lines()) {
        le::appendU16(body, quint16(toTwips(line.width)));
        putRgba(body, line.colour);
    }

    // An index can equal the number of styles, since 0 is taken: three fills need 2 bits and four
    // need 3.
    const int fillBits = unsignedBits(quint64(shape.fills().size()));
    const int lineBits = unsignedBits(quint64(shape.lines().size()));
    {
        // The inner block ends the BitWriter before writeTag(), so that its last, partly filled
        // byte is in `body` by then.
        BitWriter bits(body);
        bits.unsignedValue(fillBits, 4);
        bits.unsignedValue(lineBits, 4);
        EdgeWriter edges(bits, fillBits, lineBits);
        for (const Shape::Part& part : shape.parts()) {
            const QPainterPath& path = part.path;
            QPointF current;
            for (int i = 0; i < path.elementCount(); ++i) {
                const QPainterPath::Element element = path.elementAt(i);
                switch (element.type) {
                case QPainterPath::MoveToElement:
                    edges.moveTo(element, part.fill, part.line);
                    current = element;
                    break;
                case QPainterPath::LineToElement:
                    edges.lineTo(element);
                    current = element;
                    break;
                case QPainterPath::CurveToElement: {
                    // A cubic takes three path elements: this one with the first control point,
                    // then two data elements with the second control point and the end. `i += 2`
                    // steps over those.
                    const QPointF c2 = path.elementAt(i + 1);
                    const QPointF end = path.elementAt(i + 2);
                    cubicToQuads(edges, current, element, c2, end);
                    current = end;
                    i += 2;
                    break;
                }
                case QPainterPath::CurveToDataElement:
                    break;
                }
            }
        }
        edges.end();
    }
    writeTag(TagDefineShape3, body);
    return id;
}

quint16 Writer::defineBitmap(const QImage& image) {
    const quint16 id = nextId();
    // The format wants the colours multiplied by the alpha: white at alpha 128 is stored as four
    // bytes of 128.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // No need to clear the array, as the loop writes all four bytes of each pixel.
    QByteArray pixels(qsizetype(argb.width()) * argb.height() * 4, Qt::Uninitialized);
    auto* out = reinterpret_cast<uchar*>(pixels.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = line[x];
            *out++ = uchar(qAlpha(pixel));
            *out++ = uchar(qRed(pixel));
            *out++ = uchar(qGreen(pixel));
            *out++ = uchar(qBlue(pixel));
        }
    }
    QByteArray body;
    le::appendU16(body, id);
    putU8(body, 5); // 32-bit pixels
    // Each side has 16 bits, so an image may be at most 65535 pixels wide or high.
    le::appendU16(body, quint16(argb.width()));
    le::appendU16(body, quint16(argb.height()));
    // qCompress puts the uncompressed size in front of the zlib stream; the format wants the
    // bare stream.
    body.append(qCompress(pixels, 9).mid(4));
    writeTag(TagDefineBitsLossless2, body);
    return id;
}

// Uses two ids, for the bitmap and for the rectangle filled with it, and returns the rectangle's,
// which can be placed. `pixelRatio` is image pixels per stage pixel and must not be 0: 200 x 100
// at ratio 2 covers 100 x 50.
quint16 Writer::defineImage(const QImage& image, QPointF topLeft, qreal pixelRatio) {
    const quint16 bitmap = defineBitmap(image);
    Shape shape;
    QTransform placement = QTransform::fromTranslate(topLeft.x(), topLeft.y());
    // Though called second, the scale applies first, so `topLeft` itself is not scaled.
    placement.scale(1 / pixelRatio, 1 / pixelRatio);
    const int fill = shape.addBitmapFill(bitmap, placement);
    shape.addRect(QRectF(topLeft, QSizeF(image.size()) / pixelRatio), fill);
    return defineShape(shape);
}

// The character records are built apart because their size is written in front of them. Each needs
// at least one of the four states: without any it would begin with the 0 byte that ends the list.
quint16 Writer::defineButton(const QList<ButtonRecord>& records, const QList<ButtonAction>& actions) {
    const quint16 id = nextId();
    QByteArray characters;
    for (const ButtonRecord& record : records) {
        putU8(characters, (record.hitTest ? 0x08 : 0) | (record.down ? 0x04 : 0) | (record.over ? 0x02 : 0) |
                              (record.up ? 0x01 : 0));
        le::appendU16(characters, record.characterId);
        le::appendU16(characters, quint16(record.depth));
        putPlacementMatrix(characters, record.transform);
        putU8(characters, 0); // colour transform without terms
    }
    putU8(characters, 0); // end of the character records

    QByteArray body;
    le::appendU16(body, id);
    putU8(body, 0); // not a menu button
    // Offset from this field to the first condition action; 0 when there is none.
    le::appendU16(body, quint16(actions.isEmpty() ? 0 : int(characters.size()) + 2));
    // With 20 bytes of records the offset before them is 22, as it also counts its own two bytes.
    body.append(characters);
    for (qsizetype i = 0; i < actions.size(); ++i) {
        // Two bytes of conditions, 9 of actions and the end flag make 12, so the size field says
        // 14 and leads to the next record.
        QByteArray condition;
        le::appendU16(condition, actions[i].conditions);
        condition.append(actions[i].actions.bytes());
        putU8(condition, ActionEnd);
        // Size of this record counting its own size field, 0 for the last one.
        le::appendU16(body, quint16(i + 1 < actions.size() ? int(condition.size()) + 2 : 0));
        body.append(condition);
    }
    writeTag(TagDefineButton2, body);
    return id;
}

// Wraps a character in a sprite of one frame, which placeClip() can then give actions. The inner
// tags go into `timeline` and not m_tags, and its ShowFrame does not count in m_frameCount.
quint16 Writer::defineClip(quint16 characterId) {
    const quint16 id = nextId();
    QByteArray timeline;
    QByteArray place;
    putU8(place, PlaceHasCharacter | PlaceHasMatrix);
    le::appendU16(place, 1);
    le::appendU16(place, characterId);
    putPlacementMatrix(place, {});
    appendTag(timeline, TagPlaceObject2, place);
    appendTag(timeline, TagShowFrame, {});
    appendTag(timeline, TagEnd, {});
    QByteArray body;
    le::appendU16(body, id);
    le::appendU16(body, 1); // frames
    body.append(timeline);
    writeTag(TagDefineSprite, body);
    return id;
}

void Writer::placeClip(quint16 clipId, int depth, const QTransform& transform, const QList<ClipAction>& actions) {
    QByteArray body;
    putU8(body, PlaceHasClipActions | PlaceHasCharacter | PlaceHasMatrix);
    le::appendU16(body, quint16(depth));
    le::appendU16(body, clipId);
    putPlacementMatrix(body, transform);
    quint32 allEvents = 0;
    for (const ClipAction& action : actions)
        allEvents |= action.events;
    le::appendU16(body, 0); // reserved
    le::appendU32(body, allEvents);
    for (const ClipAction& action : actions) {
        // A copy, so the end flag is counted in the size below while the caller's list stays as it
        // was.
        QByteArray records = action.actions.bytes();
        putU8(records, ActionEnd);
        le::appendU32(body, action.events);
        le::appendU32(body, quint32(records.size()));
        body.append(records);
    }
    // Stands where the next entry's events would be, so an entry with events of 0 would end the
    // list early.
    le::appendU32(body, 0); // end of the clip actions
    writeTag(TagPlaceObject2, body);
}

// The flags tell which fields follow, in the order depth, character, matrix. Movie::placements()
// reads them the same way.
void Writer::placeObject(quint16 characterId, int depth, const QTransform& transform) {
    QByteArray body;
    putU8(body, PlaceHasCharacter | PlaceHasMatrix);
    le::appendU16(body, quint16(depth));
    le::appendU16(body, characterId);
    putPlacementMatrix(body, transform);
    writeTag(TagPlaceObject2, body);
}

// The transform replaces the old one; it does not add to it.
void Writer::moveObject(int depth, const QTransform& transform) {
    QByteArray body;
    putU8(body, PlaceMove | PlaceHasMatrix);
    le::appendU16(body, quint16(depth));
    putPlacementMatrix(body, transform);
    writeTag(TagPlaceObject2, body);
}

void Writer::removeObject(int depth) {
    QByteArray body;
    le::appendU16(body, quint16(depth));
    writeTag(TagRemoveObject2, body);
}

quint16 Writer::defineDeviceFont(const QString& name, bool bold, bool italic) {
    const quint16 id = nextId();
    QByteArray body;
    le::appendU16(body, id);
    putU8(body, (italic ? 0x02 : 0) | (bold ? 0x01 : 0)); // no layout, no glyphs: a device font
    putU8(body, 0);                                       // no language
    const QByteArray fontName = name.toUtf8();
    // The length counts UTF-8 bytes, not letters, so "é" counts 2, and it has to fit in one byte.
    putU8(body, int(fontName.size()));
    body.append(fontName);
    le::appendU16(body, 0); // glyphs
    le::appendU16(body, 0); // code table offset, as authoring tools write it for a font without glyphs
    writeTag(TagDefineFont2, body);
    return id;
}

quint16 Writer::defineEditText(const EditText& field) {
    const quint16 id = nextId();
    QByteArray body;
    le::appendU16(body, id);
    appendRect(body, {toTwips(field.bounds.left()), toTwips(field.bounds.right()), toTwips(field.bounds.top()),
                      toTwips(field.bounds.bottom())});
    const bool hasText = !field.text.isEmpty();
    const bool hasFont = field.fontId != 0;
    // Each flag must agree with the optional fields below, or a reader would take the bytes of one
    // for another. The colour is always written, so its flag is fixed.
    putU8(body, (hasText ? 0x80 : 0) | (field.input ? 0 : 0x08) | 0x04 | (field.maxLength > 0 ? 0x02 : 0) |
                    (hasFont ? 0x01 : 0)); // has text, read-only, has colour, has max length, has font
    putU8(body, field.border ? 0x08 : 0);  // border; no outlines: the font is the computer's
    if (hasFont) {
        le::appendU16(body, field.fontId);
        le::appendU16(body, quint16(toTwips(field.fontHeight)));
    }
    putRgba(body, field.colour);
    if (field.maxLength > 0)
        le::appendU16(body, quint16(field.maxLength));
    // The variable has no flag: an empty name is still written, as its zero byte.
    putString(body, field.variable);
    if (hasText)
        putString(body, field.text);
    writeTag(TagDefineEditText, body);
    return id;
}

quint16 Writer::defineSound(const QByteArray& samples, int sampleRate) {
    const quint16 id = nextId();
    // Rounds up to one of the four rates the code can name, with anything above 22050 taken as
    // 44100. The samples are not converted, so pass 5512, 11025, 22050 or 44100.
    int rateCode = 3;
    if (sampleRate <= 5512)
        rateCode = 0;
    else if (sampleRate <= 11025)
        rateCode = 1;
    else if (sampleRate <= 22050)
        rateCode = 2;
    QByteArray body;
    le::appendU16(body, id);
    // Format 3 (uncompressed, little-endian), the rate, 16-bit samples, mono.
    putU8(body, (3 << 4) | (rateCode << 2) | 0x02);
    // Counts samples, not bytes: one second at 22050 is 44100 bytes.
    le::appendU32(body, quint32(samples.size() / 2));
    body.append(samples);
    writeTag(TagDefineSound, body);
    return id;
}

void Writer::startSound(quint16 soundId) {
    QByteArray body;
    le::appendU16(body, soundId);
    putU8(body, 0); // plays once, from the start, without envelope
    writeTag(TagStartSound, body);
}

// The four transitions have fixed places. An id of 0 means no sound and takes just its two bytes;
// the byte of play settings follows only a real id.
void Writer::defineButtonPressSound(quint16 buttonId, quint16 soundId) {
    QByteArray body;
    le::appendU16(body, buttonId);
    le::appendU16(body, 0); // over to idle
    le::appendU16(body, 0); // idle to over
    le::appendU16(body, soundId);
    putU8(body, 0);         // pressed: plays once, from the start
    le::appendU16(body, 0); // released
    writeTag(TagDefineButtonSound, body);
}

// For a depth already in use: the new character takes the place of the old one without a
// removeObject().
void Writer::replaceObject(quint16 characterId, int depth, const QTransform& transform) {
    QByteArray body;
    putU8(body, PlaceMove | PlaceHasCharacter | PlaceHasMatrix); // a replacement
    le::appendU16(body, quint16(depth));
    le::appendU16(body, characterId);
    putPlacementMatrix(body, transform);
    writeTag(TagPlaceObject2, body);
}

// The end flag goes into a copy, so the same Actions can be used again.
void Writer::doAction(const Actions& actions) {
    QByteArray body = actions.bytes();
    putU8(body, ActionEnd);
    writeTag(TagDoAction, body);
}

void Writer::showFrame() {
    writeTag(TagShowFrame, {});
    // This count goes into the header, so main timeline frames must be made through this method.
    ++m_frameCount;
}

QByteArray Writer::finish() {
    writeTag(TagEnd, {});
    BodyOpening opening;
    // The order is left, right, top, bottom.
    opening.stage = {0, toTwips(m_width), 0, toTwips(m_height)};
    opening.frameRate = m_frameRate;
    opening.frameCount = m_frameCount;
    const QByteArray file = plainMovie(m_version, opening, m_tags);
    // The frame count is not reset, so call finish() once, as the last step.
    m_tags.clear();
    return file;
}

} // namespace swf
