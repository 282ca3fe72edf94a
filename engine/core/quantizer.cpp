#include "quantizer.h"

#include <algorithm>
#include <cstdlib>

namespace engine {
namespace {

// Component 0 is blue (5 bits of cell index), 1 green (6 bits), 2 red (5 bits).
constexpr int kC0Shift = 3; // 8 - 5
constexpr int kC1Shift = 2; // 8 - 6
constexpr int kC2Shift = 3;
constexpr int kC0Scale = 1; // blue
constexpr int kC1Scale = 3; // green
constexpr int kC2Scale = 2; // red
constexpr int kC1Cells = 64;
constexpr int kC2Cells = 32;
constexpr int kCellCount = 32 * kC1Cells * kC2Cells;

// A box spans 32 values of every component: 4 x 8 x 4 cells.
constexpr int kBoxC0Log = 2;
constexpr int kBoxC1Log = 3;
constexpr int kBoxC2Log = 2;
constexpr int kBoxC0Cells = 1 << kBoxC0Log;
constexpr int kBoxC1Cells = 1 << kBoxC1Log;
constexpr int kBoxC2Cells = 1 << kBoxC2Log;
constexpr int kBoxC0Shift = kC0Shift + kBoxC0Log;
constexpr int kBoxC1Shift = kC1Shift + kBoxC1Log;
constexpr int kBoxC2Shift = kC2Shift + kBoxC2Log;
constexpr int kBoxCells = kBoxC0Cells * kBoxC1Cells * kBoxC2Cells;

constexpr int cellIndex(int c0, int c1, int c2) {
    return (c0 * kC1Cells + c1) * kC2Cells + c2;
}

constexpr std::array<int, 511> makeErrorLimit() {
    std::array<int, 511> table{};
    for (int e = 0; e <= 255; ++e) {
        const int limited = e < 16 ? e : e < 48 ? 16 + (e - 16) / 2 : 32;
        table[255 + e] = limited;
        table[255 - e] = -limited;
    }
    return table;
}
constexpr std::array<int, 511> kErrorLimit = makeErrorLimit();

std::uint8_t component(const PaletteEntry& e, int c) {
    return c == 0 ? e.blue : c == 1 ? e.green : e.red;
}

// Squared weighted distance of value x from the interval [lo, hi] along one axis:
// the smallest (0 inside) and the largest (to the farther end; to hi when x lies in
// the lower half, as IJG decides with the centre).
void axisDistances(int x, int lo, int hi, int scale, std::int32_t& minDist, std::int32_t& maxDist) {
    const int centre = (lo + hi) >> 1;
    std::int32_t t;
    if (x < lo) {
        t = (x - lo) * scale;
        minDist += t * t;
        t = (x - hi) * scale;
        maxDist += t * t;
    } else if (x > hi) {
        t = (x - hi) * scale;
        minDist += t * t;
        t = (x - lo) * scale;
        maxDist += t * t;
    } else {
        t = x <= centre ? (x - hi) * scale : (x - lo) * scale;
        maxDist += t * t;
    }
}

} // namespace

int Quantizer::limitError(int error) {
    return kErrorLimit[std::size_t(255 + error)];
}

Quantizer::Quantizer(const Palette& palette, int colourCount, int indexOffset)
    : m_cells(kCellCount, 0), m_palette(palette), m_colourCount(colourCount),
      m_indexOffset(indexOffset) {}

void Quantizer::setPalette(const Palette& palette) {
    m_palette = palette;
    m_errors.clear();
    m_errors.shrink_to_fit();
}

// The colours that can be nearest to some cell of the box whose first cell centre is
// (minC0, minC1, minC2): those whose smallest distance from the box does not exceed
// the least largest distance of any colour.
int Quantizer::findNearbyColours(int minC0, int minC1, int minC2,
                                 std::array<std::uint8_t, 256>& candidates) const {
    const int maxC0 = minC0 + ((1 << kBoxC0Shift) - (1 << kC0Shift));
    const int maxC1 = minC1 + ((1 << kBoxC1Shift) - (1 << kC1Shift));
    const int maxC2 = minC2 + ((1 << kBoxC2Shift) - (1 << kC2Shift));

    std::array<std::int32_t, 256> minDistances{};
    std::int32_t minMaxDist = 0x7FFFFFFF;
    for (int i = 0; i < 256; ++i) {
        std::int32_t minDist = 0, maxDist = 0;
        axisDistances(component(m_palette[i], 0), minC0, maxC0, kC0Scale, minDist, maxDist);
        axisDistances(component(m_palette[i], 1), minC1, maxC1, kC1Scale, minDist, maxDist);
        axisDistances(component(m_palette[i], 2), minC2, maxC2, kC2Scale, minDist, maxDist);
        minDistances[i] = minDist;
        minMaxDist = std::min(minMaxDist, maxDist);
    }
    int count = 0;
    for (int i = 0; i < 256; ++i) {
        if (minDistances[i] <= minMaxDist) {
            candidates[count++] = std::uint8_t(i);
        }
    }
    return count;
}

// Fills the box of cells holding cell (c0, c1, c2) with the nearest palette entries,
// updating distances incrementally along the axes (the first candidate wins a tie).
void Quantizer::fillBox(int c0, int c1, int c2) {
    c0 >>= kBoxC0Log;
    c1 >>= kBoxC1Log;
    c2 >>= kBoxC2Log;
    // Centre of the box's first cell: the lower bound of the volume that matters.
    const int minC0 = (c0 << kBoxC0Shift) + ((1 << kC0Shift) >> 1);
    const int minC1 = (c1 << kBoxC1Shift) + ((1 << kC1Shift) >> 1);
    const int minC2 = (c2 << kBoxC2Shift) + ((1 << kC2Shift) >> 1);

    std::array<std::uint8_t, 256> candidates{};
    const int count = findNearbyColours(minC0, minC1, minC2, candidates);

    constexpr std::int32_t kStepC0 = (1 << kC0Shift) * kC0Scale;
    constexpr std::int32_t kStepC1 = (1 << kC1Shift) * kC1Scale;
    constexpr std::int32_t kStepC2 = (1 << kC2Shift) * kC2Scale;

    std::array<std::int32_t, kBoxCells> bestDist;
    bestDist.fill(0x7FFFFFFF);
    std::array<std::uint8_t, kBoxCells> bestColour{};

    for (int n = 0; n < count; ++n) {
        const int colour = candidates[n];
        const PaletteEntry& entry = m_palette[colour];
        std::int32_t inc0 = (minC0 - component(entry, 0)) * kC0Scale;
        std::int32_t dist0 = inc0 * inc0;
        std::int32_t inc1 = (minC1 - component(entry, 1)) * kC1Scale;
        dist0 += inc1 * inc1;
        std::int32_t inc2 = (minC2 - component(entry, 2)) * kC2Scale;
        dist0 += inc2 * inc2;
        inc0 = inc0 * (2 * kStepC0) + kStepC0 * kStepC0;
        inc1 = inc1 * (2 * kStepC1) + kStepC1 * kStepC1;
        inc2 = inc2 * (2 * kStepC2) + kStepC2 * kStepC2;

        int cell = 0;
        std::int32_t xx0 = inc0;
        for (int i0 = 0; i0 < kBoxC0Cells; ++i0) {
            std::int32_t dist1 = dist0;
            std::int32_t xx1 = inc1;
            for (int i1 = 0; i1 < kBoxC1Cells; ++i1) {
                std::int32_t dist2 = dist1;
                std::int32_t xx2 = inc2;
                for (int i2 = 0; i2 < kBoxC2Cells; ++i2, ++cell) {
                    if (dist2 < bestDist[cell]) {
                        bestDist[cell] = dist2;
                        bestColour[cell] = std::uint8_t(colour);
                    }
                    dist2 += xx2;
                    xx2 += 2 * kStepC2 * kStepC2;
                }
                dist1 += xx1;
                xx1 += 2 * kStepC1 * kStepC1;
            }
            dist0 += xx0;
            xx0 += 2 * kStepC0 * kStepC0;
        }
    }

    c0 <<= kBoxC0Log;
    c1 <<= kBoxC1Log;
    c2 <<= kBoxC2Log;
    int cell = 0;
    for (int i0 = 0; i0 < kBoxC0Cells; ++i0) {
        for (int i1 = 0; i1 < kBoxC1Cells; ++i1) {
            for (int i2 = 0; i2 < kBoxC2Cells; ++i2, ++cell) {
                m_cells[cellIndex(c0 + i0, c1 + i1, c2 + i2)] = std::uint16_t(bestColour[cell] + 1);
            }
        }
    }
}

void Quantizer::convertRow(std::span<const std::uint8_t> bgr, std::span<std::uint8_t> out) {
    const std::size_t width = std::min(out.size(), bgr.size() / 3);
    const bool rightToLeft = m_rightToLeft;
    m_rightToLeft = !m_rightToLeft;
    if (width == 0) {
        return;
    }
    // One entry per column plus one dummy column on each side; a longer row than
    // before grows the row, its new columns starting without error.
    const std::size_t needed = (width + 2) * 3;
    if (m_errors.size() < needed) {
        m_errors.resize(needed, 0);
    }

    // `errors` points at the entry of the column before the current one (in the
    // direction of travel), as in IJG.
    const std::uint8_t* in = bgr.data();
    std::uint8_t* outp = out.data();
    std::int32_t* errors = m_errors.data();
    std::ptrdiff_t dir = 1;
    if (rightToLeft) {
        in += (width - 1) * 3;
        outp += width - 1;
        errors += (width + 1) * 3;
        dir = -1;
    }
    const std::ptrdiff_t dir3 = dir * 3;

    std::int32_t cur[3] = {0, 0, 0};       // error passed on from the previous pixel, x 7
    std::int32_t below[3] = {0, 0, 0};     // error for the pixel below the current one
    std::int32_t belowPrev[3] = {0, 0, 0}; // error for the pixel below the previous one

    for (std::size_t col = 0; col < width; ++col) {
        std::int32_t value[3];
        for (int c = 0; c < 3; ++c) {
            // >> on a negative value rounds toward minus infinity, so +8 rounds both signs.
            const std::int32_t error = (cur[c] + errors[dir3 + c] + 8) >> 4;
            value[c] = std::clamp<std::int32_t>(in[c] + limitError(error), 0, 255);
        }

        const bool black = in[0] == 0 && in[1] == 0 && in[2] == 0;
        const bool white = in[0] == 255 && in[1] == 255 && in[2] == 255;
        if (black || white) {
            *outp = black ? 0 : 255;
            cur[0] = cur[1] = cur[2] = 0;
        } else {
            const int c0 = value[0] >> kC0Shift, c1 = value[1] >> kC1Shift,
                      c2 = value[2] >> kC2Shift;
            std::uint16_t& cell = m_cells[cellIndex(c0, c1, c2)];
            if (cell == 0) {
                fillBox(c0, c1, c2);
            }
            const int index = cell - 1;
            *outp = std::uint8_t(m_indexOffset + index);
            for (int c = 0; c < 3; ++c) {
                cur[c] = value[c] - component(m_palette[index], c);
            }
        }

        // 3/16 below-behind, 5/16 below, 1/16 below-ahead, 7/16 ahead.
        for (int c = 0; c < 3; ++c) {
            const std::int32_t error = cur[c];
            errors[c] = belowPrev[c] + error * 3;
            belowPrev[c] = below[c] + error * 5;
            below[c] = error;
            cur[c] = error * 7;
        }
        in += dir3;
        outp += dir;
        errors += dir3;
    }
    for (int c = 0; c < 3; ++c) {
        errors[c] = belowPrev[c];
    }
}

} // namespace engine
