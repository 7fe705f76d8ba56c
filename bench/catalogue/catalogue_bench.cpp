// Run: build/bin/catalogue_bench  (figures per row count: 1000, 10000, 100000)
//
// BM_BareParse   pugixml alone loading the file (the floor for any reader of it)
// BM_Query       the catalogue query: read, decode, parse, build the rows, index, filter
//                (onePass=1: the file was read by the one-pass reader, not the XML parser)
// BM_Search      one keystroke in the search box over every row visible (a text found nowhere, so
//                the whole list is scanned)
// BM_FirstSearch the same keystroke right after the visible rows changed
// BM_CheckReport lancador-check's report on a collection whose activity files all exist
#include "catalogue/activitylauncher.h"
#include "catalogue/catalogue.h"
#include "catalogue/dataset.h"
#include "check/report.h"
#include "format/body.h"
#include "format/bodyopening.h"
#include "format/codes.h"
#include "format/tags.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <map>
#include <random>

namespace {

using namespace lancador;

// Windows-1252 text and no encoding declaration, as the schools' catalogues are written.
QByteArray latin(const char* text) {
    return QString::fromUtf8(text).toLatin1();
}

QByteArray generateCatalogue(int rows) {
    std::mt19937 random(rows);
    const QByteArray disciplines[] = {latin("Matemática"), latin("Português"), latin("Geografia"),
                                      latin("História"),   latin("Inglês"),    latin("Ciências"),
                                      latin("Informática")};
    const QByteArray words[] = {latin("adição"),  latin("subtração"), latin("mapas"),   latin("relevo"),
                                latin("índios"),  latin("frações"),   latin("leitura"), latin("ortografia"),
                                latin("animais"), latin("plantas"),   latin("água"),    latin("números")};
    QByteArray out = "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                     "<FIELD attrname=\"serie\" fieldtype=\"string\" WIDTH=\"2\"/>"
                     "<FIELD attrname=\"disciplina\" fieldtype=\"string\" WIDTH=\"20\"/>"
                     "<FIELD attrname=\"tipo\" fieldtype=\"string\" WIDTH=\"10\"/>"
                     "<FIELD attrname=\"cod_web\" fieldtype=\"string\" WIDTH=\"10\"/>"
                     "<FIELD attrname=\"descricao\" fieldtype=\"string\" WIDTH=\"100\"/>"
                     "<FIELD attrname=\"categoria\" fieldtype=\"string\" WIDTH=\"30\"/>"
                     "<FIELD attrname=\"caminho\" fieldtype=\"string\" WIDTH=\"120\"/>"
                     "<FIELD attrname=\"executavel\" fieldtype=\"string\" WIDTH=\"1\"/>"
                     "<FIELD attrname=\"cod_disp\" fieldtype=\"i4\"/>"
                     "</FIELDS><PARAMS DEFAULT_ORDER=\"9\" LCID=\"1046\"/></METADATA><ROWDATA>";
    for (int i = 0; i < rows; ++i) {
        QByteArray description = words[random() % 12];
        description[0] = char(QChar::toUpper(char32_t(uchar(description[0]))));
        for (int w = 0; w < 5; ++w)
            description += ' ' + words[random() % 12];
        const QByteArray& discipline = disciplines[random() % 7];
        const QByteArray code = QByteArray::number(100000 + i);
        out += "<ROW serie=\"" + QByteArray::number(1 + random() % 5) + "A\" disciplina=\"" + discipline +
               "\" tipo=\"" + (random() % 3 == 0 ? "lumarend" : "exercicio") + "\" cod_web=\"" + code +
               "\" descricao=\"" + description + "\" categoria=\"" + words[random() % 12] +
               "\" caminho=\"\\atividades\\" + discipline.left(3) + "\\" + code + ".swf\" executavel=\"" +
               (random() % 20 == 0 ? "S" : "N") + "\" cod_disp=\"" + QByteArray::number(random() % 500) + "\"/>";
    }
    return out + "</ROWDATA></DATAPACKET>";
}

// One collection per row count, written once and shared by every benchmark.
const QString& collectionWithRows(int rows) {
    static QTemporaryDir dir;
    static std::map<int, QString> roots;
    auto found = roots.find(rows);
    if (found != roots.end())
        return found->second;
    const QString root = dir.path() + QStringLiteral("/c%1").arg(rows);
    QDir().mkpath(root + QStringLiteral("/config"));
    QFile file(root + QStringLiteral("/config/dorvi.xml"));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the benchmark catalogue");
    file.write(generateCatalogue(rows));
    return roots.emplace(rows, root).first->second;
}

void BM_BareParse(benchmark::State& state) {
    const QString root = collectionWithRows(int(state.range(0)));
    const QByteArray path = QFile::encodeName(root + QStringLiteral("/config/dorvi.xml"));
    for (auto _ : state) {
        pugi::xml_document document;
        pugi::xml_parse_result result = document.load_file(path.constData());
        if (!result) {
            state.SkipWithError(result.description());
            break;
        }
        benchmark::DoNotOptimize(result.status);
    }
    state.counters["bytes"] = double(QFile(QString::fromLocal8Bit(path)).size());
}

void BM_Query(benchmark::State& state) {
    const QString root = collectionWithRows(int(state.range(0)));
    const CatalogueQuery query{collectionFoldersFrom(root), QStringLiteral("3A"), QStringLiteral("ESSO"),
                               ActivityKind::Quizzes, FilterBuilder::FormCreate};
    DataSet dataSet;
    for (auto _ : state) {
        const auto error = runCatalogueQuery(dataSet, query);
        if (error)
            state.SkipWithError(error->toUtf8().constData());
        benchmark::DoNotOptimize(dataSet.visibleRowCount());
    }
    state.counters["visible"] = dataSet.visibleRowCount();
    state.counters["rowBytes"] = double(dataSet.memoryUsed());
    QFile file(catalogueFileName(query.folders));
    state.counters["onePass"] = file.open(QIODevice::ReadOnly) && scanDataPacket(file.readAll()).has_value();
}

// The packet's bytes to rows by each reader: 0 the one-pass reader, 1 the XML parser and its tree.
void BM_ReadPacket(benchmark::State& state) {
    const QString root = collectionWithRows(int(state.range(0)));
    QFile file(root + QStringLiteral("/config/dorvi.xml"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the benchmark catalogue");
    const QByteArray bytes = file.readAll();
    const bool onePass = state.range(1) == 0;
    for (auto _ : state) {
        const DataPacketResult result = onePass ? readDataPacket(bytes) : readDataPacketDocument(bytes);
        if (!result.table)
            state.SkipWithError(result.error.toUtf8().constData());
        benchmark::DoNotOptimize(result.table->rowCount());
    }
}

void BM_Search(benchmark::State& state) {
    const QString root = collectionWithRows(int(state.range(0)));
    DataSet dataSet;
    dataSet.setFileName(catalogueFileName(collectionFoldersFrom(root)));
    if (!dataSet.open()) {
        state.SkipWithError(dataSet.errorString().toUtf8().constData());
        return;
    }
    const QString text = state.range(1) ? QStringLiteral("99999") : QStringLiteral("Índios animais zz");
    for (auto _ : state) {
        auto error = runCatalogueSearch(dataSet, text);
        benchmark::DoNotOptimize(error);
    }
    state.counters["visible"] = dataSet.visibleRowCount();
}

// The first keystroke after the visible rows changed also gathers the searched field's values.
void BM_FirstSearch(benchmark::State& state) {
    const QString root = collectionWithRows(int(state.range(0)));
    DataSet dataSet;
    dataSet.setFileName(catalogueFileName(collectionFoldersFrom(root)));
    if (!dataSet.open()) {
        state.SkipWithError(dataSet.errorString().toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        dataSet.setFiltered(false);
        state.ResumeTiming();
        auto error = runCatalogueSearch(dataSet, QStringLiteral("Índios animais zz"));
        benchmark::DoNotOptimize(error);
    }
}

// A collection of `rows` activities whose files all exist, written once.
QString collectionWithFiles(int rows) {
    static QTemporaryDir dir;
    static std::map<int, QString> roots;
    if (auto found = roots.find(rows); found != roots.end())
        return found->second;
    const QString root = dir.path() + QStringLiteral("/c%1").arg(rows);
    QDir().mkpath(root + QStringLiteral("/config"));
    QFile catalogue(root + QStringLiteral("/config/dorvi.xml"));
    if (!catalogue.open(QIODevice::WriteOnly) || catalogue.write(generateCatalogue(rows)) < 0)
        qFatal("cannot write the benchmark catalogue");
    catalogue.close();
    DataSet dataSet;
    dataSet.setFileName(catalogue.fileName());
    if (!dataSet.open())
        qFatal("cannot read the benchmark catalogue");
    const int caminho = dataSet.fieldIndex(u"caminho");
    for (int row = 0; row < dataSet.visibleRowCount(); ++row) {
        const QString path = root + dataSet.text(row, caminho).replace(u'\\', u'/');
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // The smallest movie the player reads: an empty stage, one frame, the End tag.
        static const QByteArray movie = [] {
            QByteArray end;
            swf::appendTagHeader(end, swf::TagEnd, 0);
            return swf::plainMovie(10, {{}, 12, 1}, end);
        }();
        if (!file.open(QIODevice::WriteOnly) || file.write(movie) != movie.size())
            qFatal("cannot write an activity file");
    }
    return roots.emplace(rows, root).first->second;
}

// The report reads the catalogue, looks up every row's file and reads every movie.
void BM_CheckReport(benchmark::State& state) {
    const QString root = collectionWithFiles(int(state.range(0)));
    const ProgramHost host = ProgramHost::current();
    int exitCode = -1;
    for (auto _ : state) {
        const ReportOutput report = runCollectionReport(root, host);
        exitCode = report.exitCode;
        benchmark::DoNotOptimize(report.text.size());
    }
    state.counters["exitCode"] = exitCode;
}

BENCHMARK(BM_BareParse)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Query)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPacket)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);
// Second argument: 0 a description text, 1 a code (an integer text).
BENCHMARK(BM_Search)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FirstSearch)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CheckReport)->Arg(10000)->Unit(benchmark::kMillisecond);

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
