#pragma once

// A small FLIC encoder for sprite objects: the frame chunk stream a SPRT object
// carries (no file header). The gallery generator and the picture importer write
// their sprites with it; the decoder is flic_decoder.h.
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

#include "palette.h"

namespace engine {

// Pictures of width x height 8-bit pixels, rows top first. Throws
// std::invalid_argument when there are no pictures, a side is 0 or above 4096, or
// a picture's size is not width x height.
std::vector<std::uint8_t> encodeFlicFrames(int width, int height,
                                           std::span<const std::vector<std::uint8_t>> pictures,
                                           const Palette& palette);

// The same, with picture i shown for repeats[i] frames in a row (each at least 1):
// the repeats are empty frame chunks, so a picture held for several frames costs 16
// bytes a frame. The sprite's frame count is the sum of the repeats. Throws
// std::invalid_argument also when `repeats` does not have one count per picture or a
// count is 0.
std::vector<std::uint8_t> encodeFlicFrames(int width, int height,
                                           std::span<const std::vector<std::uint8_t>> pictures,
                                           std::span<const std::uint32_t> repeats,
                                           const Palette& palette);

} // namespace engine
