#pragma once

#include "core/pathresolver.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

namespace lancador {

// The only way files reach the movie player: a small HTTP server on the loopback interface.
//
// Every URL it answers starts with an unguessable token chosen for this run, so no other program
// on the machine can read through it:
//   /<token>/web/<name>      the page that hosts the players (runtime folder, "web")
//   /<token>/ruffle/<name>   the player's runtime files (runtime folder, "ruffle")
//   /<token>/files/<path>    a file of the collection, found with PathResolver under the root
//   /<token>/fonts/devicefonts.swf   the installed faces that stand in for the computer's fonts
//                            movies name (see devicefonts.h), made once per run
// Collection paths are those a movie's author wrote, taken relative to the movie's folder: "\"
// (also percent-encoded) separates like "/", ".." may climb while it stays inside the collection,
// letter case does not matter, and a query string is ignored. Anything else is refused: another
// token, ".." above the collection, empty segments, drive letters, folders, and every method but
// GET and HEAD.
class MovieFileServer : public QObject {
    Q_OBJECT

public:
    // runtimeDir holds the "web" and "ruffle" folders.
    explicit MovieFileServer(QString runtimeDir, QObject* parent = nullptr);
    ~MovieFileServer() override;

    // Listens on 127.0.0.1 at a port the system picks. False when that fails.
    bool listen();
    quint16 port() const;

    // The only folder whose files are served; empty serves no collection file.
    void setCollectionRoot(const QString& root) { m_collectionRoot = root; }
    QString collectionRoot() const { return m_collectionRoot; }

    // "http://127.0.0.1:<port>/<token>/": every URL of ours starts with it.
    QString urlPrefix() const { return m_prefix; }
    bool isOurs(const QUrl& url) const;
    QUrl pageUrl(const QString& pageName) const;
    // The URL of a collection file given by its path on disk (under the collection root), or an
    // empty URL when the file lies outside it.
    QUrl fileUrl(const QString& localFile) const;
    QUrl deviceFontsUrl() const;

private:
    struct Reply {
        int status = 404;
        QByteArray contentType;
        QString localFile;
        QByteArray body; // served from memory when there is no file
    };

    void acceptConnections();
    void readRequest(QTcpSocket* socket);
    Reply answer(const QByteArray& method, const QByteArray& target) const;
    QString runtimeFile(const QString& folder, const QString& name) const;
    PathResolver::Result collectionFile(const QStringList& segments) const;

    QString m_runtimeDir;
    QString m_collectionRoot;
    QByteArray m_token;
    QString m_prefix;
    QTcpServer* m_server = nullptr;
    QHash<QTcpSocket*, QByteArray> m_pending;
    mutable QByteArray m_deviceFonts;
};

} // namespace lancador
