/*
 * Builds in memory a one-frame movie that carries font files found on the system. deviceFonts()
 * pairs each font name with its face files, installedFontFile() turns a file name into a path, and
 * deviceFontMovie() wraps each readable file in a tag of its own. The three name getters index the
 * table by position, so its first three entries must keep their order.
 */
#include "movie/devicefonts.h"

#include "format/body.h"
#include "format/bodyopening.h"
#include "format/codes.h"
#include "format/littleendian.h"
#include "format/tags.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace lancador {

namespace {

// The order matters: deviceFontMovie() takes the style from the index, with 1 and 3 bold, 2 and 3
// italic.
QStringList faces(const QString& stem, const QString& regular, const QString& bold, const QString& italic,
                  const QString& boldItalic) {
    return {stem + regular, stem + bold, stem + italic, stem + boldItalic};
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
    // Held during the scan, so a second thread waits for the full table instead of finding it half
    // filled.
    QMutexLocker lock(&mutex);
    if (!scanned) {
        scanned = true;
        QStringList folders = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
        folders << u"/usr/share/fonts"_s << u"/usr/local/share/fonts"_s;
        for (const QString& folder : std::as_const(folders)) {
            QDirIterator it(folder, {u"*.ttf"_s, u"*.otf"_s}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                // The first file of a name wins, so the standard locations come before the two
                // folders added after them.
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
            // A face that is not installed has an empty path. It is skipped before id++ runs, so
            // the ids stay consecutive from 1.
            if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
                continue;
            const bool bold = i == 1 || i == 3;
            const bool italic = i == 2 || i == 3;
            QByteArray body;
            le::appendU16(body, quint16(id++));
            // Regular gives 0x04, bold 0x05, italic 0x06 and bold italic 0x07.
            body.append(char(0x04 | (italic ? 0x02 : 0) | (bold ? 0x01 : 0))); // carries its font file
            // The zero byte ends the name; the font file then fills the rest of the body.
            body.append(font.name.toUtf8()).append('\0');
            body.append(file.readAll());
            swf::appendTag(tags, swf::TagDefineFont4, body, true);
        }
    }
    // When no face could be read, the caller gets an empty array, not a movie without fonts.
    if (tags.isEmpty())
        return {};
    swf::appendTagHeader(tags, swf::TagShowFrame, 0);
    swf::appendTagHeader(tags, swf::TagEnd, 0);
    // Fonts with their files came with version 10; an empty stage, one frame.
    return swf::plainMovie(10, {{}, 12, 1}, tags);
}

} // namespace lancador
