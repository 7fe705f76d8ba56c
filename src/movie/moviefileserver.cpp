#include "movie/moviefileserver.h"

#include "core/pathresolver.h"
#include "core/playedfile.h"
#include "movie/devicefonts.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMutexLocker>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace lancador {

namespace {

constexpr qsizetype MaxRequestHead = 16 * 1024;
// A file goes out in pieces of this size, as long as less than MaxQueuedReply waits to be sent:
// enough to keep the loopback busy, little memory per connection.
constexpr qint64 ReplyChunk = 256 * 1024;
constexpr qint64 MaxQueuedReply = 1024 * 1024;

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

// A request's Host header: the one value, or empty when there is none or more than one.
QByteArray hostOf(const QList<QByteArray>& headerLines) {
    QByteArray host;
    int count = 0;
    for (const QByteArray& line : headerLines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "host") {
            host = line.mid(colon + 1).trimmed();
            ++count;
        }
    }
    return count == 1 ? host : QByteArray();
}

struct Reply {
    int status = 404;
    QByteArray contentType;
    QString localFile;
    QByteArray body; // served from memory when there is no file
    // A collection file: a projector among them is served as the movie it carries.
    bool collectionFile = false;
};

// The file as the reply serves it: a collection file as the player gets it (a projector's movie
// alone, see openAsPlayed), a runtime file whole. Null when the file cannot be opened.
std::unique_ptr<QIODevice> openServedFile(const Reply& reply, bool* projector) {
    *projector = false;
    if (!reply.collectionFile) {
        auto file = std::make_unique<QFile>(reply.localFile);
        return file->open(QIODevice::ReadOnly) ? std::move(file) : nullptr;
    }
    swf::MovieLocation movie;
    std::unique_ptr<QIODevice> file = openAsPlayed(reply.localFile, &movie);
    *projector = file && movie.isProjector();
    return file;
}

} // namespace

// The server's side on its own thread: the listening socket, the connections, and the answers.
class MovieFileWorker : public QObject {
public:
    MovieFileWorker(const MovieFileServer* owner, QString runtimeDir, QByteArray token,
                    const MovieFileServer::Limits& limits)
        : m_owner(owner)
        , m_runtimeDir(std::move(runtimeDir))
        , m_token(std::move(token))
        , m_limits(limits) {}

    // Listens on 127.0.0.1 at a port the system picks; 0 when that fails.
    quint16 listen();

    const MovieFileServer::Limits& limits() const { return m_limits; }
    // The Host a request must carry.
    const QByteArray& host() const { return m_host; }
    Reply answer(const QByteArray& method, const QByteArray& target);

private:
    void acceptConnections();
    QString runtimeFile(const QString& folder, const QString& name) const;
    PathResolver::Result collectionFile(const QStringList& segments) const;

    const MovieFileServer* m_owner; // for the collection root only, which it guards
    const QString m_runtimeDir;
    const QByteArray m_token;
    const MovieFileServer::Limits m_limits;
    QByteArray m_host;
    QTcpServer* m_server = nullptr;
    int m_open = 0;
    QByteArray m_deviceFonts; // made on the first request for it
};

namespace {

// One client connection, from its request to the end of the reply. Deletes itself when the
// connection ends.
class Connection : public QObject {
public:
    Connection(QTcpSocket* socket, MovieFileWorker* worker);

private:
    void readRequest();
    void reply(Reply reply, bool withBody);
    // Queues the file's next pieces while little waits to be sent.
    void sendFile();
    void drop();

    MovieFileWorker* m_worker;
    QTcpSocket* m_socket;
    QTimer m_deadline;
    QByteArray m_request;
    bool m_answered = false;
    std::unique_ptr<QIODevice> m_file;
    qint64 m_fileLeft = 0;
};

Connection::Connection(QTcpSocket* socket, MovieFileWorker* worker)
    : QObject(worker)
    , m_worker(worker)
    , m_socket(socket) {
    socket->setParent(this);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &Connection::drop);
    m_deadline.start(worker->limits().requestTime);
    connect(socket, &QTcpSocket::readyRead, this, &Connection::readRequest);
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        m_deadline.start(m_worker->limits().stalledReplyTime);
        if (m_file)
            sendFile();
    });
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // The request may have come with the connection.
    if (socket->bytesAvailable() > 0)
        readRequest();
}

void Connection::drop() {
    m_file.reset();
    m_socket->abort();
    deleteLater();
}

void Connection::readRequest() {
    if (m_answered) {
        m_socket->readAll(); // one request per connection: anything more is not kept
        return;
    }
    m_request.append(m_socket->readAll());
    const qsizetype headEnd = m_request.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (m_request.size() > MaxRequestHead)
            reply(Reply{400, {}, {}, {}}, true);
        return;
    }
    const QList<QByteArray> lines = m_request.left(headEnd).split('\n');
    const QList<QByteArray> parts = lines.first().trimmed().split(' ');
    if (parts.size() != 3 || !parts.at(2).startsWith("HTTP/1.")) {
        reply(Reply{400, {}, {}, {}}, true);
        return;
    }
    const QByteArray& method = parts.at(0);
    if (hostOf(lines.mid(1)).toLower() != m_worker->host()) {
        reply(Reply{403, {}, {}, {}}, method != "HEAD");
        return;
    }
    reply(m_worker->answer(method, parts.at(1)), method != "HEAD");
}

