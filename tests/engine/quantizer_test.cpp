#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/palette.h"
#include "core/quantizer.h"
#include "zinga32.h"

namespace engine {
namespace {

using Row = std::vector<std::uint8_t>;

Row bgrRow(std::initializer_list<std::array<int, 3>> pixels) {
    Row row;
    for (const auto& p : pixels) {
        for (int component : p) {
            row.push_back(std::uint8_t(component));
        }
    }
    return row;
}

Row uniformRow(std::size_t width, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    Row row;
    for (std::size_t i = 0; i < width; ++i) {
        row.push_back(b);
        row.push_back(g);
        row.push_back(r);
    }
    return row;
}

// A row with colour and detail, so that errors matter.
Row texturedRow(std::size_t width, int seed) {
    Row row;
    for (std::size_t i = 0; i < width; ++i) {
        const int x = int(i) + seed * 7;
        row.push_back(std::uint8_t(20 + (x * 37) % 200));
        row.push_back(std::uint8_t(10 + (x * 11 + seed * 5) % 230));
        row.push_back(std::uint8_t(30 + (x * x) % 190));
    }
    return row;
}

Row reversedPixels(const Row& row) {
    Row out;
    for (std::size_t i = row.size(); i >= 3; i -= 3) {
        out.insert(out.end(), row.begin() + std::ptrdiff_t(i - 3), row.begin() + std::ptrdiff_t(i));
    }
    return out;
}

Row convert(Quantizer& quantizer, const Row& bgr) {
    Row out(bgr.size() / 3);
    quantizer.convertRow(bgr, out);
    return out;
}

TEST(Quantizer, ErrorLimitTable) {
    struct Case {
        int error, limited;
    };
    for (const Case c : {Case{0, 0},
                         {1, 1},
                         {15, 15},
                         {16, 16},
                         {17, 16},
                         {18, 17},
                         {47, 31},
                         {48, 32},
                         {255, 32},
                         {-15, -15},
                         {-18, -17},
                         {-48, -32},
                         {-255, -32}}) {
        EXPECT_EQ(Quantizer::limitError(c.error), c.limited) << c.error;
    }
}

TEST(Quantizer, HandComputedTwoColourRow) {
    // Entry 1 is grey 100, everything else black. Grey 50 lies halfway; the cell
    // centre (blue 52, green 50, red 52) is nearer to grey 100, which leaves an error
    // of -50. The next pixel gets (-350 + 8) >> 4 = -22, limited to -19: value 31,
    // nearest black (entry 0, the first of the equal blacks).
    Palette palette{};
    palette[1] = {100, 100, 100, 0};
    Quantizer quantizer(palette, 256, 0);
    EXPECT_EQ(convert(quantizer, uniformRow(2, 50, 50, 50)), (Row{1, 0}));
}

TEST(Quantizer, WhiteAndBlackAreFixedAndLeaveNoError) {
    const Palette& palette = builtinPalette(0);
    const Row next = texturedRow(64, 3);
    for (const std::uint8_t level : {std::uint8_t(0), std::uint8_t(255)}) {
        Quantizer afterExtreme(palette, 256, 40);
        EXPECT_EQ(convert(afterExtreme, uniformRow(64, level, level, level)), Row(64, level))
            << "no index offset on pure black and white";
        Quantizer fresh(palette, 256, 40);
        convert(fresh, Row{}); // a row of no pixels still flips the direction
        EXPECT_EQ(convert(afterExtreme, next), convert(fresh, next));
    }
}

TEST(Quantizer, ConsecutiveRowsRunInOppositeDirections) {
    const Palette& palette = builtinPalette(0);
    const Row row = texturedRow(50, 1);
    Quantizer leftToRight(palette, 256, 0);
    EXPECT_FALSE(leftToRight.nextRowRightToLeft());
    Row forward = convert(leftToRight, row);
    EXPECT_TRUE(leftToRight.nextRowRightToLeft());

    Quantizer second(palette, 256, 0);
    convert(second, Row{});
    Row backward = convert(second, reversedPixels(row));
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, backward);
}

TEST(Quantizer, SetPaletteRestartsTheErrors) {
    const Palette& palette = builtinPalette(0);
    const Row first = uniformRow(40, 90, 140, 70);
    const Row second = texturedRow(40, 2);

    Quantizer carried(palette, 256, 0);
    convert(carried, first);
    Quantizer restarted(palette, 256, 0);
    convert(restarted, first);
    restarted.setPalette(palette);
    Quantizer fresh(palette, 256, 0);
    convert(fresh, Row{});

    const Row expected = convert(fresh, second);
    EXPECT_EQ(convert(restarted, second), expected);
    EXPECT_NE(convert(carried, second), expected) << "the first row must leave errors";
}

TEST(Quantizer, IndexOffsetIsAddedToExactMatches) {
    Quantizer quantizer(builtinPalette(0), 256, 10);
    // Entry 5 of palette 0 is dark magenta (128, 0, 128).
    EXPECT_EQ(convert(quantizer, bgrRow({{128, 0, 128}})), Row{15});
}

TEST(Quantizer, LongerRowsGrowTheErrorRow) {
    Quantizer quantizer(builtinPalette(0), 256, 0);
    convert(quantizer, texturedRow(3, 0)); // leaves errors under the first columns only
    // Dark magenta is entry 5 exactly: where no error was carried from the short row,
    // the wider row must come out as entry 5 everywhere (a stale or missing part of the
    // error row would push some pixel to another entry).
    const Row wide = convert(quantizer, uniformRow(300, 128, 0, 128));
    ASSERT_EQ(wide.size(), 300u);
    for (std::size_t x = 5; x < wide.size(); ++x) {
        ASSERT_EQ(wide[x], 5) << "column " << x;
    }
    // The next row reads the error row the wide one left: still all exact.
    const Row next = convert(quantizer, uniformRow(300, 128, 0, 128));
    EXPECT_EQ(std::count(next.begin() + 5, next.end(), 5), 295);
}

TEST(QuantizerExports, OpenConvertClose) {
    EngineDocument* document = EfxCreate();
    EfxQuantizer* quantizer = EfxOpenMedian(document, 256, 0);
    ASSERT_NE(quantizer, nullptr);

    std::uint8_t palette[1024];
    ASSERT_EQ(EfxGetBuiltinPalette(0, palette), 0);
    EXPECT_EQ(EfxSetDitherPalette(quantizer, palette), 0);

    const Row input = bgrRow({{255, 255, 255}, {0, 0, 0}, {128, 0, 128}});
    std::uint8_t out[3] = {};
    EXPECT_EQ(EfxQuantizeDither(quantizer, out, 3, input.data()), 0);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 5); // dark magenta (128, 0, 128) is entry 5 of palette 0
    EXPECT_EQ(EfxQuantizeDither(quantizer, out, -1, input.data()), -1);
    EXPECT_EQ(EfxQuantizeDither(nullptr, out, 3, input.data()), -1);
    EXPECT_EQ(EfxSetDitherPalette(quantizer, nullptr), -1);
    EXPECT_EQ(EfxCloseMedian(quantizer), 0);
    EfxDestroy(document);
}

} // namespace
} // namespace engine
