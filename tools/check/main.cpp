#include "catalogue/activitylauncher.h"
#include "core/commandline.h"
#include "listcommand.h"
#include "playcheck.h"
#include "report.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

#if defined(Q_OS_WIN)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

const char* const Usage =
    "uso: lancador-check [PASTA_DA_COLEÇÃO]\n"
    "     lancador-check --list --year SÉRIE --discipline DISCIPLINA --kind lessons|quizzes\n"
    "                    [--radio] [--search TEXTO]... [PASTA_DA_COLEÇÃO]\n"
    "     lancador-check --play [--report PASTA] [--jobs N] [--seconds N] [--sem-cliques]\n"
    "                    [PASTA_DA_COLEÇÃO]\n"
    "\n"
    "Confere uma coleção de atividades (sem pasta: a pasta atual) antes de entregar os\n"
    "computadores às crianças.\n"
    "\n"
    "Sem --list, lê a coleção como o lançador lê e relata o que uma criança encontraria: filmes\n"
    "dos menus ausentes, catálogo ausente ou ilegível, arquivos de atividade ausentes, caminhos\n"
    "que saem da coleção, programas que não podem ser iniciados aqui, filmes que o tocador não\n"
    "lê (não são filmes Flash, estão cortados ou não se descompactam) e arquivos que um filme\n"
    "carrega por um nome fixo (loadMovie, loadSound, XML.load, ...) ausentes ou fora da coleção.\n"
    "Relata também o que o técnico deve saber: arquivos e partes encontrados só com outra caixa\n"
    "de letras, linhas que nenhum menu alcança, códigos repetidos; as linhas de programa pelo que\n"
    "são: projetor Flash (toca no lançador, e o filme de dentro é conferido como os outros),\n"
    "filme Flash com nome de programa, programa do Windows (precisa do Wine: diz se está\n"
    "instalado) ou programa deste sistema; depois, os filmes lidos por versão do Flash, os\n"
    "feitos para ActionScript 3 (podem não funcionar todos) e o número de atividades por ano,\n"
    "disciplina e tipo. Cada filme é lido uma vez; num terminal, uma conferência de mais de um\n"
    "segundo mostra quantos já foram lidos.\n"
    "\n"
    "Com --list, mostra o que a lista de atividades mostra para um ano, uma disciplina e um tipo:\n"
    "uma linha row<TAB>cod_web<TAB>disciplina<TAB>descricao<TAB>categoria<TAB>caminho<TAB>executavel\n"
    "por atividade, e current<TAB>N depois da consulta e depois de cada --search. Os erros que a\n"
    "lista mostraria vão para a saída de erros, com status 1.\n"
    "\n"
    "Com --play, toca cada filme que a coleção usa (os de interface, cada linha de filme do\n"
    "catálogo e o filme de cada projetor Flash, marcado como projetor na folha) no motor do\n"
    "lançador, fora da tela, por alguns segundos, e escreve uma folha de contatos (index.html e\n"
    "suas imagens, numa pasta só) com a primeira imagem de cada atividade e outra alguns\n"
    "segundos depois, agrupadas por ano e disciplina, e um selo: toca, em branco (ficou de uma\n"
    "cor só), erro do motor (um erro que o motor relatou, pânico, o filme travou ou derrubou o\n"
    "motor), falta parte (um arquivo que o filme carrega não existe) ou endereço bloqueado (o\n"
    "filme pede algo de fora da coleção). Os avisos do motor (recursos que ele não tem) ficam\n"
    "sob a atividade. Arquivos iguais tocam uma vez; vários filmes tocam ao mesmo tempo, cada um\n"
    "sozinho na sua página. Nada é escrito na coleção. O terminal mostra o andamento e um\n"
    "resumo.\n"
    "\n"
    "Depois dos segundos de tocar, clica como uma criança: passa o ponteiro por todo o palco,\n"
    "acha onde o ponteiro vira mãozinha (botões, clipes que respondem ao clique; pontos vizinhos\n"
    "formam um alvo) e clica no meio de cada alvo uma vez, de cima para baixo e da esquerda para\n"
    "a direita, até 12 por filme, um por segundo, na mesma página; um alvo que um clique anterior\n"
    "levou embora é pulado. Depois de cada clique, tira uma imagem e vê se ela mudou (ou se o\n"
    "filme mandou um comando ao lançador) e o que o motor disse: erros, partes que faltam,\n"
    "endereços de fora, e se a página parou de responder (o filme travou). A folha mostra de\n"
    "cada atividade também a imagem depois dos cliques e \"N alvos, M responderam\"; no alto,\n"
    "todos os problemas, cada um com a atividade, o arquivo e o clique depois do qual veio. Um\n"
    "filme sem alvos não é problema (uma aula que só toca); um cujos cliques deixaram a imagem\n"
    "como estava é listado à parte, como \"não respondeu aos cliques\", sem ser problema.\n"
    "\n"
    "  -h, --help               mostra esta ajuda e termina\n"
    "      --version            mostra a versão e termina\n"
    "      --list               mostra as atividades da lista de um ano, disciplina e tipo\n"
    "      --year SÉRIE         o código do ano, por exemplo 3A\n"
    "      --discipline DISCIPLINA\n"
    "                           a disciplina como o catálogo a guarda, por exemplo ESSO\n"
    "      --kind lessons|quizzes\n"
    "                           aulas (lessons) ou exercícios (quizzes)\n"
    "      --radio              monta o filtro como os botões de opção da lista o montam, e não\n"
    "                           como a abertura da janela\n"
    "      --search TEXTO       um texto digitado na caixa de busca; pode se repetir\n"
    "      --play               toca os filmes e escreve a folha de contatos\n"
    "      --report PASTA       onde escrever a folha de contatos (padrão: uma pasta nova na pasta\n"
    "                           atual, relatorio-filmes-DATA-HORA, que a conferência nomeia)\n"
    "      --jobs N             quantos filmes começam juntos (padrão: um por processador);\n"
    "                           até o triplo toca junto, pois tocar é quase só esperar\n"
    "      --seconds N          por quantos segundos cada filme toca (padrão: 3)\n"
    "      --sem-cliques        só toca os filmes, sem clicar (mais rápido)\n"
    "\n"
    "Status de saída: 0 nada falharia para uma criança, 1 algo falharia, 2 a coleção não pode\n"
    "ser lida (ou a pasta não é uma coleção) ou a linha de comando está errada. Com --play:\n"
    "0 todos os filmes tocam, 1 algum não toca ou falha depois de um clique, 2 a coleção ou a\n"
    "pasta do relatório não pode ser usada.\n";

