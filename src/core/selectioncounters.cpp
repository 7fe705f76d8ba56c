/*
 * Counts entries into menu tiles, so that a second entry in a row confirms the tile.
 */
#include "core/selectioncounters.h"

namespace lancador {

int SelectionCounters::at(int slot) const {
    return valid(slot) ? m_slots[static_cast<std::size_t>(slot - firstSlot)] : 0;
}

void SelectionCounters::set(int slot, int value) {
    if (valid(slot))
        m_slots[static_cast<std::size_t>(slot - firstSlot)] = value;
}

void SelectionCounters::clearAllExcept(int slot) {
    for (int k = firstSlot; k <= lastSlot; ++k)
        if (k != slot)
            set(k, 0);
}

void SelectionCounters::clearRange(int first, int last) {
    for (int k = first; k <= last; ++k)
        set(k, 0);
}

void enterTile(SelectionCounters& counters, int slot, const TileEntryActions& actions) {
    actions.highlight(slot);
    actions.clearOthers(slot);
    counters.set(slot, counters.at(slot) + 1);
    actions.moveFocusAway();
    // Two entries take the counter 0, 1, then 2, which confirms. It is read again here, so a
    // change made by moveFocusAway counts. A slot outside the range reads 0 and never confirms.
    if (counters.at(slot) == 2) {
        counters.set(slot, 0);
        actions.confirm();
    }
}

} // namespace lancador
