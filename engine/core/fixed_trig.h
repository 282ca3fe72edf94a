#pragma once

#include <cstdint>
#include <vector>

#include "geometry.h"

namespace engine {

// Integer trigonometry of the playback engine. Angles inside the trigonometry count
// 1024 steps per turn; cosines and sines are scaled by 32768.
//
// The quarter-wave table T[k] = trunc(32768 cos(2 pi k / 1024)), k = 0 ... 256.
std::int32_t fixedCos(std::int32_t angle1024);
std::int32_t fixedSin(std::int32_t angle1024); // cos(angle - 256)

// Model angles (tenths of a degree, 3600 per turn) to trigonometry steps:
// angle x 1024 / 3600, truncated toward zero.
constexpr std::int32_t angleToSteps(std::int32_t tenthsOfDegree) {
    return std::int32_t(std::int64_t(tenthsOfDegree) * 1024 / 3600); // no overflow for any angle
}

// Scales a coordinate by `percent`, rounding half away from zero:
// (s x + 50) / 100 for x >= 0, (s x - 50) / 100 for x < 0.
std::int32_t scaleCoordinate(std::int32_t value, std::int32_t percent);

// Rotates and scales (x, y) about the origin: first each coordinate is scaled by
// `percent` (scaleCoordinate), then rotated by `angle1024`, divisions truncating
// toward zero. y grows downwards, so a positive angle turns clockwise on screen.
Point32 transformPoint(Point32 point, std::int32_t angle1024, std::int32_t percent);

// The same transform on coordinates held in 64 bits (a text's line origins may pass
// the 32-bit range before they are turned), with the result clamped to 32 bits.
Point32 transformPointClamped(std::int64_t x, std::int64_t y, std::int32_t angle1024,
                              std::int32_t percent);

// Nearest-neighbour step table for scaling a source length S to a destination length
// D: entry k (0 <= k < D - 1) = floor(S (k + 1) / D) - floor(S k / D); the last entry
// is 0. Empty for D <= 0.
std::vector<std::uint16_t> buildStepTable(std::int32_t sourceLength, std::int32_t destLength);

} // namespace engine
