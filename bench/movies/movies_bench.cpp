// One scenario per process: a window with N movie controls on the real engine.
//
//   movies_bench COUNT [tile|anim] [SCREENSHOT.png]
//
// Prints one line of JSON: seconds from process start until every movie drew its first frame,
// PSS summed over this process and its web engine children, CPU (in cores) while the movies
// loop for 10 s, and CPU while they are all hidden for 5 s. bench/movies/run.sh runs it.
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
#include <QTest>
#include <QTextStream>

#include <unistd.h>

#include <cstdio>

namespace {

QList<qint64> processTree() {
    const qint64 self = QCoreApplication::applicationPid();
    QHash<qint64, qint64> parentOf;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        parentOf.insert(pid, fields.value(1).toLongLong());
    }
    QList<qint64> tree{self};
    for (bool grown = true; grown;) {
        grown = false;
        for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
            if (tree.contains(it.value()) && !tree.contains(it.key())) {
                tree.append(it.key());
                grown = true;
            }
        }
    }
    return tree;
}

qint64 pssKiB(const QList<qint64>& pids) {
    qint64 total = 0;
    for (qint64 pid : pids) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : rollup.readAll().split('\n')) {
            if (line.startsWith("Pss:"))
                total += line.mid(4).trimmed().split(' ').first().toLongLong();
        }
    }
    return total;
}

qint64 cpuTicks(const QList<qint64>& pids) {
    qint64 total = 0;
    for (qint64 pid : pids) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        total += fields.value(11).toLongLong() + fields.value(12).toLongLong(); // utime, stime
    }
    return total;
}

double coresBusy(int milliseconds) {
    const QList<qint64> pids = processTree();
    const qint64 before = cpuTicks(pids);
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(milliseconds);
    const qint64 ticks = cpuTicks(pids) - before;
    return double(ticks) / double(sysconf(_SC_CLK_TCK)) / (double(clock.elapsed()) / 1000.0);
}

} // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    lancador::prepareMovieEngine();
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 8;
    const bool animation = argc > 2 && QByteArray(argv[2]) == "anim";

    QTemporaryDir collection;
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString file = collection.path() + QStringLiteral("/config/movie%1.swf").arg(i);
        const QColor colour = QColor::fromHsv((i * 45) % 360, 200, 230);
        swf::writeFile(file, animation ? swf::animationMovie(200, 150, colour)
                                       : swf::tileMovie(QString::number(i + 1), colour, 200, 150));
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
    if (!QTest::qWaitFor([&] { return shown.size() == count; }, 60000)) {
        std::fprintf(stderr, "movies did not show\n");
        return 1;
    }
    const double onScreen = double(sinceStart.elapsed() - preparation) / 1000.0;
    QTest::qWait(2000); // let the page settle before measuring memory
    if (argc > 3)
        window.screen()->grabWindow(0).save(QString::fromLocal8Bit(argv[3]));
    const qint64 pss = pssKiB(processTree());
    const double looping = coresBusy(10000);
    for (TShockwaveFlash* control : controls)
        control->setVisible(false);
    QTest::qWait(1000);
    const double hidden = coresBusy(5000);

    std::printf("{\"movies\": %d, \"kind\": \"%s\", \"on_screen_s\": %.3f, \"pss_mib\": %.1f, "
                "\"cpu_looping_cores\": %.3f, \"cpu_hidden_cores\": %.3f}\n",
                count, animation ? "anim" : "tile", onScreen, double(pss) / 1024.0, looping, hidden);
    return 0;
}
