#include "movie/devicefonts.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace lancador {

namespace {

// The largest movie whose text is looked at; beyond it a movie is taken to need the fonts.
constexpr qint64 MaxScannedMovie = 256 * 1024 * 1024;

constexpr int TagDefineFont = 10;
constexpr int TagDefineEditText = 37;
constexpr int TagDefineFont2 = 48;
constexpr int TagDefineFont3 = 75;
constexpr int TagDefineFont4 = 91;

QStringList faces(const QString& stem, const QString& regular, const QString& bold, const QString& italic,
                  const QString& boldItalic) {
    return {stem + regular, stem + bold, stem + italic, stem + boldItalic};
}

void putU16(QByteArray& out, int value) {
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

void putU32(QByteArray& out, quint32 value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xff));
}

quint32 u32At(const QByteArray& data, qsizetype at) {
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(data.at(at + i));
    return value;
}

// The movie's body as the player reads it: the file without its 8-byte header, inflated when it
// is zlib-compressed. Empty when it cannot be read through.
QByteArray movieBody(const QByteArray& movie, bool* unreadable) {
    *unreadable = true;
    if (movie.size() < 8)
        return {};
    const QByteArray signature = movie.left(3);
    if (signature == "FWS") {
        *unreadable = false;
        return movie.mid(8);
    }
    if (signature != "CWS")
        return {};
    const quint32 declared = u32At(movie, 4);
    if (declared < 8 || declared > MaxScannedMovie)
        return {};
    // qUncompress takes the expected size first, big-endian, then the zlib stream.
    const quint32 bodySize = declared - 8;
    QByteArray framed;
    framed.reserve(movie.size());
    framed.append(char(bodySize >> 24))
        .append(char(bodySize >> 16))
        .append(char(bodySize >> 8))
        .append(char(bodySize));
    framed.append(movie.constData() + 8, movie.size() - 8);
    QByteArray body = qUncompress(framed);
    *unreadable = body.isEmpty();
    return body;
}

// Whether one definition tag draws text with the computer's fonts.
bool tagUsesDeviceFonts(int code, const QByteArray& body, qsizetype at, qsizetype length) {
    const auto byteAt = [&](qsizetype offset) {
        return offset < length ? quint8(body.at(at + offset)) : 0;
    };
    switch (code) {
    case TagDefineEditText: {
        // Character id, then a rectangle of 5 + 4 * bits bits, then the two flag bytes.
        const int bits = byteAt(2) >> 3;
        const qsizetype flags = 2 + (5 + 4 * bits + 7) / 8;
        if (flags + 1 >= length)
            return true;
        const bool useOutlines = byteAt(flags + 1) & 0x01;
        return !useOutlines;
    }
    case TagDefineFont:
        // Character id, then the offset table, whose first entry is twice the glyph count.
        return length < 4 || (byteAt(2) | (byteAt(3) << 8)) == 0;
    case TagDefineFont2:
    case TagDefineFont3: {
        // Character id, flags, language, name length, name, glyph count.
        const qsizetype count = 5 + byteAt(4);
        return count + 1 >= length || (byteAt(count) | (byteAt(count + 1) << 8)) == 0;
    }
    default:
        return false;
    }
}

} // namespace

const QList<DeviceFont>& deviceFonts() {
    static const QList<DeviceFont> fonts = [] {
        const QStringList sans =
            faces(u"LiberationSans-"_s, u"Regular.ttf"_s, u"Bold.ttf"_s, u"Italic.ttf"_s, u"BoldItalic.ttf"_s);
        const QStringList serif =
            faces(u"LiberationSerif-"_s, u"Regular.ttf"_s, u"Bold.ttf"_s, u"Italic.ttf"_s, u"BoldItalic.ttf"_s);
        const QStringList mono =
            faces(u"LiberationMono-"_s, u"Regular.ttf"_s, u"Bold.ttf"_s, u"Italic.ttf"_s, u"BoldItalic.ttf"_s);
        // No metric twin is installed for these: DejaVu Sans, upright and bold.
        const QStringList dejaVu = {u"DejaVuSans.ttf"_s, u"DejaVuSans-Bold.ttf"_s};
        return QList<DeviceFont>{
            {u"Arial"_s, sans},     {u"Times New Roman"_s, serif}, {u"Courier New"_s, mono},
            {u"Verdana"_s, dejaVu}, {u"Tahoma"_s, dejaVu},         {u"Comic Sans MS"_s, dejaVu},
        };
    }();
    return fonts;
}

