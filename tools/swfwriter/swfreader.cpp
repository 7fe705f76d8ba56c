/*
 * Checks a Flash movie file down to its list of tags, then decodes single tags when asked.
 * Movie::parse() goes from header to body to tags and stops at the first thing wrong, leaving its
 * message in m_error. The methods that look into the tags walk m_tags afresh on each call, reading
 * the bodies through a ByteReader, and keep no decoded result. A movie can be valid although the
 * inside of a tag is damaged, because parse() checks only how the tags are framed.
 */
#include "swfwriter/swfreader.h"

#include "swfwriter/swfwriter.h"

#include "format/actions.h"
#include "format/body.h"
#include "format/bodyopening.h"
#include "format/buttonconditions.h"
#include "format/header.h"
#include "format/littleendian.h"
#include "format/rect.h"
#include "format/tags.h"

#include <QPoint>
#include <QRect>

namespace swf {

namespace {

namespace le = lancador::le;

// Reads numbers, strings and bit fields in sequence. A read past the end gives 0 or an empty value
// and sets m_failed, which is not reset, so a caller can read a whole record and ask failed()
// once. Byte reads start at m_pos, which is already past a byte partly used by bits().
class ByteReader {
public:
    explicit ByteReader(const QByteArray& bytes, qsizetype offset = 0)
        : m_bytes(bytes)
        , m_pos(offset) {}

