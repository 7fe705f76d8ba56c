/*
 * Reads a Flash movie from a device, checks that its body is as long as the header declares, and
 * collects the files its actions load. MovieReader takes the header, then streams the body tag by
 * tag, holding in memory only the tags that can matter and skipping the others. Held tags go
 * through tag, which recurses into sprites and passes action bytes to findLoadedFiles; TagReader
 * finds those bytes behind the fields of variable size. Everything ends in one MovieScan, whose
 * `problem` stays empty unless the reading failed. The version must be known before the tags are
 * read, since text encoding and clip event layout depend on it.
 */
#include "swfscan/moviescan.h"

#include "swfscan/actionloads.h"

#include "format/bodyopening.h"
#include "format/buttonconditions.h"
#include "format/codes.h"
#include "format/header.h"
#include "format/littleendian.h"
#include "format/moviestream.h"
#include "format/tags.h"

#include <QFile>
#include <QLocale>
#include <QSet>

#include <optional>

namespace lancador {

namespace {

using namespace swf;

// Decides which tags readTags loads into memory. TagFileAttributes carries no actions but is
// needed for its ActionScript 3 flag. A tag that gains a case in `tag` must be listed here too, or
// it is handled only inside sprites.
bool holdsActions(int code) {
    return code == TagDefineButton || code == TagDoAction || code == TagPlaceObject2 || code == TagDefineButton2 ||
           code == TagDefineSprite || code == TagDoInitAction || code == TagFileAttributes ||
           code == TagPlaceObject3;
}

// Groups digits the Brazilian way for the messages: 1234567 becomes "1.234.567".
QString bytes(quint64 n) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n);
}

// Reads the fields of a tag that is held in memory. Every read past the end makes the reader
// fail; the caller then leaves the rest of the tag alone.
class TagReader {
public:
    explicit TagReader(QByteArrayView data)
        : m_data(data) {}

    bool ok() const { return m_ok; }
    qsizetype left() const { return m_data.size() - m_at; }
    QByteArrayView rest() const { return m_data.sliced(m_at); }
    QByteArrayView take(qsizetype n) {
        if (!need(n))
            return {};
        const QByteArrayView part = m_data.sliced(m_at, n);
        m_at += n;
        return part;
    }

    // Gives 0 on failure, the same as a real zero byte. Loops that stop at zero therefore end on a
    // short tag too, and the caller tells the two apart with ok().
    quint32 u8() { return need(1) ? std::uint8_t(m_data[m_at++]) : 0; }
    quint32 u16() {
        if (!need(2))
            return 0;
        const quint32 value = le::u16(m_data.data() + m_at);
        m_at += 2;
        return value;
    }
    quint32 u32() {
        if (!need(4))
            return 0;
        const quint32 value = le::u32(m_data.data() + m_at);
        m_at += 4;
        return value;
    }
    void skip(qsizetype n) {
        if (need(n))
            m_at += n;
    }
    void skipText() {
        while (m_ok && u8() != 0) {
        }
    }
    // A bit field of n bits, most significant first.
    quint32 bits(int n) {
        // Unread bits of the current byte stay in m_byte, with m_bit counting them, so a field may
        // cross bytes. For n above 32 the upper bits fall off the result; the skip methods ask for
        // such widths but use only the movement.
        quint32 value = 0;
        for (int i = 0; i < n; ++i) {
            if (m_bit == 0) {
                m_byte = u8();
                m_bit = 8;
            }
            --m_bit;
            value = (value << 1) | ((m_byte >> m_bit) & 1);
        }
        return value;
    }
    void align() { m_bit = 0; }
    void skipMatrix() {
        align();
        // Scale and rotation are optional, each behind a flag bit; the translation has no flag.
        // Each is a 5-bit width followed by two numbers of that width. With neither flag and a
        // width of 5, that is 1 + 1 + 5 + 10 = 17 bits, so align ends the matrix after 3 bytes.
        if (bits(1))
            bits(int(bits(5)) * 2);
        if (bits(1))
            bits(int(bits(5)) * 2);
        bits(int(bits(5)) * 2);
        align();
    }
    void skipColourTransform() { // with alpha
        align();
        const bool add = bits(1), multiply = bits(1);
        const int n = int(bits(4));
        // Four channels for each part present. With both parts and n = 8 this skips 64 bits; with
        // the 6 bits before them that makes 70, or 9 bytes once aligned.
        bits(n * 4 * (int(add) + int(multiply)));
        align();
    }

private:
    // Failure is lasting: after one read too many, every later one fails as well, even one that
    // would fit. Callers can thus skip a row of fields and test ok() once at the end.
    bool need(qsizetype n) {
        if (!m_ok || m_data.size() - m_at < n)
            m_ok = false;
        return m_ok;
    }

