#include "format/buttonconditions.h"

#include "format/littleendian.h"

namespace lancador::swf {

namespace {

// The offset to the first condition record is written after the button's id and flags.
constexpr qsizetype FirstOffsetAt = 3;
// A record's head: the offset to the next record, and the conditions.
constexpr qsizetype RecordHead = 4;

} // namespace

ButtonConditionWalker::ButtonConditionWalker(QByteArrayView tag)
    : m_tag(tag) {
    if (tag.size() >= FirstOffsetAt + 2) {
        const qsizetype first = le::u16(tag.data() + FirstOffsetAt);
        m_record = first ? FirstOffsetAt + first : 0;
    }
}

bool ButtonConditionWalker::next() {
    if (m_record == 0 || m_cutShort)
        return false;
    const qsizetype at = m_record;
    if (m_tag.size() - at < RecordHead) {
        m_cutShort = true;
        return false;
    }
    const qsizetype toNext = le::u16(m_tag.data() + at);
    if (toNext != 0 && (toNext < RecordHead || toNext > m_tag.size() - at)) {
        m_cutShort = true;
        return false;
    }
    m_conditions = le::u16(m_tag.data() + at + 2);
    m_actionsAt = at + RecordHead;
    m_actionsLength = (toNext ? at + toNext : m_tag.size()) - m_actionsAt;
    m_record = toNext ? at + toNext : 0;
    return true;
}

} // namespace lancador::swf
