// Feeds arbitrary bytes to the WebP frame reader (libwebp and our glue), converts
// every frame and, when it has several, writes them as a sprite.

#include <cstddef>
#include <cstdint>

#include "core/engine_document.h"
#include "picture_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zipict::MemorySource source({data, size});
    zipict::DecodedAnimation animation;
    // All frames together at most 1 Mi pixels, so that one input stays quick.
    if (zipict::decodeAnimation(zipict::PictureFormat::WebP, source, nullptr, animation,
                                std::uint64_t(1) << 20)
            .ok() &&
        !animation.shortened) {
        auto document = engine::createDocument();
        zipict::MemorySource again({data, size});
        (void)zipict::importPicture(*document, zipict::PictureFormat::WebP, again);
    }
    return 0;
}
