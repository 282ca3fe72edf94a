// Fuzz target: playback of whatever the loader accepts. The input is an animation
// file (plain chunk stream or wrapped); a document that loads is played headless in
// a small window for a bounded number of ticks, composing every shown picture, so
// that actions, groups, paths, texts, shapes, polygons, pictures, sprites and
// transitions all run over hostile values. Any crash, sanitizer report or hang is a
// fault.
//
// Limits, so that each input takes about a millisecond: the loader refuses pictures,
// sprite frames and stages of more than 160 x 120 pixels (the default limits let a
// few bytes describe an 8192 x 8192 stage whose gradient is dithered at load, or
// 64 MiB sprite frames; even a 320 x 240 gradient takes most of a run) and decodes at
// most 4 MiB of pictures in all; playback stops after 120 ticks, or 16 ticks held on
// one frame. The seeds with "small-stage" in their names are the others with an
// 80 x 60 stage, so that they load under these limits.

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/animation_file.h"
#include "core/engine_document.h"
#include "host/headless_window.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto document = engine::createDocument();
    const engine::LoadOptions quiet{.reportErrors = false,
                                    .maxImagePixels = 160 * 120,
                                    .maxDecodedImageBytes = std::size_t(4) << 20};
    if (engine::loadAnimation(*document, std::span(data, size), quiet) != engine::LoadError::None) {
        return 0;
    }
    engine::host::HeadlessOptions options;
    // A small window: every drawing call is clipped hard, and the display scale is
    // not 100, so the scaled paths run too.
    options.width = 48;
    options.height = 36;
    options.maxTicks = 120;
    options.maxHeldTicks = 16;
    engine::host::HeadlessWindow window(*document, options);
    std::uint32_t checksum = 0;
    window.run([&](const engine::host::ShownFrame& shown) {
        for (const std::uint8_t pixel : shown.screen->pixels) {
            checksum = checksum * 31 + pixel;
        }
        return true;
    });
    return checksum == 0xFFFFFFFFu ? 0 : 0;
}
