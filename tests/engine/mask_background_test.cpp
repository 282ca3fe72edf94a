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
    // Row 0 (top, stored last) is mix(0, 2, black, white) = 127 grey, dithered.
    Quantizer quantizer(builtinPalette(0), 256, 0);
    Bytes grey(8 * 3, 127), expectedTop(8);
    quantizer.convertRow(grey, expectedTop);
    EXPECT_EQ(Bytes(doc->backgroundImage.begin() + 8, doc->backgroundImage.end()), expectedTop);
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

// Every gradient kind against its blend worked out here: each corner colour lands
// where it belongs, and rows are dithered from the top in one run of the quantizer.
TEST(Background, GradientsBlendTheirCornerColours) {
    constexpr std::size_t kWidth = 7, kHeight = 5;
    using Rgb = std::array<int, 3>;
    const Palette& engine = builtinPalette(0);
    const auto colour = [&](std::uint8_t index) {
        return Rgb{engine[index].red, engine[index].green, engine[index].blue};
    };
    // a + (b - a) x (i + 1) / n, truncated toward zero.
    const auto mix = [](std::size_t i, std::size_t n, const Rgb& a, const Rgb& b) {
        Rgb out{};
        for (std::size_t c = 0; c < 3; ++c) {
            out[c] = a[c] + (b[c] - a[c]) * int(i + 1) / int(n);
        }
        return out;
    };
    const std::array<std::uint8_t, 4> corners = {249, 250, 252, 246}; // red, green, blue, cream
    const Rgb tl = colour(corners[0]), tr = colour(corners[1]), bl = colour(corners[2]),
              br = colour(corners[3]);
    struct Case {
        const char* name;
        std::uint16_t kind;
        std::function<Rgb(std::size_t i, std::size_t j)> pixel; // row from the top, column
    };
    const std::vector<Case> cases = {
        {"vertical", background_kind::kVertical,
         [&](std::size_t i, std::size_t) { return mix(i, kHeight, tl, tr); }},
        {"horizontal", background_kind::kHorizontal,
         [&](std::size_t, std::size_t j) { return mix(j, kWidth, tl, tr); }},
        {"four corners", background_kind::kFourCorner,
         [&](std::size_t i, std::size_t j) {
             return mix(j, kWidth, mix(i, kHeight, tl, bl), mix(i, kHeight, tr, br));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quantizer quantizer(builtinPalette(0), 256, 0);
        Bytes expected(strideFor(kWidth) * kHeight, 0);
        for (std::size_t i = 0; i < kHeight; ++i) {
            Bytes bgr;
            for (std::size_t j = 0; j < kWidth; ++j) {
                const Rgb p = c.pixel(i, j);
                bgr.insert(bgr.end(), {std::uint8_t(p[2]), std::uint8_t(p[1]), std::uint8_t(p[0])});
            }
            quantizer.convertRow(
                bgr, std::span(expected).subspan((kHeight - 1 - i) * strideFor(kWidth), kWidth));
        }
        auto doc = createDocument();
        doc->stage.width = kWidth;
        doc->stage.height = kHeight;
        doc->backgroundKind = c.kind;
        doc->backgroundColours = corners;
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
