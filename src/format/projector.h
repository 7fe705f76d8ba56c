#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Where the Flash movie of a file lies. A movie file is a movie from its first byte. A Flash
// projector is a Windows program: the stand-alone player, then the movie it plays (an ordinary
// movie, with its own header), then a footer of eight bytes: 56 34 12 FA, and the movie's length
// in bytes, 32 bits little-endian.
namespace lancador::swf {

inline constexpr int ProjectorFooterSize = 8;
inline constexpr quint32 ProjectorMagic = 0xfa123456; // the bytes 56 34 12 FA, read little-endian

struct MovieLocation {
    enum class Kind {
        None,      // no movie: the file does not start like one, and has no footer that holds
        Movie,     // the file is a movie: offset 0, its whole length
        Projector, // the movie lies inside a projector
    };
    Kind kind = Kind::None;
    qint64 offset = 0;
    qint64 length = 0;

    bool found() const { return kind != Kind::None; }
    bool isProjector() const { return kind == Kind::Projector; }
};

// Looks at the file's first bytes and, for a file that does not start with a movie's signature,
// at its footer and at the eight bytes where the footer says the movie starts: never at the
// program's part. A footer is believed only when its length is not zero, leaves room before it,
// and lands on a movie's header with a version and a declared length that fits (an uncompressed
// movie's is no more than the bytes it has; any movie's is at least the shortest movie). The
// device must be open and random-access.
MovieLocation locateMovie(QIODevice& file);
// Where the movie of the file at localPath lies: the whole file for a movie file, the part before
// the footer for a projector, none for any other file and for what is not a regular file (a FIFO
// is never opened: it would wait for a writer).
MovieLocation movieLocationOfFile(const QString& localPath);

// The footer that makes a program with `movieLength` bytes of movie appended a projector.
QByteArray projectorFooter(quint32 movieLength);

} // namespace lancador::swf
