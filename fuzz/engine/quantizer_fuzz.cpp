// Arbitrary palettes, offsets and rows of any length through the quantizer, checked
// against its contract: pure black gives 0, pure white 255.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/palette.h"
#include "core/quantizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const int offset = data[0];
    const bool ownPalette = data[1] & 1;
    data += 2;
    size -= 2;

    engine::Palette palette = engine::builtinPalette(0);
    if (ownPalette && size >= 768) {
        for (std::size_t i = 0; i < 256; ++i) {
            palette[i] = {data[i * 3], data[i * 3 + 1], data[i * 3 + 2], 0};
        }
        data += 768;
        size -= 768;
    }
    engine::Quantizer quantizer(engine::builtinPalette(1), 256, offset);
    quantizer.setPalette(palette);

    // Rows: a length byte, then that many pixels (or what is left).
    while (size > 0) {
        const std::size_t width = data[0];
        ++data;
        --size;
        const std::size_t pixels = std::min(width, size / 3);
        std::vector<std::uint8_t> in(data, data + pixels * 3);
        std::vector<std::uint8_t> out(width); // longer than the input: only `pixels` written
        quantizer.convertRow(in, std::span(out).first(pixels));
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::uint8_t* p = &in[i * 3];
            if ((p[0] | p[1] | p[2]) == 0 && out[i] != 0) {
                std::abort();
            }
            if ((p[0] & p[1] & p[2]) == 255 && out[i] != 255) {
                std::abort();
            }
        }
        data += pixels * 3;
        size -= pixels * 3;
    }
    return 0;
}
