#pragma once

// A small FLIC encoder for sprite objects: the frame chunk stream a SPRT object
// carries (no file header).
//
// For n pictures it writes n + 1 frame chunks (type 0xF1FA):
//   frame 1      the palette (a 256-level colour chunk, all 256 entries) and the
//                picture as byte runs (BRUN, type 15);
//   frames 2..n  the changes from the previous picture (byte delta, FLI_LC, type 12),
//                or no sub-chunk at all when nothing changed;
//   frame n + 1  the ring frame: the change from picture n back to picture 1,
// so a player that loops goes from the last picture to the second without decoding
// the first again. The sprite's frame count is n.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "core/palette.h"

namespace gallery {

// Pictures of width x height 8-bit pixels, rows top first. Throws
// std::invalid_argument when there are no pictures, a side is 0 or above 4096, or
// a picture's size is not width x height.
std::vector<std::uint8_t> encodeFlicFrames(int width, int height,
                                           std::span<const std::vector<std::uint8_t>> pictures,
                                           const engine::Palette& palette);

} // namespace gallery
