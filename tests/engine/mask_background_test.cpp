#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "core/background.h"
#include "core/bitmap_mask.h"
#include "core/engine_document.h"
#include "core/four_cc.h"
#include "core/picture_conversion.h"
#include "core/quantizer.h"
#include "zinga32.h"

namespace engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A picture drawn as text lines from the top: 'W' is white (255), '.' anything else.
// Returns bottom-up pixel rows with stride padding.
Bytes picture(const std::vector<std::string>& art) {
    const std::size_t width = art[0].size(), height = art.size(), stride = strideFor(width);
    Bytes pixels(stride * height, 0);
    for (std::size_t line = 0; line < height; ++line) {
        for (std::size_t x = 0; x < width; ++x) {
            pixels[(height - 1 - line) * stride + x] = art[line][x] == 'W' ? 255 : 3;
        }
    }
    return pixels;
}

// The mask as text lines from the top: 'T' transparent, '.' opaque.
std::vector<std::string> maskArt(const std::vector<std::string>& art) {
    const std::size_t width = art[0].size(), height = art.size(), stride = strideFor(width);
    const Bytes pixels = picture(art);
    Bytes mask(pixels.size(), 0);
    makeBitmapMask(width, height, stride, pixels, mask);
    std::vector<std::string> out;
    for (std::size_t line = 0; line < height; ++line) {
        std::string row;
        for (std::size_t x = 0; x < width; ++x) {
            row += mask[(height - 1 - line) * stride + x] ? 'T' : '.';
        }
        out.push_back(row);
    }
    return out;
}

TEST(BitmapMask, WhiteRingInsideTheFigureStaysOpaque) {
    const std::vector<std::string> art = {
        // clang-format off
        ".......",
        ".WWWWW.",
        ".W...W.",
        ".WWWWW.",
        ".......",
        // clang-format on
    };
    EXPECT_EQ(maskArt(art),
              (std::vector<std::string>{".......", ".......", ".......", ".......", "......."}));
}

TEST(BitmapMask, ColumnTouchingTheLeftEdgeOnlyInRowFiveIsFound) {
    const std::vector<std::string> art = {
        // clang-format off
        "........",
        "...W....",
        "...W....",
        "...W....",
        "...W....",
        "WWWW....",
        "...W..W.",
        "........",
        // clang-format on
    };
    const auto mask = maskArt(art);
    EXPECT_EQ(mask[1], "...T....");
    EXPECT_EQ(mask[5], "TTTT....");
    EXPECT_EQ(mask[6], "...T...."); // the enclosed white pixel at column 6 stays opaque
}

TEST(BitmapMask, WindingBackgroundIsFollowedUpAndDown) {
    const std::vector<std::string> art = {
        // clang-format off
        "W.......",
        "W.WWWWW.",
        "W.W...W.",
        "W.W.W.W.",
        "W.W.W.W.",
        "WWW.WWW.",
        "........",
        // clang-format on
    };
    EXPECT_EQ(maskArt(art), (std::vector<std::string>{
                                // clang-format off
                                "T.......",
                                "T.TTTTT.",
                                "T.T...T.",
                                "T.T.T.T.",
                                "T.T.T.T.",
                                "TTT.TTT.",
                                "........",
                                // clang-format on
                            }));
}

TEST(BitmapMask, AllWhiteIsAllTransparentAndTheExportFillsTheObjectLayout) {
    auto doc = createDocument();
    auto object = createObject(doc.get(), fourCC("BITM"));
    object->width = 3;
    object->height = 2;
    Bytes pixels(strideFor(3) * 2, 255);
    Bytes mask(pixels.size(), 0);
    EXPECT_EQ(EfxMakeBitmapMask(object.get(), mask.data(), pixels.data()), nullptr);
    EXPECT_EQ(mask, (Bytes{1, 1, 1, 0, 1, 1, 1, 0}));
}

TEST(Background, VerticalGradientOfHeightTwoStartsHalfWay) {
    auto doc = createDocument();
    doc->stage.width = 8;
    doc->stage.height = 2;
    doc->backgroundKind = background_kind::kVertical;
    doc->backgroundColours = {0, 255, 0, 0}; // black to white
    ASSERT_TRUE(allocateBackground(*doc));
    EfxMakeBackground(doc.get());
    // Row 0 (top, stored last) is mix(0, 2, black, white) = 127 grey, which palette 0
    // lacks: dithered, it becomes its two nearest greys, 122 and 128, and nothing else.
    const Palette& palette = builtinPalette(0);
    for (std::size_t x = 0; x < 8; ++x) {
        const PaletteEntry& colour = palette[doc->backgroundImage[8 + x]];
        EXPECT_TRUE(colour.red == colour.green && colour.green == colour.blue) << "column " << x;
        EXPECT_TRUE(colour.red == 122 || colour.red == 128)
            << "column " << x << ": grey " << int(colour.red);
    }
    EXPECT_EQ(Bytes(doc->backgroundImage.begin(), doc->backgroundImage.begin() + 8), Bytes(8, 255));
}

