/*
 * Turns the raw bytes of a packet into UTF-8 and translates a position in that UTF-8 back to a
 * line and column of the bytes. The encoding is settled first, from the byte order mark, then the
 * XML declaration, then a validity check, and the result is handed to the decoder and to the
 * position finder, which must both get the same bytes it was made from. Nothing is kept between
 * calls, and failures travel as text in the error members. The position finder never sees the
 * decoded text: it replays how many UTF-8 bytes each source character became, so its lengths have
 * to agree with what the decoder writes.
 */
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
    // Unsigned, because where char is signed a byte such as 0xC3 would be negative and fail every
    // range test below.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + size;
    while (p < end) {
        // Plain ASCII, eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t chunk;
            // Copied rather than read through a cast pointer, since p may stand at an address not
            // aligned for eight bytes.
            std::memcpy(&chunk, p, 8);
            // The mask holds the top bit of each byte, so the test does not depend on the
            // machine's byte order. When it hits, the code below steps over one character and the
            // outer loop tries a chunk again.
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
        // Limits for the second byte; the lead bytes E0, ED, F0 and F4 narrow them. E0 9F BF, for
        // example, would spell U+07FF, which fits in two bytes, so after E0 the second byte must
        // be at least A0. ED stops at 9F to keep out the surrogates, and F4 at 8F to stay within
        // U+10FFFF.
        unsigned char low = 0x80, high = 0xBF;
        // C0 and C1 could only start overlong forms of ASCII. They end in the last branch, with
        // stray continuation bytes and everything from F5 up.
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
        // The length is tested first, so that p[1] and later bytes are read only when they lie
        // inside the text. A sequence cut short or broken is reported at its lead byte, not at the
        // byte that breaks it.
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

// The bytes a Windows-1252 character takes in UTF-8.
int windows1252Utf8Length(unsigned char c) {
    if (c < 0x80)
        return 1;
    // Two bytes of UTF-8 reach up to U+07FF. So 0x83 (U+0192) and 0xE9 (U+00E9) take two, while
    // 0x80 (U+20AC) takes three.
    return (c >= 0xA0 || kWindows1252High[c - 0x80] < 0x800) ? 2 : 3;
}

// Windows-1252 text as UTF-8, in a buffer of its own: sized first by what the characters above
// 0x7F need, then written in one pass.
QByteArray windows1252ToUtf8(QByteArrayView text) {
    const qsizetype size = text.size();
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    qsizetype utf8Size = 0;
    for (qsizetype i = 0; i < size;) {
        if (size - i >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, in + i, 8);
            if ((chunk & 0x8080808080808080ull) == 0) {
                i += 8; // plain ASCII, a byte each
                utf8Size += 8;
                continue;
            }
        }
        utf8Size += windows1252Utf8Length(in[i++]);
    }
    // A character above 0x7F takes at least two bytes, so equal sizes mean the text is all ASCII
    // and can be copied as it stands.
    if (utf8Size == size)
        return text.toByteArray();
    // Left unfilled because the second pass writes exactly utf8Size bytes. That holds while the
    // branches below write as many bytes per character as windows1252Utf8Length counted; a
    // mismatch would run past the buffer or leave garbage at its end.
    QByteArray utf8(utf8Size, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(utf8.data());
    for (qsizetype i = 0; i < size;) {
        if (size - i >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, in + i, 8);
            if ((chunk & 0x8080808080808080ull) == 0) {
                std::memcpy(out, in + i, 8);
                out += 8;
                i += 8;
                continue;
            }
        }
        const unsigned char c = in[i++];
        if (c < 0x80) {
            *out++ = c;
            continue;
        }
        // From 0xA0 up the code page and Unicode agree, so the byte is the character. Worked
        // through: 0xE9 becomes C3 A9, and 0x80 becomes U+20AC and then E2 82 AC.
        const char16_t u = c <= 0x9F ? kWindows1252High[c - 0x80] : char16_t(c);
        if (u < 0x800) {
            *out++ = static_cast<unsigned char>(0xC0 | (u >> 6));
            *out++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        } else {
            *out++ = static_cast<unsigned char>(0xE0 | (u >> 12));
            *out++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        }
    }
    return utf8;
}

