/*
 * Reads and writes action records, whose code alone decides whether a length and payload follow.
 */
#include "format/actions.h"

#include "format/codes.h"
#include "format/littleendian.h"

namespace lancador::swf {

bool ActionWalker::next() {
    if (m_end || m_cutShort || m_next >= m_data.size())
        return false;
    const int code = quint8(m_data[m_next]);
    if (code == ActionEnd) {
        m_end = true;
        // Steps over the End byte, so nextOffset() is the first byte after the list.
        m_next += 1;
        return false;
    }
    qsizetype at = m_next + 1;
    qsizetype length = 0;
    if (actionHasLength(code)) {
        if (m_data.size() - at < 2) {
            m_cutShort = true;
            return false;
        }
        length = le::u16(m_data.data() + at);
        at += 2;
        // Fields are set only after this check, so a cut record leaves code() and payload() on the
        // previous one, and m_next at its own start.
        if (length > m_data.size() - at) {
            m_cutShort = true;
            return false;
        }
    }
    m_code = code;
    m_payloadAt = at;
    m_length = length;
    // A record at 0 with a length of 2 has its payload at 3 and the next record at 5.
    m_next = at + length;
    return true;
}

void appendAction(QByteArray& out, std::uint8_t code, QByteArrayView payload) {
    out.append(char(code));
    if (!actionHasLength(code))
        return;
    le::appendU16(out, quint16(payload.size()));
    out.append(payload.data(), payload.size());
}

} // namespace lancador::swf
