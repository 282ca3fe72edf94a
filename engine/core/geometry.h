#pragma once

#include <cstdint>

namespace engine {

// A point in stage units (or window pixels where a field says so).
struct Point32 {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const Point32&, const Point32&) = default;
};

struct Rect32 {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    friend bool operator==(const Rect32&, const Rect32&) = default;
};

} // namespace engine
