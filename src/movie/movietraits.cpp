#include "movie/movietraits.h"

#include "core/playedfile.h"
#include "format/actions.h"
#include "format/body.h"
#include "format/bodyopening.h"
#include "format/buttonconditions.h"
#include "format/codes.h"
#include "format/projector.h"
#include "format/rect.h"
#include "format/tags.h"

#include <optional>

namespace lancador {

namespace {

// The most of a movie the stage reads to look into it, on the GUI thread: far more than an
// activity's movie holds, far less than the largest file the launcher plays. A larger movie is
// taken as one that cannot be read.
constexpr qint64 MaxReadMovie = 16 * 1024 * 1024;
// The largest body a compressed movie may declare; a larger one is not decompressed.
constexpr qint64 MaxDecompressedBody = 64 * 1024 * 1024;
// Sprites inside sprites are followed this deep; deeper ones count as moving.
constexpr int MaxSpriteDepth = 32;

// What a movie that cannot be read through gets: the fonts, and every service a moving, sounding
// movie needs.
constexpr MovieTraits Unreadable{true, false, false};

using namespace swf;

class TagReader {
public:
    // Reads the tags of one timeline, up to its End tag or the end of the data.
    void read(QByteArrayView timeline, qsizetype firstTag, int depth) {
        TagWalker tags(timeline, firstTag);
        while (tags.next())
            look(tags.code(), tags.body(), depth);
    }

    MovieTraits traits;

private:
    void moves() { traits.standsStill = false; }
    void sounds() { traits.makesNoSound = false; }
    // What the player makes of it cannot be told from here: it may move and sound.
    void mayDoAnything() {
        moves();
        sounds();
    }

    // Whether the action records are all quiet (see MovieTraits); records cut short are not.
    static bool quietActions(QByteArrayView records) {
        ActionWalker actions(records);
        while (actions.next()) {
            switch (actions.code()) {
            case ActionNextFrame:
            case ActionPreviousFrame:
            case ActionPlay:
            case ActionStop:
            case ActionStopSounds:
            case ActionGotoFrame:
                break;
            case ActionGetUrl:
                // Only an FSCommand: any other URL may load into a level or a clip.
                if (!QLatin1StringView(actions.payload())
                         .startsWith(QLatin1StringView("FSCommand:"), Qt::CaseInsensitive))
                    return false;
                break;
            default:
                return false;
            }
        }
        return !actions.cutShort();
    }

    void look(int code, QByteArrayView tag, int depth) {
        // A field past the tag's end reads as 0.
        const auto byte = [tag](qsizetype offset) {
            return offset < tag.size() ? int(quint8(tag[offset])) : 0;
        };
        const qsizetype length = tag.size();
        switch (code) {
        case TagDefineEditText: {
            // Character id, then a rectangle, then the two flag bytes.
            const qsizetype flags = 2 + rectSize(quint8(byte(2)));
            if (flags + 1 >= length || !(byte(flags + 1) & 0x01)) // no outlines of its own
                traits.usesDeviceFonts = true;
            if (flags >= length || !(byte(flags) & 0x08)) // not read-only: one can type into it
                moves();
            break;
        }
        case TagDefineFont:
            // Character id, then the offset table, whose first entry is twice the glyph count.
            if (length < 4 || (byte(2) | (byte(3) << 8)) == 0)
                traits.usesDeviceFonts = true;
            break;
        case TagDefineFont2:
        case TagDefineFont3: {
            // Character id, flags, language, name length, name, glyph count.
            const qsizetype count = 5 + byte(4);
            if (count + 1 >= length || (byte(count) | (byte(count + 1) << 8)) == 0)
                traits.usesDeviceFonts = true;
            break;
        }
        case TagDefineSprite:
            // Character id, frame count, then the sprite's own tags.
            if (length < 4 || depth >= MaxSpriteDepth) {
                mayDoAnything();
                break;
            }
            if ((byte(2) | (byte(3) << 8)) > 1)
                moves();
            read(tag, 4, depth + 1);
            break;
        case TagPlaceObject2:
        case TagPlaceObject3:
            // Actions of the placed clip (its events) run with the frames.
            if (byte(0) & PlaceHasClipActions)
                mayDoAnything();
            break;
        case TagFileAttributes:
            if (byte(0) & FileAttributesActionScript3)
                mayDoAnything();
            break;
        case TagDoAction:
            if (!quietActions(tag))
                mayDoAnything();
            break;
        case TagDefineButton:
            // Its actions come after its characters, which are not read here.
            mayDoAnything();
            break;
        case TagDefineButton2: {
            ButtonConditionWalker conditions(tag);
            while (conditions.next()) {
                if (!quietActions(conditions.actions())) {
                    mayDoAnything();
                    break;
                }
            }
            if (conditions.cutShort())
                mayDoAnything();
            break;
        }
        case TagDefineSound:
        case TagDefineButtonSound:
            // A sound a button plays when it is pressed, or that a script could play.
            sounds();
            break;
        case TagStartSound:
        case TagStartSound2:
        case TagSoundStreamHead:
        case TagSoundStreamHead2:
        case TagSoundStreamBlock:
        case TagDoInitAction:
        case TagDoAbcWithoutFlags:
        case TagDoAbc:
        case TagImportAssets:
        case TagImportAssets2:
        case TagDefineVideoStream:
            mayDoAnything();
            break;
        default:
            break;
        }
    }
};

} // namespace

MovieTraits movieTraits(const QByteArray& movie) {
    QString error;
    const QByteArray body = readBody(movie, MaxDecompressedBody, &error);
    if (!error.isEmpty())
        return Unreadable;
    // Text fields made by script take the computer's fonts.
    const bool scriptMadeText = body.contains("createTextField") || body.contains("flash.text");
    // The stage rectangle, frame rate and frame count, then the tags.
    const std::optional<BodyOpening> opening = readBodyOpening(body);
    if (!opening)
        return {scriptMadeText, false};
    TagReader reader;
    reader.traits.standsStill = opening->frameCount <= 1;
    reader.traits.makesNoSound = true;
    reader.read(body, bodyOpeningSize(quint8(body[0])), 0);
    reader.traits.usesDeviceFonts = reader.traits.usesDeviceFonts || scriptMadeText;
    return reader.traits;
}

MovieTraits movieTraitsOfFile(const QString& localPath) {
    // The movie is the whole file, or lies at the end of a projector, whose program is not read.
    MovieLocation location;
    const std::unique_ptr<QIODevice> file = openAsPlayed(localPath, &location);
    // A file that cannot be opened needs no service; one that holds no movie keeps every one.
    if (!file)
        return {};
    if (!location.found() || location.length > MaxReadMovie)
        return Unreadable;
    // Exactly the movie's bytes: a file that grew since it was looked at is not read further.
    return movieTraits(file->read(location.length));
}

} // namespace lancador
