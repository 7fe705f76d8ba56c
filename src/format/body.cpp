/*
 * Converts between a whole movie in memory and its plain body. readBody lets the header decide
 * whether the bytes are copied or decompressed; plainMovie builds the body first, because the
 * header must state its size.
 */
#include "format/body.h"

#include "format/bodyopening.h"
#include "format/header.h"
#include "format/moviestream.h"

#include <QBuffer>

namespace lancador::swf {

QByteArray readBody(QByteArrayView movie, qint64 maxBody, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    const std::optional<Header> header = readHeader(movie);
    if (!header)
        return fail(QStringLiteral("não é um filme Flash"));
    // Neither the declared length nor maxBody is looked at for an uncompressed movie. One of just
    // the header gives an empty body without an error.
    if (header->compression == Compression::None)
        return movie.sliced(HeaderSize).toByteArray();
    // The first test keeps the unsigned subtraction in the second from wrapping round to a huge
    // number.
    if (header->declaredLength < quint32(HeaderSize) || header->declaredLength - HeaderSize > quint64(maxBody))
        return fail(QStringLiteral("o cabeçalho declara um tamanho impossível"));

    const qint64 length = qint64(header->declaredLength) - HeaderSize;
    // Shares the caller's bytes instead of copying them; the buffer does not outlive this call.
    QByteArray bytes = QByteArray::fromRawData(movie.data(), movie.size());
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    device.seek(HeaderSize);
    MovieStream stream(device, header->compression, quint64(length));
    QByteArray body(length, Qt::Uninitialized);
    // The body starts uninitialised, so it may be returned only when the read filled it
    // completely.
    if (!stream.read(body.data(), length)) {
        if (stream.status() == MovieStream::Status::Corrupt)
            return fail(QStringLiteral("o conteúdo comprimido não se descomprime: %1").arg(stream.detail()));
        return fail(QStringLiteral("o conteúdo comprimido para antes do tamanho declarado"));
    }
    return body;
}

QByteArray plainMovie(int version, const BodyOpening& opening, QByteArrayView tags) {
    QByteArray body;
    appendBodyOpening(body, opening);
    body.append(tags.data(), tags.size());
    QByteArray movie;
    appendHeader(movie, {Compression::None, version, quint32(HeaderSize + body.size())});
    return movie + body;
}

} // namespace lancador::swf
