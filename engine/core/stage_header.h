#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/picture_limits.h"

namespace engine {

namespace stage_flags {
// The window covers the whole screen when the stage has no background of its own.
constexpr std::uint16_t kFullScreen = 0x0001;
// The stage paints its own background (clear: it plays over a capture of the desktop).
constexpr std::uint16_t kOwnBackground = 0x0002;
// Playback loops at the end.
constexpr std::uint16_t kLoop = 0x0004;
// Cleared whenever a document is prepared.
constexpr std::uint16_t kUnprepared = 0x0008;
// Palette number of the stored bitmaps: moved out of the flags when a file is read.
constexpr std::uint16_t kPaletteNumberMask = 0x00F0;
constexpr int kPaletteNumberShift = 4;
// The bitmaps are already in the engine palette.
constexpr std::uint16_t kEnginePalette = 0x4000;

constexpr std::uint16_t kDefault = kEnginePalette | kOwnBackground | kFullScreen; // 0x4003
} // namespace stage_flags

// The 18-byte stage header, stored verbatim (little-endian) in the STAG chunk.
struct StageHeader {
    static constexpr std::size_t kSize = 18;

    std::uint16_t version = 1;
    std::uint16_t flags = stage_flags::kDefault;
    std::int16_t width = 640;             // stage width in pixels
    std::int16_t height = 480;            // stage height in pixels
    std::uint16_t frameDuration = 1;      // thirtieths of a second
    std::uint32_t reserved1 = 0xFFFFFFFF; // never interpreted, travels through load and save
    std::uint32_t reserved2 = 0;

    std::array<std::uint8_t, kSize> toBytes() const;
    // Reads the first kSize bytes of `bytes`; the caller checks there are enough.
    static StageHeader fromBytes(std::span<const std::uint8_t, kSize> bytes);

    friend bool operator==(const StageHeader&, const StageHeader&) = default;
};

// Whether playback can make frames for the stage: 1 ... kMaxPictureSide pixels a side
// and at most min(maxPixels, kMaxPicturePixels) pixels in all.
constexpr bool stageFits(const StageHeader& stage,
                         std::size_t maxPixels = base::kMaxPicturePixels) {
    return stage.width > 0 && stage.height > 0 &&
           base::pictureFits(std::uint64_t(stage.width), std::uint64_t(stage.height), maxPixels);
}

} // namespace engine
