/*
 * Plays a list of movies off screen and reports on each, as a command-line program. It checks its
 * options, folders and installed files first, then reads the whole list from standard input, and
 * only then starts the file server and hands the list to a queue. The queue plays within the
 * application's event loop and ends it when the last movie is done. Whatever stops the program
 * before that returns 2, with the reason on standard error, so that standard output carries only
 * the results.
 */
#include "playqueue.h"

#include "core/commandline.h"
#include "movie/movieengine.h"
#include "movie/moviefileserver.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QWebEngineProfile>

#include <cstdio>
#include <deque>

using namespace Qt::StringLiterals;

namespace {

// Written by hand, not made from the parser's options: a new option has to be added here, to the
// parser and, if it takes a value, to the list given to commandLineError(). The times and counts
// named here are copies too, such as the 5 seconds a page has to answer, which the probe holds as
// AnswerMs.
const char* const Usage =
    "uso: lancador-play --collection PASTA --pictures PASTA [--jobs N] [--seconds N] [--limit N]\n"
    "                   [--sem-cliques]\n"
    "\n"
    "Toca filmes de uma coleção no motor do lançador (Ruffle, com o servidor de arquivos e as\n"
    "regras do lançador), fora da tela, um de cada vez em cada página, e diz o que cada um fez.\n"
    "É o programa que lancador-check --play usa.\n"
    "\n"
    "Lê da entrada padrão uma linha por filme: CHAVE<TAB>ARQUIVO, o arquivo dentro da coleção\n"
    "(um caminho relativo parte da pasta da coleção).\n"
    "Depois dos segundos de tocar, passa o ponteiro por todo o palco e acha onde o tocador mostra\n"
    "a mãozinha (botões e clipes que respondem ao clique): vizinhos formam um alvo. Clica em cada\n"
    "alvo uma vez, de cima para baixo e da esquerda para a direita, até 12, um por segundo, e\n"
    "pula o alvo que um clique anterior levou embora.\n"
    "Salva em --pictures as miniaturas CHAVE-1.png (o primeiro quadro mostrado), CHAVE-2.png\n"
    "(alguns segundos depois) e CHAVE-3.png (depois dos cliques) e escreve na saída padrão uma\n"
    "linha JSON por filme, quando ele termina: key, file, outcome (played, failed, crashed,\n"
    "timeout), drew, changed, first, later, afterClicks, messages (avisos e erros do motor:\n"
    "level warning ou error, text, click: o clique depois do qual veio, 0 antes do primeiro),\n"
    "loads (path, kind: missing, refused, blocked, e click), targets (quantos alvos), clicks\n"
    "(x e y no palco, result: changed a imagem mudou, command mandou um comando ao lançador,\n"
    "same nada, gone o alvo sumiu, frozen a página parou), frozenAt (o clique depois do qual a\n"
    "página parou de responder, 0 ao passar o ponteiro, -1 nunca), ms, player (o número do\n"
    "filme na sua página: uma página toca um filme depois do outro).\n"
    "\n"
    "  -h, --help             mostra esta ajuda e termina\n"
    "      --version          mostra a versão e termina\n"
    "      --collection PASTA a pasta da coleção, a única de onde os filmes leem arquivos\n"
    "      --pictures PASTA   onde salvar as miniaturas (deve existir)\n"
    "      --jobs N           quantos filmes começam juntos (padrão: um por processador);\n"
    "                         até o triplo toca junto, pois tocar é quase só esperar\n"
    "      --seconds N        por quantos segundos cada filme toca (padrão: 3)\n"
    "      --limit N          quanto tempo um filme tem para começar e tocar seus segundos antes\n"
    "                         de ser dado por travado (padrão: os segundos de tocar mais 20);\n"
    "                         depois de um clique, a página tem 5 segundos para responder\n"
    "      --sem-cliques      só toca, sem procurar alvos nem clicar\n";

// Returns the exit code as well, so that main() can print the message and leave in one statement.
int usageError(const QString& message) {
    std::fprintf(stderr, "lancador-play: %s\nUse lancador-play --help para ver as opções.\n", qPrintable(message));
    return 2;
}

// Text that is not a whole number, or does not fit an int, clears `ok` just as zero and negative
// numbers do. The value returned means something only while `ok` is true.
int positiveNumber(const QString& text, bool* ok) {
    const int value = text.toInt(ok);
    *ok = *ok && value > 0;
    return value;
}

} // namespace

