#include "format/projector.h"

#include "format/header.h"
#include "format/littleendian.h"

#include <QFile>
#include <QFileInfo>

namespace lancador::swf {

namespace {

// Flash versions run from 1 to the forties; a byte beyond that is no version but chance.
constexpr int HighestVersion = 64;

// Whether the eight bytes at the movie's start make a believable header for `length` bytes.
bool holdsMovie(QByteArrayView bytes, qint64 length) {
    const std::optional<Header> header = readHeader(bytes);
    if (!header || header->version < 1 || header->version > HighestVersion)
        return false;
    if (header->declaredLength < MinimumMovieLength)
        return false;
    return header->compression != Compression::None || header->declaredLength <= length;
}

bool readAt(QIODevice& file, qint64 at, char* out, qint64 n) {
    return file.seek(at) && file.read(out, n) == n;
}

} // namespace

MovieLocation locateMovie(QIODevice& file) {
    const qint64 size = file.size();
    char head[HeaderSize];
    const qint64 headBytes = file.seek(0) ? file.read(head, HeaderSize) : -1;
    if (headBytes < 0)
        return {};
    if (hasMovieSignature(QByteArrayView(head, headBytes)))
        return {MovieLocation::Kind::Movie, 0, size};

    char footer[ProjectorFooterSize];
    if (size < ProjectorFooterSize + HeaderSize ||
        !readAt(file, size - ProjectorFooterSize, footer, sizeof footer))
        return {};
    if (le::u32(footer) != ProjectorMagic)
        return {};
    const qint64 length = le::u32(footer + 4);
    const qint64 offset = size - ProjectorFooterSize - length;
    // A movie of no bytes, or one that would start before the file does (or at its first byte: a
    // projector has a program in front of its movie).
    if (length < HeaderSize || offset <= 0)
        return {};
    if (!readAt(file, offset, head, HeaderSize) || !holdsMovie(QByteArrayView(head, HeaderSize), length))
        return {};
    return {MovieLocation::Kind::Projector, offset, length};
}

MovieLocation movieLocationOfFile(const QString& localPath) {
    // Only a regular file: opening a FIFO would wait for a writer.
    QFile file(localPath);
    if (!QFileInfo(localPath).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    return locateMovie(file);
}

QByteArray projectorFooter(quint32 movieLength) {
    QByteArray footer;
    le::appendU32(footer, ProjectorMagic);
    le::appendU32(footer, movieLength);
    return footer;
}

} // namespace lancador::swf
