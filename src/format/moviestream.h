#pragma once

#include "format/header.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;

namespace lancador {

class MovieDecoder;

// The body of a Flash movie file (everything after its eight-byte header) as it is read: plain,
// or decompressed on the way (zlib for "CWS" movies, LZMA for "ZWS" ones). Only a small window of
// the body is held at a time, whatever the movie's size, and a part that is skipped over is never
// kept: an uncompressed movie's skipped parts are not even read.
class MovieStream {
public:
    using Compression = swf::Compression;
    enum class Status {
        Ok,
        End,      // the body ended (for compressed movies: after the end of the compressed data)
        CutShort, // the compressed data stops before its own end: the file is cut
        Corrupt,  // the compressed data does not decompress
        ReadError,
    };

    // The device is read from its current position, just after the eight-byte header. An LZMA
    // body starts with its own header (compressed length, coder properties); bodyLength is the
    // size the movie's header declares for the body once decompressed.
    MovieStream(QIODevice& device, Compression compression, quint64 bodyLength);
    ~MovieStream();
    MovieStream(const MovieStream&) = delete;
    MovieStream& operator=(const MovieStream&) = delete;

    // Reads exactly n bytes; false when the body holds fewer (status() says why).
    bool read(char* out, qint64 n);
    // Passes over n bytes; false when the body holds fewer.
    bool skip(quint64 n);
    // Bytes of the body read or skipped so far.
    quint64 position() const { return m_position; }
    // Reads on to the end of the body, but no further than `limit` bytes past the current
    // position; the position afterwards tells how far the body went.
    void drain(quint64 limit);

    Status status() const { return m_status; }
    // What the decompressor said about corrupt data, in its own words.
    const QString& detail() const { return m_detail; }

private:
    bool refill();

    QIODevice& m_device;
    std::unique_ptr<MovieDecoder> m_decoder; // null for an uncompressed body
    QByteArray m_window;
    qint64 m_windowStart = 0;
    qint64 m_windowEnd = 0;
    quint64 m_position = 0;
    Status m_status = Status::Ok;
    QString m_detail;
};

} // namespace lancador
