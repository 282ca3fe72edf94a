#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "palette.h"

namespace engine {

// Maps true-colour rows onto a fixed 256-entry palette by Floyd-Steinberg error
// diffusion, exactly as the second pass of the IJG two-pass quantizer does with a
// supplied colour map, plus one rule of ours: a pure black input pixel always gives
// index 0 and a pure white one index 255, passing on no error.
//
// Colour space: the three components are taken in the order of the input bytes,
// blue, green, red (component 0 is blue). The inverse colour map is a cache of
// 32 x 64 x 32 cells (blue >> 3, green >> 2, red >> 3), filled a box of 4 x 8 x 4
// cells at a time on first use, with the weighted distance
//     4 * dRed^2 + 9 * dGreen^2 + 1 * dBlue^2.
//
// Rows alternate direction on every call: the first row after construction runs
// left to right, the next right to left, and so on (setPalette does not change it). Errors carried
// to the next row are kept between calls, so consecutive calls must be consecutive rows.
class Quantizer {
public:
    // colourCount is recorded only; indexOffset is added to every output index
    // (except the pure black and white pixels).
    Quantizer(const Palette& palette, int colourCount, int indexOffset);

    // Replaces the palette and forgets the carried errors. The colour-cell cache is
    // kept (as the original exports do), so a palette is set before the first
    // conversion.
    void setPalette(const Palette& palette);

    // Converts out.size() pixels; `bgr` holds 3 bytes per pixel (at least 3 *
    // out.size()). Throws std::bad_alloc when the error row cannot be allocated.
    void convertRow(std::span<const std::uint8_t> bgr, std::span<std::uint8_t> out);

    bool nextRowRightToLeft() const { return m_rightToLeft; }
    int colourCount() const { return m_colourCount; }
    int indexOffset() const { return m_indexOffset; }
    const Palette& palette() const { return m_palette; }

    // The error limit of IJG: errors below 16 pass unchanged, 16-47 are halved above
    // 16, 48 and more become 32; the sign is kept. Input -255 ... 255.
    static int limitError(int error);

private:
    void fillBox(int c0, int c1, int c2);
    int findNearbyColours(int minC0, int minC1, int minC2,
                          std::array<std::uint8_t, 256>& candidates) const;

    std::vector<std::uint16_t> m_cells; // 0 = not computed, else palette index + 1
    Palette m_palette{};
    int m_colourCount = 256;
    int m_indexOffset = 0;
    std::vector<std::int32_t> m_errors; // (columns + 2) x 3 components, 16ths
    bool m_rightToLeft = false;
};

} // namespace engine
