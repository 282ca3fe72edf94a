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

// The level the wrapper deflates at (libdeflate's scale, 1 ... 12).
constexpr int kWrapperCompressionLevel = 6;

// The wrapper around `plain`: the "CEFX" header and the stream as a zlib stream
// deflated at kWrapperCompressionLevel. Throws std::bad_alloc.
std::vector<std::uint8_t> wrapCompressed(std::span<const std::uint8_t> plain);

} // namespace engine
