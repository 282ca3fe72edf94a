// Fuzz target: PackBits. The first 2 input bytes give a row width (0-1023); the rest
// is decoded row by row as a picture's packed data would be. Every row that decodes is
// packed again and must decode to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/packbits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::size_t width = (data[0] | data[1] << 8) % 1024;
    const std::span<const std::uint8_t> packed(data + 2, size - 2);
    std::vector<std::uint8_t> row(width), again(width), repacked;
    std::size_t position = 0;
    for (int rows = 0; rows < 64 && position < packed.size(); ++rows) {
        if (!engine::unpackBitsRow(packed, position, row)) {
            break;
        }
        repacked.clear();
        engine::packBitsRow(row, repacked);
        std::size_t at = 0;
        if (!engine::unpackBitsRow(repacked, at, again) || at != repacked.size() || again != row) {
            std::abort();
        }
    }
    return 0;
}
