#include "movie/moviefileserver.h"

#include "core/pathresolver.h"
#include "movie/devicefonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

namespace lancador {

namespace {

constexpr qsizetype MaxRequestHead = 16 * 1024;

QByteArray randomToken() {
    quint32 words[6];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex();
}

QByteArray contentTypeFor(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"html")
        return "text/html; charset=utf-8";
    if (suffix == u"js")
        return "text/javascript; charset=utf-8";
    if (suffix == u"css")
        return "text/css; charset=utf-8";
    if (suffix == u"wasm")
        return "application/wasm";
    if (suffix == u"swf")
        return "application/x-shockwave-flash";
    return "application/octet-stream";
}

// One decoded path segment that may name an entry of a folder: no dot names, no separators,
// no drive letters, nothing empty.
bool isPlainSegment(const QString& segment) {
    if (segment.isEmpty() || segment == u"." || segment == u"..")
        return false;
    for (const QChar c : segment) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            return false;
    }
    return true;
}

QByteArray statusLine(int status) {
    switch (status) {
    case 200:
        return "200 OK";
    case 400:
        return "400 Bad Request";
    case 403:
        return "403 Forbidden";
    case 405:
        return "405 Method Not Allowed";
    default:
        return "404 Not Found";
    }
}

} // namespace

MovieFileServer::MovieFileServer(QString runtimeDir, QObject* parent)
    : QObject(parent)
    , m_runtimeDir(std::move(runtimeDir))
    , m_token(randomToken())
    , m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &MovieFileServer::acceptConnections);
}

MovieFileServer::~MovieFileServer() = default;

bool MovieFileServer::listen() {
    if (!m_server->isListening() && !m_server->listen(QHostAddress::LocalHost, 0))
        return false;
    m_prefix = QStringLiteral("http://127.0.0.1:%1/%2/").arg(m_server->serverPort()).arg(QLatin1String(m_token));
    return true;
}

quint16 MovieFileServer::port() const {
    return m_server->serverPort();
}

bool MovieFileServer::isOurs(const QUrl& url) const {
    return !m_prefix.isEmpty() && url.scheme() == u"http" && url.host() == u"127.0.0.1" && url.port() == port() &&
           url.path(QUrl::FullyEncoded).startsWith(QLatin1Char('/') + QLatin1String(m_token) + QLatin1Char('/'));
}

QUrl MovieFileServer::pageUrl(const QString& pageName) const {
    return QUrl(m_prefix + QStringLiteral("web/") + QString::fromLatin1(QUrl::toPercentEncoding(pageName)));
}

QUrl MovieFileServer::fileUrl(const QString& localFile) const {
    if (m_collectionRoot.isEmpty() || m_prefix.isEmpty())
        return {};
    bool ok = false;
    const QString relative = PathResolver(m_collectionRoot).relativePart(localFile, &ok);
    if (!ok || relative.isEmpty() || !localFile.startsWith(QLatin1Char('/')))
        return {};
    QString path = m_prefix + QStringLiteral("files");
    for (const QString& segment : relative.split(QLatin1Char('/'))) {
        if (!isPlainSegment(segment))
            return {};
        path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    }
    return QUrl(path, QUrl::StrictMode);
}

QUrl MovieFileServer::deviceFontsUrl() const {
    return QUrl(m_prefix + QStringLiteral("fonts/devicefonts.swf"));
}

