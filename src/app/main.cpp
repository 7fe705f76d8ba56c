#include "classlib/application.h"
#include "classlib/windowscale.h"
#include "core/collection.h"
#include "core/screenscale.h"
#include "movie/movieengine.h"
#include "signalending.h"
#include "stopmessage.h"
#include "windows/frmmain.h"

#include <QApplication>
#include <QPointer>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr const char* Usage =
    "uso: lancador [--escala N] [--help] [--version]\n"
    "\n"
    "Mostra os menus da coleção de atividades que está na pasta atual: a pasta que tem\n"
    "config/ com o catálogo (dorvi.xml) e os filmes dos menus. Para abrir uma coleção de\n"
    "outra pasta, use lancador-abrir PASTA_DA_COLEÇÃO; lancador-abrir sem pasta abre a\n"
    "coleção escrita em /etc/lancador/colecao.\n"
    "\n"
    "      --escala N  desenha as janelas N vezes maiores, de 1 a 4 em passos de 0,25\n"
    "                  (1,5 ou 1.5); um número fora dos passos, como 1,3, é recusado.\n"
    "                  1 as deixa no tamanho em pixels em que foram feitas, para telas\n"
    "                  de 800x600. Sem esta opção o lançador escolhe a maior\n"
    "                  escala em que a janela principal, com a moldura, cabe em 90% da\n"
    "                  área livre da tela, nunca menos que 1. A escala que a área de\n"
    "                  trabalho já aplica (QT_SCALE_FACTOR, a escala da tela) conta e não\n"
    "                  é aplicada duas vezes. Os filmes são desenhados na resolução da tela.\n"
    "                  Se o sistema não aplicar a escala, o lançador diz isso no terminal e\n"
    "                  segue na escala 1.\n"
    "  -h, --help         mostra esta ajuda e termina\n"
    "      --version      mostra a versão e termina\n"
    "\n"
    "O lançador não grava nada: nenhum arquivo, configuração ou registro.\n"
    "Status de saída: 0 fim normal, 1 a pasta não é uma coleção ou faltam arquivos do\n"
    "lançador, 2 opção desconhecida ou escala inválida. LANCADOR_DEBUG=1 mostra a\n"
    "preparação do motor web.\n";

// --help and --version, before anything needs a screen; -1 when the launcher goes on.
int answerOptions(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray option(argv[i]);
        if (option == "-h" || option == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (option == "--version") {
            std::printf("lancador %s\n", LANCADOR_VERSION);
            return 0;
        }
    }
    return -1;
}

// The scale given with --escala N (or --escala=N) among `arguments` into `scale`, and the
// arguments without it into `rest`, if given. Read before anything needs a screen, so a wrong scale is
// refused anywhere. Returns -1 when the launcher goes on, else the exit status after saying what
// was wrong.
int readScale(const QStringList& arguments, std::optional<double>* scale, QStringList* rest) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString error;
        if (!lancador::readScaleOption(arguments, &i, scale, &error)) {
            if (rest)
                rest->append(arguments.at(i));
        } else if (!*scale) {
            std::fprintf(stderr, "lancador: %s\n", qPrintable(error));
            return 2;
        }
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (const int answered = answerOptions(argc, argv); answered >= 0)
        return answered;
    std::optional<double> scale;
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given.append(QString::fromLocal8Bit(argv[i]));
    if (const int refused = readScale(given, &scale, nullptr); refused >= 0)
        return refused;

    // The web engine is set up before any Qt object exists.
    lancador::prepareMovieEngine();

    QApplication app(argc, argv);
    // Of what Qt did not take as its own options, only the scale is ours.
    QStringList arguments;
    readScale(QCoreApplication::arguments().mid(1), &scale, &arguments);
    if (!arguments.isEmpty()) {
        std::fprintf(stderr, "lancador: opção desconhecida: %s\nUse lancador --help para ver as opções.\n",
                     qPrintable(arguments.first()));
        return 2;
    }
    // Every window, the dialogs below included, is drawn at the scale, set before any exists.
    lancador::applyWindowScale(scale, TFRMmain::ClientSize);

    // A session that logs out, Ctrl+C in a terminal or a closed terminal end the launcher as the
    // exit movie does: by closing the main window, whatever is open over it.
    SignalEnding signalEnding;
    QPointer<TFRMmain> mainWindow;
    QObject::connect(&signalEnding, &SignalEnding::endRequested, &app, [&mainWindow] {
        if (mainWindow)
            mainWindow->close();
        else if (QWidget* dialog = QApplication::activeModalWidget())
            dialog->close(); // the dialog that ends the launcher before its windows
        else
            QCoreApplication::exit(0);
    });

    // Without the page and the player's engine no window could show a movie, nor offer a way out.
    const QStringList missing = lancador::missingRuntimeFiles();
    if (!missing.isEmpty()) {
        showStopMessage("lancador",
                        u"Faltam arquivos do lançador, sem os quais ele não mostra os filmes:\n\n%1\n\n"
                        u"Instale o lançador de novo."_s.arg(missing.join(u'\n')));
        return 1;
    }

    // Started outside a collection (from the desktop menu, in the user's home), the windows would
    // show empty frames with no way out: the launcher says where it is and how to open a
    // collection instead.
    const QString folder = lancador::currentFolder();
    if (!lancador::isCollectionFolder(folder)) {
        showStopMessage("lancador",
                        lancador::notACollectionText(folder) +
                            u"\n\nPara abrir uma coleção, inicie o lançador dentro da pasta da coleção "
                            u"ou use o comando\n\n    lancador-abrir PASTA_DA_COLEÇÃO"_s);
        return 1;
    }

    // The web engine and the year menu's page start now, and come up while the window is built.
    lancador::startMovieEngine(lancador::collection::yearMenuMovies());
    FRMmain = new TFRMmain;
    FRMmain->setAttribute(Qt::WA_DeleteOnClose);
    mainWindow = FRMmain;
    FRMmain->show();
    app.exec();
    // The windows go before the movie engine, and the engine's pages before its profile.
    delete mainWindow;
    lancador::endMovieEngine();
    return 0;
}
