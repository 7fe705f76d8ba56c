#pragma once

#include <QString>

namespace lancador {

// Finds collection files from the paths the collection itself writes: Windows style, with "\"
// as separator, and in whatever letter case the files had on the media they were copied from.
//
// A path is taken relative to the collection root (also when it begins with a single "\", as the
// catalogue writes them), or as a full path that begins with the root
// (BaseDir + "\atividades\a1.swf"). Each component is matched exactly first and, when no entry
// of that name exists, without regard to letter case. Nothing outside the root is ever reached:
// ".." above the root, other absolute paths, drive letters and links that lead out are refused.
class PathResolver {
public:
    enum class Match {
        Exact,     // found under the name as written
        OtherCase, // found, but some component differs in letter case
        Missing,   // inside the collection, but nothing is there
        Outside,   // the path would leave the collection
    };

    struct Result {
        Match match = Match::Missing;
        QString localPath; // the file or folder on disk; empty unless found
        bool found() const { return match == Match::Exact || match == Match::OtherCase; }
    };

    explicit PathResolver(QString root);

    const QString& root() const { return m_root; }

    Result resolve(const QString& path) const;

    // The path relative to the root, components joined with "/", or an empty optional-like
    // result (ok false) when the path leaves the collection. Touches no file.
    QString relativePart(const QString& path, bool* ok) const;

private:
    QString m_root;          // as given, with "/" separators
    QString m_canonicalRoot; // the root with links resolved, for the final containment check
};

// The largest movie the launcher hands a player: no activity of a collection comes near it, so a
// larger file is a broken copy or a wrong file, and it is treated as missing rather than read. For
// a projector, it is the movie inside that counts, not the program around it.
inline constexpr qint64 maxMovieFileBytes = qint64(256) * 1024 * 1024;

// True when the file holds a Flash movie of no more than maxMovieFileBytes: a file that starts like
// one (uncompressed, zlib or LZMA), or a Flash projector with its movie inside.
bool looksLikeFlashMovie(const QString& localPath);

} // namespace lancador
