#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

struct EngineObject;

// The transparency mask of an 8-bit picture (rows bottom first, `stride` bytes apart;
// the mask has the same layout): every pixel of value 255 that is 4-connected to the
// picture's border through 255-pixels gets mask byte 1 (transparent); enclosed white
// areas stay 0 (opaque). Bytes the fill does not reach are left as they are, so the
// caller passes a zero-filled mask. Nothing happens when a buffer is smaller than
// stride x height or the stride is below the width.
void makeBitmapMask(std::size_t width, std::size_t height, std::size_t stride,
                    std::span<const std::uint8_t> pixels, std::span<std::uint8_t> mask);

// Rebuilds a BITM object's mask from its pixels (a zero-filled buffer of stride x
// height bytes, then makeBitmapMask). Throws std::bad_alloc.
void buildPictureMask(EngineObject& picture);

} // namespace engine
