// zinga-tool flic: shows what the engine's sprite decoder makes of a FLIC file.

#include <cstdio>
#include <filesystem>

#include "commands.h"
#include "core/engine_document.h"
#include "core/flic_decoder.h"
#include "core/four_cc.h"
#include "core/object_instance.h"
#include "flic_file.h"

namespace tool {
namespace {

bool writeFrame(const std::string& dir, int number, const std::vector<std::uint8_t>& image,
                const engine::EngineObject& sprite, const engine::Palette& palette) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%03d.png", number);
    std::string error;
    if (!writeIndexedPng((std::filesystem::path(dir) / name).string(), image.data(), sprite.width,
                         sprite.height, sprite.rowStride,
                         reinterpret_cast<const std::uint8_t*>(palette.data()), error)) {
        std::fprintf(stderr, "zinga-tool flic: %s\n", error.c_str());
        return false;
    }
    return true;
}

int runFlic(std::span<const std::string_view> args) {
    std::string input, dir;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size()) {
            dir = std::string(args[++i]);
        } else if (input.empty()) {
            input = std::string(args[i]);
        } else {
            std::fprintf(stderr, "usage: zinga-tool flic FILE.fli|.flc --out DIR\n");
            return 2;
        }
    }
    if (input.empty() || dir.empty()) {
        std::fprintf(stderr, "usage: zinga-tool flic FILE.fli|.flc --out DIR\n");
        return 2;
    }
    std::string error;
    auto flic = readFlicFile(input, error);
    if (!flic) {
        std::fprintf(stderr, "zinga-tool flic: %s\n", error.c_str());
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);

    auto document = engine::createDocument();
    auto sprite = engine::createObject(document.get(), engine::fourCC("SPRT"));
    sprite->width = flic->width;
    sprite->height = flic->height;
    sprite->frameCount = flic->frameCount;
    sprite->data = std::move(flic->chunks);
    if (!engine::decodeSprite(*sprite)) {
        std::fprintf(stderr, "zinga-tool flic: %s: %u x %u is beyond the engine's picture limits\n",
                     input.c_str(), unsigned(sprite->width), unsigned(sprite->height));
        return 1;
    }
    if (!writeFrame(dir, 1, sprite->firstFrameImage, *sprite, sprite->palette)) {
        return 1;
    }
    // The sequence a playing instance shows: frames 2 ... n, then the ring frame.
    engine::ObjectInstance instance;
    instance.spriteFrameImage = sprite->firstFrameImage;
    instance.spritePalette = sprite->palette;
    instance.spriteFramePosition = sprite->nextFrame;
    for (int n = 2; n <= int(sprite->frameCount) + 1; ++n) {
        engine::advanceSpriteFrame(*sprite, instance);
        if (!writeFrame(dir, n, instance.spriteFrameImage, *sprite, instance.spritePalette)) {
            return 1;
        }
    }
    std::printf("%d frames written to %s\n", int(sprite->frameCount) + 1, dir.c_str());
    return 0;
}

const CommandRegistration registration({
    "flic",
    "flic FILE.fli|.flc --out DIR",
    "Decodes a FLIC file with the engine's sprite decoder and writes every frame a\n"
    "playing sprite shows (the first, the following ones and the ring frame) as\n"
    "DIR/frame-NNN.png in its own palette.",
    runFlic,
});

} // namespace
} // namespace tool
