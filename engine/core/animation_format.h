#pragma once

// What the chunk reader and writer share with the zlib wrapper: the two first tags
// and the chunk header's size. Internal to the animation file code.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "four_cc.h"

namespace engine {

// A chunk header: a four-character tag and the chunk's length, header included,
// both little-endian 32-bit.
constexpr std::size_t kChunkHeaderSize = 8;
// The first chunk of a plain stream: "EFX" followed by 0x1A.
constexpr std::uint32_t kPlainTag = 0x1A584645;
// The wrapper's header tag; its length field is the plain stream's size + 8.
constexpr std::uint32_t kWrapperTag = fourCC("CEFX");

// The level the wrapper deflates at (libdeflate's scale, 1 ... 12). Measured on the
// starter gallery and the demo greetings (5.9 MB of plain streams): level 1 writes
// 29.3 % of the plain size at about 260 MB/s, level 6 28.0 % at 120 MB/s, zlib's
// default 27.8 % at 46 MB/s; the fastest level keeps a save within twice a load.
constexpr int kWrapperCompressionLevel = 1;

// The wrapper around `plain`: the "CEFX" header and the stream as a zlib stream
// deflated at kWrapperCompressionLevel. Throws std::bad_alloc.
std::vector<std::uint8_t> wrapCompressed(std::span<const std::uint8_t> plain);

} // namespace engine
