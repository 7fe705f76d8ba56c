#include "format/projector.h"
#include "movie/devicefonts.h"
#include "movie/moviefileserver.h"
#include "support/memory.h"
#include "support/printers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

using lancador::MovieFileServer;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct Answer {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    qint64 contentLength = -1;
};

// Splits a response into its status, headers and body; status 0 when no head came.
Answer parseResponse(const QByteArray& response) {
    Answer answer;
    const qsizetype headEnd = response.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return answer;
    const QList<QByteArray> head = response.left(headEnd).split('\n');
    answer.status = head.first().split(' ').value(1).toInt();
    for (const QByteArray& line : head) {
        if (line.toLower().startsWith("content-type:"))
            answer.contentType = line.mid(13).trimmed();
        if (line.toLower().startsWith("content-length:"))
            answer.contentLength = line.mid(15).trimmed().toLongLong();
    }
    answer.body = response.mid(headEnd + 4);
    return answer;
}

// A file of `size` bytes that takes no disk: zeros, with a mark at each place a piece of the reply
// could begin or end badly.
void writeSparseFile(const QString& path, qint64 size) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
    for (const qint64 at : {qint64(0), qint64(256 * 1024 - 3), qint64(1024 * 1024 - 3), size / 2, size - 8}) {
        if (at < 0 || at + 8 > size)
            continue;
        ASSERT_TRUE(file.seek(at));
        file.write(QByteArray::number(at % 100000000).rightJustified(8, '#'));
    }
}

QByteArray sha1OfFile(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (file.open(QIODevice::ReadOnly))
        hash.addData(&file);
    return hash.result();
}

// What a client that talks with blocking calls got. The test's thread runs no events meanwhile,
// as a GUI thread busy with something else would not.
struct Exchange {
    Answer answer;        // the body keeps its first mebibyte only
    qint64 bodyBytes = 0; // all of it
    QByteArray bodySha1;  // all of it
    bool closed = false;  // the server closed the connection
    qint64 elapsedMs = 0; // from connecting to the close
};

// A collection next to a runtime folder, and a file outside both that must stay out of reach.
class MovieFileServerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        const QString root = m_dir.path();
        writeFile(root + QStringLiteral("/share/web/stage.html"), "<html></html>");
        writeFile(root + QStringLiteral("/share/ruffle/core.wasm"), QByteArray("\0asm", 4));
        writeFile(root + QStringLiteral("/share/.hidden"), "hidden");
        writeFile(root + QStringLiteral("/colecao/Atividades/Mat/A1.swf"), "FWS movie");
        writeFile(root + QStringLiteral("/colecao/config/logo.swf"), "FWS logo");
        writeFile(root + QStringLiteral("/colecao/config/nome com espaço.swf"), "FWS spaced");
        writeFile(root + QStringLiteral("/segredo.txt"), "secret");
        m_server = std::make_unique<MovieFileServer>(root + QStringLiteral("/share"));
        ASSERT_TRUE(m_server->listen());
        m_server->setCollectionRoot(root + QStringLiteral("/colecao"));
    }

    QByteArray host() const { return "127.0.0.1:" + QByteArray::number(m_server->port()); }

    // Sends the request line exactly as given, so that nothing normalises the path on the way.
    Answer rawGet(const QByteArray& target, const QByteArray& method = "GET") {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), m_server->port());
        QByteArray response;
        QEventLoop loop;
        QObject::connect(&socket, &QTcpSocket::connected, &loop, [&] {
            socket.write(method + ' ' + target + " HTTP/1.1\r\nHost: " + host() + "\r\n\r\n");
        });
        QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] { response += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        return parseResponse(response);
    }

    // Sends `request` as it is (nothing, when empty) and reads until the server closes or the
    // time is up.
    Exchange exchange(const QByteArray& request, int timeoutMs = 10000) {
        Exchange result;
        QElapsedTimer clock;
        clock.start();
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), m_server->port());
        if (!socket.waitForConnected(timeoutMs))
            return result;
        if (!request.isEmpty())
            socket.write(request);
        QByteArray head;
        QCryptographicHash hash(QCryptographicHash::Sha1);
        const auto take = [&] {
            QByteArray data = socket.readAll();
            if (result.answer.status == 0) {
                head += data;
                result.answer = parseResponse(head);
                if (result.answer.status == 0)
                    return;
                data = result.answer.body;
                result.answer.body.clear();
            }
            result.bodyBytes += data.size();
            hash.addData(data);
            if (result.answer.body.size() < 1024 * 1024)
                result.answer.body += data.left(1024 * 1024 - result.answer.body.size());
        };
        while (clock.elapsed() < timeoutMs) {
            const bool more = socket.waitForReadyRead(int(std::max<qint64>(1, timeoutMs - clock.elapsed())));
            take();
            if (!more && socket.state() == QAbstractSocket::UnconnectedState) {
                result.closed = true;
                break;
            }
        }
        result.elapsedMs = clock.elapsed();
        result.bodySha1 = hash.result();
        return result;
    }

    QByteArray get(const QByteArray& target) {
        return "GET " + target + " HTTP/1.1\r\nHost: " + host() + "\r\n\r\n";
    }

    // A server of its own with other limits, over the same folders.
    void restartWith(const MovieFileServer::Limits& limits) {
        m_server = std::make_unique<MovieFileServer>(m_dir.path() + QStringLiteral("/share"));
        m_server->setLimits(limits);
        ASSERT_TRUE(m_server->listen());
        m_server->setCollectionRoot(m_dir.path() + QStringLiteral("/colecao"));
    }

    QByteArray token() const { return m_server->urlPrefix().section(QLatin1Char('/'), 3, 3).toLatin1(); }

    QTemporaryDir m_dir;
    std::unique_ptr<MovieFileServer> m_server;
};

