// Any bytes given to the reading of where a file's movie lies end in an answer that holds: no
// movie, the whole file as a movie when it starts like one, or a projector's movie that lies
// inside the file, after a program part, right before the footer, and starts with a movie's header.
#include "format/header.h"
#include "format/projector.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const lancador::swf::MovieLocation movie = lancador::swf::locateMovie(buffer);
    using Kind = lancador::swf::MovieLocation::Kind;
    switch (movie.kind) {
    case Kind::None:
        if (lancador::swf::hasMovieSignature(bytes))
            __builtin_trap(); // a file that starts like a movie is one
        break;
    case Kind::Movie:
        if (!lancador::swf::hasMovieSignature(bytes) || movie.offset != 0 || movie.length != qint64(size))
            __builtin_trap();
        break;
    case Kind::Projector: {
        if (lancador::swf::hasMovieSignature(bytes) || movie.offset <= 0 || movie.length <= 0 ||
            movie.offset + movie.length + lancador::swf::ProjectorFooterSize != qint64(size))
            __builtin_trap();
        const auto header = lancador::swf::readHeader(bytes.sliced(movie.offset));
        if (!header || header->version == 0)
            __builtin_trap(); // the footer lands on a movie's header
        break;
    }
    }
    return 0;
}