    bool has(qsizetype count) const { return m_pos + count <= m_bytes.size(); }
    qsizetype pos() const { return m_pos; }
    quint8 u8() { return has(1) ? quint8(m_bytes[m_pos++]) : (m_failed = true, 0); }
    quint16 u16() {
        if (!has(2))
            return m_failed = true, 0;
        // GCC 14 sees that the bytes may be an empty array's one-byte buffer (a reader over an
        // empty tag body, inlined) and warns of a read past it; has(2) above rules that out.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_GCC("-Warray-bounds")
        const quint16 value = le::u16(m_bytes.constData() + m_pos);
        QT_WARNING_POP
        m_pos += 2;
        return value;
    }
    quint32 u32() {
        if (!has(4))
            return m_failed = true, 0;
        const quint32 value = le::u32(m_bytes.constData() + m_pos);
        m_pos += 4;
        return value;
    }
    // All or nothing: when fewer than `count` bytes are left, nothing is returned and the position
    // stays.
    QByteArray take(qsizetype count) {
        if (!has(count)) {
            m_failed = true;
            return {};
        }
        const QByteArray part = m_bytes.mid(m_pos, count);
        m_pos += count;
        return part;
    }
    QString string() {
        const qsizetype end = m_bytes.indexOf('\0', m_pos);
        if (end < 0) {
            m_failed = true;
            return {};
        }
        const QString text = QString::fromUtf8(m_bytes.constData() + m_pos, end - m_pos);
        m_pos = end + 1;
        return text;
    }
    // Bit fields, most significant bit first.
    quint32 bits(int count) {
        // m_bit counts the bits still unread in m_byte. For the byte B4 hex (10110100), bits(3)
        // gives 101 = 5 and then bits(5) gives 10100 = 20. With a count above 32 the first bits
        // are shifted out, which is fine for skipping.
        quint32 value = 0;
        for (int i = 0; i < count; ++i) {
            if (m_bit == 0) {
                if (!has(1)) {
                    m_failed = true;
                    return 0;
                }
                m_byte = quint8(m_bytes[m_pos++]);
                m_bit = 8;
            }
            --m_bit;
            value = (value << 1) | ((m_byte >> m_bit) & 1);
        }
        return value;
    }
    qint32 signedBits(int count) {
        const quint32 value = bits(count);
        // With 4 bits, 1011 has its sign bit set, so the upper 28 bits are filled with ones and
        // the result is -5. The count must stay below 32 for the shift; a width read from a 5-bit
        // field is at most 31.
        if (count > 0 && (value & (1u << (count - 1))))
            return qint32(value | ~((1u << count) - 1)); // extend the sign
        return qint32(value);
    }
    // Drops the unread bits of the current byte, so that the next bits() starts on a fresh one.
    void align() { m_bit = 0; }
    bool failed() const { return m_failed; }

private:
    // A reference, not a copy: the array must outlive the reader, so never pass a temporary.
    const QByteArray& m_bytes;
    qsizetype m_pos;
    quint8 m_byte = 0;
    int m_bit = 0;
    bool m_failed = false;
};

} // namespace

// Returns the actions read up to the end flag or up to the damage. `error` is written only when
// something is wrong, so the caller has to start with an empty string.
QList<Action> Movie::parseActions(const QByteArray& bytes, qsizetype offset, QString* error) {
    QList<Action> actions;
    ActionWalker walker(bytes, offset);
    while (walker.next()) {
        Action action;
        action.code = walker.code();
        action.payload = walker.payload().toByteArray();
        ByteReader payload(action.payload);
        if (action.code == ActionGetUrl) {
            action.url = payload.string();
            action.target = payload.string();
        } else if (action.code == ActionGotoFrame) {
            action.frame = payload.u16();
        }
        actions.append(action);
    }
    if (error && walker.cutShort())
        *error = QStringLiteral("action 0x%1 runs past its tag")
                     .arg(quint8(bytes[walker.nextOffset()]), 2, 16, QLatin1Char('0'));
    else if (error && !walker.endReached())
        *error = QStringLiteral("action list without end flag");
    return actions;
}

Movie Movie::parse(const QByteArray& file) {
    Movie movie;
    // The returned copy keeps the fields that were read before the failure, such as the version.
    const auto fail = [&movie](const QString& message) {
        movie.m_error = message;
        return movie;
    };
    const std::optional<Header> header = readHeader(file);
    if (!header)
        return fail(QStringLiteral("not a Flash movie: bad signature"));
    movie.m_signature = header->signature();
    movie.m_version = header->version;
    movie.m_declaredLength = header->declaredLength;

    // Flash movies are far below this; a larger length is a damaged header, not a file to unpack.
    constexpr quint32 MaxLength = 256 * 1024 * 1024;
    if (movie.m_declaredLength < quint32(HeaderSize) || movie.m_declaredLength > MaxLength)
        return fail(QStringLiteral("implausible length field: %1 bytes").arg(movie.m_declaredLength));
    QString unreadable;
    const QByteArray body = readBody(file, MaxLength - HeaderSize, &unreadable);
    if (!unreadable.isEmpty())
        return fail(QStringLiteral("compressed body does not unpack (%1)").arg(unreadable));
    // The declared length is that of the unpacked file with its header, so it is compared with the
    // unpacked body and not with file.size().
    const qsizetype length = HeaderSize + body.size();
    if (quint32(length) != movie.m_declaredLength)
        return fail(
            QStringLiteral("length field says %1 bytes, file has %2").arg(movie.m_declaredLength).arg(length));

    const std::optional<BodyOpening> opening = readBodyOpening(body);
    if (!opening)
        return fail(QStringLiteral("header cut short"));
    // Twips to whole pixels, rounding down: 11000 twips are 550 pixels, and so are 11010.
    movie.m_width = (opening->stage.xMax - opening->stage.xMin) / 20;
    movie.m_height = (opening->stage.yMax - opening->stage.yMin) / 20;
    movie.m_frameRate = opening->frameRate;
    movie.m_declaredFrameCount = opening->frameCount;

    // The size of the opening depends on its first byte. body[0] exists, because readBodyOpening()
    // has succeeded.
    TagWalker walker(body, bodyOpeningSize(quint8(body[0])));
    while (walker.next())
        movie.m_tags.append(Tag{walker.code(), walker.body().toByteArray()});
    // With fewer than two bytes left there is no tag code to name, so that case is left to the End
    // tag check below.
    if (walker.cutShort() && body.size() - walker.nextOffset() >= 2)
        return fail(QStringLiteral("tag %1 at byte %2 runs past the end of the file")
                        .arg(tagCodeOf(le::u16(body.constData() + walker.nextOffset())))
                        .arg(HeaderSize + walker.nextOffset())); // counted from the file's first byte
    if (!walker.endTagReached())
        return fail(QStringLiteral("no End tag"));
    // The loop ends at the End tag without listing it, so it is added here and tags() is complete.
    movie.m_tags.append(Tag{TagEnd, walker.body().toByteArray()});
    if (walker.nextOffset() != body.size())
        return fail(QStringLiteral("%1 bytes after the End tag").arg(body.size() - walker.nextOffset()));
    return movie;
}

// Counts the main timeline only: the frames of a sprite lie inside the body of its tag.
int Movie::shownFrameCount() const {
    int frames = 0;
    for (const Tag& tag : m_tags)
        frames += tag.code == TagShowFrame ? 1 : 0;
    return frames;
}

QList<int> Movie::tagCodes() const {
    QList<int> codes;
    for (const Tag& tag : m_tags)
        codes.append(tag.code);
    return codes;
}

// One list for each DoAction tag, not for each frame: a frame without actions adds nothing, so an
// index here is not a frame number. Errors inside a list are not reported.
QList<QList<Action>> Movie::frameActions() const {
    QList<QList<Action>> lists;
    for (const Tag& tag : m_tags) {
        if (tag.code == TagDoAction)
            lists.append(parseActions(tag.body, 0));
    }
    return lists;
}

namespace {

// Scale and skew are 16.16 fixed point, so 32768 means 0.5. A part whose flag is 0 keeps the
// default of Matrix, while the translation has no flag and is always read. The matrix starts and
// ends on a whole byte.
Matrix readMatrix(ByteReader& reader) {
    Matrix matrix;
    reader.align();
    if (reader.bits(1)) {
        const int n = int(reader.bits(5));
        matrix.scaleX = reader.signedBits(n) / 65536.0;
        matrix.scaleY = reader.signedBits(n) / 65536.0;
    }
    if (reader.bits(1)) {
        const int n = int(reader.bits(5));
        matrix.rotateSkew0 = reader.signedBits(n) / 65536.0;
        matrix.rotateSkew1 = reader.signedBits(n) / 65536.0;
    }
    const int n = int(reader.bits(5));
    matrix.translateX = reader.signedBits(n) / 20.0;
    matrix.translateY = reader.signedBits(n) / 20.0;
    reader.align();
    return matrix;
}

} // namespace

QList<Placement> Movie::placements() const {
    QList<Placement> placements;
    for (const Tag& tag : m_tags) {
        if (tag.code != TagPlaceObject2)
            continue;
        ByteReader reader(tag.body);
        Placement placement;
        const quint8 flags = reader.u8();
        placement.move = flags & PlaceMove;
        placement.depth = reader.u16();
        // The optional fields follow the depth in this fixed order, so each one present must be
        // read to reach the next. What comes after the matrix is ignored.
        if (flags & PlaceHasCharacter)
            placement.characterId = reader.u16();
        if (flags & PlaceHasMatrix) {
            placement.hasMatrix = true;
            placement.matrix = readMatrix(reader);
        }
        placements.append(placement);
    }
    return placements;
}

// Stops at the first shape it cannot read and returns the ones before it, because a style or
// record of unknown size hides where the next one begins.
QList<ShapeOutline> Movie::shapes(QString* error) const {
    QList<ShapeOutline> shapes;
    for (const Tag& tag : m_tags) {
        if (tag.code != TagDefineShape3)
            continue;
        ByteReader reader(tag.body);
        ShapeOutline shape;
        shape.id = reader.u16();
        const std::optional<Rect> bounds = readRect(QByteArrayView(tag.body).sliced(reader.pos()));
        if (bounds) {
            reader.take(rectSize(quint8(tag.body[reader.pos()])));
            // A QRect made from two points counts both edges, so bounds from 0 to 200 have right()
            // 200 but width() 201. Use the edges.
            shape.bounds = QRect(QPoint(bounds->xMin, bounds->yMin), QPoint(bounds->xMax, bounds->yMax));
        } else {
            // Asks for more than is left, which sets the reader's failed flag and ends this shape
            // in the record loop.
            reader.take(tag.body.size()); // the records cannot be read either
        }
        // A count of 255 or more is written as FF and a 16-bit number: FF 2C 01 is 300.
        const auto count = [&reader] {
            int n = reader.u8();
            return n == 0xff ? int(reader.u16()) : n;
        };
        shape.fillStyles = count();
        for (int i = 0; i < shape.fillStyles; ++i) {
            const int type = reader.u8();
            if (type == 0x00) {
                reader.take(4);
            } else if (type >= 0x40 && type <= 0x43) {
                reader.u16();
                readMatrix(reader);
            } else {
                if (error)
                    *error =
                        QStringLiteral("shape %1: fill style type 0x%2 not read").arg(shape.id).arg(type, 0, 16);
                return shapes;
            }
        }
        shape.lineStyles = count();
        // Two bytes of width and four of colour.
        for (int i = 0; i < shape.lineStyles; ++i)
            reader.take(6);
        const int fillBits = int(reader.bits(4));
        const int lineBits = int(reader.bits(4));
        int x = 0;
        int y = 0;
        for (;;) {
            if (reader.failed()) {
                if (error)
                    *error = QStringLiteral("shape %1: records run past the tag").arg(shape.id);
                return shapes;
            }
            if (reader.bits(1) == 0) {
                const quint32 flags = reader.bits(5);
                if (flags == 0)
                    break; // end of shape
                if (flags & 0x10) {
                    if (error)
                        *error = QStringLiteral("shape %1: new styles not read").arg(shape.id);
                    return shapes;
                }
                // A move is absolute, from the shape's origin, while the edges below add to the
                // pen position.
                if (flags & 0x01) {
                    const int n = int(reader.bits(5));
                    x = reader.signedBits(n);
                    y = reader.signedBits(n);
                    shape.contours.append({QPoint(x, y)});
                }
                // The style indexes are not kept, but their bits must be consumed to reach the
                // next record.
                if (flags & 0x02)
                    reader.bits(fillBits);
                if (flags & 0x04)
                    reader.bits(fillBits);
                if (flags & 0x08)
                    reader.bits(lineBits);
                continue;
            }
            const bool straight = reader.bits(1);
            // The 4-bit field holds the width less 2, so edges have 2 to 17 bits.
            const int n = int(reader.bits(4)) + 2;
            if (straight) {
                if (reader.bits(1)) {
                    x += reader.signedBits(n);
                    y += reader.signedBits(n);
                } else if (reader.bits(1)) {
                    y += reader.signedBits(n);
                } else {
                    x += reader.signedBits(n);
                }
            } else {
                // First the control point from the pen, then the anchor from the control point.
                // Control (10, 20) and anchor (30, -5) move the pen by (40, 15), and only that end
                // is recorded.
                x += reader.signedBits(n);
                y += reader.signedBits(n);
                x += reader.signedBits(n);
                y += reader.signedBits(n);
            }
            // Edges before any move start at the shape's origin.
            if (shape.contours.isEmpty())
                shape.contours.append({QPoint(0, 0)});
            shape.contours.last().append(QPoint(x, y));
        }
        shapes.append(shape);
    }
    return shapes;
}

QList<Button> Movie::buttons() const {
    QList<Button> buttons;
    for (const Tag& tag : m_tags) {
        if (tag.code != TagDefineButton2)
            continue;
        Button button;
        ByteReader reader(tag.body);
        button.id = reader.u16();
        reader.u8();  // menu flag
        reader.u16(); // the offset to the conditional actions, which are walked below
        // Character records: flags, id, depth, matrix, colour transform; a 0 byte ends them.
        for (;;) {
            const quint8 flags = reader.u8();
            if (flags == 0 || reader.failed())
                break;
            ++button.recordCount;
            button.stateFlags |= flags & 0x0f;
            reader.u16();
            reader.u16();
            readMatrix(reader);
            const bool hasAdd = reader.bits(1);
            const bool hasMult = reader.bits(1);
            const int cx = int(reader.bits(4));
            // Skips the colour terms, four for each kind present: a width of 9 with both kinds is
            // 72 bits. The value is of no use, so its overflow does not matter.
            reader.bits(cx * 4 * ((hasAdd ? 1 : 0) + (hasMult ? 1 : 0)));
            reader.align();
        }
        // Walks the whole tag body by itself, so it does not depend on where `reader` stopped.
        ButtonConditionWalker conditions(tag.body);
        while (conditions.next())
            button.actions.append({conditions.conditions(), parseActions(conditions.actions().toByteArray(), 0)});
        buttons.append(button);
    }
    return buttons;
}

} // namespace swf
