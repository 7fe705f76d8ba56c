#include "format/moviestream.h"

#include <QIODevice>

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace lancador {

namespace {

// Bytes read from the file, and produced by the decompressor, at a time; a small file gets a
// buffer of its own size.
constexpr qint64 kChunk = 64 * 1024;
constexpr qint64 kSmallestChunk = 1024;

qint64 chunkFor(const QIODevice& device) {
    if (device.isSequential())
        return kChunk;
    return std::clamp(device.size() - device.pos(), kSmallestChunk, kChunk);
}
// The most memory the LZMA decoder may take: a movie's coder asks for a few megabytes, a broken
// header could ask for gigabytes.
constexpr std::uint64_t kLzmaMemoryLimit = 256u * 1024 * 1024;

} // namespace

// Decompresses the file's bytes into a caller's buffer.
class MovieDecoder {
public:
    using Status = MovieStream::Status;

    virtual ~MovieDecoder() = default;
    // Writes up to `room` bytes at out; how many, or -1 when no more come (status says why).
    virtual qint64 produce(char* out, qint64 room, Status& status, QString& detail) = 0;

protected:
    explicit MovieDecoder(QIODevice& device)
        : m_device(device)
        , m_input(chunkFor(device), Qt::Uninitialized) {}

    // Reads more of the file into the input buffer: how many bytes, 0 at its end, -1 on an error.
    qint64 readInput(Status& status) {
        const qint64 n = m_device.read(m_input.data(), m_input.size());
        if (n < 0)
            status = Status::ReadError;
        return n;
    }

    QIODevice& m_device;
    QByteArray m_input;
};

namespace {

// A "CWS" body: one zlib stream. Bytes after the stream's end are not part of the movie.
class ZlibDecoder final : public MovieDecoder {
public:
    explicit ZlibDecoder(QIODevice& device)
        : MovieDecoder(device) {
        m_ready = inflateInit(&m_stream) == Z_OK;
    }
    ~ZlibDecoder() override {
        if (m_ready)
            inflateEnd(&m_stream);
    }

    qint64 produce(char* out, qint64 room, Status& status, QString& detail) override {
        if (!m_ready) {
            status = Status::Corrupt;
            detail = QStringLiteral("zlib não iniciou");
            return -1;
        }
        if (m_finished) {
            status = Status::End;
            return -1;
        }
        m_stream.next_out = reinterpret_cast<Bytef*>(out);
        m_stream.avail_out = uInt(room);
        for (;;) {
            if (m_stream.avail_in == 0 && !m_inputEnded) {
                const qint64 n = readInput(status);
                if (n < 0)
                    return -1;
                m_inputEnded = n == 0;
                m_stream.next_in = reinterpret_cast<Bytef*>(m_input.data());
                m_stream.avail_in = uInt(n);
            }
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            const qint64 produced = room - qint64(m_stream.avail_out);
            if (result == Z_STREAM_END) {
                m_finished = true;
                if (produced > 0)
                    return produced;
                status = Status::End;
                return -1;
            }
            if (result != Z_OK && result != Z_BUF_ERROR) {
                status = Status::Corrupt;
                detail = QString::fromLatin1(m_stream.msg ? m_stream.msg : zError(result));
                return -1;
            }
            if (produced > 0)
                return produced;
            if (m_stream.avail_in == 0 && m_inputEnded) {
                status = Status::CutShort;
                return -1;
            }
        }
    }

private:
    z_stream m_stream{};
    bool m_ready = false;
    bool m_inputEnded = false;
    bool m_finished = false;
};

// A "ZWS" body: the compressed length (4 bytes, not needed), the LZMA coder's five bytes of
// properties, then the LZMA data of the body, whose size the movie's header gives. It is read as
// the "lzma alone" format, whose header is those properties and the decompressed size.
class LzmaDecoder final : public MovieDecoder {
public:
    LzmaDecoder(QIODevice& device, quint64 bodyLength)
        : MovieDecoder(device)
        , m_bodyLength(bodyLength) {}
    ~LzmaDecoder() override { lzma_end(&m_stream); }

    qint64 produce(char* out, qint64 room, Status& status, QString& detail) override {
        if (m_finished) {
            status = Status::End;
            return -1;
        }
        if (!m_started && !start(status, detail))
            return -1;
        m_stream.next_out = reinterpret_cast<std::uint8_t*>(out);
        m_stream.avail_out = std::size_t(room);
        for (;;) {
            if (m_stream.avail_in == 0 && !m_inputEnded) {
                const qint64 n = readInput(status);
                if (n < 0)
                    return -1;
                m_inputEnded = n == 0;
                m_stream.next_in = reinterpret_cast<const std::uint8_t*>(m_input.constData());
                m_stream.avail_in = std::size_t(n);
            }
            const lzma_ret result = lzma_code(&m_stream, m_inputEnded ? LZMA_FINISH : LZMA_RUN);
            const qint64 produced = room - qint64(m_stream.avail_out);
            // The decoder stops at the size it was given, the body's, and then finds the data
            // going on: data longer than the header declares. The player reads the declared length
            // and no further, so the body is whole.
            if (result == LZMA_DATA_ERROR && m_stream.total_out == m_bodyLength)
                return finish(produced, status);
            if (result == LZMA_STREAM_END)
                return finish(produced, status);
            if (result != LZMA_OK) {
                if (result == LZMA_BUF_ERROR && m_inputEnded) {
                    status = Status::CutShort;
                    return -1;
                }
                status = Status::Corrupt;
                detail = describe(result);
                return -1;
            }
            if (produced > 0)
                return produced;
            if (m_stream.avail_in == 0 && m_inputEnded) {
                status = Status::CutShort;
                return -1;
            }
        }
    }

private:
    // The last bytes of the body: what this call produced, or the end when it produced none.
    qint64 finish(qint64 produced, Status& status) {
        m_finished = true;
        if (produced > 0)
            return produced;
        status = Status::End;
        return -1;
    }

    bool start(Status& status, QString& detail) {
        m_started = true;
        char head[9];
        const qint64 n = m_device.read(head, sizeof head);
        if (n < 0) {
            status = Status::ReadError;
            return false;
        }
        if (n < qint64(sizeof head)) {
            status = Status::CutShort;
            return false;
        }
        // The lzma alone header: properties, then the decompressed size, 64 bits little-endian.
        std::uint8_t alone[13];
        std::memcpy(alone, head + 4, 5);
        for (int i = 0; i < 8; ++i)
            alone[5 + i] = std::uint8_t(m_bodyLength >> (8 * i));
        if (const lzma_ret result = lzma_alone_decoder(&m_stream, kLzmaMemoryLimit); result != LZMA_OK) {
            status = Status::Corrupt;
            detail = describe(result);
            return false;
        }
        // The decoder takes input only while it has room for output: the header goes in front of
        // the first bytes of data, in the input buffer.
        m_first = QByteArray(reinterpret_cast<const char*>(alone), sizeof alone) + m_device.read(kChunk);
        m_stream.next_in = reinterpret_cast<const std::uint8_t*>(m_first.constData());
        m_stream.avail_in = std::size_t(m_first.size());
        return true;
    }

    static QString describe(lzma_ret result) {
        switch (result) {
        case LZMA_MEMLIMIT_ERROR:
        case LZMA_MEM_ERROR:
            return QStringLiteral("o decodificador pede memória demais");
        case LZMA_OPTIONS_ERROR:
        case LZMA_FORMAT_ERROR:
            return QStringLiteral("propriedades do LZMA inválidas");
        default:
            return QStringLiteral("dados LZMA corrompidos");
        }
    }

    lzma_stream m_stream = LZMA_STREAM_INIT;
    QByteArray m_first; // the lzma alone header and the first bytes of data
    quint64 m_bodyLength;
    bool m_started = false;
    bool m_inputEnded = false;
    bool m_finished = false;
};

} // namespace

MovieStream::MovieStream(QIODevice& device, Compression compression, quint64 bodyLength)
    : m_device(device)
    , m_window(compression == Compression::None ? chunkFor(device) : kChunk, Qt::Uninitialized) {
    if (compression == Compression::Zlib)
        m_decoder = std::make_unique<ZlibDecoder>(device);
    else if (compression == Compression::Lzma)
        m_decoder = std::make_unique<LzmaDecoder>(device, bodyLength);
}

MovieStream::~MovieStream() = default;

bool MovieStream::refill() {
    if (m_status != Status::Ok)
        return false;
    m_windowStart = 0;
    m_windowEnd = 0;
    qint64 n = 0;
    if (m_decoder) {
        n = m_decoder->produce(m_window.data(), m_window.size(), m_status, m_detail);
    } else {
        n = m_device.read(m_window.data(), m_window.size());
        if (n < 0)
            m_status = Status::ReadError;
        else if (n == 0)
            m_status = Status::End;
    }
    if (n <= 0)
        return false;
    m_windowEnd = n;
    return true;
}

bool MovieStream::read(char* out, qint64 n) {
    while (n > 0) {
        if (m_windowStart == m_windowEnd && !refill())
            return false;
        const qint64 take = std::min(n, m_windowEnd - m_windowStart);
        std::memcpy(out, m_window.constData() + m_windowStart, std::size_t(take));
        m_windowStart += take;
        m_position += quint64(take);
        out += take;
        n -= take;
    }
    return true;
}

bool MovieStream::skip(quint64 n) {
    const quint64 held = quint64(m_windowEnd - m_windowStart);
    if (n <= held) {
        m_windowStart += qint64(n);
        m_position += n;
        return true;
    }
    m_position += held;
    n -= held;
    m_windowStart = m_windowEnd = 0;
    if (!m_decoder && m_status == Status::Ok && !m_device.isSequential()) {
        // An uncompressed body: a seek past what is not needed, as far as the file goes.
        const quint64 left = quint64(std::max<qint64>(0, m_device.size() - m_device.pos()));
        const quint64 step = std::min(n, left);
        if (!m_device.seek(m_device.pos() + qint64(step))) {
            m_status = Status::ReadError;
            return false;
        }
        m_position += step;
        if (step < n) {
            m_status = Status::End;
            return false;
        }
        return true;
    }
    while (n > 0) {
        if (!refill())
            return false;
        const quint64 take = std::min(n, quint64(m_windowEnd));
        m_windowStart = qint64(take);
        m_position += take;
        n -= take;
    }
    return true;
}

void MovieStream::drain(quint64 limit) {
    skip(limit);
}

} // namespace lancador
