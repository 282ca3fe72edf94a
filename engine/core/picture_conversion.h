#pragma once

#include <cstddef>

#include "palette.h"

namespace engine {

struct EngineObject;

// Converts an 8-bit picture (BITM: bottom-up rows, stride = width rounded up to 4)
// whose indices refer to `source` into built-in palette 0, in place, dithering from
// the top row down. A picture whose pixel buffer is smaller than its size claims is
// left untouched.
void convertPictureToEnginePalette(EngineObject& picture, const Palette& source);

// Bytes per row of an 8-bit image: the width rounded up to a multiple of 4.
constexpr std::size_t strideFor(std::size_t width) {
    return (width + 3) & ~std::size_t(3);
}

} // namespace engine
