#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>

#include "core/palette.h"
#include "zinga32.h"

namespace engine {
namespace {

TEST(Palette, EveryPaletteCarriesTheFixedDisplayColours) {
    const Palette& engineColours = builtinPalette(0);
    struct Fixed {
        int index;
        PaletteEntry colour;
    };
    for (const Fixed f :
         {Fixed{0, {0, 0, 0, 0}},    {1, {128, 0, 0, 0}},       {2, {0, 128, 0, 0}},
          {3, {128, 128, 0, 0}},     {4, {0, 0, 128, 0}},       {5, {128, 0, 128, 0}},
          {6, {0, 128, 128, 0}},     {7, {192, 192, 192, 0}},   {8, {192, 220, 192, 0}},
          {9, {166, 202, 240, 0}},   {246, {255, 251, 240, 0}}, {247, {160, 160, 164, 0}},
          {248, {128, 128, 128, 0}}, {249, {255, 0, 0, 0}},     {250, {0, 255, 0, 0}},
          {251, {255, 255, 0, 0}},   {252, {0, 0, 255, 0}},     {253, {255, 0, 255, 0}},
          {254, {0, 255, 255, 0}},   {255, {255, 255, 255, 0}}}) {
        EXPECT_EQ(engineColours[std::size_t(f.index)], f.colour) << "entry " << f.index;
    }
    for (int number = 1; number < kBuiltinPaletteCount; ++number) {
        const Palette& other = builtinPalette(number);
        for (int i = 0; i < 256; ++i) {
            if (isFixedDisplayEntry(i)) {
                EXPECT_EQ(other[i], engineColours[i]) << "palette " << number << " entry " << i;
            }
        }
    }
}

TEST(Palette, EnginePaletteHoldsTheCubeAndAFineGreyRamp) {
    const Palette& p = builtinPalette(0);
    std::set<std::uint32_t> colours;
    std::set<int> greys;
    for (const PaletteEntry& e : p) {
        colours.insert(std::uint32_t(e.red) << 16 | e.green << 8 | e.blue);
        if (std::max({e.red, e.green, e.blue}) - std::min({e.red, e.green, e.blue}) <= 4) {
            greys.insert(e.red); // (160, 160, 164) of the fixed colours counts as a grey
        }
    }
    for (int r = 0; r <= 255; r += 51) {
        for (int g = 0; g <= 255; g += 51) {
            for (int b = 0; b <= 255; b += 51) {
                EXPECT_TRUE(colours.count(std::uint32_t(r) << 16 | g << 8 | b));
            }
        }
    }
    EXPECT_EQ(colours.size(), 256u) << "no entry is wasted on a duplicate";
    EXPECT_EQ(greys.size(), 37u);
    int previous = -1;
    for (int grey : greys) {
        if (previous >= 0) {
            EXPECT_LE(grey - previous, 9);
        }
        previous = grey;
    }
}

TEST(Palette, OutOfRangeNumbersGivePaletteZero) {
    EXPECT_EQ(&builtinPalette(9), &builtinPalette(0));
    EXPECT_EQ(&builtinPalette(-1), &builtinPalette(0));

    std::uint8_t bytes[1024];
    ASSERT_EQ(EfxGetBuiltinPalette(1, bytes), 0);
    EXPECT_EQ(bytes[4 * 128 + 0], builtinPalette(1)[128].red);
    EXPECT_EQ(bytes[4 * 128 + 3], 0);
    EXPECT_EQ(EfxGetBuiltinPalette(0, nullptr), -1);
}

} // namespace
} // namespace engine
