/*
 * Steps through tag headers without copying the data, and writes tags in the same layout. A step
 * stores the code, body bounds and next offset only once the whole tag has proved to lie inside
 * the data, and a walk that has stopped stays stopped.
 */
#include "format/tags.h"

#include "format/codes.h"
#include "format/littleendian.h"

namespace lancador::swf {

bool TagWalker::next() {
    if (m_endTag || m_cutShort)
        return false;
    const qsizetype left = m_data.size() - m_next;
    if (left == 0)
        return false;
    if (left < 2) {
        m_cutShort = true;
        return false;
    }
    const quint16 word = le::u16(m_data.data() + m_next);
    qsizetype at = m_next + 2;
    qsizetype length = shortTagLengthOf(word);
    if (length == LongTagLength) {
        if (m_data.size() - at < 4) {
            m_cutShort = true;
            return false;
        }
        length = le::u32(m_data.data() + at);
        at += 4;
    }
    // A tag that ends exactly with the data passes. On failure the accessors still describe the
    // previous tag.
    if (length > m_data.size() - at) {
        m_cutShort = true;
        return false;
    }
    m_code = tagCodeOf(word);
    m_bodyAt = at;
    m_length = length;
    m_next = at + length;
    if (m_code == TagEnd) {
        m_endTag = true;
        return false;
    }
    return true;
}

void appendTagHeader(QByteArray& out, int code, quint32 length, bool longForm) {
    // 63 is the long form's marker, so the short form holds 0 to 62 bytes.
    if (!longForm && length < LongTagLength) {
        le::appendU16(out, quint16(code << 6 | int(length)));
        return;
    }
    le::appendU16(out, quint16(code << 6 | LongTagLength));
    le::appendU32(out, length);
}

void appendTag(QByteArray& out, int code, QByteArrayView body, bool longForm) {
    appendTagHeader(out, code, quint32(body.size()), longForm);
    out.append(body.data(), body.size());
}

} // namespace lancador::swf
