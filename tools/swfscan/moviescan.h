#pragma once

#include <QString>
#include <QStringList>

class QIODevice;

namespace lancador {

// What a look inside one Flash movie file finds: whether the player can read it, its version,
// whether it is made for ActionScript 3, and the files its ActionScript 2 actions load by a
// constant text (see findLoadedFiles).
//
// The movie is read once, front to back, with bounded memory whatever its size: a compressed body
// is decompressed in small windows, the tags that hold no actions are passed over, and only the
// tags with actions are kept, one at a time, up to kMaximumTagSize. Sprites are followed to
// kMaximumSpriteDepth levels.
struct MovieScan {
    // Why the player cannot read the movie, in Portuguese for the checker's report; empty when it can.
    QString problem;
    // Bytes an uncompressed file holds past the length its header declares (the player ignores them).
    quint64 extraBytes = 0;
    char compression = 0; // 'F' plain, 'C' zlib, 'Z' LZMA; 0 when not a movie
    int version = 0;
    bool actionScript3 = false; // the FileAttributes flag, or ABC code in the movie
    QStringList loads;          // URLs as written, each once, in the order first met

    bool readable() const { return problem.isEmpty(); }
};

inline constexpr qint64 kMaximumTagSize = 64 * 1024 * 1024;
inline constexpr int kMaximumSpriteDepth = 32;

// Reads the movie from the device's current position.
MovieScan scanMovie(QIODevice& device);
MovieScan scanMovieFile(const QString& localPath);

} // namespace lancador
