#include "sample/samplecollection.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

// lancador-sample OUTDIR: writes the sample collection into OUTDIR.
int main(int argc, char* argv[]) {
    // The movies are drawn off screen: no display is needed, and a display named in the
    // environment that is not there (a build machine) must not stop the generator.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2 || arguments.at(1).startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: lancador-sample OUTDIR\n"
                             "Writes a sample collection (config/ and Atividades/) into OUTDIR.\n");
        return 2;
    }
    QString error;
    if (!sample::writeCollection(arguments.at(1), &error)) {
        std::fprintf(stderr, "lancador-sample: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
