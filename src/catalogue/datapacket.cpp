#include "catalogue/datapacket.h"

#include "catalogue/packetdocumentreader.h"
#include "catalogue/packetscanner.h"

#include <utility>

namespace lancador {

namespace {

bool isUtf16(PacketEncoding encoding) {
    return encoding == PacketEncoding::Utf16LE || encoding == PacketEncoding::Utf16BE;
}

// The rows by the one-pass reader, when it takes the packet in the encoding chosen for it.
std::optional<RowTable> scanBytes(QByteArrayView bytes, const PacketTextEncoding& encoding) {
    if (!encoding.error.isEmpty() || isUtf16(encoding.encoding))
        return std::nullopt;
    return scanPacketText(bytes.sliced(encoding.byteOrderMark), encoding.encoding);
}

} // namespace

DataPacketResult readDataPacket(QByteArray bytes) {
    const PacketTextEncoding encoding = choosePacketEncoding(bytes);
    if (std::optional<RowTable> table = scanBytes(bytes, encoding)) {
        DataPacketResult result;
        result.table = std::move(table);
        return result;
    }
    return readPacketDocument(std::move(bytes), encoding);
}

std::optional<RowTable> scanDataPacket(QByteArrayView bytes) {
    return scanBytes(bytes, choosePacketEncoding(bytes));
}

DataPacketResult readDataPacketDocument(QByteArray bytes) {
    const PacketTextEncoding encoding = choosePacketEncoding(bytes);
    return readPacketDocument(std::move(bytes), encoding);
}

} // namespace lancador