TEST_F(MovieFileServerTest, ServesThroughAnOrdinaryHttpClient) {
    QNetworkAccessManager manager;
    const QUrl url = m_server->fileUrl(m_dir.path() + QStringLiteral("/colecao/config/nome com espaço.swf"));
    ASSERT_TRUE(url.isValid());
    EXPECT_TRUE(m_server->isOurs(url));
    QNetworkReply* reply = manager.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(reply->readAll(), QByteArray("FWS spaced"));
    EXPECT_EQ(reply->header(QNetworkRequest::ContentTypeHeader).toString(),
              QStringLiteral("application/x-shockwave-flash"));
    delete reply;

    // The computer's fonts, made by the server on its first request for them.
    const QByteArray fonts = lancador::deviceFontMovie(lancador::deviceFonts());
    reply = manager.get(QNetworkRequest(m_server->deviceFontsUrl()));
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), fonts.isEmpty() ? 404 : 200);
    EXPECT_EQ(reply->readAll(), fonts);
    delete reply;
}

QByteArray qWebChannelScript() {
    QFile script(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    return script.open(QIODevice::ReadOnly) ? script.readAll() : QByteArray("missing from Qt");
}

TEST_F(MovieFileServerTest, AnswersOnlyWhatBelongsToIt) {
    const QByteArray t = token();
    struct Case {
        QByteArray target;
        int status;
        QByteArray body;
    };
    const std::vector<Case> cases = {
        {"/" + t + "/web/stage.html", 200, "<html></html>"},
        {"/" + t + "/ruffle/core.wasm", 200, QByteArray("\0asm", 4)},
        // The web channel's script, which the page loads as its own, comes with Qt.
        {"/" + t + "/web/qwebchannel.js", 200, qWebChannelScript()},
        {"/" + t + "/ruffle/qwebchannel.js", 404, ""},
        {"/" + t + "/files/Atividades/Mat/A1.swf", 200, "FWS movie"},
        // The collection was copied from Windows media: any letter case reaches the file.
        {"/" + t + "/files/atividades/MAT/a1.SWF", 200, "FWS movie"},
        {"/" + t + "/files/CONFIG/Logo.swf?x=1", 200, "FWS logo"},
        {"/" + t + "/files/config/nome%20com%20espa%C3%A7o.swf", 200, "FWS spaced"},
        // A movie's own relative paths: Windows separators, any case, ".." inside the collection.
        {"/" + t + "/files/Atividades%5CMat%5Ca1.swf", 200, "FWS movie"},
        {"/" + t + "/files/atividades/mat%5C..%5CMAT/A1.swf?n=3", 200, "FWS movie"},
        {"/" + t + "/files/config/../Atividades/Mat/A1.swf", 200, "FWS movie"},
        {"/" + t + "/files/Atividades%5C%5CMat%5CA1.swf", 403, ""},
        // Missing things.
        {"/" + t + "/files/config/nada.swf", 404, ""},
        {"/" + t + "/files/config", 404, ""},
        {"/" + t + "/web/missing.html", 404, ""},
        // Another token, none, or a guess.
        {"/0123456789abcdef/files/config/logo.swf", 403, ""},
        {"/files/config/logo.swf", 403, ""},
        {"/" + t.left(t.size() - 1) + "/files/config/logo.swf", 403, ""},
        // Ways out of the collection or the runtime folders.
        {"/" + t + "/files/../segredo.txt", 403, ""},
        {"/" + t + "/files/config/../../segredo.txt", 403, ""},
        {"/" + t + "/files/%2e%2e/segredo.txt", 403, ""},
        {"/" + t + "/files/%2E%2E%2Fsegredo.txt", 403, ""},
        {"/" + t + "/files/..%5csegredo.txt", 403, ""},
        {"/" + t + "/files//etc/passwd", 403, ""},
        {"/" + t + "/files/%2fetc%2fpasswd", 403, ""},
        {"/" + t + "/files/C:%5cWindows", 403, ""},
        {"/" + t + "/web/..%2f..%2fsegredo.txt", 403, ""},
        {"/" + t + "/ruffle/../web/stage.html", 403, ""},
        {"/" + t + "/web/.hidden", 404, ""},
        {"/" + t + "/share/web/stage.html", 403, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const Answer answer = rawGet(c.target);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.body);
    }
}

TEST_F(MovieFileServerTest, RefusesOtherMethodsAndServesNothingWithoutACollection) {
    const QByteArray file = "/" + token() + "/files/config/logo.swf";
    EXPECT_EQ(rawGet(file, "POST").status, 405);
    EXPECT_EQ(rawGet(file, "PUT").status, 405);
    const Answer head = rawGet(file, "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.isEmpty());

    m_server->setCollectionRoot(QString());
    EXPECT_EQ(rawGet(file).status, 404);
    EXPECT_FALSE(m_server->fileUrl(m_dir.path() + QStringLiteral("/colecao/config/logo.swf")).isValid());
}

TEST_F(MovieFileServerTest, GivesUrlsOnlyForCollectionFiles) {
    const QString root = m_dir.path() + QStringLiteral("/colecao");
    const QUrl inside = m_server->fileUrl(root + QStringLiteral("/Atividades/Mat/A1.swf"));
    EXPECT_EQ(inside.toString(), m_server->urlPrefix() + QStringLiteral("files/Atividades/Mat/A1.swf"));
    EXPECT_FALSE(m_server->fileUrl(m_dir.path() + QStringLiteral("/segredo.txt")).isValid());
    EXPECT_FALSE(m_server->fileUrl(root + QStringLiteral("/../segredo.txt")).isValid());
    EXPECT_FALSE(m_server->fileUrl(QStringLiteral("config/logo.swf")).isValid());

    EXPECT_TRUE(m_server->isOurs(m_server->pageUrl(QStringLiteral("stage.html"))));
    EXPECT_FALSE(
        m_server->isOurs(QUrl(QStringLiteral("http://127.0.0.1:%1/other/web/stage.html").arg(m_server->port()))));
    EXPECT_FALSE(m_server->isOurs(QUrl(QStringLiteral("http://localhost:%1/").arg(m_server->port()) +
                                       m_server->urlPrefix().section(QLatin1Char('/'), 3))));
    EXPECT_FALSE(m_server->isOurs(QUrl(QStringLiteral("https://example.org/"))));
    // Two servers of two runs never share a token.
    MovieFileServer other(m_dir.path() + QStringLiteral("/share"));
    ASSERT_TRUE(other.listen());
    EXPECT_NE(other.urlPrefix().section(QLatin1Char('/'), 3, 3),
              m_server->urlPrefix().section(QLatin1Char('/'), 3, 3));
}

TEST_F(MovieFileServerTest, AnswersOnlyRequestsAddressedToIt) {
    // A page of another site whose name was made to point at 127.0.0.1 sends its own name.
    const QByteArray line = "GET /" + token() + "/files/config/logo.swf HTTP/1.1\r\n";
    const QByteArray port = QByteArray::number(m_server->port());
    const QByteArray otherPort = QByteArray::number(m_server->port() == 65535 ? 1 : m_server->port() + 1);
    struct Case {
        const char* name;
        QByteArray headers;
        int status;
    };
    const std::vector<Case> cases = {
        {"our address", "Host: 127.0.0.1:" + port + "\r\n", 200},
        {"the header name in capitals, other headers around it",
         "Accept: */*\r\nHOST:127.0.0.1:" + port + "\r\nUser-Agent: x\r\n", 200},
        {"another port", "Host: 127.0.0.1:" + otherPort + "\r\n", 403},
        {"no port", "Host: 127.0.0.1\r\n", 403},
        {"another name for the machine", "Host: localhost:" + port + "\r\n", 403},
        {"a site's name", "Host: escola.example:" + port + "\r\n", 403},
        {"no Host", "Accept: */*\r\n", 403},
        {"ours and another", "Host: 127.0.0.1:" + port + "\r\nHost: escola.example\r\n", 403},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Exchange e = exchange(line + c.headers + "\r\n");
        EXPECT_EQ(e.answer.status, c.status);
        EXPECT_EQ(e.answer.body, c.status == 200 ? QByteArray("FWS logo") : QByteArray());
        EXPECT_TRUE(e.closed);
    }
}

// The test's thread talks with blocking calls and runs no events meanwhile: were the server on
// it, nothing would be answered.
TEST_F(MovieFileServerTest, SendsALargeFileWholeInPiecesWithoutTheGuiThread) {
    const QString path = m_dir.path() + QStringLiteral("/colecao/Atividades/Grande.swf");
    const qint64 size = 128 * 1024 * 1024 + 5; // not a whole number of pieces
    writeSparseFile(path, size);
    ASSERT_TRUE(memorywatch::resetPeak());
    const qint64 before = memorywatch::peakBytes();
    const Exchange e = exchange(get("/" + token() + "/files/Atividades/Grande.swf"), 60000);
    const qint64 grown = memorywatch::peakBytes() - before;
    EXPECT_EQ(e.answer.status, 200);
    EXPECT_EQ(e.answer.contentLength, size);
    EXPECT_EQ(e.bodyBytes, size);
    EXPECT_EQ(e.bodySha1, sha1OfFile(path));
    EXPECT_TRUE(e.closed);
    // Server and client together hold a few pieces at a time, never the file.
    EXPECT_LT(grown, 48 * 1024 * 1024);
}

TEST_F(MovieFileServerTest, AFileOverTheLimitIsNotFoundAndNotRead) {
    const QString path = m_dir.path() + QStringLiteral("/colecao/Atividades/Enorme.swf");
    writeSparseFile(path, lancador::maxMovieFileBytes + 1);
    const QByteArray target = "/" + token() + "/files/Atividades/Enorme.swf";
    ASSERT_TRUE(memorywatch::resetPeak());
    const qint64 before = memorywatch::peakBytes();
    const Exchange got = exchange(get(target));
    const Exchange head = exchange("HEAD " + target + " HTTP/1.1\r\nHost: " + host() + "\r\n\r\n");
    EXPECT_LT(memorywatch::peakBytes() - before, 32 * 1024 * 1024);
    EXPECT_EQ(got.answer.status, 404);
    EXPECT_EQ(got.bodyBytes, 0);
    EXPECT_EQ(head.answer.status, 404);
    EXPECT_FALSE(m_server->fileUrl(path).isEmpty()); // the URL is given; the file is what is refused

    // Right at the limit, and one byte over, with a small limit.
    restartWith({.fileBytes = 1024 * 1024});
    writeSparseFile(m_dir.path() + QStringLiteral("/colecao/limite.swf"), 1024 * 1024);
    writeSparseFile(m_dir.path() + QStringLiteral("/colecao/alem.swf"), 1024 * 1024 + 1);
    const Exchange at = exchange(get("/" + token() + "/files/limite.swf"));
    EXPECT_EQ(at.answer.status, 200);
    EXPECT_EQ(at.bodyBytes, 1024 * 1024);
    EXPECT_EQ(exchange(get("/" + token() + "/files/alem.swf")).answer.status, 404);
}

// A projector is a program with a movie appended and a footer that gives the movie's length: the
// player is given the projector's URL and must get the movie alone, as if it were the whole file.
TEST_F(MovieFileServerTest, ServesAProjectorsMovieAloneAndThePlainFilesBesideIt) {
    const QByteArray program = "MZ" + QByteArray(64 * 1024, 'p');
    QByteArray movie = QByteArrayLiteral("FWS\x08") + QByteArray(4, 0) + QByteArray(3000, 'm');
    const QByteArray length = lancador::swf::projectorFooter(quint32(movie.size())).mid(4);
    movie.replace(4, 4, length);
    const QString folder = m_dir.path() + QStringLiteral("/colecao/Atividades/Jogo/");
    writeFile(folder + QStringLiteral("JOGO.EXE"), program + movie + lancador::swf::projectorFooter(movie.size()));
    writeFile(folder + QStringLiteral("parte2.swf"), "FWS part");
    // A footer that lies (its movie would start before the file) makes no projector: the file is
    // served as it is, like any other file.
    const QByteArray liar = program + lancador::swf::projectorFooter(quint32(program.size()) + 100);
    writeFile(folder + QStringLiteral("outro.exe"), liar);

    const QByteArray prefix = "/" + token() + "/files/Atividades/Jogo/";
    const Answer got = rawGet(prefix + "jogo.exe");
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, movie);
    EXPECT_EQ(got.contentLength, movie.size());
    EXPECT_EQ(got.contentType, "application/x-shockwave-flash");
    const Answer head = rawGet(prefix + "jogo.exe", "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.contentLength, movie.size());
    // What the movie loads by a Windows path comes from the projector's folder.
    EXPECT_EQ(rawGet(prefix + "PARTE2.SWF").body, "FWS part");
    const Answer other = rawGet(prefix + "outro.exe");
    EXPECT_EQ(other.status, 200);
    EXPECT_EQ(other.body, liar);
    EXPECT_EQ(other.contentType, "application/octet-stream");

    // The limit on movies counts the movie inside, not the program around it.
    restartWith({.fileBytes = 1024 * 1024});
    const QString big = folder + QStringLiteral("grande.exe");
    writeSparseFile(big, 8 * 1024 * 1024);
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(movie + lancador::swf::projectorFooter(movie.size()));
    }
    QByteArray bigMovie = QByteArrayLiteral("FWS\x08") + QByteArray(1024 * 1024 + 1 - 4, 'M');
    bigMovie.replace(4, 4, lancador::swf::projectorFooter(quint32(bigMovie.size())).mid(4));
    writeFile(folder + QStringLiteral("demais.exe"),
              program + bigMovie + lancador::swf::projectorFooter(bigMovie.size()));
    const QByteArray restarted = "/" + token() + "/files/Atividades/Jogo/";
    const Exchange fromBig = exchange(get(restarted + "grande.exe"));
    EXPECT_EQ(fromBig.answer.status, 200);
    EXPECT_EQ(fromBig.answer.body, movie);
    EXPECT_EQ(exchange(get(restarted + "demais.exe")).answer.status, 404);
}

TEST_F(MovieFileServerTest, DropsAClientThatSendsNoWholeRequestInTime) {
    restartWith({.requestTime = std::chrono::milliseconds(300)});
    struct Case {
        const char* name;
        QByteArray sent;
    };
    const std::vector<Case> cases = {
        {"nothing", {}},
        {"a request without its end", "GET /" + token() + "/files/config/logo.swf HTTP/1.1\r\nHost: " + host()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Exchange e = exchange(c.sent, 5000);
        EXPECT_TRUE(e.closed);
        EXPECT_EQ(e.answer.status, 0);
        EXPECT_GE(e.elapsedMs, 250);
        EXPECT_LT(e.elapsedMs, 3000);
    }
    // One that does send its request in time is answered.
    EXPECT_EQ(exchange(get("/" + token() + "/files/config/logo.swf")).answer.body, QByteArray("FWS logo"));
}

TEST_F(MovieFileServerTest, DropsAClientThatStopsTakingItsReply) {
    restartWith({.stalledReplyTime = std::chrono::milliseconds(300)});
    const QString path = m_dir.path() + QStringLiteral("/colecao/Atividades/Grande.swf");
    const qint64 size = 64 * 1024 * 1024;
    writeSparseFile(path, size);
    QTcpSocket socket;
    socket.setReadBufferSize(64 * 1024);
    socket.connectToHost(QStringLiteral("127.0.0.1"), m_server->port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write(get("/" + token() + "/files/Atividades/Grande.swf"));
    ASSERT_TRUE(socket.waitForBytesWritten(5000));
    // Takes nothing while the system's buffers fill up and the server waits.
    QThread::msleep(1500);
    socket.setReadBufferSize(0);
    qint64 received = 0;
    QElapsedTimer clock;
    clock.start();
    while (socket.state() != QAbstractSocket::UnconnectedState && clock.elapsed() < 20000) {
        socket.waitForReadyRead(1000);
        received += socket.readAll().size();
    }
    received += socket.readAll().size();
    EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState);
    EXPECT_GT(received, 0);
    EXPECT_LT(received, size); // what was already on its way, not the rest
}

TEST_F(MovieFileServerTest, ClosesConnectionsBeyondTheLimitAndAnswersTheOthers) {
    restartWith({.connections = 3});
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 3; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QStringLiteral("127.0.0.1"), m_server->port());
        ASSERT_TRUE(idle.back()->waitForConnected(5000));
    }
    const QByteArray logo = "/" + token() + "/files/config/logo.swf";
    const Exchange beyond = exchange(get(logo), 5000);
    EXPECT_TRUE(beyond.closed);
    EXPECT_EQ(beyond.answer.status, 0);
    EXPECT_LT(beyond.elapsedMs, 3000);

    // The connections within the limit are served.
    QTcpSocket& first = *idle.front();
    first.write(get(logo));
    QByteArray response;
    QElapsedTimer clock;
    clock.start();
    while (first.state() != QAbstractSocket::UnconnectedState && clock.elapsed() < 5000) {
        first.waitForReadyRead(500);
        response += first.readAll();
    }
    response += first.readAll();
    EXPECT_EQ(parseResponse(response).body, QByteArray("FWS logo"));

    // Its place is free again once it ended.
    int status = 0;
    for (int attempt = 0; attempt < 20 && status == 0; ++attempt) {
        status = exchange(get(logo), 5000).answer.status;
        if (status == 0)
            QThread::msleep(50);
    }
    EXPECT_EQ(status, 200);
}

} // namespace
