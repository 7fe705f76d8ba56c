// The activity list and the player, measured in one process.
//
//   windows_bench firstframe [ROUNDS]       real engine: double-click on a movie row until the
//                                           movie's first frame is on screen in the player, against
//                                           the same movie loaded alone in a new window
//   windows_bench memory [ROUNDS] [plain]   opens and closes the discipline menu, the activity list
//                                           and the player ROUNDS times; resident memory after the
//                                           first rounds and at the end
//
// Runs in a sample collection written to a temporary folder. Prints one line of JSON.
#include "catalogue/dataset.h"
#include "classlib/application.h"
#include "core/pathresolver.h"
#include "movie/movieengine.h"
#include "movie/rufflestage.h"
#include "movie/shockwaveflash.h"
#include "sample/samplecollection.h"
#include "windows/frmatividades.h"
#include "windows/frmfundi.h"
#include "windows/frmmain.h"
#include "windows/frmswf.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

qint64 residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Children of this process (the web engine's helpers) count too.
qint64 treePssKiB() {
    const qint64 self = QCoreApplication::applicationPid();
    qint64 total = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qint64 parent = line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
        if (pid != self && parent != self)
            continue;
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& l : rollup.readAll().split('\n'))
            if (l.startsWith("Pss:"))
                total += l.mid(4).trimmed().split(' ').first().toLongLong();
    }
    return total;
}