    QByteArrayView m_data;
    qsizetype m_at = 0;
    bool m_ok = true;
    quint32 m_byte = 0;
    int m_bit = 0;
};

// Good for one read(): the scan, the seen URLs and the stream pointer belong to a single movie.
class MovieReader {
public:
    explicit MovieReader(QIODevice& device)
        : m_device(device) {}

    MovieScan read() {
        char start[HeaderSize];
        const qint64 n = m_device.read(start, HeaderSize);
        if (n < 0)
            return failed(QStringLiteral("não foi possível ler o arquivo: %1").arg(m_device.errorString()));
        if (!hasMovieSignature(QByteArrayView(start, n)))
            return failed(QStringLiteral("não é um filme Flash"));
        // Safe to index only after the signature check, as a short file may have filled less of
        // `start`.
        m_scan.compression = start[0];
        const std::optional<Header> header = readHeader(QByteArrayView(start, n));
        if (!header)
            return failed(QStringLiteral("o arquivo está cortado no cabeçalho"));
        m_scan.version = header->version;
        const quint32 declared = header->declaredLength;
        // Checked before the subtraction below, which is unsigned and would wrap for a length
        // smaller than the header. The declared length counts the header; the body length does
        // not.
        if (declared < MinimumMovieLength)
            return failed(
                QStringLiteral("o cabeçalho declara um tamanho impossível (%1 bytes)").arg(bytes(declared)));
        const quint64 bodyLength = declared - HeaderSize;
        const Compression compression = header->compression;
        MovieStream stream(m_device, compression, bodyLength);
        // Points to a local variable, so the helpers that use m_stream may run only while read()
        // does.
        m_stream = &stream;
        m_bodyLength = bodyLength;
        m_declared = declared;

        const bool tagsRead = readTags();
        if (!m_scan.problem.isEmpty())
            return m_scan;
        // The rest of the body, and whether the file goes on past it.
        const quint64 at = stream.position();
        // Draining comes before the verdict, also when readTags failed, because it tells a cut
        // file from a bad tag. Say the body is 100 bytes and a tag whose data starts at 92 claims
        // 20: if the stream reaches 100, the tag is at fault; if it stops at 95, the file is cut.
        if (at < bodyLength)
            stream.drain(bodyLength - at);
        if (stream.position() < bodyLength || !tagsRead) {
            bodyEndedEarly();
            return m_scan;
        }
        // Past the declared end: a plain file's extra bytes are counted; a compressed body is read
        // one byte on, enough for the decompressor to reach its end and check its data there.
        stream.drain(compression == Compression::None ? ~quint64(0) : 1);
        if (stream.status() == MovieStream::Status::Corrupt || stream.status() == MovieStream::Status::CutShort) {
            // A compressed body that holds the whole movie but is broken after it.
            bodyEndedEarly();
            return m_scan;
        }
        if (compression == Compression::None)
            m_scan.extraBytes = stream.position() - bodyLength;
        return m_scan;
    }

private:
    MovieScan failed(const QString& problem) {
        m_scan.problem = problem;
        return m_scan;
    }

