// Action records read from memory and written, and a button's conditional actions walked.
#include "format/actions.h"
#include "format/buttonconditions.h"
#include "format/codes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace lancador::swf;

struct Seen {
    int code;
    QByteArray payload; // hex
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& record, std::ostream* out) {
    *out << "0x" << std::hex << record.code << " [" << record.payload.toStdString() << "]";
}

QByteArray hex(const char* digits) {
    return QByteArray::fromHex(digits);
}

TEST(ActionWalker, WalksRecordsToTheEndActionOrWhereARecordIsCutShort) {
    struct Case {
        const char* name;
        QByteArray data;
        qsizetype start;
        std::vector<Seen> records;
        bool endReached;
        bool cutShort;
        qsizetype nextOffset; // after the End action, or where the cut record starts
    };
    const std::vector<Case> cases = {
        {"codes without and with a payload, then End",
         hex("07"
             "8102000500"
             "00"),
         0,
         {{ActionStop, ""}, {ActionGotoFrame, "0500"}},
         true,
         false,
         7},
        {"a payload of no bytes", hex("9900000600"), 0, {{ActionJump, ""}, {ActionPlay, ""}}, true, false, 5},
        {"records after End are not read", hex("060007"), 0, {{ActionPlay, ""}}, true, false, 2},
        {"from an offset", hex("ffff0700"), 2, {{ActionStop, ""}}, true, false, 4},
        {"no End: the data's end", hex("0607"), 0, {{ActionPlay, ""}, {ActionStop, ""}}, false, false, 2},
        {"nothing at all", {}, 0, {}, false, false, 0},
        {"a length cut in half", hex("0796ff"), 0, {{ActionStop, ""}}, false, true, 1},
        {"a payload past the data", hex("9603006100"), 0, {}, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionWalker walker(c.data, c.start);
        std::vector<Seen> seen;
        while (walker.next())
            seen.push_back({walker.code(), walker.payload().toByteArray().toHex()});
        EXPECT_EQ(seen, c.records);
        EXPECT_EQ(walker.endReached(), c.endReached);
        EXPECT_EQ(walker.cutShort(), c.cutShort);
        EXPECT_EQ(walker.nextOffset(), c.nextOffset);
        EXPECT_FALSE(walker.next()) << "a walk that stopped stays stopped";
    }
}

// What appendAction writes, the walker reads back: a payload only from code 0x80 on.
TEST(ActionWalker, ReadsBackWhatIsWritten) {
    QByteArray records;
    appendAction(records, ActionPlay);
    appendAction(records, ActionGetUrl, QByteArray("FSCommand:quit\0\0", 16));
    appendAction(records, ActionStop, "ignored");
    appendAction(records, ActionPush, QByteArray(300, 'x'));
    appendAction(records, ActionEnd);
    EXPECT_EQ(records.size(), 1 + 3 + 16 + 1 + 3 + 300 + 1);
    ActionWalker walker(records);
    std::vector<int> codes;
    std::vector<qsizetype> sizes;
    while (walker.next()) {
        codes.push_back(walker.code());
        sizes.push_back(walker.payload().size());
    }
    EXPECT_EQ(codes, (std::vector<int>{ActionPlay, ActionGetUrl, ActionStop, ActionPush}));
    EXPECT_EQ(sizes, (std::vector<qsizetype>{0, 16, 0, 300}));
    EXPECT_TRUE(walker.endReached());
}

// A DefineButton2 tag: id, flags, the offset to the first record (counted from where it is
// written), characters (here "cc", or none), then the records: offset to the next, conditions,
// actions.
TEST(ButtonConditionWalker, WalksEachConditionsActionsAndStopsAtARecordThatDoesNotFit) {
    struct Record {
        quint16 conditions;
        QByteArray actions; // hex
        bool operator==(const Record&) const = default;
    };
    struct Case {
        const char* name;
        QByteArray tag;
        std::vector<Record> records;
        bool cutShort;
    };
    const std::vector<Case> cases = {
        {"no conditional actions",
         hex("010000"
             "0000"
             "cc00"),
         {},
         false},
        {"one record, which runs to the tag's end",
         hex("010000"
             "0400"
             "cc00"
             "0000"
             "0800"
             "0700"),
         {{0x0008, "0700"}},
         false},
        {"two records",
         hex("010000"
             "0200"
             "0600"
             "0800"
             "0600"
             "0000"
             "0001"
             "0700"),
         {{0x0008, "0600"}, {0x0100, "0700"}},
         false},
        {"a record with no actions",
         hex("010000"
             "0200"
             "0000"
             "0400"),
         {{0x0004, ""}},
         false},
        {"the next record's offset past the tag",
         hex("010000"
             "0200"
             "0900"
             "0800"
             "0600"),
         {},
         true},
        {"an offset shorter than a record's head",
         hex("010000"
             "0200"
             "0200"
             "0800"
             "0600"),
         {},
         true},
        {"the first record past the tag",
         hex("010000"
             "4000"
             "00"),
         {},
         true},
        {"a record cut in its head",
         hex("010000"
             "0200"
             "0000"
             "08"),
         {},
         true},
        {"a tag too short for the offset",
         hex("0100"
             "00"
             "02"),
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonConditionWalker walker(c.tag);
        std::vector<Record> seen;
        while (walker.next())
            seen.push_back({walker.conditions(), walker.actions().toByteArray().toHex()});
        EXPECT_EQ(seen.size(), c.records.size());
        EXPECT_TRUE(seen == c.records);
        EXPECT_EQ(walker.cutShort(), c.cutShort);
    }
}

} // namespace
