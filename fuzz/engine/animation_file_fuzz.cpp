// Fuzz target: the whole animation file loader, over plain streams and over the
// "CEFX" wrapper. The first input byte chooses: even bytes load the rest as it is
// (plain, wrapped or garbage), odd bytes wrap the rest with zlib first so that the
// fuzzer reaches the chunk parser behind a valid wrapper. A loaded document is written
// back and loaded again, which must succeed; what is written must inflate with zlib to
// the document's plain stream.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include <zlib.h>

#include "core/animation_file.h"
#include "core/engine_document.h"

namespace {

std::vector<std::uint8_t> wrap(const std::uint8_t* data, std::size_t size) {
    uLongf packedSize = compressBound(uLong(size));
    std::vector<std::uint8_t> out(8 + packedSize);
    const std::uint32_t length = std::uint32_t(size + 8);
    out[0] = 'C';
    out[1] = 'E';
    out[2] = 'F';
    out[3] = 'X';
    for (int i = 0; i < 4; ++i)
        out[4 + std::size_t(i)] = std::uint8_t(length >> (8 * i));
    compress2(out.data() + 8, &packedSize, data, uLong(size), 1);
    out.resize(8 + packedSize);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // Lowered limits keep every run short under the sanitizers (dithering a
    // background or converting a picture costs microseconds a pixel there); the
    // code paths are the same as with the engine's own limits.
    const engine::LoadOptions quiet{
        .reportErrors = false, .maxImagePixels = 256 * 256, .maxDecodedImageBytes = 512 * 1024};
    std::vector<std::uint8_t> input;
    if (data[0] & 1) {
        input = wrap(data + 1, size - 1);
    } else {
        input.assign(data + 1, data + size);
    }
    // Loading keeps the stage of the document it fills when the file has none: start
    // from one within the lowered limits.
    const auto smallStage = [] {
        auto document = engine::createDocument();
        document->stage.width = 64;
        document->stage.height = 48;
        return document;
    };
    auto document = smallStage();
    if (engine::loadAnimation(*document, input, quiet) != engine::LoadError::None) {
        if (!document->objects.empty() || !document->scripts.empty()) {
            std::abort(); // a refused file must leave the document cleared
        }
        return 0;
    }
    const std::vector<std::uint8_t> saved = engine::saveAnimation(*document);
    const std::vector<std::uint8_t> plain = engine::writePlainStream(*document);
    std::vector<std::uint8_t> inflated(plain.size() + 1);
    uLongf inflatedSize = uLongf(inflated.size());
    if (saved.size() < 8 ||
        uncompress(inflated.data(), &inflatedSize, saved.data() + 8, uLong(saved.size() - 8)) !=
            Z_OK ||
        inflatedSize != plain.size() || !std::equal(plain.begin(), plain.end(), inflated.begin())) {
        std::abort(); // the stored body is a zlib stream of the plain stream
    }
    auto again = smallStage();
    if (engine::loadAnimation(*again, saved, quiet) != engine::LoadError::None ||
        again->objects.size() != document->objects.size() ||
        again->actions.size() != document->actions.size() ||
        again->scripts.size() != document->scripts.size()) {
        std::abort(); // what the engine writes it must read back
    }
    return 0;
}
