// Fuzz target: the thumbnailer's path through hostile files. Whatever the loader
// accepts is played up to its first picture (the complete frame, as the thumbnailer
// takes it) and reduced to a size taken from the input's length, with the stage
// sizes the file claims. The result must have the size fitInto() promised.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/animation_file.h"
#include "core/engine_document.h"
#include "host/headless_window.h"
#include "thumbnail_scale.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::int32_t thumbnailSize = 1 + std::int32_t(size % 96);
    auto document = engine::createDocument();
    const engine::LoadOptions quiet{.reportErrors = false};
    if (engine::loadAnimation(*document, std::span(data, size), quiet) != engine::LoadError::None) {
        return 0;
    }
    engine::host::HeadlessOptions options;
    options.composeFirstFullFrame = true;
    options.maxTicks = 64;
    options.maxHeldTicks = 16;
    engine::host::HeadlessWindow window(*document, options);
    window.run([&](const engine::host::ShownFrame& shown) {
        const engine::FrameBuffer* frame = shown.fullFrame ? shown.fullFrame : shown.screen;
        if (!frame || !shown.palette || frame->width < 1 || frame->height < 1) {
            return false;
        }
        std::int32_t width = frame->width;
        std::int32_t height = frame->height;
        tool::fitInto(thumbnailSize, width, height);
        const tool::RgbPicture thumbnail = tool::reduceFrame(*frame, *shown.palette, width, height);
        if (thumbnail.width != width || thumbnail.height != height ||
            thumbnail.pixels.size() != std::size_t(width) * std::size_t(height) * 3 ||
            width > thumbnailSize || height > thumbnailSize) {
            std::abort();
        }
        return false;
    });
    return 0;
}
