#include "core/selectioncounters.h"

#include <gtest/gtest.h>

#include <string>

using lancador::SelectionCounters;

namespace {

std::string slots(const SelectionCounters& counters) {
    std::string text;
    for (int k = 1; k <= 10; ++k)
        text += std::to_string(counters.at(k));
    return text;
}

SelectionCounters filled() {
    SelectionCounters counters;
    for (int k = 1; k <= 10; ++k)
        counters.set(k, 1);
    return counters;
}

TEST(SelectionCounters, ClearAllExceptKeepsOnlyTheGivenSlot) {
    struct Row {
        int keep;
        const char* expected;
    };
    const Row rows[] = {
        {1, "1000000000"}, {6, "0000010000"},  {10, "0000000001"},
        {0, "0000000000"}, {11, "0000000000"}, {-3, "0000000000"},
    };
    for (const Row& row : rows) {
        SelectionCounters counters = filled();
        counters.clearAllExcept(row.keep);
        EXPECT_EQ(slots(counters), row.expected) << "limpavetor(" << row.keep << ")";
    }
}

TEST(SelectionCounters, SlotsOutsideOneToTenAreNeverStored) {
    SelectionCounters counters;
    counters.set(0, 5);
    counters.set(11, 5);
    EXPECT_EQ(counters.at(0), 0);
    EXPECT_EQ(counters.at(11), 0);
    EXPECT_EQ(slots(counters), "0000000000");
    SelectionCounters some = filled();
    some.clearRange(1, 6);
    EXPECT_EQ(slots(some), "0000001111");
}

// A window reduced to what the entry steps touch: its frames, its focus and its confirms.
struct FakeMenu {
    SelectionCounters counters;
    int red = 0;
    bool focusOnTile = false;
    std::string log;
    std::vector<int> counterSeenByConfirm;

    void enter(int slot) {
        focusOnTile = true;
        lancador::enterTile(counters, slot,
                            {
                                .highlight =
                                    [this](int k) {
                                        red = k;
                                        log += 'H';
                                    },
                                .clearOthers =
                                    [this](int k) {
                                        counters.clearAllExcept(k);
                                        log += 'C';
                                    },
                                .moveFocusAway =
                                    [this] {
                                        focusOnTile = false;
                                        log += 'F';
                                    },
                                .confirm =
                                    [this, slot] {
                                        counterSeenByConfirm.push_back(counters.at(slot));
                                        log += 'K';
                                    },
                            });
    }
};

TEST(TileEntry, StepsRunInOrderAndTheSecondEntryConfirmsWithTheCounterReset) {
    FakeMenu menu;
    menu.enter(3);
    EXPECT_EQ(menu.log, "HCF");
    EXPECT_EQ(slots(menu.counters), "0010000000");
    EXPECT_FALSE(menu.focusOnTile);
    menu.enter(3);
    EXPECT_EQ(menu.log, "HCFHCFK");
    ASSERT_EQ(menu.counterSeenByConfirm.size(), 1u);
    EXPECT_EQ(menu.counterSeenByConfirm[0], 0) << "the confirm may open a window; the counter is reset first";
    EXPECT_EQ(slots(menu.counters), "0000000000");
    EXPECT_EQ(menu.red, 3);
}

TEST(TileEntry, AnEntryElsewhereRestartsTheCount) {
    FakeMenu menu;
    for (int slot : {1, 2, 1})
        menu.enter(slot);
    EXPECT_TRUE(menu.counterSeenByConfirm.empty());
    EXPECT_EQ(slots(menu.counters), "1000000000");
    EXPECT_EQ(menu.red, 1);
    // Whatever the sequence, no counter is ever left above 1.
    for (int slot : {1, 1, 1, 5, 5, 5, 5, 2})
        menu.enter(slot);
    for (int k = 1; k <= 10; ++k)
        EXPECT_LE(menu.counters.at(k), 1);
    EXPECT_EQ(menu.counterSeenByConfirm.size(), 4u);
}

} // namespace
