#include "movie/movieengine.h"
#include "windows/frmmain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // The web engine is set up before any Qt object exists.
    lancador::prepareMovieEngine();

    QApplication app(argc, argv);
    FRMmain = new TFRMmain;
    FRMmain->setAttribute(Qt::WA_DeleteOnClose);
    FRMmain->show();
    app.exec();
    return 0;
}
