// Fuzz target: the FLIC sprite decoder. The first 5 input bytes give the sprite's
// width, height (1-64 each) and frame count; the rest is its FLIC data. The first
// frame is decoded, then a playing instance steps through the sequence.

#include <cstddef>
#include <cstdint>

#include "core/engine_document.h"
#include "core/flic_decoder.h"
#include "core/four_cc.h"
#include "core/object_instance.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) {
        return 0;
    }
    auto sprite = engine::createObject(nullptr, engine::fourCC("SPRT"));
    sprite->width = std::uint16_t(1 + data[0] % 64);
    sprite->height = std::uint16_t(1 + data[1] % 64);
    sprite->frameCount = std::uint16_t(data[2] | data[3] << 8);
    const unsigned ticks = data[4] % 32;
    sprite->data.assign(data + 5, data + size);
    if (!engine::decodeSprite(*sprite)) {
        return 0;
    }
    engine::ObjectInstance instance;
    instance.spriteFrameImage = sprite->firstFrameImage;
    instance.spritePalette = sprite->palette;
    instance.spriteFramePosition = sprite->nextFrame;
    for (unsigned t = 0; t < ticks; ++t) {
        engine::advanceSpriteFrame(*sprite, instance);
    }
    return 0;
}
