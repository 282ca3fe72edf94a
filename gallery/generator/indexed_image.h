#pragma once

// Reducing true-colour pictures to the engine palette (built-in palette 0), and the
// 32 x 32 gallery icons.
//
// Index 255 (white) is kept for transparency: a picture's white pixels joined to its
// border are its transparent background (the engine's mask), and sprites use 255 as
// their key colour. So a transparent pixel (alpha below 128) becomes 255 and an opaque
// one never does: opaque white is moved to the nearest other light entry.

#include <cstdint>
#include <vector>

#include "rgba_image.h"

namespace gallery {

// 8-bit pixels in the engine palette, rows top first, `width` bytes each.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    std::uint8_t at(int x, int y) const {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
};

constexpr std::uint8_t kTransparentIndex = 255;

// Floyd-Steinberg dithering (the engine's quantizer) for shaded pictures.
IndexedImage ditheredToPalette(const RgbaImage& image);
// Ordered (8 x 8 Bayer) dithering for large smooth pictures: as smooth to the eye as
// error diffusion, but its regular pattern packs far smaller in files and GIFs.
IndexedImage orderedToPalette(const RgbaImage& image);
// Nearest entry per pixel, for flat-coloured drawings and sprite frames (stable from
// frame to frame, so deltas stay small).
IndexedImage nearestToPalette(const RgbaImage& image);

// Rows bottom first, each padded to a multiple of 4 bytes: the engine's picture layout.
std::vector<std::uint8_t> bottomUpRows(const IndexedImage& image);

// The picture as the engine shows it: palette colours, transparent where index 255
// is (used for icons and checks).
RgbaImage expanded(const IndexedImage& image, bool whiteIsTransparent);

// A 32 x 32 icon: the picture fitted into the square over a white ground.
RgbaImage iconFor(const RgbaImage& picture);

// An uncompressed 24-bit Windows bitmap file of the picture laid over white.
std::vector<std::uint8_t> bmpFile(const RgbaImage& image);

} // namespace gallery
