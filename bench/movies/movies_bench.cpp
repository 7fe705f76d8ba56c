// One scenario per process: a window with N movie controls on the real engine.
//
//   movies_bench COUNT [tile|anim|still] [SCREENSHOT.png]
//
// tile: the menus' gently moving tiles; anim: a busy animation; still: single-frame tiles.
// Prints one line of JSON: seconds from process start until every movie drew its first frame,
// PSS summed over this process and its web engine children, CPU (in cores) while the movies
// play (or, still, rest) for 10 s, CPU while they are all hidden for 5 s, and the scale the window
// was drawn at. bench/movies/run.sh runs it.
#include "common/benchscale.h"
#include "common/eventwait.h"
#include "common/processtree.h"
#include "movie/movieengine.h"
#include "movie/rufflestage.h"
#include "movie/shockwaveflash.h"
#include "swfwriter/samplemovies.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <unistd.h>

#include <cstdio>

namespace {} // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    lancador::prepareMovieEngine();
    QApplication app(argc, argv);
    if (applyBenchScale() == 0) {
        std::fprintf(stderr, "LANCADOR_BENCH_ESCALA: fit, or a scale from 1 to 4 in steps of 0.25\n");
        return 2;
    }
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 8;
    const QByteArray kind = argc > 2 ? QByteArray(argv[2]) : QByteArray("tile");

    QTemporaryDir collection;
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString file = collection.path() + QStringLiteral("/config/movie%1.swf").arg(i);
        const QColor colour = QColor::fromHsv((i * 45) % 360, 200, 230);
        const QString label = QString::number(i + 1);
        swf::writeFile(file, kind == "anim"    ? swf::animationMovie(200, 150, colour)
                             : kind == "still" ? swf::stillTileMovie(label, colour, 200, 150)
                                               : swf::tileMovie(label, colour, 200, 150));
        files << file;
    }
    const qint64 preparation = sinceStart.elapsed();

    lancador::MovieEngine::setCollectionRoot(collection.path());
    QWidget window;
    window.resize(4 * 210 + 10, 2 * 160 + 10);
    QList<TShockwaveFlash*> controls;
    for (int i = 0; i < count; ++i) {
        auto* control = new TShockwaveFlash(&window);
        control->setGeometry(10 + (i % 4) * 210, 10 + (i / 4 % 2) * 160, 200, 150);
        controls << control;
    }
    window.show();
    QSet<TShockwaveFlash*> shown;
    for (int i = 0; i < count; ++i) {
        controls[i]->setMovie(files[i]);
        if (i == 0) {
            auto* stage = window.findChild<lancador::RuffleStage*>();
            QObject::connect(stage, &lancador::RuffleStage::movieShown, &window, [&](TShockwaveFlash* control) {
                shown.insert(control);
                std::fprintf(stderr, "movie %d shown at %.3f s\n", int(shown.size()),
                             double(sinceStart.elapsed()) / 1000.0);
            });
            QObject::connect(stage, &lancador::RuffleStage::pageReady, &window, [&] {
                std::fprintf(stderr, "page ready at %.3f s\n", double(sinceStart.elapsed()) / 1000.0);
            });
            std::fprintf(stderr, "stage created at %.3f s\n", double(sinceStart.elapsed()) / 1000.0);
        }
    }
    if (!benchwait::until([&] { return shown.size() == count; }, 60000)) {
        std::fprintf(stderr, "movies did not show\n");
        return 1;
    }
    const double onScreen = double(sinceStart.elapsed() - preparation) / 1000.0;
    benchwait::wait(2000); // let the page settle before measuring memory
    // The launcher makes the next window's page while the windows rest: measured once it is made.
    benchwait::until([] { return lancador::RuffleStage::hasSparePage(); }, 30000);
    if (argc > 3)
        window.screen()->grabWindow(0).save(QString::fromLocal8Bit(argv[3]));
    const qint64 pss = benchtree::pssKiB(benchtree::processTree());
    const double looping = benchtree::coresBusy(10000);
    for (TShockwaveFlash* control : controls)
        control->setVisible(false);
    benchwait::wait(1000);
    const double hidden = benchtree::coresBusy(5000);

    std::printf("{\"movies\": %d, \"kind\": \"%s\", \"on_screen_s\": %.3f, \"pss_mib\": %.1f, "
                "\"cpu_looping_cores\": %.3f, \"cpu_hidden_cores\": %.3f, \"scale\": %.2f}\n",
                count, kind.constData(), onScreen, double(pss) / 1024.0, looping, hidden,
                QGuiApplication::primaryScreen()->devicePixelRatio());
    return 0;
}
