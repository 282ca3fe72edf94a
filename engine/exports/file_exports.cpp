// The animation file, sprite, mask and background exports: argument checks over the
// core.

#include <cerrno>
#include <new>
#include <unistd.h>
#include <vector>

#include "../core/animation_file.h"
#include "../core/background.h"
#include "../core/bitmap_mask.h"
#include "../core/engine_document.h"
#include "../core/flic_decoder.h"
#include "../core/four_cc.h"
#include "../core/picture_conversion.h"
#include "zinga32.h"

using namespace engine;

namespace {

// Reads everything from the descriptor's position to its end, at most a little more
// than the largest stream the loader accepts.
bool readRest(int fd, std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t kLimit = kMaxPlainStreamSize + (kMaxPlainStreamSize >> 8) + 1;
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0 || bytes.size() >= kLimit) {
            return true;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
}

bool writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += std::size_t(n);
    }
    return true;
}

} // namespace

extern "C" {

int32_t EfxSerialize(EngineDocument* document, int32_t fd, int32_t direction) {
    if (!document || fd < 0) {
        return 0;
    }
    if (direction != 0) {
        std::vector<std::uint8_t> bytes;
        bool readOk = false;
        try {
            readOk = readRest(fd, bytes);
        } catch (const std::bad_alloc&) {
            readOk = false;
        }
        if (!readOk) {
            bytes.clear(); // unreadable: reported as an invalid file
        }
        return readAnimation(*document, bytes) == LoadError::None ? 1 : 0;
    }
    try {
        return writeAll(fd, saveAnimation(*document)) ? 1 : -1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int32_t EfxDecodeSprite(EngineObject* sprite) {
    if (!sprite || sprite->type != std::uint32_t(ObjectTypeTag::SPRT)) {
        return 0;
    }
    try {
        return decodeSprite(*sprite) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        sprite->firstFrameImage.clear();
        return 0;
    }
}

void* EfxMakeBitmapMask(EngineObject* picture, uint8_t* mask, const uint8_t* pixels) {
    if (!picture || !mask || !pixels) {
        return nullptr;
    }
    const std::size_t stride = strideFor(picture->width);
    const std::size_t size = stride * picture->height;
    try {
        makeBitmapMask(picture->width, picture->height, stride, {pixels, size}, {mask, size});
    } catch (const std::bad_alloc&) {
        // the fill's stack could not grow: the mask stays as far as it got
    }
    return nullptr;
}

void EfxMakeBackground(EngineDocument* document) {
    if (!document) {
        return;
    }
    try {
        makeBackground(*document);
    } catch (const std::bad_alloc&) {
    }
}

} // extern "C"
