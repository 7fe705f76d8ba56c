#pragma once

#include "core/pathresolver.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QUrl>

#include <chrono>

namespace lancador {

class MovieFileWorker;

// The only way files reach the movie player: a small HTTP server on the loopback interface.
//
// Every URL it answers starts with an unguessable token chosen for this run, so no other program
// on the machine can read through it:
//   /<token>/web/<name>      the page that hosts the players (runtime folder, "web")
//   /<token>/ruffle/<name>   the player's runtime files (runtime folder, "ruffle")
//   /<token>/files/<path>    a file of the collection, found with PathResolver under the root
//   /<token>/fonts/devicefonts.swf   the installed faces that stand in for the computer's fonts
//                            movies name (see devicefonts.h), made once per run
// A collection file that is a Flash projector (a program with a movie appended) is served as the
// movie it carries, as if that were the whole file: a player given the projector's URL plays its
// movie, and loads the movie's other files from the projector's folder.
// Collection paths are those a movie's author wrote, taken relative to the movie's folder: "\"
// (also percent-encoded) separates like "/", ".." may climb while it stays inside the collection,
// letter case does not matter, and a query string is ignored. Anything else is refused: another
// token, ".." above the collection, empty segments, drive letters, folders, files larger than
// maxMovieFileBytes (a projector's movie larger than that), and every method but GET and HEAD. A request must name
// us as its host, "127.0.0.1:<port>", so that a web page of another site whose name was made to point here cannot
// read through it either.
//
// The sockets and the files live on a thread of the server's own: the GUI thread never waits on
// them. A file goes out in pieces as the client takes them, never whole in memory. One request
// per connection; a client that does not send its request within a few seconds, or stops taking
// a reply, is dropped, and connections beyond a few dozen are closed as they come.
class MovieFileServer : public QObject {
    Q_OBJECT

public:
    // What the server grants a client.
    struct Limits {
        // From connecting to the end of the request head.
        std::chrono::milliseconds requestTime{4000};
        // A reply the client takes nothing of for this long is dropped.
        std::chrono::milliseconds stalledReplyTime{10000};
        // Open connections; any more are closed as they come.
        int connections = 64;
        // A larger file is not found.
        qint64 fileBytes = maxMovieFileBytes;
    };

    // runtimeDir holds the "web" and "ruffle" folders.
    explicit MovieFileServer(QString runtimeDir, QObject* parent = nullptr);
    ~MovieFileServer() override;

    // For tests, which cannot wait for the real limits: takes effect at listen().
    void setLimits(const Limits& limits) { m_limits = limits; }

    // Listens on 127.0.0.1 at a port the system picks. False when that fails.
    bool listen();
    quint16 port() const { return m_port; }

    // The only folder whose files are served; empty serves no collection file.
    void setCollectionRoot(const QString& root);
    QString collectionRoot() const;

    // "http://127.0.0.1:<port>/<token>/": every URL of ours starts with it.
    QString urlPrefix() const { return m_prefix; }
    bool isOurs(const QUrl& url) const;
    QUrl pageUrl(const QString& pageName) const;
    // The URL of a collection file given by its path on disk (under the collection root), or an
    // empty URL when the file lies outside it.
    QUrl fileUrl(const QString& localFile) const;
    QUrl deviceFontsUrl() const;

private:
    QString m_runtimeDir;
    QByteArray m_token;
    Limits m_limits;
    // Set while listening, read by both threads.
    mutable QMutex m_rootMutex;
    QString m_collectionRoot;
    // Fixed once listening.
    quint16 m_port = 0;
    QString m_prefix;
    QThread m_thread;
    MovieFileWorker* m_worker = nullptr; // lives on m_thread
};

} // namespace lancador
