#include "base/picture_limits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace base;

TEST(PictureLimits, SidesAndAreaAreBounded) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        std::uint64_t width, height, maxPixels;
        bool fits;
    };
    // 64 Mi pixels is 8192 x 8192; a side may reach 16384 when the other is small.
    const Case cases[] = {
        {0, 0, 1u << 26, true},
        {1, 1, 1u << 26, true},
        {16384, 4096, 1u << 26, true},
        {16385, 1, 1u << 26, false},
        {1, 16385, 1u << 26, false},
        {8192, 8192, 1u << 26, true},
        {8192, 8193, 1u << 26, false},
        {16384, 16384, 1u << 26, false},
        {640, 480, 307200, true},
        {640, 481, 307200, false},
        {8192, 8192, kMax, true}, // a larger allowance never raises the limit
        {8193, 8192, kMax, false},
        {kMax, kMax, kMax, false}, // no overflow in the product
        {1u << 31, 1u << 31, kMax, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(pictureFits(c.width, c.height, c.maxPixels), c.fits);
    }
    EXPECT_EQ(kMaxPicturePixels, std::size_t(8192) * 8192);
    static_assert(pictureFits(16384, 4096));
    static_assert(!pictureFits(16384, 4097));
}
