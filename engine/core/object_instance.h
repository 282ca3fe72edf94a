#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "color_ref.h"
#include "geometry.h"
#include "palette.h"

namespace engine {

// What one script shows of an object in one tick. Made by `activate`; an object
// shown by two scripts at once has two instances. "drawn" fields hold what the
// last `update` saw, so that only changes are invalidated.
struct ObjectInstance {
    std::int32_t drawnVisible = 0;
    std::int16_t drawnLayer = 0;
    std::int32_t drawnX = 0;
    std::int32_t drawnY = 0;
    Rect32 dirtyRect{}; // area last invalidated, window pixels

    Point32 position{};   // stage units (POSN)
    Point32 pathOffset{}; // stage units (PATH)

    std::uint32_t scriptId = 0;        // script (or group script) that shows it
    std::int32_t visibleThisFrame = 0; // set by activate, cleared by beginFrame

    std::int16_t layer = 16;
    std::int16_t drawnScale = 0;
    ColorRef drawnPenColour = 0;
    ColorRef drawnFillColour = 0;
    std::int16_t scale = 100; // percent
    ColorRef penColour = 0;
    ColorRef fillColour = 0x808080;
    std::int16_t drawnAngle = 0;
    std::int16_t angle = 0; // tenths of a degree

    std::int16_t gradientKind = 0; // stored only, never changed by playback
    std::array<std::int32_t, 4> gradientValues{};

    std::vector<Point32> transformedPoints; // POLY: one per point

    std::int16_t drawnKeyColour = 0;
    std::int16_t drawnBlitMode = 0;
    std::int16_t drawnWidth = 0;
    std::int16_t drawnHeight = 0;
    std::vector<std::uint16_t> columnSteps; // BITM, SPRT when drawn size != natural size
    std::vector<std::uint16_t> rowSteps;

    std::int16_t keyColour = -1; // -1 none (TRAN, BROP)
    std::int16_t blitMode = 0;   // 2 = use the mask (BROP)
    std::int16_t drawWidth = 0;  // natural size for BITM/SPRT; never below 1
    std::int16_t drawHeight = 0;

    std::uint16_t localFrame = 0; // GRUP: local time; SPRT: ticks shown

    // SPRT: the frame being shown and where the next frame chunk starts.
    std::size_t spriteFramePosition = 0; // byte offset into the object's FLIC data
    std::vector<std::uint8_t> spriteFrameImage;
    std::uint16_t spriteFrameCounter = 0;
    Palette spritePalette{};

    std::array<Point32, 4> textOutline{}; // TEXT: corners of the drawn text, window pixels

    std::int16_t mirrorFlags = 0; // bit 0 horizontal, bit 1 vertical (PAMB)
    std::int16_t drawnMirrorFlags = -1;
    std::int16_t lineWidth = 0; // LINE
    std::int16_t drawnLineWidth = -1;

    // GRUP: first id of the block of script ids its scripts use this tick, and the
    // mirror flags and angle as last passed on to the members.
    std::uint32_t groupIdBase = 0;
    std::int16_t processedMirrorFlags = 0;
    std::int16_t processedAngle = 0;
};

} // namespace engine
