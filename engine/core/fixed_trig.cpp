#include "fixed_trig.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

// T[k] = trunc(32768 cos(2 pi k / 1024)) for k = 0 ... 256.
std::array<std::int32_t, 257> buildQuarterWave() {
    std::array<std::int32_t, 257> table{};
    for (int k = 0; k <= 256; ++k) {
        table[std::size_t(k)] =
            std::int32_t(std::trunc(32768.0 * std::cos(2.0 * std::numbers::pi * k / 1024.0)));
    }
    table[0] = 32768;
    table[256] = 0; // cos(pi / 2) computes as a tiny positive number
    return table;
}

const std::array<std::int32_t, 257>& quarterWave() {
    static const std::array<std::int32_t, 257> table = buildQuarterWave();
    return table;
}

} // namespace

std::int32_t fixedCos(std::int32_t a) {
    // A negative angle gets the fewest whole turns that make it non-negative; one
    // above 1024 is taken modulo 1024 (1024 itself stays and reads as T[0]).
    if (a < 0) {
        a += ((-std::int64_t(a) + 1023) / 1024) * 1024;
    } else if (a > 1024) {
        a %= 1024;
    }
    const auto& t = quarterWave();
    if (a < 256) {
        return t[std::size_t(a)];
    }
    if (a < 512) {
        return -t[std::size_t(512 - a)];
    }
    if (a < 768) {
        return -t[std::size_t(a - 512)];
    }
    return t[std::size_t(1024 - a)];
}

std::int32_t fixedSin(std::int32_t a) {
    return fixedCos(a - 256);
}

std::int32_t scaleCoordinate(std::int32_t value, std::int32_t percent) {
    const std::int64_t scaled = std::int64_t(percent) * value;
    return std::int32_t(value >= 0 ? (scaled + 50) / 100 : (scaled - 50) / 100);
}

Point32 transformPoint(Point32 p, std::int32_t angle1024, std::int32_t percent) {
    const std::int64_t x1 = scaleCoordinate(p.x, percent);
    const std::int64_t y1 = scaleCoordinate(p.y, percent);
    const std::int64_t c = fixedCos(angle1024);
    const std::int64_t s = fixedSin(angle1024);
    return {std::int32_t((x1 * c - y1 * s) / 32768), std::int32_t((x1 * s + y1 * c) / 32768)};
}

Point32 transformPointClamped(std::int64_t x, std::int64_t y, std::int32_t angle1024,
                              std::int32_t percent) {
    auto scaled = [percent](std::int64_t v) {
        return v >= 0 ? (percent * v + 50) / 100 : (percent * v - 50) / 100;
    };
    const std::int64_t x1 = scaled(x);
    const std::int64_t y1 = scaled(y);
    const std::int64_t c = fixedCos(angle1024);
    const std::int64_t s = fixedSin(angle1024);
    return {
        std::int32_t(std::clamp<std::int64_t>((x1 * c - y1 * s) / 32768, INT32_MIN, INT32_MAX)),
        std::int32_t(std::clamp<std::int64_t>((x1 * s + y1 * c) / 32768, INT32_MIN, INT32_MAX))};
}

std::vector<std::uint16_t> buildStepTable(std::int32_t sourceLength, std::int32_t destLength) {
    std::vector<std::uint16_t> steps;
    if (destLength <= 0) {
        return steps;
    }
    steps.resize(std::size_t(destLength));
    const std::int64_t s = sourceLength > 0 ? sourceLength : 0;
    for (std::int32_t k = 0; k + 1 < destLength; ++k) {
        steps[std::size_t(k)] = std::uint16_t(s * (k + 1) / destLength - s * k / destLength);
    }
    steps.back() = 0;
    return steps;
}

} // namespace engine
