/*
 * Turns a command line with one folder into a call to sample::writeCollection and maps the outcome
 * to the exit status. Options are examined before the argument count, so help and version answer
 * wherever they stand ahead of an unknown option. The Qt application is created after those checks
 * and before the collection is written.
 */
#include "sample/samplecollection.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

namespace {

constexpr const char* Usage =
    "uso: lancador-sample PASTA\n"
    "\n"
    "Escreve na PASTA uma coleção de exemplo para o lançador: os filmes dos menus e o\n"
    "catálogo (dorvi.xml) em config/, e cerca de 150 atividades dos cinco anos em\n"
    "Atividades/ (aulas animadas, exercícios de clicar e de digitar, dois programas, um\n"
    "projetor Flash e uma linha do catálogo cujo arquivo falta de propósito). Para\n"
    "experimentar:\n"
    "\n"
    "    lancador-sample /tmp/colecao && lancador-abrir /tmp/colecao\n"
    "\n"
    "  -h, --help     mostra esta ajuda e termina\n"
    "      --version  mostra a versão e termina\n"
    "\n"
    "Status de saída: 0 a coleção foi escrita, 1 não pôde ser escrita, 2 a linha de comando\n"
    "está errada.\n";

} // namespace

// lancador-sample PASTA: writes the sample collection into PASTA.
int main(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-h" || argument == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (argument == "--version") {
            std::printf("lancador-sample %s\n", LANCADOR_VERSION);
            return 0;
        }
        // A folder whose name starts with a dash has to be given as a path such as ./-x, since it
        // is taken for an option here.
        if (argument.startsWith('-')) {
            std::fprintf(
                stderr,
                "lancador-sample: opção desconhecida: %s\nUse lancador-sample --help para ver as opções.\n",
                argument.constData());
            return 2;
        }
    }
    // argc counts the program name too: 2 means exactly one folder.
    if (argc != 2) {
        std::fprintf(stderr, "lancador-sample: diga em que pasta escrever a coleção.\n\n%s", Usage);
        return 2;
    }
    // The movies are drawn off screen: no display is needed, and a display named in the
    // environment that is not there (a build machine) must not stop the generator.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen while this object is constructed, so the variable has to be set
    // before it.
    QGuiApplication app(argc, argv);
    QString error;
    if (!sample::writeCollection(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "lancador-sample: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
