// The checker on a large collection (common/bigcollection.h), written once to a temporary folder;
// the report is then timed whole: catalogue, files, and every movie read and decompressed.
#include "catalogue/activitylauncher.h"
#include "check/report.h"
#include "common/bigcollection.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace lancador;

// The large collection, written once per run; with `halfProjectors`, half its activities are
// Flash projectors (a program part of 1.5 MB before each movie).
QString collection(bool halfProjectors) {
    static QTemporaryDir dir;
    static QString roots[2];
    QString& root = roots[halfProjectors];
    if (!root.isEmpty())
        return root;
    root = dir.path() + (halfProjectors ? QStringLiteral("/projetores") : QStringLiteral("/colecao"));
    const qint64 written = benchcollection::writeCollection(root, benchcollection::kMovies,
                                                            benchcollection::kTotalBytes, halfProjectors);
    if (written < 0)
        qFatal("cannot write the collection");
    std::printf("collection: %d movies, %.2f GB%s\n", benchcollection::kMovies,
                double(written) / double(benchcollection::kTotalBytes),
                halfProjectors ? ", half in projectors" : "");
    return root;
}

void BM_CheckMovies(benchmark::State& state) {
    const QString root = collection(state.range(0) != 0);
    const ProgramHost host = ProgramHost::current();
    ReportOutput report;
    for (auto _ : state) {
        report = runCollectionReport(root, host);
        benchmark::DoNotOptimize(report.text.size());
    }
    // Every movie reads and finds its sound; every questions file is missing.
    const QString text = QString::fromUtf8(report.text);
    state.counters["missingParts"] = double(text.count(QStringLiteral(".xml\"\n")));
    state.counters["unreadable"] = text.contains(QStringLiteral("não consegue ler")) ? 1 : 0;
}

BENCHMARK(BM_CheckMovies)
    ->ArgName("halfProjectors")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
