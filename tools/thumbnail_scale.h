#pragma once

// Reducing a played picture to a thumbnail by area averaging.

#include <cstdint>
#include <vector>

#include "core/frame_buffer.h"
#include "core/palette.h"

namespace tool {

struct RgbPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels; // rows top first, red, green, blue a pixel
};

// Fits width x height into a square of `size` pixels (size >= 1), keeping the
// proportions; a picture that already fits keeps its size (never enlarged). Each
// side stays at least 1.
void fitInto(std::int32_t size, std::int32_t& width, std::int32_t& height);

// The 8-bit `frame` (bottom-up rows, colours from `palette`) reduced to width x
// height, 1 <= width <= frame.width, 1 <= height <= frame.height: every output pixel
// is the mean of the source area it covers, each source pixel weighted by the part of
// it inside that area. At the frame's own size the result is the frame's colours.
// Returns an empty picture for sizes outside those bounds.
RgbPicture reduceFrame(const engine::FrameBuffer& frame, const engine::Palette& palette,
                       std::int32_t width, std::int32_t height);

} // namespace tool
