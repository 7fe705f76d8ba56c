// Any bytes given to the movie reader end in a reading or in a finding that says why the movie
// cannot be read, never a crash, a hang or memory that grows with what the header declares.
#include "swfscan/moviescan.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const lancador::MovieScan scan = lancador::scanMovie(buffer);
    const bool movieSignature =
        size >= 3 &&
        (std::memcmp(data, "FWS", 3) == 0 || std::memcmp(data, "CWS", 3) == 0 || std::memcmp(data, "ZWS", 3) == 0);
    if (scan.readable() && (!movieSignature || scan.compression != char(data[0])))
        __builtin_trap(); // only a movie can be read
    for (const QString& url : scan.loads) {
        if (url.isEmpty())
            __builtin_trap(); // only texts are loads
    }
    if (scan.readable() && data[0] == 'F') {
        // An uncompressed movie that reads holds all the bytes its header declares; the rest are extra.
        const std::uint64_t declared = std::uint64_t(data[4]) | std::uint64_t(data[5]) << 8 |
                                       std::uint64_t(data[6]) << 16 | std::uint64_t(data[7]) << 24;
        if (declared > size || scan.extraBytes != size - declared)
            __builtin_trap();
    }
    return 0;
}
