#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A whole movie held in memory, decompressed: for readers that look at every tag of small movies,
// and for writers of them. Large movies are read as a stream instead (MovieStream).
namespace lancador::swf {

struct BodyOpening;

// The movie's body as the player reads it: everything after the eight-byte header, decompressed
// when the signature says so. An uncompressed body is the rest of the bytes as they are; a
// compressed one is decompressed up to the length its header declares, and must reach it.
// Empty, with the reason in *error, when it cannot be read through: no movie, a declared length
// over maxBody, compressed data that is corrupt or stops short.
QByteArray readBody(QByteArrayView movie, qint64 maxBody, QString* error = nullptr);

// An uncompressed movie: its header, whose length counts the whole movie, then the body's opening,
// then the tags as they are given (the End tag among them).
QByteArray plainMovie(int version, const BodyOpening& opening, QByteArrayView tags);

} // namespace lancador::swf
