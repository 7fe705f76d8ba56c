// Any filter text is parsed into an expression or refused with a message, never a crash or hang.
#include "catalogue/datapacket.h"
#include "catalogue/filterexpression.h"

#include <cstddef>
#include <cstdint>

namespace {

// Built on the first call and shared by later inputs, so the packet is parsed once per process; it
// is const because a run must not affect the next.
const lancador::RowTable& sampleTable() {
    static const lancador::RowTable table = [] {
        // The fields cover text, integer and real types, and the later rows omit attributes or
        // leave one empty, so filters also meet missing values.
        const QByteArray packet =
            "<DATAPACKET><METADATA><FIELDS>"
            "<FIELD attrname=\"serie\" fieldtype=\"string\" WIDTH=\"2\"/>"
            "<FIELD attrname=\"disciplina\" fieldtype=\"string\" WIDTH=\"20\"/>"
            "<FIELD attrname=\"tipo\" fieldtype=\"string\" WIDTH=\"10\"/>"
            "<FIELD attrname=\"cod_disp\" fieldtype=\"i4\"/>"
            "<FIELD attrname=\"preco\" fieldtype=\"r8\"/>"
            "</FIELDS></METADATA><ROWDATA>"
            "<ROW serie=\"1A\" disciplina=\"Geografia\" tipo=\"lumarend\" cod_disp=\"1\" preco=\"1.5\"/>"
            "<ROW serie=\"1A\" disciplina=\"Hist&#xF3;ria\" tipo=\"quiz\" cod_disp=\"-2\"/>"
            "<ROW serie=\"2A\" disciplina=\"\"/>"
            "</ROWDATA></DATAPACKET>";
        // The table is taken without a check, so the packet above must stay readable.
        return std::move(*lancador::readDataPacket(packet).table);
    }();
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The explicit size lets zero bytes through, and fromUtf8() replaces invalid sequences, so any
    // input becomes text.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const lancador::RowTable& table = sampleTable();
    const lancador::FilterParseResult parsed = lancador::parseFilter(text, table);
    if (parsed.expression) {
        // The answers are dropped: evaluation only has to finish.
        for (int row = 0; row < table.rowCount(); ++row)
            (void)parsed.expression->matches(table, row);
    } else if (parsed.error.isEmpty()) {
        __builtin_trap(); // a refusal always says why
    }
    return 0;
}
