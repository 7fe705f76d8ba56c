#include "swfwriter/actionbytes.h"

#include <lzma.h>

#include <stdexcept>

namespace swf {

namespace {

void putU16(QByteArray& out, quint32 value) {
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

void putU32(QByteArray& out, quint32 value) {
    putU16(out, value & 0xffff);
    putU16(out, value >> 16);
}

QByteArray text(const QString& value) {
    return value.toUtf8() + '\0';
}

} // namespace

ActionBytes& ActionBytes::action(std::uint8_t code, const QByteArray& payload) {
    m_bytes.append(char(code));
    if (code >= 0x80) {
        putU16(m_bytes, quint32(payload.size()));
        m_bytes.append(payload);
    }
    return *this;
}

ActionBytes& ActionBytes::constantPool(const QStringList& texts) {
    QByteArray payload;
    putU16(payload, quint32(texts.size()));
    for (const QString& value : texts)
        payload.append(text(value));
    return action(0x88, payload);
}

ActionBytes& ActionBytes::pushText(const QString& value) {
    return action(0x96, '\0' + text(value));
}

ActionBytes& ActionBytes::pushConstant(int index) {
    QByteArray payload;
    if (index < 256) {
        payload.append(char(8));
        payload.append(char(index));
    } else {
        payload.append(char(9));
        putU16(payload, quint32(index));
    }
    return action(0x96, payload);
}

ActionBytes& ActionBytes::pushInteger(std::int32_t value) {
    QByteArray payload(1, char(7));
    putU32(payload, quint32(value));
    return action(0x96, payload);
}

ActionBytes& ActionBytes::getUrl(const QString& url, const QString& target) {
    return action(0x83, text(url) + text(target));
}

ActionBytes& ActionBytes::getUrl2(std::uint8_t flags) {
    return action(0x9A, QByteArray(1, char(flags)));
}

QByteArray ActionBytes::doActionBody() const {
    return m_bytes + '\0';
}

QByteArray compressMovie(const QByteArray& plainMovie, char kind) {
    const QByteArray body = plainMovie.mid(8);
    QByteArray file = plainMovie.left(8);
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
    if (result != LZMA_STREAM_END)
        throw std::runtime_error("compressMovie: LZMA failed");
    alone.truncate(qsizetype(written));
    putU32(file, quint32(alone.size() - 13));
    return file + alone.left(5) + alone.mid(13);
}

} // namespace swf
