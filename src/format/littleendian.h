#pragma once

#include <QByteArray>
#include <QtEndian>

// The Flash format writes its numbers little-endian. Readers take them from raw bytes the caller
// has checked are there; writers append them.
namespace lancador::le {

inline quint16 u16(const char* at) {
    return qFromLittleEndian<quint16>(at);
}

inline quint32 u32(const char* at) {
    return qFromLittleEndian<quint32>(at);
}

inline void appendU16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

inline void appendU32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace lancador::le
