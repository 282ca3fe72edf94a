#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

// PackBits as TIFF defines it, one row at a time. A control byte 0-127 copies the
// next control + 1 bytes; 129-255 repeats the next byte 257 - control times; 128 is
// skipped.

// Decodes one row of exactly out.size() bytes from `in` starting at `position`,
// which is advanced past what was consumed. Returns false (with the row partly
// written) when the data ends first or a packet would go past the end of the row;
// never reads or writes outside the two spans.
bool unpackBitsRow(std::span<const std::uint8_t> in, std::size_t& position,
                   std::span<std::uint8_t> out);

// Appends the packed form of `row` to `out`: runs of 2 or more equal bytes become
// repeat packets (runs longer than 128 split into 128s), other bytes gather into
// literal groups of up to 127 bytes; a run of exactly 2 directly after a literal group
// joins that group while it stays below 127 bytes. Throws std::bad_alloc.
void packBitsRow(std::span<const std::uint8_t> row, std::vector<std::uint8_t>& out);

// The fewest packed bytes any row of `width` pixels can take (every packet covers at
// most 128 bytes with 2 bytes): a bound on how much a packed picture can expand.
constexpr std::size_t minimumPackedRowSize(std::size_t width) {
    return 2 * ((width + 127) / 128);
}

} // namespace engine
