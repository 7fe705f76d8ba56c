#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <string_view>

namespace lancador {

class TextPool;

// The kinds of field a client data set's XML data packet declares, grouped by how a value is read.
enum class FieldKind {
    Text,     // string, string.uni, and memos (bin.hex with SUBTYPE Text or WideText)
    Integer,  // i1, i2, i4, i8, ui1, ui2, ui4
    Float,    // r8, with or without SUBTYPE Money
    Fixed,    // fixed (BCD), kept as written
    Boolean,  // TRUE / FALSE
    Date,     // 19960615
    Time,     // 01:05:03000 or 01:05:03
    DateTime, // 19950202T01:05:03000, 19950202T01:05:03, or 19950202 for a midnight
    Skipped,  // binary blobs and nested data sets: no value is kept
};

// The kind of a field from its fieldtype and SUBTYPE, as written in the field list.
FieldKind fieldKindOf(const QString& type, const QString& subtype);

// The text a typed value reads as (integers normalised, dates as dd/MM/yyyy, ...), or nothing when
// the value does not fit its type. Text and skipped fields have no typed value.
std::optional<QString> typedValueText(FieldKind kind, std::string_view text);

// Writes a signed 64-bit integer value in plain decimal form; false when the text is not one
// (unsigned 64-bit values and errors are left to typedValueText).
bool appendInteger(TextPool& pool, const char* text, std::size_t size);

} // namespace lancador