    // Says why the body stopped before the tags or the declared length were complete.
    void bodyEndedEarly() {
        if (!m_scan.problem.isEmpty())
            return;
        // Used only in the messages about compressed content, so a plain movie needs no name here.
        const char* kind = m_scan.compression == 'C' ? "zlib" : "LZMA";
        switch (m_stream->status()) {
        case MovieStream::Status::Corrupt:
            m_scan.problem = QStringLiteral("o conteúdo comprimido (%1) não se descomprime: %2")
                                 .arg(QLatin1String(kind), m_stream->detail());
            return;
        case MovieStream::Status::CutShort:
            m_scan.problem =
                QStringLiteral("o arquivo está cortado: o conteúdo comprimido (%1) para no meio, "
                               "com %2 de %3 bytes")
                    .arg(QLatin1String(kind), bytes(m_stream->position() + HeaderSize), bytes(m_declared));
            return;
        case MovieStream::Status::ReadError:
            m_scan.problem = QStringLiteral("não foi possível ler o arquivo: %1").arg(m_device.errorString());
            return;
        case MovieStream::Status::Ok:
        case MovieStream::Status::End:
            break;
        }
        // The stream's position leaves out the header, which read() took from the device directly.
        // HeaderSize is added so that both numbers in the message count from the start of the
        // movie.
        if (m_stream->position() < m_bodyLength) {
            m_scan.problem = m_scan.compression == 'F'
                                 ? QStringLiteral("o arquivo está cortado: tem %1 bytes, o cabeçalho declara %2")
                                       .arg(bytes(m_stream->position() + HeaderSize), bytes(m_declared))
                                 : QStringLiteral("o conteúdo descomprimido tem %1 bytes, o cabeçalho declara %2")
                                       .arg(bytes(m_stream->position() + HeaderSize), bytes(m_declared));
            return;
        }
        m_scan.problem = QStringLiteral("uma marca (tag) passa do fim que o cabeçalho declara");
    }

    bool readBody(char* out, qint64 n) {
        // Refuses a read across the declared end without touching the stream. Its status then
        // shows no error, and bodyEndedEarly can blame the tag.
        if (m_stream->position() + quint64(n) > m_bodyLength)
            return false;
        return m_stream->read(out, n);
    }

    // The frame size, rate and count, then the tags up to the End tag.
    bool readTags() {
        char first;
        if (!readBody(&first, 1))
            return false;
        const qint64 rest = bodyOpeningSize(quint8(first)) - 1; // the rectangle's other bytes, rate and count
        // Large enough for any rectangle: 5 bits of width plus four numbers of up to 31 bits make
        // 129 bits, or 17 bytes. With 4 for rate and count that is 21, of which 20 remain after
        // the first.
        char skipped[32];
        if (!readBody(skipped, rest))
            return false;
        for (;;) {
            if (m_stream->position() == m_bodyLength)
                return true; // no End tag, which the player takes
            char head[6];
            if (!readBody(head, 2))
                return false;
            const quint16 word = le::u16(head);
            // The word holds the code in its upper 10 bits and the length in the lower 6. The
            // bytes 43 02 read as 579 = 9 * 64 + 3: code 9, length 3. The highest short length
            // instead announces a 32-bit one.
            const int code = tagCodeOf(word);
            quint64 length = quint64(shortTagLengthOf(word));
            if (length == LongTagLength) {
                if (!readBody(head + 2, 4))
                    return false;
                length = le::u32(head + 2);
            }
            // Tested before the tag is skipped or memory is set aside for it. The sum is 64-bit,
            // so even the largest 32-bit length cannot wrap it.
            if (m_stream->position() + length > m_bodyLength)
                return false;
            if (code == TagEnd)
                return true;
            if (code == TagDoAbc || code == TagDoAbcWithoutFlags)
                m_scan.actionScript3 = true;
            // Skipping in the stream keeps large pictures and sounds out of memory. Once the movie
            // is known to use ActionScript 3, only sprites are still loaded.
            if (!holdsActions(code) || (m_scan.actionScript3 && code != TagDefineSprite)) {
                if (!m_stream->skip(length))
                    return false;
                continue;
            }
            if (length > quint64(kMaximumTagSize)) {
                m_scan.problem =
                    QStringLiteral("uma marca (tag) de %1 bytes é grande demais para ler").arg(bytes(length));
                return false;
            }
            // One buffer serves each top-level tag in turn. The bodies of nested tags are views
            // into it, so nothing called from `tag` may resize it.
            m_tag.resize(qsizetype(length));
            if (!readBody(m_tag.data(), qint64(length)))
                return false;
            if (!tag(code, m_tag, 0))
                return false;
        }
    }

