#include "catalogue/packettext.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace lancador {

namespace {

// The offset of the first byte that breaks strict UTF-8 (overlong forms, surrogates and values
// above U+10FFFF included), or -1 when the whole text is valid.
qsizetype firstInvalidUtf8(const char* text, qsizetype size) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + size;
    while (p < end) {
        // Plain ASCII, eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, p, 8);
            if (chunk & 0x8080808080808080ull)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return qsizetype(p - reinterpret_cast<const unsigned char*>(text));
        }
        if (end - p < length || p[1] < low || p[1] > high)
            return qsizetype(p - reinterpret_cast<const unsigned char*>(text));
        for (int i = 2; i < length; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return qsizetype(p - reinterpret_cast<const unsigned char*>(text));
        }
        p += length;
    }
    return -1;
}

// Converts the buffer in place: it grows by what the characters above 0x7F need, and is
// rewritten from its end, so no second copy of the file is made.
void windows1252ToUtf8(QByteArray& bytes) {
    const qsizetype size = bytes.size();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    // The bytes each character adds to the text when written as UTF-8.
    static const auto extraBytes = [] {
        std::array<unsigned char, 256> table{};
        for (int c = 0x80; c < 0x100; ++c)
            table[std::size_t(c)] = (c >= 0xA0 || kWindows1252High[c - 0x80] < 0x800) ? 1 : 2;
        return table;
    }();
    qsizetype firstHigh = -1;
    qsizetype extra = 0;
    for (qsizetype i = 0; i < size;) {
        if (size - i >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, in + i, 8);
            if ((chunk & 0x8080808080808080ull) == 0) {
                i += 8; // plain ASCII adds nothing
                continue;
            }
        }
        if (in[i] >= 0x80 && firstHigh < 0)
            firstHigh = i;
        extra += extraBytes[in[i++]];
    }
    if (extra == 0)
        return;
    bytes.resize(size + extra);
    auto* data = reinterpret_cast<unsigned char*>(bytes.data());
    qsizetype from = size, to = size + extra;
    while (from > firstHigh) {
        if (from - firstHigh >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, data + from - 8, 8);
            if ((chunk & 0x8080808080808080ull) == 0) {
                from -= 8;
                to -= 8;
                std::memmove(data + to, data + from, 8);
                continue;
            }
        }
        const unsigned char c = data[--from];
        if (c < 0x80) {
            data[--to] = c;
            continue;
        }
        const char16_t u = c <= 0x9F ? kWindows1252High[c - 0x80] : char16_t(c);
        if (u < 0x800) {
            data[--to] = static_cast<unsigned char>(0x80 | (u & 0x3F));
            data[--to] = static_cast<unsigned char>(0xC0 | (u >> 6));
        } else {
            data[--to] = static_cast<unsigned char>(0x80 | (u & 0x3F));
            data[--to] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            data[--to] = static_cast<unsigned char>(0xE0 | (u >> 12));
        }
    }
}

// The value of encoding="..." in an XML declaration at the start of the text, lower-cased;
// empty when there is no declaration or it names no encoding.
QByteArray declaredEncoding(QByteArrayView text) {
    if (!text.startsWith("<?xml"))
        return {};
    const QByteArray bytes = text.first(std::min<qsizetype>(text.size(), 1026)).toByteArray();
    const qsizetype close = bytes.indexOf("?>");
    if (close < 0 || close > 1024)
        return {};
    const QByteArray declaration = bytes.left(close);
    qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return {};
    at += 8;
    auto skipBlanks = [&] {
        while (at < declaration.size() && (declaration[at] == ' ' || declaration[at] == '\t' ||
                                           declaration[at] == '\r' || declaration[at] == '\n'))
            ++at;
    };
    skipBlanks();
    if (at >= declaration.size() || declaration[at] != '=')
        return {};
    ++at;
    skipBlanks();
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return {};
    const char quote = declaration[at++];
    const qsizetype end = declaration.indexOf(quote, at);
    if (end < 0)
        return {};
    return declaration.mid(at, end - at).trimmed().toLower();
}

bool isUtf8Name(const QByteArray& name) {
    return name == "utf-8" || name == "utf8";
}

bool isWindows1252Name(const QByteArray& name) {
    // Latin-1 and ASCII are read as Windows-1252, its superset as far as printable text goes.
    static const char* const names[] = {"windows-1252", "cp1252",     "x-cp1252", "iso-8859-1",
                                        "iso8859-1",    "iso_8859-1", "latin1",   "latin-1",
                                        "l1",           "us-ascii",   "ascii"};
    for (const char* candidate : names) {
        if (name == candidate)
            return true;
    }
    return false;
}
} // namespace

PacketTextEncoding choosePacketEncoding(QByteArrayView bytes) {
    PacketTextEncoding result;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        result.encoding = bytes.startsWith("\xFF\xFE") ? PacketEncoding::Utf16LE : PacketEncoding::Utf16BE;
        result.byteOrderMark = 2;
        return result;
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        result.byteOrderMark = 3;
    const QByteArrayView text = bytes.sliced(result.byteOrderMark);
    const QByteArray encoding = declaredEncoding(text);
    const bool declaredUtf8 = result.byteOrderMark > 0 || isUtf8Name(encoding);
    if (!encoding.isEmpty() && !declaredUtf8) {
        if (isWindows1252Name(encoding))
            result.encoding = PacketEncoding::Windows1252;
        else
            result.error =
                QStringLiteral("The file's encoding '%1' is not supported").arg(QString::fromLatin1(encoding));
        return result;
    }
    const qsizetype invalid = firstInvalidUtf8(text.data(), text.size());
    if (invalid < 0)
        return result;
    if (declaredUtf8)
        result.error = QStringLiteral("The file is declared as UTF-8 but holds a byte that is not UTF-8 at %1")
                           .arg(describeXmlPosition(text, invalid));
    else
        result.encoding = PacketEncoding::Windows1252;
    return result;
}

DecodedText decodePacketText(QByteArray bytes, const PacketTextEncoding& encoding) {
    DecodedText result;
    if (!encoding.error.isEmpty()) {
        result.error = encoding.error;
        return result;
    }
    switch (encoding.encoding) {
    case PacketEncoding::Utf16LE:
    case PacketEncoding::Utf16BE: {
        QStringDecoder decoder(encoding.encoding == PacketEncoding::Utf16LE ? QStringConverter::Utf16LE
                                                                            : QStringConverter::Utf16BE);
        const QString text = decoder(QByteArrayView(bytes).sliced(encoding.byteOrderMark));
        if (decoder.hasError()) {
            result.error = QStringLiteral("The file starts as UTF-16 but its text is not valid UTF-16");
            return result;
        }
        result.utf8 = text.toUtf8();
        return result;
    }
    case PacketEncoding::Utf8:
    case PacketEncoding::Windows1252:
        if (encoding.byteOrderMark > 0)
            bytes.remove(0, encoding.byteOrderMark);
        if (encoding.encoding == PacketEncoding::Windows1252)
            windows1252ToUtf8(bytes);
        result.utf8 = std::move(bytes);
        return result;
    }
    return result;
}

DecodedText decodeDataPacketText(QByteArray bytes) {
    const PacketTextEncoding encoding = choosePacketEncoding(bytes);
    return decodePacketText(std::move(bytes), encoding);
}

QString describeXmlPosition(QByteArrayView utf8, qsizetype offset) {
    offset = std::clamp<qsizetype>(offset, 0, utf8.size());
    qsizetype line = 1, column = 1;
    for (qsizetype i = 0; i < offset; ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column; // count characters, not the continuation bytes of one
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

} // namespace lancador
