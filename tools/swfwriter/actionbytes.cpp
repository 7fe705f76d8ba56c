/*
 * Builds ActionScript 2 action records in memory and compresses finished movies. The writing calls
 * append one record each to a shared buffer, through action(), and return the object, so calls
 * chain and the records keep the order of the calls; doActionBody() copies the buffer out with its
 * end flag. compressMovie stands apart: it takes a whole uncompressed movie, changes the first
 * letter of its header and packs what follows the header.
 */
#include "swfwriter/actionbytes.h"

#include "format/actions.h"
#include "format/header.h"
#include "format/littleendian.h"

#include <lzma.h>

#include <stdexcept>

namespace swf {

namespace {

namespace le = lancador::le;

// UTF-8 closed by a zero byte, which is how the player finds where one text ends and the next
// begins, as in getUrl.
QByteArray text(const QString& value) {
    return value.toUtf8() + '\0';
}

} // namespace

ActionBytes& ActionBytes::action(std::uint8_t code, const QByteArray& payload) {
    appendAction(m_bytes, code, payload);
    return *this;
}

ActionBytes& ActionBytes::constantPool(const QStringList& texts) {
    QByteArray payload;
    // The count comes first, then the texts in list order; that order gives the indexes
    // pushConstant takes, from 0.
    le::appendU16(payload, quint16(texts.size()));
    for (const QString& value : texts)
        payload.append(text(value));
    return action(ActionConstantPool, payload);
}

ActionBytes& ActionBytes::pushText(const QString& value) {
    return action(ActionPush, '\0' + text(value));
}

ActionBytes& ActionBytes::pushConstant(int index) {
    QByteArray payload;
    // The type byte tells how wide the index is: 255 is written as 8, 255, and 256 as 9, 0, 1, low
    // byte first.
    if (index < 256) {
        payload.append(char(8));
        payload.append(char(index));
    } else {
        payload.append(char(9));
        le::appendU16(payload, quint16(index));
    }
    return action(ActionPush, payload);
}

ActionBytes& ActionBytes::pushInteger(std::int32_t value) {
    QByteArray payload(1, char(7));
    le::appendU32(payload, quint32(value));
    return action(ActionPush, payload);
}

ActionBytes& ActionBytes::getUrl(const QString& url, const QString& target) {
    return action(ActionGetUrl, text(url) + text(target));
}

ActionBytes& ActionBytes::getUrl2(std::uint8_t flags) {
    return action(ActionGetUrl2, QByteArray(1, char(flags)));
}

QByteArray ActionBytes::doActionBody() const {
    return m_bytes + '\0';
}

QByteArray compressMovie(const QByteArray& plainMovie, char kind) {
    const QByteArray body = plainMovie.mid(HeaderSize);
    QByteArray file = plainMovie.left(HeaderSize);
    file[0] = kind;
    if (kind == 'C') {
        // qCompress writes the length first, then the zlib stream the player wants.
        return file + qCompress(body, 9).mid(4);
    }
    if (kind != 'Z')
        throw std::invalid_argument("compressMovie: kind must be 'C' or 'Z'");
    // LZMA in the "alone" format: five bytes of properties, eight of size, then the data. The
    // movie keeps the properties and the data, with the data's length before them.
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 0);
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK)
        throw std::runtime_error("compressMovie: no LZMA encoder");
    QByteArray alone(qsizetype(lzma_stream_buffer_bound(std::size_t(body.size()))) + 64, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<const std::uint8_t*>(body.constData());
    stream.avail_in = std::size_t(body.size());
    stream.next_out = reinterpret_cast<std::uint8_t*>(alone.data());
    stream.avail_out = std::size_t(alone.size());
    const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    const std::size_t written = std::size_t(alone.size()) - stream.avail_out;
    lzma_end(&stream);
    // All the input was given with LZMA_FINISH, so any result but LZMA_STREAM_END means the stream
    // is incomplete. The encoder is already freed here, so throwing leaks nothing.
    if (result != LZMA_STREAM_END)
        throw std::runtime_error("compressMovie: LZMA failed");
    alone.truncate(qsizetype(written));
    // 13 is the properties plus the size field: 113 bytes from the encoder give a stored length of
    // 100.
    le::appendU32(file, quint32(alone.size() - 13));
    return file + alone.left(5) + alone.mid(13);
}

} // namespace swf