// "line L, column C" after the characters counted so far.
QString linePosition(qsizetype line, qsizetype column) {
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

// The value of encoding="..." in an XML declaration at the start of the text, lower-cased;
// empty when there is no declaration or it names no encoding.
QByteArray declaredEncoding(QByteArrayView text) {
    // The declaration has to start at the first byte, so the caller passes the text with its byte
    // order mark already cut off.
    if (!text.startsWith("<?xml"))
        return {};
    // 1026 is 1024 plus the two bytes of "?>", so a declaration whose end mark starts at offset
    // 1024 is still found. The limit also keeps the copy small for a large packet.
    const QByteArray bytes = text.first(std::min<qsizetype>(text.size(), 1026)).toByteArray();
    const qsizetype close = bytes.indexOf("?>");
    if (close < 0 || close > 1024)
        return {};
    const QByteArray declaration = bytes.left(close);
    qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return {};
    at += 8;
    // Stops at the end of the declaration, so each use is followed by a check of at before the
    // next byte is read.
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
    // The value ends at the same kind of quote that opened it; the other kind may stand inside.
    const char quote = declaration[at++];
    const qsizetype end = declaration.indexOf(quote, at);
    if (end < 0)
        return {};
    return declaration.mid(at, end - at).trimmed().toLower();
}

// Compares exactly, as the next function does, and relies on declaredEncoding having trimmed and
// lower-cased the name.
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
    // UTF-16 is accepted on its mark alone; faults in the text come to light when decodePacketText
    // converts it.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        result.encoding = bytes.startsWith("\xFF\xFE") ? PacketEncoding::Utf16LE : PacketEncoding::Utf16BE;
        result.byteOrderMark = 2;
        return result;
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        result.byteOrderMark = 3;
    // From here on offsets count from after the mark, which is also how the decoder and the
    // position functions count.
    const QByteArrayView text = bytes.sliced(result.byteOrderMark);
    const QByteArray encoding = declaredEncoding(text);
    // The UTF-8 mark outranks the declaration: a marked file that names windows-1252 is still
    // checked and read as UTF-8.
    const bool declaredUtf8 = result.byteOrderMark > 0 || isUtf8Name(encoding);
    // A declared Windows-1252 file needs no check of its bytes, since the table gives each of the
    // 256 values a character.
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
    // Invalid bytes are an error where UTF-8 was promised by mark or declaration; without such a
    // promise they are what selects Windows-1252.
    if (declaredUtf8)
        result.error = QStringLiteral("The file is declared as UTF-8 but holds a byte that is not UTF-8 at %1")
                           .arg(describeXmlPosition(text, invalid));
    else
        result.encoding = PacketEncoding::Windows1252;
    return result;
}

DecodedText decodePacketText(QByteArrayView bytes, const PacketTextEncoding& encoding) {
    DecodedText result;
    if (!encoding.error.isEmpty()) {
        result.error = encoding.error;
        return result;
    }
    // Needs encoding to be the one chosen for these very bytes: a mark length longer than the
    // bytes would make the slice invalid.
    const QByteArrayView text = bytes.sliced(encoding.byteOrderMark);
    switch (encoding.encoding) {
    case PacketEncoding::Utf16LE:
    case PacketEncoding::Utf16BE: {
        QStringDecoder decoder(encoding.encoding == PacketEncoding::Utf16LE ? QStringConverter::Utf16LE
                                                                            : QStringConverter::Utf16BE);
        // The decoder does its work when its result is turned into a QString, so the type is
        // spelled out here; with auto, hasError would be asked before anything was decoded.
        const QString decoded = decoder(text);
        if (decoder.hasError()) {
            result.error = QStringLiteral("The file starts as UTF-16 but its text is not valid UTF-16");
            return result;
        }
        result.utf8 = decoded.toUtf8();
        return result;
    }
    case PacketEncoding::Windows1252:
        result.utf8 = windows1252ToUtf8(text);
        return result;
    case PacketEncoding::Utf8:
        result.utf8 = text.toByteArray();
        return result;
    }
    return result;
}

DecodedText decodeDataPacketText(QByteArrayView bytes) {
    return decodePacketText(bytes, choosePacketEncoding(bytes));
}

QString describePacketPosition(QByteArrayView bytes, const PacketTextEncoding& encoding, qsizetype utf8Offset) {
    const QByteArrayView text = bytes.sliced(encoding.byteOrderMark);
    qsizetype line = 1, column = 1;
    qsizetype at = 0; // where the next character starts in the UTF-8 text
    // Advances by one source character: the position moves by a line or a column, while at moves
    // by the bytes that character takes in the UTF-8 text.
    const auto count = [&](bool lineBreak, int utf8Length) {
        if (lineBreak) {
            ++line;
            column = 1;
        } else {
            ++column;
        }
        at += utf8Length;
    };
    switch (encoding.encoding) {
    case PacketEncoding::Utf8:
        return describeXmlPosition(text, utf8Offset);
    case PacketEncoding::Windows1252:
        for (qsizetype i = 0; i < text.size() && at < utf8Offset; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            count(c == '\n', windows1252Utf8Length(c));
        }
        break;
    case PacketEncoding::Utf16LE:
    case PacketEncoding::Utf16BE: {
        const bool little = encoding.encoding == PacketEncoding::Utf16LE;
        const auto unitAt = [&](qsizetype i) {
            const auto first = static_cast<unsigned char>(text[i]),
                       second = static_cast<unsigned char>(text[i + 1]);
            return little ? char16_t(first | second << 8) : char16_t(first << 8 | second);
        };
        qsizetype i = 0;
        // The decoder drops a byte order mark at the start of the text, as the one before it.
        if (text.size() >= 2 && unitAt(0) == 0xFEFF)
            i = 2;
        // Asks for both bytes of a unit, so an odd byte at the end is not read as half of one.
        for (; i + 1 < text.size() && at < utf8Offset; i += 2) {
            const char16_t unit = unitAt(i);
            // A full pair is one character: one column and four UTF-8 bytes. The extra step of two
            // bytes here joins the loop's own to pass both units.
            if (QChar::isHighSurrogate(unit) && i + 3 < text.size() && QChar::isLowSurrogate(unitAt(i + 2))) {
                count(false, 4);
                i += 2;
            } else if (QChar::isSurrogate(unit)) {
                count(false, 1); // half of a pair alone: QString::toUtf8 writes it as "?"
            } else {
                count(unit == u'\n', unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3);
            }
        }
        break;
    }
    }
    return linePosition(line, column);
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
    return linePosition(line, column);
}

} // namespace lancador
