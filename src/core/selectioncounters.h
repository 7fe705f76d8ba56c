#pragma once

#include <array>
#include <functional>

namespace lancador {

// The entry counters of one menu window: ten slots numbered 1 to 10, each owned by at most one
// tile. Between events a tile's counter is 0 or 1; it reaches 2 only inside the entry that
// confirms the tile.
class SelectionCounters {
public:
    static constexpr int firstSlot = 1;
    static constexpr int lastSlot = 10;

    // Slot k (1 to 10); slots outside that range read 0 and cannot be written.
    int at(int slot) const;
    void set(int slot, int value);

    // Sets every slot to 0 except slot k; a k outside 1 to 10 clears all ten.
    void clearAllExcept(int slot);
    // Sets slots first to last (inclusive) to 0.
    void clearRange(int first, int last);

private:
    static bool valid(int slot) { return slot >= firstSlot && slot <= lastSlot; }
    std::array<int, lastSlot> m_slots{};
};

// The steps every tile entry takes, in order; the window supplies what each step does to its
// frames, its focus and its confirm button.
struct TileEntryActions {
    std::function<void(int slot)> highlight;   // paint the tile's frame red, every other black
    std::function<void(int slot)> clearOthers; // the window's limpavetor
    std::function<void()> moveFocusAway;       // focus to the window's panel
    std::function<void()> confirm;             // the confirm button's click
};

// One entry into the tile of slot k:
//   1. highlight the tile; 2. clear the other counters; 3. count the entry; 4. move the focus
//   off the tile; 5. on the second entry in a row, reset the counter and confirm.
// The counter is back to 0 before the confirm runs, which may open a modal window.
void enterTile(SelectionCounters& counters, int slot, const TileEntryActions& actions);

} // namespace lancador
