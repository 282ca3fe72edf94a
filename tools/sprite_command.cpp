// zinga-tool sprite: wraps a FLIC file as the sprite object of an object file.

#include <algorithm>
#include <cstdio>

#include "commands.h"
#include "core/animation_file.h"
#include "core/engine_document.h"
#include "core/flic_decoder.h"
#include "core/four_cc.h"
#include "flic_file.h"

namespace tool {
namespace {

int runSprite(std::span<const std::string_view> args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: zinga-tool sprite FILE.flc OUT.zob\n");
        return 2;
    }
    const std::string input(args[0]), output(args[1]);
    std::string error;
    auto flic = readFlicFile(input, error);
    if (!flic) {
        std::fprintf(stderr, "zinga-tool sprite: %s\n", error.c_str());
        return 1;
    }
    auto document = engine::createDocument();
    auto sprite = engine::createObject(document.get(), engine::fourCC("SPRT"));
    sprite->width = flic->width;
    sprite->height = flic->height;
    sprite->frameCount = flic->frameCount;
    sprite->hotSpotX = std::int16_t(flic->width / 2);
    sprite->hotSpotY = std::int16_t(flic->height / 2);
    sprite->data = std::move(flic->chunks);
    if (!engine::decodeSprite(*sprite)) {
        std::fprintf(stderr,
                     "zinga-tool sprite: %s: %u x %u is beyond the engine's picture limits\n",
                     input.c_str(), unsigned(sprite->width), unsigned(sprite->height));
        return 1;
    }
    const std::uint16_t frames = std::max<std::uint16_t>(sprite->frameCount, 1);
    document->objects.push_back(std::move(sprite));
    // One script shows the sprite for as many frames as it has.
    auto script = engine::createScript();
    script->length = frames;
    script->objectIndices = {0};
    document->scripts.push_back(std::move(script));
    if (!engine::saveAnimationFile(*document, output, &error)) {
        std::fprintf(stderr, "zinga-tool sprite: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

const CommandRegistration registration({
    "sprite",
    "sprite FILE.flc OUT.zob",
    "Wraps a FLIC file as a SPRT object (hot spot in its centre) with one script\n"
    "showing it, and saves that as an object file.",
    runSprite,
});

} // namespace
} // namespace tool
