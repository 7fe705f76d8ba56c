#pragma once

// What the two readers of a data packet (the one-pass reader and the reader through the XML
// parser) share, so that they refuse and keep the same things.

#include "catalogue/rowtable.h"

#include <cstddef>

namespace lancador {

// A row that would need more cells than this many per byte of the file is refused: a few bytes
// of "<ROW/>" must not make the reader allocate gigabytes for a packet that declares many fields.
inline constexpr std::size_t kCellsPerByte = 2;
inline constexpr std::size_t kCellAllowance = 1u << 20;

// The most cells the rows of a packet of this many bytes of text may take.
inline std::size_t cellLimitFor(std::size_t textBytes) {
    return textBytes * kCellsPerByte + kCellAllowance;
}

// Once the rows are read: gives back the room the pool reserved and did not use, when it is more
// than a quarter of what it holds.
inline void releaseSpareText(TextPool& pool) {
    if (pool.capacity() > pool.size() + pool.size() / 4)
        pool.shrinkToFit();
}

} // namespace lancador
