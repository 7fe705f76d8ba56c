/*
 * Reads how much memory Linux reports as available and derives a capped budget from it.
 */
#include "movie/systemmemory.h"

#include <QFile>

#include <algorithm>

namespace lancador {

qint64 availableMemoryFrom(const QByteArray& meminfo) {
    for (const QByteArray& line : meminfo.split('\n')) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        // "MemAvailable:    2048 kB" becomes the fields 2048 and kB, hence 2097152 bytes.
        const QList<QByteArray> fields = line.mid(13).simplified().split(' ');
        bool ok = false;
        const qint64 amount = fields.value(0).toLongLong(&ok);
        if (!ok || amount < 0)
            return -1;
        return fields.value(1) == "kB" ? amount * 1024 : amount;
    }
    return -1;
}

qint64 availableMemoryBytes() {
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return -1;
    return availableMemoryFrom(meminfo.readAll());
}

qint64 engineRoomBytes() {
    // Measured at the first call and kept for the rest of the run. An unknown figure gives 128
    // MiB, 1 GiB available gives 128 MiB too, and from 2 GiB up the cap holds.
    static const qint64 room = [] {
        constexpr qint64 MostRoom = qint64(256) * 1024 * 1024;
        const qint64 available = availableMemoryBytes();
        return available < 0 ? MostRoom / 2 : std::min(MostRoom, available / 8);
    }();
    return room;
}

} // namespace lancador