QString sansFontName() {
    return deviceFonts().at(0).name;
}

QString serifFontName() {
    return deviceFonts().at(1).name;
}

QString typewriterFontName() {
    return deviceFonts().at(2).name;
}

QString installedFontFile(const QString& fileName) {
    // Looked up once per run: the font folders do not change while the launcher runs.
    static QMutex mutex;
    static QHash<QString, QString> found;
    static bool scanned = false;
    QMutexLocker lock(&mutex);
    if (!scanned) {
        scanned = true;
        QStringList folders = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
        folders << u"/usr/share/fonts"_s << u"/usr/local/share/fonts"_s;
        for (const QString& folder : std::as_const(folders)) {
            QDirIterator it(folder, {u"*.ttf"_s, u"*.otf"_s}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                if (!found.contains(it.fileName()))
                    found.insert(it.fileName(), it.filePath());
            }
        }
    }
    return found.value(fileName);
}

QByteArray deviceFontMovie(const QList<DeviceFont>& fonts) {
    QByteArray tags;
    int id = 1;
    for (const DeviceFont& font : fonts) {
        for (qsizetype i = 0; i < font.faces.size(); ++i) {
            QFile file(installedFontFile(font.faces.at(i)));
            if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
                continue;
            const bool bold = i == 1 || i == 3;
            const bool italic = i == 2 || i == 3;
            QByteArray body;
            putU16(body, id++);
            body.append(char(0x04 | (italic ? 0x02 : 0) | (bold ? 0x01 : 0))); // carries its font file
            body.append(font.name.toUtf8()).append('\0');
            body.append(file.readAll());
            putU16(tags, (TagDefineFont4 << 6) | 0x3f);
            putU32(tags, quint32(body.size()));
            tags.append(body);
        }
    }
    if (tags.isEmpty())
        return {};
    putU16(tags, 1 << 6); // show frame
    putU16(tags, 0);      // end
    QByteArray movie("FWS");
    movie.append(char(10)); // fonts with their files came with version 10
    putU32(movie, 0);
    movie.append(char(0)); // an empty stage rectangle
    putU16(movie, 12 << 8);
    putU16(movie, 1);
    movie.append(tags);
    const quint32 length = quint32(movie.size());
    for (int i = 0; i < 4; ++i)
        movie[4 + i] = char((length >> (8 * i)) & 0xff);
    return movie;
}

bool movieUsesDeviceFonts(const QString& localPath) {
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > MaxScannedMovie)
        return true;
    return movieUsesDeviceFonts(file.readAll());
}

bool movieUsesDeviceFonts(const QByteArray& movie) {
    bool unreadable = false;
    const QByteArray body = movieBody(movie, &unreadable);
    if (unreadable)
        return true;
    // Text fields made by script take the computer's fonts.
    if (body.contains("createTextField") || body.contains("flash.text"))
        return true;
    if (body.isEmpty())
        return false;
    // The stage rectangle, frame rate and frame count, then the tags.
    const int bits = quint8(body.at(0)) >> 3;
    qsizetype at = (5 + 4 * bits + 7) / 8 + 4;
    while (at + 2 <= body.size()) {
        const int header = quint8(body.at(at)) | (quint8(body.at(at + 1)) << 8);
        at += 2;
        const int code = header >> 6;
        qsizetype length = header & 0x3f;
        if (length == 0x3f) {
            if (at + 4 > body.size())
                return false;
            length = u32At(body, at);
            at += 4;
        }
        if (code == 0 || length > body.size() - at)
            return false;
        if (tagUsesDeviceFonts(code, body, at, length))
            return true;
        at += length;
    }
    return false;
}

} // namespace lancador
