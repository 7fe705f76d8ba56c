// The checker on a large collection: 2,000 activity movies totalling about 1 GB, as collections
// of the time held them (mostly zlib-compressed, some plain, a few LZMA), whose bulk is pictures and
// sounds that compress no further. Every movie loads two parts by a constant path, one of which is
// there. The collection is written once to a temporary folder; the report is then timed whole:
// catalogue, files, and every movie read and decompressed.
#include "catalogue/activitylauncher.h"
#include "check/report.h"
#include "swfwriter/actionbytes.h"
#include "swfwriter/swfwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using namespace lancador;

constexpr int kMovies = 2000;
constexpr qint64 kTotalBytes = qint64(1) << 30;

// Bytes that do not compress, as a JPEG's or an MP3's do not.
QByteArray noise(qsizetype size, std::uint64_t seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (qsizetype i = 0; i + 8 <= size; i += 8) {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        std::memcpy(bytes.data() + i, &z, 8);
    }
    return bytes;
}

bool write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Movie i: a picture's worth of noise, some drawing that compresses well, and a frame script
// that loads its sound and its questions.
QByteArray activityMovie(int i, qint64 size) {
    swf::Writer writer(640, 480);
    swf::ActionBytes load;
    load.constantPool({QStringLiteral("som%1.mp3").arg(i), QStringLiteral("s"), QStringLiteral("loadSound")})
        .pushConstant(0)
        .pushInteger(1)
        .pushConstant(1)
        .action(swf::ActionCodeGetVariable)
        .pushConstant(2)
        .action(swf::ActionCodeCallMethod)
        .pushText(QStringLiteral("perguntas\\%1.xml").arg(i))
        .pushText(QStringLiteral("_level0"))
        .getUrl2(0x80);
    writer.writeTag(swf::TagDoAction, load.doActionBody());
    const qint64 drawing = size / 10;
    writer.writeTag(21, QByteArray(drawing, 'x')); // DefineBitsJPEG2: compresses well
    writer.writeTag(21, noise(size - drawing, std::uint64_t(i)));
    writer.showFrame();
    const QByteArray plain = writer.finish();
    switch (i % 10) {
    case 0:
        return swf::compressMovie(plain, 'Z');
    case 1:
    case 2:
    case 3:
        return plain;
    default: {
        QByteArray file = plain.left(8);
        file[0] = 'C';
        return file + qCompress(plain.mid(8), 1).mid(4);
    }
    }
}

QString collection() {
    static QTemporaryDir dir;
    static QString root;
    if (!root.isEmpty())
        return root;
    root = dir.path() + QStringLiteral("/colecao");
    static const char* const interfaceMovies[] = {"logo.swf",  "1ano.swf",  "2ano.swf",   "3ANO.swf",
                                                  "4ANO.swf",  "5ANO.swf",  "Ok.swf",     "Sair.swf",
                                                  "efmat.swf", "efpor.swf", "efesso.swf", "efing.swf",
                                                  "efcie.swf", "efinf.swf", "Voltar.swf", "aguarde_f1.swf"};
    swf::Writer small(100, 100);
    small.showFrame();
    const QByteArray tiny = small.finish();
    for (const char* name : interfaceMovies) {
        if (!write(root + QStringLiteral("/config/") + QString::fromLatin1(name), tiny))
            qFatal("cannot write an interface movie");
    }
    QByteArray rows;
    qint64 written = 0;
    for (int i = 0; i < kMovies; ++i) {
        // Sizes from a tenth to twice the mean, so some movies are large.
        const qint64 mean = kTotalBytes / kMovies;
        const qint64 size = mean / 10 + (qint64(i) * 7919 % kMovies) * (mean * 19 / 10) / kMovies;
        const QString folder = QStringLiteral("/Atividades/A%1").arg(i / 100);
        const QByteArray movie = activityMovie(i, size);
        written += movie.size();
        if (!write(root + folder + QStringLiteral("/m%1.swf").arg(i), movie) ||
            !write(root + folder + QStringLiteral("/som%1.mp3").arg(i), "ID3"))
            qFatal("cannot write an activity");
        rows += QStringLiteral("<ROW cod_disp=\"%1\" cod_web=\"%1\" serie=\"%2A\" disciplina=\"Matemática\" "
                               "tipo=\"quiz\" descricao=\"Atividade %1\" caminho=\"\\Atividades\\A%3\\m%1.swf\" "
                               "executavel=\"N\"/>")
                    .arg(i)
                    .arg(i % 5 + 1)
                    .arg(i / 100)
                    .toUtf8();
    }
    const QByteArray catalogue =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"cod_disp\" fieldtype=\"i4\"/><FIELD attrname=\"cod_web\" fieldtype=\"string\" "
        "WIDTH=\"9\"/>"
        "<FIELD attrname=\"serie\" fieldtype=\"string\" WIDTH=\"2\"/>"
        "<FIELD attrname=\"disciplina\" fieldtype=\"string\" WIDTH=\"20\"/>"
        "<FIELD attrname=\"tipo\" fieldtype=\"string\" WIDTH=\"10\"/>"
        "<FIELD attrname=\"descricao\" fieldtype=\"string\" WIDTH=\"60\"/>"
        "<FIELD attrname=\"caminho\" fieldtype=\"string\" WIDTH=\"120\"/>"
        "<FIELD attrname=\"executavel\" fieldtype=\"string\" WIDTH=\"1\"/>"
        "</FIELDS><PARAMS/></METADATA><ROWDATA>" +
        rows + "</ROWDATA></DATAPACKET>";
    if (!write(root + QStringLiteral("/config/dorvi.xml"), catalogue))
        qFatal("cannot write the catalogue");
    std::printf("collection: %d movies, %.2f GB\n", kMovies, double(written) / double(kTotalBytes));
    return root;
}

void BM_CheckMovies(benchmark::State& state) {
    const QString root = collection();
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

BENCHMARK(BM_CheckMovies)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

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
