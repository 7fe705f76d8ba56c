#pragma once

#include <QByteArray>
#include <QByteArrayView>

// A tag is a 16-bit word (the code in its upper ten bits, the length in its lower six), then,
// when those six bits are all set, the length as 32 bits; then the tag's own bytes. A timeline
// (the movie's, or a sprite's) is a run of tags that ends with an End tag.
namespace lancador::swf {

// The first 16-bit word of a tag's header: the tag's code, and its length or, when the length does
// not fit in six bits, LongTagLength, and the length follows as 32 bits.
inline constexpr int LongTagLength = 0x3f;
inline int tagCodeOf(quint16 word) {
    return word >> 6;
}
inline int shortTagLengthOf(quint16 word) {
    return word & LongTagLength;
}

// Walks the tags of one timeline held in memory, front to back.
//
//     TagWalker tags(body, firstTag);
//     while (tags.next())
//         look(tags.code(), tags.body());
class TagWalker {
public:
    explicit TagWalker(QByteArrayView data, qsizetype at = 0)
        : m_data(data)
        , m_next(at) {}

    // Moves to the next tag. False at the End tag, at the end of the data, and at a tag whose
    // header or bytes run past the data (cutShort() then tells).
    bool next();

    int code() const { return m_code; }
    QByteArrayView body() const { return m_data.sliced(m_bodyAt, m_length); }
    // Where the tag's own bytes start in the data, and how many there are.
    qsizetype bodyOffset() const { return m_bodyAt; }
    qsizetype length() const { return m_length; }
    // Where the next tag starts: after the End tag once the walk has stopped there.
    qsizetype nextOffset() const { return m_next; }

    bool endTagReached() const { return m_endTag; }
    bool cutShort() const { return m_cutShort; }

private:
    QByteArrayView m_data;
    qsizetype m_next = 0;
    qsizetype m_bodyAt = 0;
    qsizetype m_length = 0;
    int m_code = -1;
    bool m_endTag = false;
    bool m_cutShort = false;
};

// Appends a tag's header; the long form when the length needs it or `longForm` asks for it (some
// tags, bitmaps among them, are always written long by the authoring tools).
void appendTagHeader(QByteArray& out, int code, quint32 length, bool longForm = false);

// Appends a whole tag: its header, then its bytes.
void appendTag(QByteArray& out, int code, QByteArrayView body, bool longForm = false);

} // namespace lancador::swf
