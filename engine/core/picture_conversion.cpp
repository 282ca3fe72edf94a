#include "picture_conversion.h"

#include <vector>

#include "engine_object.h"
#include "quantizer.h"

namespace engine {

void convertPictureToEnginePalette(EngineObject& picture, const Palette& source) {
    const std::size_t width = picture.width;
    const std::size_t height = picture.height;
    const std::size_t stride = strideFor(width);
    if (width == 0 || height == 0 || picture.data.size() < stride * height) {
        return; // nothing to convert, or a buffer that cannot hold the rows it claims
    }
    Quantizer quantizer(builtinPalette(0), 256, 0);
    std::vector<std::uint8_t> bgr(width * 3);
    for (std::size_t row = 0; row < height; ++row) {
        std::uint8_t* pixels = picture.data.data() + (height - 1 - row) * stride;
        for (std::size_t x = 0; x < width; ++x) {
            const PaletteEntry& colour = source[pixels[x]];
            bgr[3 * x] = colour.blue;
            bgr[3 * x + 1] = colour.green;
            bgr[3 * x + 2] = colour.red;
        }
        quantizer.convertRow(bgr, {pixels, width});
    }
}

} // namespace engine
