#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry.h"

namespace engine {

// The 8-bit image a frame is composed into: one palette index per pixel, rows stored
// bottom row first (as a device-independent bitmap), each row `stride` bytes (the
// width rounded up to a multiple of 4). Pixel (x, y) with y counted from the top is
// at pixels[(height - 1 - y) * stride + x]. Its colour table is the playing palette
// by index: entry i is palette index i.
struct FrameBuffer {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::size_t stride = 0;
    std::vector<std::uint8_t> pixels;

    // Gives the buffer a new size (contents undefined after a change). Sizes below 0
    // count as 0. Throws std::bad_alloc.
    void resize(std::int32_t newWidth, std::int32_t newHeight) {
        width = newWidth > 0 ? newWidth : 0;
        height = newHeight > 0 ? newHeight : 0;
        stride = (std::size_t(width) + 3) & ~std::size_t(3);
        pixels.resize(stride * std::size_t(height));
    }

    // The row `y` counted from the top; the caller keeps 0 <= y < height.
    std::uint8_t* rowFromTop(std::int32_t y) {
        return pixels.data() + std::size_t(height - 1 - y) * stride;
    }
    const std::uint8_t* rowFromTop(std::int32_t y) const {
        return pixels.data() + std::size_t(height - 1 - y) * stride;
    }

    Rect32 bounds() const { return {0, 0, width, height}; }
    bool empty() const { return width <= 0 || height <= 0; }
};

} // namespace engine
