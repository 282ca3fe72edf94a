#pragma once

// Writing 8-bit pictures as PNG files, shared by the commands that write them.

#include <cstdint>
#include <functional>
#include <string>

#include "core/palette.h"

namespace tool {

// A picture to write: `width` x `height` samples of 8 bits, either palette indices
// (with the 256 colours of `palette`, and `transparentIndex` see-through when it is
// 0-255) or red, green, blue triples when `palette` is null. `rowFromTop(y)` gives row
// y counted from the top; it must stay valid until the next call.
struct PngPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const engine::Palette* palette = nullptr;
    int transparentIndex = -1;
    std::function<const std::uint8_t*(std::uint32_t y)> rowFromTop;
};

// Writes `picture` to `path` through a temporary file in the same folder that is
// renamed into place only when everything was written (writeFileAtomically); on
// failure `path` is left as it was and `error` says why.
bool writePngFile(const std::string& path, const PngPicture& picture, std::string& error);

} // namespace tool