TEST(Background, HorizontalAndFourCornerEndOnTheirLastColour) {
    auto doc = createDocument();
    doc->stage.width = 6;
    doc->stage.height = 3;
    doc->backgroundColours = {0, 255, 255, 0};
    ASSERT_TRUE(allocateBackground(*doc));
    doc->backgroundKind = background_kind::kHorizontal;
    makeBackground(*doc);
    const std::size_t stride = strideFor(6);
    for (std::size_t row = 0; row < 3; ++row) {
        EXPECT_EQ(doc->backgroundImage[row * stride + 5], 255); // last column is white
    }
    doc->backgroundKind = 9; // acts as four corners
    makeBackground(*doc);
    EXPECT_EQ(doc->backgroundImage[0 * stride + 5], 0); // bottom-right corner: black
    // The bottom row blends from white (left colour at the last row) toward black: its
    // first pixel is already one step away from white.
    EXPECT_NE(doc->backgroundImage[0 * stride + 0], 255);
}

// The index of the entry of palette 0 with exactly this colour (-1 when none has it).
int exactIndex(int red, int green, int blue) {
    const Palette& palette = builtinPalette(0);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        if (palette[i].red == red && palette[i].green == green && palette[i].blue == blue) {
            return int(i);
        }
    }
    return -1;
}

// Every gradient kind against its blend worked out by hand. Over five rows or columns
// from black to a pure colour each step adds 255 / 5 = 51, the spacing of palette 0's
// colour cube, so every blended pixel is exactly an entry of the palette: the
// dithering spreads no error and each pixel must be that entry.
TEST(Background, GradientsBlendTheirCornerColours) {
    constexpr int kSize = 5;
    const auto index = [](int red, int green, int blue) {
        return std::uint8_t(exactIndex(red, green, blue));
    };
    const std::uint8_t black = 0, red = 249, green = 250, yellow = 251, blue = 252;
    struct Case {
        const char* name;
        std::uint16_t kind;
        std::array<std::uint8_t, 4> corners; // top-left, top-right, bottom-left, bottom-right
        std::function<std::uint8_t(int row, int column)> pixel; // row from the top
    };
    const std::vector<Case> cases = {
        // Rows from black (top-left) to blue (top-right): row 0 is already 51 blue.
        {"vertical",
         background_kind::kVertical,
         {black, blue, 0, 0},
         [&](int row, int) { return index(0, 0, 51 * (row + 1)); }},
        // Columns from yellow down to black: column 0 is one step darker than yellow.
        {"horizontal",
         background_kind::kHorizontal,
         {yellow, black, 0, 0},
         [&](int, int column) {
             return index(255 - 51 * (column + 1), 255 - 51 * (column + 1), 0);
         }},
        // Black, red / green, yellow: red grows to the right, green downwards.
        {"four corners",
         background_kind::kFourCorner,
         {black, red, green, yellow},
         [&](int row, int column) { return index(51 * (column + 1), 51 * (row + 1), 0); }},
    };
    ASSERT_EQ(index(0, 0, 255), blue);
    ASSERT_EQ(index(255, 255, 0), yellow);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes expected(strideFor(kSize) * kSize, 0);
        for (int row = 0; row < kSize; ++row) {
            for (int column = 0; column < kSize; ++column) {
                const std::uint8_t want = c.pixel(row, column);
                ASSERT_NE(want, 255) << "every blended colour is in the palette";
                expected[std::size_t(kSize - 1 - row) * strideFor(kSize) + std::size_t(column)] =
                    want;
            }
        }
        auto doc = createDocument();
        doc->stage.width = kSize;
        doc->stage.height = kSize;
        doc->backgroundKind = c.kind;
        doc->backgroundColours = c.corners;
        ASSERT_TRUE(allocateBackground(*doc));
        makeBackground(*doc);
        EXPECT_EQ(doc->backgroundImage, expected);
    }
}

TEST(Background, SolidUsesTheIndexAndNothingHappensWithoutAnImage) {
    auto doc = createDocument();
    doc->stage.width = 5;
    doc->stage.height = 2;
    doc->backgroundKind = background_kind::kSolid;
    doc->backgroundColours = {77, 1, 2, 3};
    makeBackground(*doc); // no image yet
    EXPECT_TRUE(doc->backgroundImage.empty());
    ASSERT_TRUE(allocateBackground(*doc));
    makeBackground(*doc);
    EXPECT_EQ(doc->backgroundImage,
              (Bytes{77, 77, 77, 77, 77, 0, 0, 0, 77, 77, 77, 77, 77, 0, 0, 0}));
    doc->stage.width = -5;
    EXPECT_FALSE(allocateBackground(*doc));
    EXPECT_TRUE(doc->backgroundImage.empty());
    EfxMakeBackground(nullptr);
}

} // namespace
} // namespace engine
