#include <gtest/gtest.h>

#include <string>

#include "core/background.h"
#include "core/bitmap_mask.h"
#include "core/engine_document.h"
#include "core/picture_conversion.h"
#include "core/four_cc.h"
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
        ".......",
        ".WWWWW.",
        ".W...W.",
        ".WWWWW.",
        ".......",
    };
    EXPECT_EQ(maskArt(art), (std::vector<std::string>{".......", ".......", ".......", ".......", "......."}));
}

TEST(BitmapMask, ColumnTouchingTheLeftEdgeOnlyInRowFiveIsFound) {
    const std::vector<std::string> art = {
        "........",
        "...W....",
        "...W....",
        "...W....",
        "...W....",
        "WWWW....",
        "...W..W.",
        "........",
    };
    const auto mask = maskArt(art);
    EXPECT_EQ(mask[1], "...T....");
    EXPECT_EQ(mask[5], "TTTT....");
    EXPECT_EQ(mask[6], "...T....");  // the enclosed white pixel at column 6 stays opaque
}

TEST(BitmapMask, WindingBackgroundIsFollowedUpAndDown) {
    const std::vector<std::string> art = {
        "W.......",
        "W.WWWWW.",
        "W.W...W.",
        "W.W.W.W.",
        "W.W.W.W.",
        "WWW.WWW.",
        "........",
    };
    EXPECT_EQ(maskArt(art), (std::vector<std::string>{
                                "T.......",
                                "T.TTTTT.",
                                "T.T...T.",
                                "T.T.T.T.",
                                "T.T.T.T.",
                                "TTT.TTT.",
                                "........",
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
    EXPECT_EQ(doc->backgroundImage[0 * stride + 5], 0);  // bottom-right corner: black
    // The bottom row blends from white (left colour at the last row) toward black: its
    // first pixel is already one step away from white.
    EXPECT_NE(doc->backgroundImage[0 * stride + 0], 255);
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
    EXPECT_EQ(doc->backgroundImage, (Bytes{77, 77, 77, 77, 77, 0, 0, 0, 77, 77, 77, 77, 77, 0, 0, 0}));
    doc->stage.width = -5;
    EXPECT_FALSE(allocateBackground(*doc));
    EXPECT_TRUE(doc->backgroundImage.empty());
    EfxMakeBackground(nullptr);
}

} // namespace
} // namespace engine