// Runs `action` from the event loop (possibly a modal window's) once `ready` holds.
void whenReady(std::function<bool()> ready, std::function<void()> action) {
    auto* timer = new QTimer;
    timer->setInterval(2);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ready, action] {
        if (!ready())
            return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

bool waitShown(TShockwaveFlash* control, QElapsedTimer& clock, double* ms) {
    auto* stage = control->window()->findChild<lancador::RuffleStage*>();
    bool shown = false;
    if (stage)
        QObject::connect(stage, &lancador::RuffleStage::movieShown, control, [&](TShockwaveFlash* c) {
            if (c == control && !shown) {
                shown = true;
                *ms = double(clock.nsecsElapsed()) / 1e6;
            }
        });
    return QTest::qWaitFor([&] { return shown; }, 30000);
}

int firstPlayableMovieRow() {
    const lancador::DataSet& data = *FRMAtividades->cdxtb;
    const lancador::PathResolver resolver(FRMmain->BaseDir);
    for (int row = 0; row < data.visibleRowCount(); ++row)
        if (data.text(row, data.fieldIndex(u"executavel")) != QStringLiteral("S") &&
            resolver.resolve(FRMmain->BaseDir + data.text(row, data.fieldIndex(u"caminho"))).found())
            return row;
    return -1;
}

int firstFrame(int rounds) {
    CurrentSerie = QStringLiteral("3A");
    CurrentDiscipline = QStringLiteral("Matemática");
    FRMAtividades = new TFRMAtividades(FRMmain);
    FRMAtividades->show();
    if (!QTest::qWaitForWindowExposed(FRMAtividades))
        return 1;
    const int row = firstPlayableMovieRow();
    if (row < 0)
        return 1;
    FRMAtividades->cdxtb->setCurrentRow(row);
    const QString movie = FRMmain->BaseDir + FRMAtividades->cdxtb->fieldAsText(u"caminho");

    std::vector<double> viaList, alone;
    for (int i = 0; i < rounds; ++i) {
        // Through the list: double-click until the first frame is on screen in the player.
        QElapsedTimer clock;
        double ms = -1;
        whenReady([] { return FRMswf && FRMswf->isVisible(); },
                  [&] {
                      if (waitShown(FRMswf->SWF, clock, &ms))
                          viaList.push_back(ms);
                      FRMswf->close();
                  });
        clock.start();
        FRMAtividades->DBGrid1DblClick(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Alone: a new window of the same size with one control.
        {
            // Modal over the others, as the player is, so the windows beneath pause alike.
            QWidget window;
            window.setWindowModality(Qt::ApplicationModal);
            window.setGeometry(FRMAtividades->screen()->availableGeometry());
            auto* control = new TShockwaveFlash(&window);
            control->setGeometry(1, 1, window.width() - 2, window.height() - 43);
            clock.start();
            control->setMovie(movie);
            window.show();
            if (waitShown(control, clock, &ms))
                alone.push_back(ms);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    delete FRMAtividades;
    const double list = median(viaList), single = median(alone);
    std::printf("{\"rounds\": %d, \"shown_via_list\": %zu, \"shown_alone\": %zu, \"list_ms_median\": %.1f, "
                "\"alone_ms_median\": %.1f, \"ratio\": %.3f}\n",
                rounds, viaList.size(), alone.size(), list, single, single > 0 ? list / single : 0.0);
    return 0;
}

// One pass along the chain: discipline menu, activity list, player, and back, each window shown
// modally by the one beneath as the program does.
void oneChain() {
    CurrentSerie = QStringLiteral("3A");
    whenReady([] { return FRMfundI && FRMfundI->isVisible(); },
              [] {
                  CurrentDiscipline = QStringLiteral("Matemática");
                  whenReady([] { return FRMAtividades && FRMAtividades->isVisible(); },
                            [] {
                                FRMAtividades->cdxtb->setCurrentRow(std::max(0, firstPlayableMovieRow()));
                                whenReady([] { return FRMswf && FRMswf->isVisible(); }, [] { FRMswf->close(); });
                                FRMAtividades->DBGrid1DblClick(nullptr);
                                FRMAtividades->close();
                            });
                  FRMAtividades = new TFRMAtividades(FRMfundI);
                  FRMAtividades->ShowModal();
                  FRMfundI->close();
              });
    FRMfundI = new TFRMfundI(FRMmain);
    FRMfundI->ShowModal();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

int memory(int rounds) {
    const int warmUp = std::min(5, rounds);
    for (int i = 0; i < warmUp; ++i)
        oneChain();
    QTest::qWait(200);
    const qint64 rssStart = residentKiB();
    const qint64 pssStart = treePssKiB();
    QElapsedTimer clock;
    clock.start();
    for (int i = warmUp; i < rounds; ++i)
        oneChain();
    QTest::qWait(200);
    const qint64 rssEnd = residentKiB();
    const qint64 pssEnd = treePssKiB();
    std::printf("{\"rounds\": %d, \"warm_up\": %d, \"rss_kib_after_warm_up\": %lld, \"rss_kib_end\": %lld, "
                "\"rss_growth_percent\": %.2f, \"tree_pss_kib_after_warm_up\": %lld, \"tree_pss_kib_end\": %lld, "
                "\"ms_per_chain\": %.1f}\n",
                rounds, warmUp, rssStart, rssEnd, 100.0 * double(rssEnd - rssStart) / double(rssStart), pssStart,
                pssEnd, double(clock.elapsed()) / std::max(1, rounds - warmUp));
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    const QStringList args = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    const QString mode = args.value(0, QStringLiteral("memory"));
    const int rounds = args.value(1, QStringLiteral("20")).toInt();
    const bool plain = args.value(2) == QStringLiteral("plain");
    lancador::MovieEngine::setKind(plain ? lancador::MovieEngine::Kind::Plain
                                         : lancador::MovieEngine::Kind::Ruffle);
    lancador::prepareMovieEngine();
    QApplication app(argc, argv);

    QTemporaryDir dir;
    QString error;
    if (!sample::writeCollection(dir.path(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QDir::setCurrent(dir.path());
    // The benchmark answers no dialog.
    Application->setDialogHook([](const TApplication::Dialog& dialog) {
        std::fprintf(stderr, "dialog: %s\n", qPrintable(dialog.text));
        return TApplication::IDOK;
    });
    FRMmain = new TFRMmain;
    FRMmain->show();
    if (!QTest::qWaitForWindowExposed(FRMmain))
        return 1;

    const int result = mode == QStringLiteral("firstframe") ? firstFrame(rounds) : memory(rounds);
    delete FRMmain;
    return result;
}
