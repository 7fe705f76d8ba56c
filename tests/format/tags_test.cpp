// A timeline's tags read from memory, and tag headers written.
#include "format/codes.h"
#include "format/tags.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace lancador::swf;

struct Seen {
    int code;
    // Lowercase digits, because toHex() writes them so and the comparison is byte by byte: an
    // expected "AA" would not match.
    QByteArray body; // hex
    bool operator==(const Seen&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Seen;
// without it a failed comparison would print raw bytes.
void PrintTo(const Seen& tag, std::ostream* out) {
    *out << "tag " << tag.code << " [" << tag.body.toStdString() << "]";
}

// fromHex() skips characters that are not hex digits, so a typo in a case changes the bytes
// silently instead of failing.
QByteArray hex(const char* digits) {
    return QByteArray::fromHex(digits);
}

TEST(TagWalker, WalksATimelineToItsEndTagOrWhereItIsCutShort) {
    struct Case {
        const char* name;
        QByteArray data;
        // Offsets count from the beginning of data, not from here: starting at 2, two headers of
        // two bytes each end at 6.
        qsizetype start;
        std::vector<Seen> tags;
        // Both flags stay false when the data is empty or ends exactly between two tags; ending
        // inside a header or a body sets only cutShort.
        bool endTag;
        bool cutShort;
        qsizetype nextOffset; // after the End tag, or where the cut tag starts
    };
    // The low six bits of a header hold the length, and 63 there announces a four-byte length, so
    // 63 is the smallest body that needs the long header.
    const QByteArray sixtyThree(63, 'x');
    // A header starts with a little-endian 16-bit number, code * 64 + length: bytes 03 03 give 771
    // = 12 * 64 + 3, a TagDoAction with three bytes.
    const std::vector<Case> cases = {
        {"short headers, then the End tag",
         hex("4000"
             "0303070600"
             "0000"),
         0,
         {{TagShowFrame, ""}, {TagDoAction, "070600"}},
         true,
         false,
         9},
        {"a long header with a small length",
         hex("3f0303000000070600"
             "0000"),
         0,
         {{TagDoAction, "070600"}},
         true,
         false,
         11},
        {"63 bytes, the long header",
         hex("3f033f000000") + sixtyThree + hex("0000"),
         0,
         {{TagDoAction, sixtyThree.toHex()}},
         true,
         false,
         71},
        {"the highest code",
         hex("c1ffaa"
             "0000"),
         0,
         {{1023, "aa"}},
         true,
         false,
         5},
        {"from where it is told",
         hex("ffff"
             "4000"
             "0000"),
         2,
         {{TagShowFrame, ""}},
         true,
         false,
         6},
        {"bytes after the End tag are left alone",
         hex("0000"
             "4000"),
         0,
         {},
         true,
         false,
         2},
        {"no End tag: the data ends between two tags", hex("4000"), 0, {{TagShowFrame, ""}}, false, false, 2},
        {"nothing", QByteArray(), 0, {}, false, false, 0},
        {"one byte of a header",
         hex("4000"
             "40"),
         0,
         {{TagShowFrame, ""}},
         false,
         true,
         2},
        {"a long length cut",
         hex("4000"
             "3f030300"),
         0,
         {{TagShowFrame, ""}},
         false,
         true,
         2},
        {"a body that runs past the data",
         hex("4000"
             "05030706"),
         0,
         {{TagShowFrame, ""}},
         false,
         true,
         2},
        {"a long length of nearly 4 GiB", hex("3f03ffffffff07"), 0, {}, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TagWalker walker(c.data, c.start);
        std::vector<Seen> seen;
        // next() also returns false at the End tag, so that tag is never in seen and shows only
        // through endTagReached().
        while (walker.next()) {
            EXPECT_EQ(walker.body().toByteArray(), c.data.sliced(walker.bodyOffset(), walker.length()));
            seen.push_back({walker.code(), walker.body().toByteArray().toHex()});
        }
        EXPECT_EQ(seen, c.tags);
        EXPECT_EQ(walker.endTagReached(), c.endTag);
        EXPECT_EQ(walker.cutShort(), c.cutShort);
        EXPECT_EQ(walker.nextOffset(), c.nextOffset);
        // Asked last, so that the checks above read the state left by the first refusal.
        EXPECT_FALSE(walker.next()) << "a walk that stopped stays stopped";
    }
}

TEST(TagHeader, IsShortUpTo62BytesAndLongBeyondOrWhenAsked) {
    struct Case {
        const char* name;
        int code;
        quint32 length;
        // True forces the six-byte header where two bytes would do; false lets the length decide.
        bool longForm;
        QByteArray header; // hex
    };
    const std::vector<Case> cases = {
        {"an empty tag", TagShowFrame, 0, false, "4000"},
        {"the End tag", TagEnd, 0, false, "0000"},
        {"62 bytes", TagDoAction, 62, false, "3e03"},
        {"63 bytes", TagDoAction, 63, false, "3f033f000000"},
        {"70000 bytes", TagDefineBitsLossless2, 70000, false, "3f0970110100"},
        {"5 bytes, long when asked", TagDefineBitsLossless2, 5, true, "3f0905000000"},
        {"the highest code", 1023, 1, false, "c1ff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray header;
        appendTagHeader(header, c.code, c.length, c.longForm);
        EXPECT_EQ(header.toHex(), c.header);

        // The whole tag reads back as it was written.
        const QByteArray body(c.length, 'b');
        // Bytes already in the array show that appendTag() adds after them; their count, 6, is
        // where the walker starts.
        QByteArray tag("before");
        appendTag(tag, c.code, body, c.longForm);
        EXPECT_EQ(tag, "before" + header + body);
        TagWalker walker(tag, 6);
        // The End tag makes next() return false, yet code(), body() and nextOffset() must still
        // describe it.
        EXPECT_EQ(walker.next(), c.code != TagEnd);
        EXPECT_EQ(walker.code(), c.code);
        EXPECT_EQ(walker.body().toByteArray(), body);
        EXPECT_EQ(walker.nextOffset(), tag.size());
    }
}

} // namespace