    // One tag held in memory; false only for a finding that makes the movie unreadable.
    bool tag(int code, QByteArrayView body, int depth) {
        TagReader reader(body);
        switch (code) {
        case TagFileAttributes:
            if (!body.isEmpty() && (std::uint8_t(body[0]) & FileAttributesActionScript3) != 0)
                m_scan.actionScript3 = true;
            return true;
        // Reached only for tags inside a sprite; at the top level readTags sets the flag itself
        // and skips the tag.
        case TagDoAbc:
        case TagDoAbcWithoutFlags:
            m_scan.actionScript3 = true;
            return true;
        case TagDoAction:
            actions(body);
            return true;
        case TagDoInitAction:
            reader.skip(2); // the sprite's id
            if (reader.ok())
                actions(reader.rest());
            return true;
        case TagDefineButton:
            reader.skip(2); // the button's id
            // Its records, up to a zero byte: flags, character, depth, placement.
            while (reader.ok() && reader.u8() != 0) {
                // Two bytes each for character and depth. The matrix ends aligned, so the next
                // flags byte, or the actions after the closing zero, start at a whole byte.
                reader.skip(4);
                reader.skipMatrix();
            }
            if (reader.ok())
                actions(reader.rest());
            return true;
        case TagDefineButton2: {
            ButtonConditionWalker conditions(body);
            while (conditions.next())
                actions(conditions.actions());
            return true;
        }
        case TagPlaceObject2:
        case TagPlaceObject3:
            placement(code, reader);
            return true;
        case TagDefineSprite: {
            // The top level is depth 0. The limit bounds the recursion, and passing it ends the
            // whole scan, whereas a sprite too short for its two fields is merely passed over.
            if (depth + 1 > kMaximumSpriteDepth) {
                m_scan.problem = QStringLiteral("sprites aninhados em mais de %1 níveis").arg(kMaximumSpriteDepth);
                return false;
            }
            if (body.size() < 4)
                return true;
            // The sprite's id and frame count, then its own tags.
            TagWalker tags(body, 4);
            while (tags.next()) {
                if (!tag(tags.code(), tags.body(), depth + 1))
                    return false;
            }
            return true;
        }
        default:
            return true;
        }
    }

