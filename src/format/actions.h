#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

// An action record is a code of one byte; a code of 0x80 or more is followed by a 16-bit length
// and that many bytes of payload. A list of records (a frame's, a button condition's, a clip
// event's) ends with the End action, or where its bytes end.
namespace lancador::swf {

inline constexpr std::uint8_t FirstActionWithLength = 0x80;
inline bool actionHasLength(int code) {
    return code >= FirstActionWithLength;
}

// Walks a list of action records held in memory, front to back.
//
//     ActionWalker actions(bytes);
//     while (actions.next())
//         look(actions.code(), actions.payload());
class ActionWalker {
public:
    explicit ActionWalker(QByteArrayView data, qsizetype at = 0)
        : m_data(data)
        , m_next(at) {}

    // Moves to the next record. False at the End action, at the end of the data, and at a record
    // whose length or payload runs past the data (cutShort() then tells).
    bool next();

    int code() const { return m_code; }
    // The record's payload; empty for a code below 0x80.
    QByteArrayView payload() const { return m_data.sliced(m_payloadAt, m_length); }
    // Where the next record starts: the record cut short once the walk has stopped at one.
    qsizetype nextOffset() const { return m_next; }

    bool endReached() const { return m_end; }
    bool cutShort() const { return m_cutShort; }

private:
    QByteArrayView m_data;
    qsizetype m_next = 0;
    qsizetype m_payloadAt = 0;
    qsizetype m_length = 0;
    int m_code = -1;
    bool m_end = false;
    bool m_cutShort = false;
};

// Appends an action record: the code, and for a code of 0x80 or more the payload's length and the
// payload.
void appendAction(QByteArray& out, std::uint8_t code, QByteArrayView payload = {});

} // namespace lancador::swf