int main(int argc, char* argv[]) {
    // No window anyone sees: the pages are drawn on a surface in memory.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // This and the platform variable above come before the application object, which picks its
    // platform plug-in while it is being constructed.
    lancador::prepareMovieEngine(lancador::RendererSharing::OnePerPage);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lancador-play"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LANCADOR_VERSION));

    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{u"h"_s, u"help"_s});
    const QCommandLineOption version(u"version"_s);
    const QCommandLineOption collection(u"collection"_s, QString(), u"PASTA"_s);
    const QCommandLineOption pictures(u"pictures"_s, QString(), u"PASTA"_s);
    const QCommandLineOption jobs(u"jobs"_s, QString(), u"N"_s);
    const QCommandLineOption seconds(u"seconds"_s, QString(), u"N"_s);
    const QCommandLineOption limit(u"limit"_s, QString(), u"N"_s);
    const QCommandLineOption noClicks(u"sem-cliques"_s);
    parser.addOptions({help, version, collection, pictures, jobs, seconds, limit, noClicks});
    const QStringList arguments = QCoreApplication::arguments();
    // parse() only reports a mistake, where process() would print its own message and end the
    // program; help and version are therefore plain options, handled below.
    if (!parser.parse(arguments))
        return usageError(
            lancador::commandLineError(parser, arguments, {collection, pictures, jobs, seconds, limit}));
    // Help and version come before the check for the two folders, so each works alone. A mistake
    // elsewhere on the command line still wins over them.
    if (parser.isSet(help)) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("lancador-play %s\n", LANCADOR_VERSION);
        return 0;
    }
    if (!parser.isSet(collection) || !parser.isSet(pictures))
        return usageError(QStringLiteral("--collection e --pictures são necessários"));
    const QString root = QDir(parser.value(collection)).absolutePath();
    const QString pictureDir = QDir(parser.value(pictures)).absolutePath();
    if (!QFileInfo(root).isDir() || !QFileInfo(pictureDir).isDir())
        return usageError(QStringLiteral("a pasta da coleção e a das miniaturas devem existir"));

    bool ok = true;
    // `ok` starts true and is changed only when an option is given, so the defaults pass the
    // checks that follow.
    const int jobCount =
        parser.isSet(jobs) ? positiveNumber(parser.value(jobs), &ok) : QThread::idealThreadCount();
    if (!ok)
        return usageError(QStringLiteral("--jobs é um número maior que zero"));
    lancador::MovieProbe::Timing timing;
    if (parser.isSet(seconds))
        timing.playMs = positiveNumber(parser.value(seconds), &ok) * 1000;
    if (!ok)
        return usageError(QStringLiteral("--seconds é um número maior que zero"));
    // Worked out after --seconds is read, because it builds on it: --seconds 5 gives 5000 + 20000
    // = 25000 ms. A --limit given replaces the sum, and has to cover loading and the seconds of
    // play together, since the probe stops this clock only once the second picture is taken.
    timing.limitMs = timing.playMs + 20000;
    if (parser.isSet(limit))
        timing.limitMs = positiveNumber(parser.value(limit), &ok) * 1000;
    if (!ok)
        return usageError(QStringLiteral("--limit é um número maior que zero"));
    // With no clicks the probe finishes right after its second picture and never looks for
    // targets. Any other value is the most targets it will click.
    if (parser.isSet(noClicks))
        timing.clicks = 0;

    const QStringList missing = lancador::missingRuntimeFiles();
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "lancador-play: faltam arquivos da instalação: %s\n",
                     qPrintable(missing.join(QStringLiteral(", "))));
        return 2;
    }

    std::deque<lancador::PlayJob> list;
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return usageError(QStringLiteral("a entrada padrão não pode ser lida"));
    // With the collection at /col, the key m1, a tab and MAT/a.swf become the job m1 for
    // /col/MAT/a.swf; an absolute path stays as it is. Trimming takes off a tab at either end, so
    // a line without a key or without a file has no tab left and is skipped in silence.
    while (!input.atEnd()) {
        const QString line = QString::fromUtf8(input.readLine()).trimmed();
        const qsizetype tab = line.indexOf(u'\t');
        if (tab > 0)
            list.push_back({line.left(tab), QDir(root).absoluteFilePath(line.mid(tab + 1))});
    }

    // Declared outside the block so that the profile and the server are gone before the
    // application object, and the exit code is still there to return.
    int status = 0;
    {
        // The profile outlives every page (the queue's probes), the server every request.
        QWebEngineProfile profile; // no storage name: off the record, writes nothing
        profile.setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile.setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile.setSpellCheckEnabled(false);
        lancador::MovieFileServer server(lancador::runtimeDir());
        // The server listens before the queue exists, because the pages are loaded from its
        // address.
        if (!server.listen()) {
            std::fputs("lancador-play: o servidor de arquivos não pôde ser iniciado\n", stderr);
            return 2;
        }
        server.setCollectionRoot(root);
        {
            lancador::PlayQueue queue(&profile, server, pictureDir, jobCount, timing);
            QObject::connect(&queue, &lancador::PlayQueue::allPlayed, &app, &QCoreApplication::quit);
            queue.run(std::move(list));
            // Quitting gives 0 however the movies fared: a movie that failed, crashed or hung
            // shows only in its own result.
            status = app.exec();
            // The probes' pages, on their way out, go before the profile.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // A probe destroyed with a page still in hand leaves that page to deleteLater(), and the
        // event loop that would carry it out has ended. Without this second round such a page
        // would outlive the profile it uses.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return status;
}
