#include "movie/moviefileserver.h"
#include "support/printers.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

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

    // Sends the request line exactly as given, so that nothing normalises the path on the way.
    Answer rawGet(const QByteArray& target, const QByteArray& method = "GET") {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), m_server->port());
        QByteArray response;
        QEventLoop loop;
        QObject::connect(&socket, &QTcpSocket::connected, &loop,
                         [&] { socket.write(method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"); });
        QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] { response += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        Answer answer;
        const qsizetype headEnd = response.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return answer;
        const QList<QByteArray> head = response.left(headEnd).split('\n');
        answer.status = head.first().split(' ').value(1).toInt();
        for (const QByteArray& line : head) {
            if (line.toLower().startsWith("content-type:"))
                answer.contentType = line.mid(13).trimmed();
        }
        answer.body = response.mid(headEnd + 4);
        return answer;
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

} // namespace
