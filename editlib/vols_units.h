#pragma once

// The editor gives sound volume and balance in percent; VOLS stores bytes.
// Volume: 0 ... 100 percent -> 0 ... 255. Balance: 0 ... 200 percent with 100 the
// centre -> 0 ... 255 with 128 the centre (each half scaled on its own, so 0, 100 and
// 200 map exactly to 0, 128 and 255 and back). Rounded to nearest.

#include <cstdint>

namespace editlib {

constexpr std::uint8_t volumeByte(std::int32_t percent) {
    return std::uint8_t((percent * 255 + 50) / 100);
}
constexpr std::int32_t volumePercent(std::uint8_t value) {
    return (value * 100 + 127) / 255;
}

constexpr std::uint8_t balanceByte(std::int32_t percent) {
    return percent <= 100 ? std::uint8_t((percent * 128 + 50) / 100)
                          : std::uint8_t(128 + ((percent - 100) * 127 + 50) / 100);
}
constexpr std::int32_t balancePercent(std::uint8_t value) {
    return value <= 128 ? (value * 100 + 64) / 128 : 100 + ((value - 128) * 100 + 63) / 127;
}

static_assert(balanceByte(100) == 128 && balanceByte(200) == 255 && balanceByte(0) == 0);
static_assert(balancePercent(128) == 100 && balancePercent(255) == 200);

} // namespace editlib
