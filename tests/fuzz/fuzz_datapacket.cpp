// Any bytes given to the data packet reader end in rows or in an error message, never a crash.
#include "catalogue/datapacket.h"

#include <cstddef>
#include <cstdint>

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
            const lancador::DecodedText decoded = lancador::decodeDataPacketText(bytes);
            (void)lancador::describeXmlPosition(decoded.utf8, *result.xmlErrorOffset);
        }
    }
    return 0;
}
