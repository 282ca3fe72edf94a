#pragma once

// Readers of the formats that may hold several pictures in a row (GIF, WebP). They
// hand out whole composed frames: every frame is the full canvas as a viewer shows
// it at that moment, after the format's own rules (GIF disposal, WebP blending) were
// applied. A file with one frame is a still picture.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "buffered_reader.h"
#include "import_status.h"

namespace zipict {

// Animations are written as sprites, whose frames the engine's FLIC encoder limits
// to 4096 pixels a side; still pictures keep the picture limits.
constexpr std::uint32_t kMaxAnimationSide = 4096;
// All frames of an animation together, in pixels (each frame is kept as 8-bit
// indices until the sprite is written: at most 64 MiB).
constexpr std::uint64_t kMaxAnimationPixels = std::uint64_t(64) << 20;
// Frames read from one file, and stage frames of the sprite made from them (its
// frame count is a 16-bit field).
constexpr std::size_t kMaxAnimationFrames = 10000;
constexpr std::uint32_t kMaxSpriteFrames = 65535;

struct CanvasInfo {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    // The format can show transparent pixels (frames then carry meaningful alpha).
    bool alpha = false;
};

class FrameReader {
public:
    virtual ~FrameReader() = default;
    // Reads the file's header: the canvas size and whether it can be transparent.
    virtual ImportStatus open(CanvasInfo& info) = 0;
    // The next frame: `bgra` becomes width x height pixels of blue, green, red and
    // alpha, rows top first; `delayMs` how long it is shown, in milliseconds, as the
    // file gives it (0 when the file says nothing). `done` is set, and nothing else,
    // after the last frame.
    virtual ImportStatus nextFrame(std::vector<std::uint8_t>& bgra, std::uint32_t& delayMs,
                                   bool& done) = 0;
};

// `maxPixels` bounds every picture the reader allocates (a canvas, a GIF frame).
std::unique_ptr<FrameReader> makeGifReader(BufferedReader& reader, std::uint64_t maxPixels);
std::unique_ptr<FrameReader> makeWebpReader(BufferedReader& reader, std::uint64_t maxPixels);

} // namespace zipict