int usageError(const QString& message) {
    std::fprintf(stderr, "lancador-check: %s\nUse lancador-check --help para ver as opções.\n",
                 qPrintable(message));
    return 2;
}

bool isTerminal(std::FILE* stream) {
#if defined(Q_OS_WIN)
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

// "lendo filmes: N de M" (or another label) on one line of the terminal, rewritten in place, once the run has
// taken more than a second; nothing at all when the output or the errors do not go to a terminal.
class ProgressLine {
public:
    explicit ProgressLine(const char* label = "lendo filmes")
        : m_label(label)
        , m_terminal(isTerminal(stdout) && isTerminal(stderr)) {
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
        std::fprintf(stderr, "\r%s: %d de %d", m_label, read, total);
        std::fflush(stderr);
        m_shown = true;
    }

    const char* m_label;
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
    const QCommandLineOption help(QStringList{u"h"_s, u"help"_s});
    const QCommandLineOption version(u"version"_s);
    const QCommandLineOption list(u"list"_s);
    const QCommandLineOption year(u"year"_s, QString(), u"SÉRIE"_s);
    const QCommandLineOption discipline(u"discipline"_s, QString(), u"DISCIPLINA"_s);
    const QCommandLineOption kind(u"kind"_s, QString(), u"TIPO"_s);
    const QCommandLineOption radio(u"radio"_s);
    const QCommandLineOption search(u"search"_s, QString(), u"TEXTO"_s);
    const QCommandLineOption play(u"play"_s);
    const QCommandLineOption reportFolder(u"report"_s, QString(), u"PASTA"_s);
    const QCommandLineOption jobs(u"jobs"_s, QString(), u"N"_s);
    const QCommandLineOption seconds(u"seconds"_s, QString(), u"N"_s);
    const QCommandLineOption noClicks(u"sem-cliques"_s);
    parser.addOptions(
        {help, version, list, year, discipline, kind, radio, search, play, reportFolder, jobs, seconds, noClicks});
    const QStringList arguments = QCoreApplication::arguments();
    if (!parser.parse(arguments))
        return usageError(lancador::commandLineError(
            parser, arguments, {year, discipline, kind, search, reportFolder, jobs, seconds}));
    if (parser.isSet(help)) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("lancador-check %s\n", LANCADOR_VERSION);
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return usageError(QStringLiteral("só uma pasta de coleção pode ser conferida"));
    if (!parser.isSet(play) &&
        (parser.isSet(reportFolder) || parser.isSet(jobs) || parser.isSet(seconds) || parser.isSet(noClicks)))
        return usageError(QStringLiteral("--report, --jobs, --seconds e --sem-cliques vão com --play"));
    if (parser.isSet(play)) {
        if (parser.isSet(list))
            return usageError(QStringLiteral("--play e --list não vão juntos"));
        lancador::PlayRequest request;
        request.collection = positional.isEmpty() ? QStringLiteral(".") : positional.first();
        request.reportDir = parser.isSet(reportFolder)
                                ? parser.value(reportFolder)
                                : QDir::current().filePath(
                                      QStringLiteral("relatorio-filmes-") +
                                      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
        // The program that plays the movies is installed beside the checker.
        request.playProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/lancador-play");
        request.clicks = !parser.isSet(noClicks);
        for (const auto& [option, target] :
             {std::pair{&jobs, &request.jobs}, std::pair{&seconds, &request.seconds}}) {
            if (!parser.isSet(*option))
                continue;
            bool ok = false;
            *target = parser.value(*option).toInt(&ok);
            if (!ok || *target < 1)
                return usageError(QStringLiteral("--%1 é um número maior que zero").arg(option->names().first()));
        }
        ProgressLine progress("tocando filmes");
        const lancador::PlayOutput output = lancador::runPlayCheck(request, progress.callback());
        progress.clear();
        std::fwrite(output.text.constData(), 1, std::size_t(output.text.size()), stdout);
        return output.exitCode;
    }
    if (!parser.isSet(list)) {
        if (parser.isSet(year) || parser.isSet(discipline) || parser.isSet(kind) || parser.isSet(radio) ||
            parser.isSet(search))
            return usageError(QStringLiteral("--year, --discipline, --kind, --radio e --search vão com --list"));
        ProgressLine progress;
        const lancador::ReportOutput report =
            lancador::runCollectionReport(positional.isEmpty() ? QStringLiteral(".") : positional.first(),
                                          lancador::ProgramHost::current(), progress.callback());
        progress.clear();
        std::fwrite(report.text.constData(), 1, std::size_t(report.text.size()), stdout);
        return report.exitCode;
    }
    if (!parser.isSet(year) || !parser.isSet(discipline) || !parser.isSet(kind))
        return usageError(QStringLiteral("--list precisa de --year, --discipline e --kind"));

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
        return usageError(QStringLiteral("--kind é lessons ou quizzes, não \"%1\"").arg(kindText));
    request.builder =
        parser.isSet(radio) ? lancador::FilterBuilder::RadioButton : lancador::FilterBuilder::FormCreate;
    request.searches = parser.values(search);

    const lancador::ListOutput output = lancador::runListCommand(request);
    std::fwrite(output.out.constData(), 1, std::size_t(output.out.size()), stdout);
    std::fwrite(output.err.constData(), 1, std::size_t(output.err.size()), stderr);
    return output.exitCode;
}