    // PlaceObject2 and PlaceObject3: the clip's event actions, after the other fields.
    void placement(int code, TagReader& reader) {
        // The fields have no index: each one's place depends on the size of those before it, so
        // they must be skipped in exactly this order to arrive at the clip actions.
        const quint32 flags = reader.u8();
        const quint32 flags3 = code == TagPlaceObject3 ? reader.u8() : 0;
        reader.skip(2); // depth
        if (code == TagPlaceObject3 &&
            ((flags3 & Place3HasClassName) || ((flags3 & Place3HasImage) && (flags & PlaceHasCharacter))))
            reader.skipText(); // class name
        if (flags & PlaceHasCharacter)
            reader.skip(2);
        if (flags & PlaceHasMatrix)
            reader.skipMatrix();
        if (flags & PlaceHasColourTransform)
            reader.skipColourTransform();
        if (flags & PlaceHasRatio)
            reader.skip(2);
        if (flags & PlaceHasName)
            reader.skipText();
        if (flags & PlaceHasClipDepth)
            reader.skip(2);
        if (code == TagPlaceObject3) {
            if (flags3 & Place3HasFilters)
                skipFilters(reader);
            if (flags3 & Place3HasBlendMode)
                reader.skip(1);
            if (flags3 & Place3HasBitmapCache)
                reader.skip(1);
            if (flags3 & Place3HasVisible)
                reader.skip(1);
            if (flags3 & Place3HasBackgroundColour)
                reader.skip(4);
        }
        if (!(flags & PlaceHasClipActions) || !reader.ok())
            return;
        // Clip actions: reserved, all events, then per event: its flags, size, actions.
        const bool wideFlags = m_scan.version >= 6;
        reader.skip(2);
        // The event flags take 4 bytes from version 6 on and 2 before. The wrong width would shift
        // every size and action that follows.
        reader.skip(wideFlags ? 4 : 2);
        for (;;) {
            const quint32 events = wideFlags ? reader.u32() : reader.u16();
            if (!reader.ok() || events == 0)
                return;
            const quint32 size = reader.u32();
            // A size beyond the tag ends the list, but events already passed to `actions` keep
            // their findings.
            if (!reader.ok() || size > quint32(reader.left()))
                return;
            QByteArrayView actionsOfEvent = reader.take(qsizetype(size));
            // A key press event has the key's code before its actions.
            if (wideFlags && (events & ClipEventKeyPress) && !actionsOfEvent.isEmpty())
                actionsOfEvent = actionsOfEvent.sliced(1);
            actions(actionsOfEvent);
        }
    }

    static void skipFilters(TagReader& reader) {
        const quint32 count = reader.u8();
        for (quint32 i = 0; i < count && reader.ok(); ++i) {
            switch (reader.u8()) {
            case 0: // drop shadow
                reader.skip(23);
                break;
            case 1: // blur
                reader.skip(9);
                break;
            case 2: // glow
                reader.skip(15);
                break;
            case 3: // bevel
                reader.skip(27);
                break;
            case 4:   // gradient glow
            case 7: { // gradient bevel
                const quint32 colours = reader.u8();
                // Five bytes for each colour, four for the colour and one for its ratio, plus 19
                // fixed ones: two colours make 29.
                reader.skip(qsizetype(colours) * 5 + 19);
                break;
            }
            case 5: { // convolution
                const quint32 x = reader.u8(), y = reader.u8();
                // Divisor and bias, one 4-byte number per matrix cell, then 5 closing bytes: a 3
                // by 3 matrix skips 8 + 36 + 5 = 49.
                reader.skip(8 + qsizetype(x) * qsizetype(y) * 4 + 5);
                break;
            }
            case 6: // colour matrix
                reader.skip(80);
                break;
            default:
                // One byte more than is left makes the reader fail on purpose, which ends this
                // loop and stops `placement` before it takes filter data for clip actions.
                reader.skip(reader.left() + 1); // unknown: the rest cannot be placed
                break;
            }
        }
    }

    void actions(QByteArrayView bytes) {
        // Repeats are dropped across the whole movie, not just within one tag. The set answers the
        // lookup while the list keeps the order of first appearance. Texts are compared as
        // written, so "a.swf" and "A.swf" both stay.
        findLoadedFiles(bytes, m_scan.version, [this](const QString& url) {
            if (!m_seen.contains(url)) {
                m_seen.insert(url);
                m_scan.loads.append(url);
            }
        });
    }

    QIODevice& m_device;
    MovieStream* m_stream = nullptr;
    quint64 m_bodyLength = 0;
    quint32 m_declared = 0;
    MovieScan m_scan;
    QByteArray m_tag;
    QSet<QString> m_seen;
};

} // namespace

MovieScan scanMovie(QIODevice& device) {
    return MovieReader(device).read();
}

MovieScan scanMovieFile(const QString& localPath) {
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that does not open still gives a scan, with only `problem` filled in, so callers
        // handle it like a movie that could not be read.
        MovieScan scan;
        scan.problem = QStringLiteral("não foi possível abrir o arquivo: %1").arg(file.errorString());
        return scan;
    }
    return scanMovie(file);
}

} // namespace lancador
