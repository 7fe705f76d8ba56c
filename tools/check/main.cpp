#include "catalogue/activitylauncher.h"
#include "listcommand.h"
#include "report.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

#if defined(Q_OS_WIN)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

int usageError(const QString& message) {
    std::fprintf(stderr, "lancador-check: %s\n", qPrintable(message));
    std::fprintf(stderr,
                 "usage: lancador-check --list --year SERIE --discipline DISCIPLINA --kind lessons|quizzes "
                 "[--radio] [--search TEXT]... [COLLECTION]\n");
    return 2;
}

bool isTerminal(std::FILE* stream) {
#if defined(Q_OS_WIN)
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

// "lendo filmes: N de M" on one line of the terminal, rewritten in place, once the run has taken
// more than a second; nothing at all when the output or the errors do not go to a terminal.
class ProgressLine {
public:
    ProgressLine()
        : m_terminal(isTerminal(stdout) && isTerminal(stderr)) {
        m_clock.start();
    }

    lancador::MovieProgress callback() {
        if (!m_terminal)
            return {};
        return [this](int read, int total) {
            show(read, total);
        };
    }

    void clear() {
        if (m_shown)
            std::fputs("\r\033[K", stderr);
        m_shown = false;
    }

private:
    void show(int read, int total) {
        if (m_clock.elapsed() < 1000 || (read == m_read && total == m_total))
            return;
        m_read = read;
        m_total = total;
        std::fprintf(stderr, "\rlendo filmes: %d de %d", read, total);
        std::fflush(stderr);
        m_shown = true;
    }

    bool m_terminal;
    bool m_shown = false;
    int m_read = -1;
    int m_total = -1;
    QElapsedTimer m_clock;
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lancador-check"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LANCADOR_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Checks a lancador collection.\n\n"
        "Without --list: reads the collection as the launcher does and reports, in Portuguese, what a child\n"
        "would run into (missing interface movies, a missing or unreadable catalogue, missing activity\n"
        "files, paths that leave the collection, programs that cannot start, movies the player cannot read\n"
        "because they are not Flash movies, are cut short or do not decompress, and files a movie loads by\n"
        "a fixed name (loadMovie, loadSound, XML.load, ...) that are missing or lie outside the collection)\n"
        "and what the technician should know (files and loaded parts found only under another letter case,\n"
        "rows no menu reaches, repeated codes), then the movies read per SWF version, those made for\n"
        "ActionScript 3 (they may not all work), and the number of activities per year, discipline and\n"
        "kind. Every movie is read once; on a terminal, a run of more than a second shows how many have\n"
        "been read. Exit status: 0 nothing fails for a child, 1 something would, 2 the collection cannot be\n"
        "read.\n\n"
        "With --list: prints what the activity list shows for a year, discipline and kind, one\n"
        "row<TAB>cod_web<TAB>disciplina<TAB>descricao<TAB>categoria<TAB>caminho<TAB>executavel line per row, "
        "then\n"
        "current<TAB>N after the query and after each --search. Errors the list would show go to standard\n"
        "error, with exit status 1."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption list(
        QStringLiteral("list"),
        QStringLiteral("Print the activities the list shows for a year, discipline and kind."));
    const QCommandLineOption year(QStringLiteral("year"), QStringLiteral("The year code, e.g. 3A."),
                                  QStringLiteral("SERIE"));
    const QCommandLineOption discipline(QStringLiteral("discipline"),
                                        QStringLiteral("The discipline as the catalogue stores it, e.g. ESSO."),
                                        QStringLiteral("DISCIPLINA"));
    const QCommandLineOption kind(QStringLiteral("kind"), QStringLiteral("lessons or quizzes."),
                                  QStringLiteral("KIND"));
    const QCommandLineOption radio(QStringLiteral("radio"),
                                   QStringLiteral("Build the filter as the radio buttons do, not as the window's "
                                                  "creation does."));
    const QCommandLineOption search(QStringLiteral("search"),
                                    QStringLiteral("A text typed into the search box; may be repeated."),
                                    QStringLiteral("TEXT"));
    parser.addOptions({list, year, discipline, kind, radio, search});
    parser.addPositionalArgument(QStringLiteral("COLLECTION"),
                                 QStringLiteral("The collection's folder (default: the current folder)."),
                                 QStringLiteral("[COLLECTION]"));
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(parser.helpText().toUtf8().constData(), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("lancador-check %s\n", LANCADOR_VERSION);
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return usageError(QStringLiteral("only one collection folder may be given"));
    if (!parser.isSet(list)) {
        if (parser.isSet(year) || parser.isSet(discipline) || parser.isSet(kind) || parser.isSet(radio) ||
            parser.isSet(search))
            return usageError(QStringLiteral("--year, --discipline, --kind, --radio and --search go with --list"));
        ProgressLine progress;
        const lancador::ReportOutput report =
            lancador::runCollectionReport(positional.isEmpty() ? QStringLiteral(".") : positional.first(),
                                          lancador::ProgramHost::current(), progress.callback());
        progress.clear();
        std::fwrite(report.text.constData(), 1, std::size_t(report.text.size()), stdout);
        return report.exitCode;
    }
    if (!parser.isSet(year) || !parser.isSet(discipline) || !parser.isSet(kind))
        return usageError(QStringLiteral("--list needs --year, --discipline and --kind"));

    lancador::ListRequest request;
    request.collection = positional.isEmpty() ? QStringLiteral(".") : positional.first();
    request.currentSerie = parser.value(year);
    request.currentDiscipline = parser.value(discipline);
    const QString kindText = parser.value(kind);
    if (kindText == QStringLiteral("lessons"))
        request.kind = lancador::ActivityKind::Lessons;
    else if (kindText == QStringLiteral("quizzes"))
        request.kind = lancador::ActivityKind::Quizzes;
    else
        return usageError(QStringLiteral("--kind must be lessons or quizzes, not '%1'").arg(kindText));
    request.builder =
        parser.isSet(radio) ? lancador::FilterBuilder::RadioButton : lancador::FilterBuilder::FormCreate;
    request.searches = parser.values(search);

    const lancador::ListOutput output = lancador::runListCommand(request);
    std::fwrite(output.out.constData(), 1, std::size_t(output.out.size()), stdout);
    std::fwrite(output.err.constData(), 1, std::size_t(output.err.size()), stderr);
    return output.exitCode;
}
