#pragma once

#include <cstdint>

namespace engine {

// A 32-bit colour.
//   below 0x01000000            RGB, red in the low byte, blue in bits 16-23
//   0x01000000 + n (n 1..255)   entry n of the playing palette
//   0x01000000 and above with the low 24 bits all 0: "none" (no pen, no brush;
//                               text drawn with it is black)
using ColorRef = std::uint32_t;

namespace colorref {

constexpr ColorRef kNone = 0x01000000;
constexpr ColorRef kPaletteFlag = 0x01000000;

constexpr ColorRef rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return ColorRef(red) | ColorRef(green) << 8 | ColorRef(blue) << 16;
}
constexpr ColorRef paletteEntry(std::uint8_t index) {
    return kPaletteFlag + index;
}

constexpr bool isRgb(ColorRef c) {
    return c < kPaletteFlag;
}
constexpr bool isNone(ColorRef c) {
    return c >= kPaletteFlag && (c & 0xFFFFFF) == 0;
}
constexpr bool isPaletteEntry(ColorRef c) {
    return c >= kPaletteFlag && (c & 0xFFFFFF) != 0;
}

constexpr std::uint8_t red(ColorRef c) {
    return std::uint8_t(c);
}
constexpr std::uint8_t green(ColorRef c) {
    return std::uint8_t(c >> 8);
}
constexpr std::uint8_t blue(ColorRef c) {
    return std::uint8_t(c >> 16);
}
// The palette entry a palette colour names (its low byte).
constexpr std::uint8_t paletteIndex(ColorRef c) {
    return std::uint8_t(c);
}

} // namespace colorref
} // namespace engine
