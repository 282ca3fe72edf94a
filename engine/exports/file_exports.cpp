// The animation file, sprite, mask and background exports: argument checks over the
// core.

#include <new>
#include <vector>

#include "../core/animation_file.h"
#include "../core/background.h"
#include "../core/bitmap_mask.h"
#include "../core/engine_document.h"
#include "../core/flic_decoder.h"
#include "../core/four_cc.h"
#include "../core/picture_conversion.h"
#include "base/file_io.h"
#include "zinga32.h"

using namespace engine;

extern "C" {

int32_t EfxSerialize(EngineDocument* document, int32_t fd, int32_t direction) {
    if (!document || fd < 0) {
        return 0;
    }
    if (direction != 0) {
        // Unreadable leaves no bytes, which the loader reports as an invalid file.
        const base::FileBytes rest = base::readAll(fd, kMaxAnimationFileSize);
        return readAnimation(*document, rest.bytes) == LoadError::None ? 1 : 0;
    }
    try {
        return base::writeAll(fd, saveAnimation(*document)) ? 1 : -1;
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
