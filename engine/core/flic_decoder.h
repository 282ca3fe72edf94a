#pragma once

// Decoding of sprite frames: the Autodesk FLIC chunk stream a SPRT object carries.
//
// The data is a sequence of chunks (32-bit size, 16-bit type). Frame chunks have type
// 0xF1FA, a 16-bit sub-chunk count after the type, and their sub-chunks start 16 bytes
// into the frame. Every read is bounded by the sub-chunk, the sub-chunk by its frame and
// the frame by the data; every write is clipped to the image.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "palette.h"

namespace engine {

struct EngineObject;
struct ObjectInstance;

constexpr std::uint16_t kFlicFrameType = 0xF1FA;

// An 8-bit image in the engine's layout: rows bottom first, `stride` bytes apart.
struct FlicImage {
    std::span<std::uint8_t> pixels; // at least stride x height bytes
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t stride = 0;
};

// Decodes the first frame chunk at or after `position` into `image` and `palette`.
// Returns the position just after that frame chunk, or nothing when no frame chunk
// lies (whole) within `data`. Chunks before it that are not frames are skipped.
std::optional<std::size_t> decodeFlicFrame(std::span<const std::uint8_t> data, std::size_t position,
                                           const FlicImage& image, Palette& palette);

// EfxDecodeSprite: sets the sprite's stride, allocates its zero-filled first-frame
// image, decodes the first frame into it and into the object's palette and remembers
// where the second frame starts (the end of the data when there is none). Returns
// false, leaving no image, for a sprite larger than the engine's image limits; throws
// std::bad_alloc.
bool decodeSprite(EngineObject& sprite);

// One step of an instance's frame sequence: decodes the next frame chunk into the
// instance's image and palette and counts it; after `frameCount` frames (the last
// being the ring frame that turns the last image back into the first) it goes back to
// the second frame. At the end of the data the instance takes the first-frame image
// and palette again and continues at the second frame.
void advanceSpriteFrame(const EngineObject& sprite, ObjectInstance& instance);

} // namespace engine
