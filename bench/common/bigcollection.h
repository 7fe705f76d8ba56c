#pragma once

// A large collection as collections of the time held them: 2,000 activity movies totalling about
// 1 GB (mostly zlib-compressed, some plain, a few LZMA), whose bulk is pictures and sounds that
// compress no further. Every movie loads two parts by a constant path, one of which is there. The
// checker's benchmark reads it; the play benchmark plays it.

#include "format/projector.h"
#include "swfwriter/actionbytes.h"
#include "swfwriter/swfwriter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace benchcollection {

inline constexpr int kMovies = 2000;
inline constexpr qint64 kTotalBytes = qint64(1) << 30;

// Bytes that do not compress, as a JPEG's or an MP3's do not.
inline QByteArray noise(qsizetype size, std::uint64_t seed) {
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

inline bool write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Movie i: a picture's worth of noise, some drawing that compresses well, and a frame script
// that loads its sound and its questions.
inline QByteArray activityMovie(int i, qint64 size) {
    swf::Writer writer(640, 480);
    swf::ActionBytes load;
    load.constantPool({QStringLiteral("som%1.mp3").arg(i), QStringLiteral("s"), QStringLiteral("loadSound")})
        .pushConstant(0)
        .pushInteger(1)
        .pushConstant(1)
        .action(swf::ActionGetVariable)
        .pushConstant(2)
        .action(swf::ActionCallMethod)
        .pushText(QStringLiteral("perguntas\\%1.xml").arg(i))
        .pushText(QStringLiteral("_level0"))
        .getUrl2(0x80);
    writer.writeTag(swf::TagDoAction, load.doActionBody());
    const qint64 drawing = size / 10;
    writer.writeTag(swf::TagDefineBitsJpeg2, QByteArray(drawing, 'x')); // compresses well
    writer.writeTag(swf::TagDefineBitsJpeg2, noise(size - drawing, std::uint64_t(i)));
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

// Writes the collection at `root` (its interface movies, `movies` activities of `totalBytes` in
// all, and the catalogue); returns the bytes of movies written, or -1 when a file cannot be
// written. With `halfProjectors`, every other activity is a program row whose file is a Flash
// projector: a program part of 1.5 MB, the movie, and the footer.
inline qint64 writeCollection(const QString& root, int movies = kMovies, qint64 totalBytes = kTotalBytes,
                              bool halfProjectors = false) {
    const QByteArray program = halfProjectors ? "MZ" + noise(1536 * 1024, 7) : QByteArray();
    static const char* const interfaceMovies[] = {"logo.swf",  "1ano.swf",  "2ano.swf",   "3ANO.swf",
                                                  "4ANO.swf",  "5ANO.swf",  "Ok.swf",     "Sair.swf",
                                                  "efmat.swf", "efpor.swf", "efesso.swf", "efing.swf",
                                                  "efcie.swf", "efinf.swf", "Voltar.swf", "aguarde_f1.swf"};
    swf::Writer small(100, 100);
    small.showFrame();
    const QByteArray tiny = small.finish();
    for (const char* name : interfaceMovies) {
        if (!write(root + QStringLiteral("/config/") + QString::fromLatin1(name), tiny))
            return -1;
    }
    QByteArray rows;
    qint64 written = 0;
    for (int i = 0; i < movies; ++i) {
        // Sizes from a tenth to twice the mean, so some movies are large.
        const qint64 mean = totalBytes / movies;
        const qint64 size = mean / 10 + (qint64(i) * 7919 % movies) * (mean * 19 / 10) / movies;
        const QString folder = QStringLiteral("/Atividades/A%1").arg(i / 100);
        const QByteArray movie = activityMovie(i, size);
        written += movie.size();
        const bool projector = halfProjectors && i % 2 == 1;
        const QString name = (projector ? QStringLiteral("m%1.exe") : QStringLiteral("m%1.swf")).arg(i);
        const QByteArray file =
            projector ? program + movie + lancador::swf::projectorFooter(quint32(movie.size())) : movie;
        if (!write(root + folder + u'/' + name, file) ||
            !write(root + folder + QStringLiteral("/som%1.mp3").arg(i), "ID3"))
            return -1;
        rows += QStringLiteral("<ROW cod_disp=\"%1\" cod_web=\"%1\" serie=\"%2A\" disciplina=\"Matemática\" "
                               "tipo=\"quiz\" descricao=\"Atividade %1\" caminho=\"\\Atividades\\A%3\\%4\" "
                               "executavel=\"%5\"/>")
                    .arg(i)
                    .arg(i % 5 + 1)
                    .arg(i / 100)
                    .arg(name, projector ? QStringLiteral("S") : QStringLiteral("N"))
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
        return -1;
    return written;
}

} // namespace benchcollection
