// lancador-abrir [PASTA]: starts the launcher on a collection folder. The launcher takes its
// current folder as the collection; the desktop menu starts programs in the user's home, so its
// entry runs this program, which opens the folder the school wrote in its setting file.

#include "classlib/windowscale.h"
#include "core/collection.h"
#include "core/screenscale.h"
#include "stopmessage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <vector>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#else
#include <QProcess>
#endif

using namespace Qt::StringLiterals;

namespace {

// The school's setting: one line with the collection's folder, for every user of the computer.
QString settingsFile() {
    const QString chosen = qEnvironmentVariable("LANCADOR_COLLECTION_FILE");
    if (!chosen.isEmpty())
        return chosen;
#if defined(Q_OS_WIN)
    return QFileInfo(QString::fromLocal8Bit(qgetenv("ProgramData")) + u"/lancador/colecao"_s).absoluteFilePath();
#else
    return u"/etc/lancador/colecao"_s;
#endif
}

QString usage() {
    return u"uso: lancador-abrir [--escala N] [PASTA_DA_COLEÇÃO]\n"
           u"\n"
           u"Abre o lançador na coleção de atividades da PASTA_DA_COLEÇÃO: a pasta que tem\n"
           u"config/ com o catálogo (dorvi.xml) e os filmes dos menus.\n"
           u"\n"
           u"Sem PASTA_DA_COLEÇÃO, abre a pasta escrita em %1 (a primeira linha\n"
           u"que não está em branco nem começa com #). É o que faz o atalho do menu de aplicativos.\n"
           u"Uma pasta relativa é tomada a partir da pasta desse arquivo.\n"
           u"\n"
           u"      --escala N  desenha as janelas do lançador N vezes maiores, de 1 a 4 em passos\n"
           u"                  de 0,25 (um número fora dos passos é recusado); sem ela, o lançador\n"
           u"                  escolhe a escala que enche a tela (veja lancador --help). As\n"
           u"                  mensagens deste programa seguem a mesma escala.\n"
           u"  -h, --help      mostra esta ajuda e termina\n"
           u"      --version   mostra a versão e termina\n"
           u"\n"
           u"Variável de ambiente: LANCADOR_COLLECTION_FILE, um arquivo lido no lugar de\n"
           u"%1.\n"_s.arg(settingsFile());
}

// The launcher's own program, beside this one.
QString launcherProgram(const char* argv0) {
#if defined(Q_OS_LINUX)
    const QString self = QFileInfo(u"/proc/self/exe"_s).canonicalFilePath();
#else
    const QString self = QFileInfo(QString::fromLocal8Bit(argv0)).absoluteFilePath();
#endif
    Q_UNUSED(argv0);
    return QFileInfo(self).absolutePath() + u"/lancador"_s;
}

// Ends with the message, on stderr and, where there is a screen, in the launcher's dialog, drawn
// at the scale the launcher's windows would have been: the one given, or the fit to the screen.
int stop(int& argc, char* argv[], std::optional<double> scale, const QString& text) {
    if (!displayAvailable()) {
        showStopMessage("lancador-abrir", text, false);
        return 1;
    }
    QApplication app(argc, argv);
    lancador::applyWindowScale(scale, lancador::collection::mainWindowSize);
    showStopMessage("lancador-abrir", text, true);
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    QString folder;
    // The launcher's options this program passes on to it.
    QByteArrayList passedOn;
    std::optional<double> chosenScale;
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given.append(QString::fromLocal8Bit(argv[i]));
    for (qsizetype i = 0; i < given.size(); ++i) {
        const QString& argument = given.at(i);
        std::optional<double> scale;
        QString error;
        if (lancador::readScaleOption(given, &i, &scale, &error)) {
            if (!scale) {
                std::fprintf(stderr, "lancador-abrir: %s\n", qPrintable(error));
                return 2;
            }
            chosenScale = scale;
            passedOn << QByteArrayLiteral("--escala") << QByteArray::number(*scale);
            continue;
        }
        if (argument == u"-h" || argument == u"--help") {
            std::fputs(qPrintable(usage()), stdout);
            return 0;
        }
        if (argument == u"--version") {
            std::printf("lancador-abrir %s\n", LANCADOR_VERSION);
            return 0;
        }
        if (argument.startsWith(u'-') && argument != u"-") {
            std::fprintf(stderr,
                         "lancador-abrir: opção desconhecida: %s\nUse lancador-abrir --help para ver as opções.\n",
                         qPrintable(argument));
            return 2;
        }
        if (!folder.isEmpty()) {
            std::fprintf(stderr, "lancador-abrir: só uma pasta pode ser aberta.\n%s", qPrintable(usage()));
            return 2;
        }
        folder = argument;
    }

    // Where the folder was written, for the message that says where to mend it.
    QString writtenIn;
    if (folder.isEmpty()) {
        const QString settings = settingsFile();
        QFile file(settings);
        if (file.open(QIODevice::ReadOnly))
            folder =
                lancador::configuredCollectionFolder(file.read(64 * 1024), QFileInfo(settings).absolutePath());
        if (folder.isEmpty()) {
            return stop(
                argc, argv, chosenScale,
                u"Nenhuma coleção de atividades foi escolhida para o lançador.\n\n"
                u"Escreva a pasta da coleção (a que tem a pasta config com o catálogo dorvi.xml e os "
                u"filmes dos menus) numa linha do arquivo %1, por exemplo:\n\n    /srv/colecao\n\n"
                u"ou abra uma coleção com o comando\n\n    lancador-abrir PASTA_DA_COLEÇÃO"_s.arg(settings));
        }
        writtenIn = settings;
    }

    const QString where =
        writtenIn.isEmpty()
            ? QString()
            : u"\n\nEssa pasta está escrita em %1: escreva ali a pasta da coleção."_s.arg(writtenIn);
    const QFileInfo info(folder);
    if (!info.isDir()) {
        return stop(argc, argv, chosenScale,
                    u"A pasta %1 não foi encontrada (um disco ou pendrive que não está ligado?)."_s.arg(
                        QDir::toNativeSeparators(info.absoluteFilePath())) +
                        where);
    }
    const QString root = info.absoluteFilePath();
    if (!lancador::isCollectionFolder(root))
        return stop(argc, argv, chosenScale, lancador::notACollectionText(QDir::toNativeSeparators(root)) + where);
    if (!QDir::setCurrent(root))
        return stop(argc, argv, chosenScale,
                    u"A pasta %1 não pode ser aberta."_s.arg(QDir::toNativeSeparators(root)) + where);

    const QString program = launcherProgram(argv[0]);
#if defined(Q_OS_UNIX)
    // The launcher takes this process's place: a session that ends signals it directly, and its
    // exit status is this program's.
    const QByteArray path = QFile::encodeName(program);
    std::vector<char*> arguments{const_cast<char*>(path.constData())};
    for (QByteArray& option : passedOn)
        arguments.push_back(option.data());
    arguments.push_back(nullptr);
    ::execv(path.constData(), arguments.data());
    std::fprintf(stderr, "lancador-abrir: não foi possível iniciar %s\n", path.constData());
    return 1;
#else
    QStringList options;
    for (const QByteArray& option : std::as_const(passedOn))
        options.append(QString::fromLocal8Bit(option));
    return QProcess::execute(program, options);
#endif
}