void MovieFileServer::acceptConnections() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_pending.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void MovieFileServer::readRequest(QTcpSocket* socket) {
    auto pending = m_pending.find(socket);
    if (pending == m_pending.end())
        return; // already answered; one request per connection
    pending->append(socket->readAll());
    const qsizetype headEnd = pending->indexOf("\r\n\r\n");
    Reply reply;
    QByteArray method;
    if (headEnd < 0) {
        if (pending->size() <= MaxRequestHead)
            return;
        reply.status = 400;
    } else {
        const QByteArray requestLine = pending->left(pending->indexOf("\r\n"));
        const QList<QByteArray> parts = requestLine.split(' ');
        if (parts.size() != 3 || !parts.at(2).startsWith("HTTP/1.")) {
            reply.status = 400;
        } else {
            method = parts.at(0);
            reply = answer(method, parts.at(1));
        }
    }
    m_pending.erase(pending);

    QByteArray body = reply.body;
    if (reply.status == 200 && !reply.localFile.isEmpty()) {
        QFile file(reply.localFile);
        if (file.open(QIODevice::ReadOnly))
            body = file.readAll();
        else
            reply = Reply{};
    }
    QByteArray head = "HTTP/1.1 " + statusLine(reply.status) + "\r\n";
    head += "Content-Type: " + (reply.status == 200 ? reply.contentType : QByteArray("text/plain")) + "\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n";
    socket->write(head);
    if (method != "HEAD")
        socket->write(body);
    socket->disconnectFromHost();
}

MovieFileServer::Reply MovieFileServer::answer(const QByteArray& method, const QByteArray& target) const {
    Reply reply;
    if (method != "GET" && method != "HEAD") {
        reply.status = 405;
        return reply;
    }
    QByteArray path = target;
    const qsizetype query = path.indexOf('?');
    if (query >= 0)
        path.truncate(query);
    const QList<QByteArray> raw = path.split('/');
    // "", token, area, name...
    if (raw.size() < 4 || !raw.at(0).isEmpty() || raw.at(1) != m_token) {
        reply.status = 403;
        return reply;
    }
    const QByteArray& area = raw.at(2);
    QStringList segments;
    for (qsizetype i = 3; i < raw.size(); ++i) {
        const QString segment = QString::fromUtf8(QByteArray::fromPercentEncoding(raw.at(i)));
        if (area == "files") {
            // A movie asks for the files it loads by the paths its author wrote, relative to its own
            // folder: Windows separators (also percent-encoded) and ".." that stays inside the
            // collection are fine; the resolver refuses what would leave it.
            for (const QString& part : segment.split(QLatin1Char('\\'))) {
                if (part != u"." && part != u".." && !isPlainSegment(part)) {
                    reply.status = 403;
                    return reply;
                }
                segments.append(part);
            }
            continue;
        }
        if (!isPlainSegment(segment)) {
            reply.status = 403;
            return reply;
        }
        segments.append(segment);
    }

    if (area == "fonts" && segments == QStringList{QStringLiteral("devicefonts.swf")}) {
        if (m_deviceFonts.isEmpty())
            m_deviceFonts = deviceFontMovie(deviceFonts());
        reply.body = m_deviceFonts;
        reply.status = reply.body.isEmpty() ? 404 : 200;
        reply.contentType = contentTypeFor(segments.first());
        return reply;
    }
    if ((area == "web" || area == "ruffle") && segments.size() == 1)
        reply.localFile = runtimeFile(QString::fromLatin1(area), segments.first());
    else if (area == "files") {
        const PathResolver::Result found = collectionFile(segments);
        if (found.match == PathResolver::Match::Outside) {
            reply.status = 403;
            return reply;
        }
        reply.localFile = found.localPath;
    } else {
        reply.status = 403;
        return reply;
    }
    if (!reply.localFile.isEmpty()) {
        reply.status = 200;
        reply.contentType = contentTypeFor(reply.localFile);
    }
    return reply;
}

QString MovieFileServer::runtimeFile(const QString& folder, const QString& name) const {
    if (name.startsWith(QLatin1Char('.')))
        return {};
    const QString file = m_runtimeDir + QLatin1Char('/') + folder + QLatin1Char('/') + name;
    return QFileInfo(file).isFile() ? file : QString();
}

PathResolver::Result MovieFileServer::collectionFile(const QStringList& segments) const {
    if (m_collectionRoot.isEmpty())
        return {};
    PathResolver::Result found = PathResolver(m_collectionRoot).resolve(segments.join(QLatin1Char('/')));
    if (found.found() && !QFileInfo(found.localPath).isFile())
        return {};
    return found;
}

} // namespace lancador
