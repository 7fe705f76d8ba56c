#pragma once

#include "swfscan/moviescan.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace lancador {

class PathResolver;

// Called while movies are read: how many files have been read, of how many known so far.
using MovieProgress = std::function<void(int read, int total)>;

// The movies of a collection, each distinct file read once, and the parts they load resolved the
// way the player resolves them: against the folder of the movie the collection names (the row's
// or the window's movie), also for what its parts load in turn, with "/" or "\" as separator, in
// any letter case, and never outside the collection. A part that is itself a movie is read in
// turn, so what it loads is checked too. A Flash projector is read as the player gets it: its
// movie alone, from the movie's bytes in the program file, its parts found from the projector's
// folder.
class MovieCheck {
public:
    explicit MovieCheck(const PathResolver& resolver);

    // A movie the collection uses, found on disk at localPath. Reading happens in run().
    void add(const QString& localPath);
    // Reads every movie added, and every movie part they load, on all processors.
    void run(const MovieProgress& progress);

    struct Part {
        QString url;       // as the movie writes it
        QString localPath; // where it was found; empty unless found
        enum class Match { Exact, OtherCase, Missing, Outside } match = Match::Missing;
    };
    struct Movie {
        MovieScan scan;
    };
    // A movie read by run(), by the local path it was added or found under; null if never read.
    const Movie* movie(const QString& localPath) const;
    // What a movie read by run() loads, resolved against `baseFolder`: the folder of the movie
    // the collection names, which the player resolves its parts' paths against too.
    std::vector<Part> partsOf(const QString& localPath, const QString& baseFolder) const;
    static QString baseFolderOf(const QString& localPath);

    int moviesRead() const { return int(m_movies.size()); }
    qint64 bytesRead() const { return m_bytesRead; }
    // How many movies were read of each SWF version.
    QMap<int, int> versions() const;

private:
    QString keyOf(const QString& localPath) const;
    Part resolvePart(const QString& baseFolder, const QString& url) const;

    const PathResolver& m_resolver;
    QStringList m_roots;            // local paths added
    QHash<QString, QString> m_keys; // local path -> the movie's key (its canonical path)
    QHash<QString, Movie> m_movies; // key -> what was read
    qint64 m_bytesRead = 0;
};

} // namespace lancador
