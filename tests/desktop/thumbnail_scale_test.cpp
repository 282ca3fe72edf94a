// The thumbnail's reduction on small frames worked out by hand, and the fitting of
// sizes.

#include <gtest/gtest.h>

#include <vector>

#include "thumbnail_scale.h"

namespace {

struct Fit {
    int width, height, size;
    int expectedWidth, expectedHeight;
};

TEST(ThumbnailScale, FitsIntoTheSquareKeepingProportionsNeverEnlarging) {
    for (const Fit& f : std::vector<Fit>{
             {640, 480, 256, 256, 192},
             {480, 640, 256, 192, 256},
             {640, 480, 640, 640, 480},
             {640, 480, 1024, 640, 480},
             {640, 480, 100, 100, 75},
             {1000, 1, 10, 10, 1}, // the short side stays at least 1
             {3, 3, 2, 2, 2},
             {640, 480, 1, 1, 1},
         }) {
        SCOPED_TRACE(testing::Message() << f.width << "x" << f.height << " in " << f.size);
        std::int32_t width = f.width;
        std::int32_t height = f.height;
        tool::fitInto(f.size, width, height);
        EXPECT_EQ(width, f.expectedWidth);
        EXPECT_EQ(height, f.expectedHeight);
    }
}

// A 6 x 2 frame, columns 0-1 dark (10, 20, 30), columns 2-5 light (250, 130, 70),
// reduced to 4 x 1: output column i covers source columns [1.5 i, 1.5 (i + 1)).
//   column 0: [0, 1.5)  all dark
//   column 1: [1.5, 3)  half of column 1 (dark), all of column 2 (light):
//                       (0.5 dark + 1 light) / 1.5 = dark / 3 + 2 light / 3
//   columns 2, 3:       all light
TEST(ThumbnailScale, EachOutputPixelIsTheMeanOfTheAreaItCovers) {
    engine::Palette palette{};
    palette[1] = {10, 20, 30, 0};
    palette[2] = {250, 130, 70, 0};
    engine::FrameBuffer frame;
    frame.resize(6, 2);
    for (std::int32_t y = 0; y < 2; ++y) {
        std::uint8_t* row = frame.rowFromTop(y);
        for (int x = 0; x < 6; ++x)
            row[x] = x < 2 ? 1 : 2;
    }
    const tool::RgbPicture out = tool::reduceFrame(frame, palette, 4, 1);
    ASSERT_EQ(out.width, 4);
    ASSERT_EQ(out.height, 1);
    // 10/3 + 500/3 = 170, 20/3 + 260/3 = 93.3, 30/3 + 140/3 = 56.7
    const std::vector<std::uint8_t> expected = {10,  20,  30, 170, 93,  57,
                                                250, 130, 70, 250, 130, 70};
    EXPECT_EQ(out.pixels, expected);
}

TEST(ThumbnailScale, RowsAreAveragedTooAndTheTopRowComesFirst) {
    engine::Palette palette{};
    palette[1] = {0, 0, 0, 0};
    palette[2] = {200, 100, 40, 0};
    palette[3] = {100, 50, 20, 0};
    engine::FrameBuffer frame;
    frame.resize(2, 4);
    // From the top: rows 0-1 colour 2, row 2 colour 1, row 3 colour 3.
    const std::uint8_t rows[4] = {2, 2, 1, 3};
    for (std::int32_t y = 0; y < 4; ++y) {
        frame.rowFromTop(y)[0] = rows[y];
        frame.rowFromTop(y)[1] = rows[y];
    }
    const tool::RgbPicture out = tool::reduceFrame(frame, palette, 1, 2);
    ASSERT_EQ(out.height, 2);
    // Top: colour 2; bottom: the mean of black and colour 3.
    EXPECT_EQ(out.pixels, (std::vector<std::uint8_t>{200, 100, 40, 50, 25, 10}));
}

TEST(ThumbnailScale, AtItsOwnSizeTheFrameKeepsItsColours) {
    engine::Palette palette{};
    for (int i = 0; i < 256; ++i)
        palette[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2), 0};
    engine::FrameBuffer frame;
    frame.resize(5, 3);
    for (std::int32_t y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            frame.rowFromTop(y)[x] = std::uint8_t(y * 50 + x * 7);
    const tool::RgbPicture out = tool::reduceFrame(frame, palette, 5, 3);
    ASSERT_EQ(out.pixels.size(), 45u);
    for (std::int32_t y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const int index = y * 50 + x * 7;
            const std::uint8_t* pixel = &out.pixels[std::size_t(y * 5 + x) * 3];
            EXPECT_EQ(pixel[0], index);
            EXPECT_EQ(pixel[1], 255 - index);
            EXPECT_EQ(pixel[2], index / 2);
        }
    }
}

TEST(ThumbnailScale, SizesOutsideTheFrameGiveNothing) {
    engine::Palette palette{};
    engine::FrameBuffer frame;
    frame.resize(4, 4);
    for (auto [w, h] : {std::pair{0, 2}, {2, 0}, {5, 2}, {2, 5}, {-1, -1}}) {
        const tool::RgbPicture out = tool::reduceFrame(frame, palette, w, h);
        EXPECT_EQ(out.width, 0);
        EXPECT_TRUE(out.pixels.empty());
    }
}

} // namespace
