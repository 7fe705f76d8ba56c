// Any bytes given to the data packet reader end in rows or in an error message, never a crash;
// and whenever the one-pass reader takes the bytes, it gives the rows the XML parser gives.
#include "catalogue/datapacket.h"

#include <cstddef>
#include <cstdint>

namespace {

bool sameRows(const lancador::RowTable& a, const lancador::RowTable& b) {
    if (a.fieldCount() != b.fieldCount() || a.rowCount() != b.rowCount())
        return false;
    for (int field = 0; field < a.fieldCount(); ++field) {
        const lancador::FieldDef& x = a.fields()[std::size_t(field)];
        const lancador::FieldDef& y = b.fields()[std::size_t(field)];
        if (x.name != y.name || x.typeName != y.typeName || x.subtype != y.subtype || x.width != y.width ||
            x.kind != y.kind)
            return false;
    }
    for (int row = 0; row < a.rowCount(); ++row) {
        for (int field = 0; field < a.fieldCount(); ++field) {
            if (a.isNull(row, field) != b.isNull(row, field) || a.text(row, field) != b.text(row, field))
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const lancador::DataPacketResult result = lancador::readDataPacket(bytes);
    if (result.table) {
        const lancador::RowTable& table = *result.table;
        std::size_t total = 0;
        for (int row = 0; row < table.rowCount(); ++row) {
            for (int field = 0; field < table.fieldCount(); ++field)
                total += std::size_t(table.text(row, field).size());
        }
        if (total > size * 2 + 64)
            __builtin_trap(); // the rows can never hold more text than the file
    } else {
        if (result.error.isEmpty())
            __builtin_trap(); // a failure always says why
        if (result.xmlErrorOffset) {
            // The fault is placed in the text decoded once; decoding the file again must place it
            // on the same line and column.
            const lancador::DecodedText decoded = lancador::decodeDataPacketText(bytes);
            if (result.xmlErrorPosition != lancador::describeXmlPosition(decoded.utf8, *result.xmlErrorOffset))
                __builtin_trap();
        }
    }
    if (const std::optional<lancador::RowTable> scanned = lancador::scanDataPacket(bytes)) {
        const lancador::DataPacketResult parsed = lancador::readDataPacketDocument(bytes);
        if (!parsed.table || !sameRows(*scanned, *parsed.table))
            __builtin_trap(); // the one-pass reader read a packet differently from the XML parser
    }
    return 0;
}
