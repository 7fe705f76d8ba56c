#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace lancador {

// The memory the system can still hand out without swapping, in bytes, as Linux reports it in
// /proc/meminfo ("MemAvailable"); -1 where the system does not say.
qint64 availableMemoryBytes();

// The same, read from the text of /proc/meminfo.
qint64 availableMemoryFrom(const QByteArray& meminfo);

// The most room a stage page makes at once in the player's engine's memory before its players
// start (see makeRoom in stage.js): an eighth of what the system has to give at the program's
// start, at most eight players' worth (256 MiB), so that the engine's allocator, which traps when
// it fails, is never asked for memory the system may not have.
qint64 engineRoomBytes();

} // namespace lancador
