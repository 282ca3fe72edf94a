#include "background.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "animation_file.h"
#include "engine_document.h"
#include "picture_conversion.h"
#include "quantizer.h"

namespace engine {
namespace {

using Rgb = std::array<int, 3>;

Rgb colourOf(std::uint8_t index) {
    const PaletteEntry& e = builtinPalette(0)[index];
    return {e.red, e.green, e.blue};
}

// a + (b - a) x (i + 1) / n per component, truncated toward zero.
Rgb mix(std::size_t i, std::size_t n, const Rgb& a, const Rgb& b) {
    Rgb out{};
    for (std::size_t c = 0; c < 3; ++c) {
        out[c] = a[c] + (b[c] - a[c]) * int(i + 1) / int(n);
    }
    return out;
}

void putBgr(std::vector<std::uint8_t>& row, std::size_t x, const Rgb& colour) {
    row[3 * x] = std::uint8_t(colour[2]);
    row[3 * x + 1] = std::uint8_t(colour[1]);
    row[3 * x + 2] = std::uint8_t(colour[0]);
}

} // namespace

bool allocateBackground(EngineDocument& document) {
    document.backgroundImage.clear();
    if (!stageFits(document.stage)) {
        return false;
    }
    document.backgroundImage.assign(
        strideFor(std::size_t(document.stage.width)) * std::size_t(document.stage.height), 0);
    return true;
}

void makeBackground(EngineDocument& document) {
    if (document.backgroundKind == background_kind::kNone || !stageFits(document.stage)) {
        return;
    }
    const std::size_t width = std::size_t(document.stage.width);
    const std::size_t height = std::size_t(document.stage.height);
    const std::size_t stride = strideFor(width);
    if (document.backgroundImage.size() != stride * height) {
        return; // no image, or one made for another stage size
    }
    const auto& c = document.backgroundColours;
    const auto kind = document.backgroundKind;

    std::unique_ptr<Quantizer> quantizer;
    std::vector<std::uint8_t> bgr;
    if (kind != background_kind::kSolid) {
        try {
            quantizer = std::make_unique<Quantizer>(builtinPalette(document.paletteNumber), 256, 0);
            bgr.resize(width * 3);
        } catch (const std::bad_alloc&) {
            return; // without a quantizer only a solid background can be made
        }
    }
    const Rgb c0 = colourOf(c[0]), c1 = colourOf(c[1]), c2 = colourOf(c[2]), c3 = colourOf(c[3]);
    for (std::size_t i = 0; i < height; ++i) {
        std::uint8_t* row = document.backgroundImage.data() + (height - 1 - i) * stride;
        switch (kind) {
        case background_kind::kSolid: std::fill_n(row, width, c[0]); continue;
        case background_kind::kVertical: {
            const Rgb colour = mix(i, height, c0, c1);
            for (std::size_t j = 0; j < width; ++j) {
                putBgr(bgr, j, colour);
            }
            break;
        }
        case background_kind::kHorizontal:
            for (std::size_t j = 0; j < width; ++j) {
                putBgr(bgr, j, mix(j, width, c0, c1));
            }
            break;
        default: {
            const Rgb left = mix(i, height, c0, c2);
            const Rgb right = mix(i, height, c1, c3);
            for (std::size_t j = 0; j < width; ++j) {
                putBgr(bgr, j, mix(j, width, left, right));
            }
            break;
        }
        }
        quantizer->convertRow(bgr, {row, width});
    }
}

} // namespace engine