void Connection::reply(Reply reply, bool withBody) {
    m_answered = true;
    m_request.clear();
    qint64 length = reply.body.size();
    if (reply.status == 200 && !reply.localFile.isEmpty()) {
        // The size that counts is that of the file opened, whatever the name points to by now.
        bool projector = false;
        std::unique_ptr<QIODevice> file = openServedFile(reply, &projector);
        if (file && file->size() <= m_worker->limits().fileBytes) {
            length = file->size();
            if (projector)
                reply.contentType = "application/x-shockwave-flash";
            if (withBody) {
                m_file = std::move(file);
                m_fileLeft = length;
            }
        } else {
            reply = Reply{};
            length = 0;
        }
    }
    QByteArray head = "HTTP/1.1 " + statusLine(reply.status) + "\r\n";
    head += "Content-Type: " + (reply.status == 200 ? reply.contentType : QByteArray("text/plain")) + "\r\n";
    head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    head += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n";
    m_socket->write(head);
    m_deadline.start(m_worker->limits().stalledReplyTime);
    if (m_file) {
        sendFile();
        return;
    }
    if (withBody)
        m_socket->write(reply.body);
    m_socket->disconnectFromHost();
}

void Connection::sendFile() {
    while (m_fileLeft > 0 && m_socket->bytesToWrite() < MaxQueuedReply) {
        const QByteArray piece = m_file->read(std::min(m_fileLeft, ReplyChunk));
        if (piece.isEmpty()) {
            // Cut short or unreadable now: the length the head told cannot be kept.
            drop();
            return;
        }
        m_socket->write(piece);
        m_fileLeft -= piece.size();
    }
    if (m_fileLeft == 0) {
        m_file.reset();
        m_socket->disconnectFromHost();
    }
}

} // namespace

quint16 MovieFileWorker::listen() {
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &MovieFileWorker::acceptConnections);
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        return 0;
    m_host = "127.0.0.1:" + QByteArray::number(m_server->serverPort());
    return m_server->serverPort();
}

void MovieFileWorker::acceptConnections() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        if (m_open >= m_limits.connections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_open;
        auto* connection = new Connection(socket, this);
        connect(connection, &QObject::destroyed, this, [this] { --m_open; });
    }
}

MovieFileServer::MovieFileServer(QString runtimeDir, QObject* parent)
    : QObject(parent)
    , m_runtimeDir(std::move(runtimeDir))
    , m_token(randomToken()) {
    m_thread.setObjectName(QStringLiteral("movie files"));
}

MovieFileServer::~MovieFileServer() {
    // The worker goes with its thread's end (see listen()), before anything it reads here.
    m_thread.quit();
    m_thread.wait();
}

bool MovieFileServer::listen() {
    if (m_worker)
        return true;
    auto* worker = new MovieFileWorker(this, m_runtimeDir, m_token, m_limits);
    worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, worker, &QObject::deleteLater);
    m_thread.start();
    // Only the socket's bind and listen: no disk, no client.
    quint16 port = 0;
    QMetaObject::invokeMethod(worker, &MovieFileWorker::listen, Qt::BlockingQueuedConnection, &port);
    if (port == 0) {
        m_thread.quit();
        m_thread.wait();
        return false;
    }
    m_worker = worker;
    m_port = port;
    m_prefix = QStringLiteral("http://127.0.0.1:%1/%2/").arg(port).arg(QLatin1String(m_token));
    return true;
}

void MovieFileServer::setCollectionRoot(const QString& root) {
    const QMutexLocker lock(&m_rootMutex);
    m_collectionRoot = root;
}

QString MovieFileServer::collectionRoot() const {
    const QMutexLocker lock(&m_rootMutex);
    return m_collectionRoot;
}

bool MovieFileServer::isOurs(const QUrl& url) const {
    return !m_prefix.isEmpty() && url.scheme() == u"http" && url.host() == u"127.0.0.1" && url.port() == port() &&
           url.path(QUrl::FullyEncoded).startsWith(QLatin1Char('/') + QLatin1String(m_token) + QLatin1Char('/'));
}

QUrl MovieFileServer::pageUrl(const QString& pageName) const {
    return QUrl(m_prefix + QStringLiteral("web/") + QString::fromLatin1(QUrl::toPercentEncoding(pageName)));
}

QUrl MovieFileServer::fileUrl(const QString& localFile) const {
    const QString root = collectionRoot();
    if (root.isEmpty() || m_prefix.isEmpty())
        return {};
    bool ok = false;
    const QString relative = PathResolver(root).relativePart(localFile, &ok);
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

Reply MovieFileWorker::answer(const QByteArray& method, const QByteArray& target) {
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
        // Reads the font files: here, off the GUI thread, and only once the page asks.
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
        reply.collectionFile = true;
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

QString MovieFileWorker::runtimeFile(const QString& folder, const QString& name) const {
    if (name.startsWith(QLatin1Char('.')))
        return {};
    // The web channel's script comes with Qt itself, the page loads it as one of its own files.
    if (folder == u"web" && name == u"qwebchannel.js")
        return QStringLiteral(":/qtwebchannel/qwebchannel.js");
    const QString file = m_runtimeDir + QLatin1Char('/') + folder + QLatin1Char('/') + name;
    return QFileInfo(file).isFile() ? file : QString();
}

PathResolver::Result MovieFileWorker::collectionFile(const QStringList& segments) const {
    const QString root = m_owner->collectionRoot();
    if (root.isEmpty())
        return {};
    PathResolver::Result found = PathResolver(root).resolve(segments.join(QLatin1Char('/')));
    if (found.found() && !QFileInfo(found.localPath).isFile())
        return {};
    return found;
}

} // namespace lancador
