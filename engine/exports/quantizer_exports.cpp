// The colour quantization and palette exports.

#include <cstring>
#include <new>

#include "../core/engine_document.h"
#include "../core/quantizer.h"
#include "zinga32.h"

using namespace engine;

namespace {

Palette paletteFromBytes(const uint8_t* bytes) {
    Palette palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        palette[i] = {bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], 0};
    }
    return palette;
}

} // namespace

extern "C" {

EfxQuantizer* EfxOpenMedian(const EngineDocument* document, int32_t colourCount,
                            int32_t indexOffset) {
    try {
        const int number = document ? document->paletteNumber : 0;
        return new Quantizer(builtinPalette(number), colourCount, indexOffset);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int32_t EfxSetDitherPalette(EfxQuantizer* quantizer, const uint8_t* palette) {
    if (!quantizer || !palette) {
        return -1;
    }
    quantizer->setPalette(paletteFromBytes(palette));
    return 0;
}

int32_t EfxQuantizeDither(EfxQuantizer* quantizer, uint8_t* output, int32_t pixelCount,
                          const uint8_t* input) {
    if (!quantizer || pixelCount < 0 || (pixelCount > 0 && (!output || !input))) {
        return -1;
    }
    try {
        const auto count = std::size_t(pixelCount);
        quantizer->convertRow({input, count * 3}, {output, count});
        return 0;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int32_t EfxCloseMedian(EfxQuantizer* quantizer) {
    delete quantizer;
    return 0;
}

int32_t EfxGetBuiltinPalette(int32_t number, uint8_t* out) {
    if (!out) {
        return -1;
    }
    const Palette& palette = builtinPalette(number);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        out[4 * i] = palette[i].red;
        out[4 * i + 1] = palette[i].green;
        out[4 * i + 2] = palette[i].blue;
        out[4 * i + 3] = 0;
    }
    return 0;
}

} // extern "C"
