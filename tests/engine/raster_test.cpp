/*
 * Exercises the raster drawing routines for lines, polylines, rectangles, ellipses, polygons,
 * clipping, regions and colour lookup by drawing into small 8-bit images and reading pixels back.
 * The Image helper owns a buffer whose inner width x height pixels sit inside a border filled with
 * a guard byte. view() describes those inner pixels, canvas() wraps that view for the drawing
 * calls, and at(), grid() and count() read results back in screen order. guardIntact() then proves
 * that no call wrote past the view. The kFigures table is shared by the clipping and row-order
 * tests, so both run over the same drawings.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "../support/engine_printers.h"
#include "core/palette.h"
#include "core/raster.h"

namespace engine {

// Lets gtest assertions and SCOPED_TRACE messages print points as (x, y). It is declared in
// namespace engine so argument-dependent lookup finds it for Point32.
std::ostream& operator<<(std::ostream& out, const Point32& p) {
    return out << "(" << p.x << ", " << p.y << ")";
}
// Prints rectangles in field order left, top, right, bottom, matching how the tests write Rect32
// literals.
std::ostream& operator<<(std::ostream& out, const Rect32& r) {
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace raster {
namespace {

// A small 8-bit image with a guard border around it: the view covers only the inner
// width x height pixels, so any write outside the view lands in the guard and is seen.
class Image {
public:
    // Number of guard bytes on each side of every row, and number of guard rows above and below
    // the pixels.
    static constexpr int kGuard = 16;
    // Fill value for everything outside the view; the constructor resets only the inner pixels to
    // 0.
    static constexpr std::uint8_t kGuardByte = 0xEE;

    // The stride is dibStride(width) plus both guard margins, and the whole buffer starts as guard
    // bytes. Any row padding that dibStride adds beyond width therefore also keeps the guard
    // value, and guardIntact counts it as outside.
    Image(int width, int height, RowOrder order = RowOrder::TopDown)
        : m_width(width), m_height(height), m_order(order), m_stride(dibStride(width) + 2 * kGuard),
          m_memory(std::size_t(m_stride) * std::size_t(height + 2 * kGuard), kGuardByte) {
        // Clears the inner pixels so that 0 means untouched; because every row is cleared, the row
        // order used by storedRow makes no difference here.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                storedRow(y)[x] = 0;
            }
        }
    }

    PixelView view() {
        PixelView v;
        // Points at the first stored row in both row orders; the order field tells the view
        // whether that stored row is the top or bottom of the screen.
        v.pixels = m_memory.data() + std::size_t(kGuard) * m_stride + kGuard;
        v.width = m_width;
        v.height = m_height;
        // The stride includes both guard margins, so stepping one row skips the right guard of
        // this row and the left guard of the next.
        v.stride = m_stride;
        v.order = m_order;
        return v;
    }
    // Builds a Canvas from the view alone, with no clip rectangle; the clipping test passes one
    // explicitly.
    Canvas canvas() { return Canvas(view()); }

    // Screen pixel (0 = top row).
    std::uint8_t at(int x, int y) { return view().at(x, y); }

    // Rows from the top: '.' for 0, else the last digit of the index.
    std::vector<std::string> grid() {
        // Builds one string per screen row, so a failing EXPECT_EQ prints the picture row by row.
        std::vector<std::string> rows;
        for (int y = 0; y < m_height; ++y) {
            std::string row;
            for (int x = 0; x < m_width; ++x) {
                const std::uint8_t v = at(x, y);
                // Only the last digit is shown, so colour 12 would print as '2'; the tests use
                // colours below 10, so each digit equals its colour.
                row.push_back(v == 0 ? '.' : char('0' + v % 10));
            }
            rows.push_back(row);
        }
        return rows;
    }

    // Counts inner pixels equal to value; count(0) gives the number of untouched pixels.
    int count(std::uint8_t value) {
        int n = 0;
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                n += at(x, y) == value;
            }
        }
        return n;
    }

    // True when every byte outside the view (guard border and row padding) is intact.
    bool guardIntact() const {
        // Inner origin, the same address that view() hands out.
        const std::uint8_t* inner = m_memory.data() + std::size_t(kGuard) * m_stride + kGuard;
        for (std::size_t i = 0; i < m_memory.size(); ++i) {
            // Offset of byte i from the inner origin; it is negative for the top guard rows and
            // the left guard of the first inner row.
            const std::ptrdiff_t offset = std::ptrdiff_t(i) - (inner - m_memory.data());
            // The offset >= 0 test comes first so the remainder is never taken on a negative
            // offset, where C++ would give a negative result below m_width. Example: with width
            // 12, an offset of 2 * stride + 12 is column 12, which is padding and must still hold
            // the guard byte.
            const bool inside = offset >= 0 && offset < std::ptrdiff_t(m_stride) * m_height &&
                                offset % m_stride < m_width;
            if (!inside && m_memory[i] != kGuardByte) {
                return false;
            }
        }
        return true;
    }

    // The stored row holding screen row y (bottom-up views store the bottom row first).
    std::uint8_t* storedRow(int y) {
        // For bottom-up images screen row 0 is the last stored row; with height 20, screen row 0
        // maps to stored row 19.
        const int stored = m_order == RowOrder::TopDown ? y : m_height - 1 - y;
        return m_memory.data() + std::size_t(kGuard + stored) * m_stride + kGuard;
    }

private:
    // Inner size in pixels; the guard border is not included.
    int m_width;
    int m_height;
    RowOrder m_order;
    // Signed, so guardIntact can compare it with the signed offsets directly.
    std::ptrdiff_t m_stride;
    // Owns every byte the views point into. It is never resized after construction, so view
    // pointers stay valid for the Image's lifetime.
    std::vector<std::uint8_t> m_memory;
};

// Width defaults to 1; the tests also pass 0, negative and very large widths.
Pen pen(std::uint8_t colour, int width = 1) {
    return Pen{colour, width};
}
// Value-initialised Pen; the tests expect it to draw no outline at all.
const Pen kNullPen{};
// Value-initialised Brush; the tests expect it to leave the interior unfilled.
const Brush kNullBrush{};
Brush brush(std::uint8_t colour) {
    return Brush{colour};
}

using Grid = std::vector<std::string>;

// ---------------------------------------------------------------------------------
// Thin lines

TEST(RasterThinLine, ShallowLineOmitsItsEndPointAndRoundsHalvesUpwards) {
    Image image(12, 5);
    // dx = 9 and dy = 3, so the line takes 9 steps over x = 1..9 and omits (10, 4). The ideal y =
    // 1 + (x - 1) / 3 is rounded: at x = 3 it is about 1.67, giving row 2.
    drawLine(image.canvas(), {1, 1}, {10, 4}, pen(1));
    // clang-format off
    EXPECT_EQ(image.grid(), (Grid{"............",
                                  ".11.........",
                                  "...111......",
                                  "......111...",
                                  ".........1.."}));
    // clang-format on
    // Exact halves at steps 2 and 6 go to the upper pixel, in both directions.
    Image forward(12, 5), backward(12, 5);
    // dx = 8 and dy = 2, so the ideal y = 1 + (x - 1) / 4 is exactly 1.5 at x = 3 and 2.5 at x =
    // 7. The expected grid puts these in rows 1 and 2, the smaller y each time.
    drawLine(forward.canvas(), {1, 1}, {9, 3}, pen(1));
    // Starting from (9, 3), this line includes that point and omits (1, 1); its halves fall at x =
    // 7 and x = 3 and still land in rows 2 and 1.
    drawLine(backward.canvas(), {9, 3}, {1, 1}, pen(1));
    // clang-format off
    EXPECT_EQ(forward.grid(), (Grid{"............",
                                    ".111........",
                                    "....1111....",
                                    "........1...",
                                    "............"}));
    // clang-format on
    // clang-format off
    EXPECT_EQ(backward.grid(), (Grid{"............",
                                     "..11........",
                                     "....1111....",
                                     "........11..",
                                     "............"}));
    // clang-format on
}

TEST(RasterThinLine, SteepLineRoundsHalvesLeftwards) {
    Image down(5, 10), up(5, 10);
    // dy = 8 and dx = 2, so the ideal x = 1 + (y - 1) / 4 is 1.5 at y = 3 and 2.5 at y = 7. The
    // grid puts these in columns 1 and 2, the smaller x.
    drawLine(down.canvas(), {1, 1}, {3, 9}, pen(1));
    drawLine(up.canvas(), {3, 9}, {1, 1}, pen(1));
    EXPECT_EQ(down.grid(), (Grid{".....", ".1...", ".1...", ".1...", "..1..", "..1..", "..1..",
                                 "..1..", "...1.", "....."}));
    down.view().row(9)[3] = 1; // add the end point, drop the start: the reverse line
    down.view().row(1)[1] = 0;
    // Equal grids show the reverse line rounds its halves to the same columns, so leftward
    // rounding does not depend on direction.
    EXPECT_EQ(down.grid(), up.grid());
}

TEST(RasterThinLine, EveryOctantDrawsOnePixelPerMajorStepFromStartExcludingEnd) {
    const Point32 centre{10, 10};
    // Covers a 7:3 slope in each of the eight octants, then the four axis directions, then the
    // four diagonals, all measured from the centre.
    const Point32 ends[] = {{17, 13}, {13, 17}, {7, 17},  {3, 13},  {3, 7},  {7, 3},
                            {13, 3},  {17, 7},  {17, 10}, {10, 17}, {3, 10}, {10, 3},
                            {16, 16}, {4, 16},  {4, 4},   {16, 4}};
    for (const Point32 end : ends) {
        SCOPED_TRACE(::testing::Message() << "to " << end);
        Image image(21, 21);
        drawLine(image.canvas(), centre, end, pen(5));
        const int dx = end.x - centre.x, dy = end.y - centre.y;
        // Length along the major axis; for example, the line to (17, 13) has dx 7 and dy 3, so it
        // should set exactly 7 pixels.
        const int steps = std::max(std::abs(dx), std::abs(dy));
        EXPECT_EQ(image.count(5), steps);
        EXPECT_EQ(image.at(centre.x, centre.y), 5);
        EXPECT_EQ(image.at(end.x, end.y), 0);
        // The pixel before the end is on the line: the line reaches its end point's
        // neighbour (8-connected).
        bool neighbour = false;
        for (int ny = -1; ny <= 1; ++ny) {
            for (int nx = -1; nx <= 1; ++nx) {
                // Scans the 3x3 block around the end point; the end pixel itself was just checked
                // to be 0, so a hit must come from a true neighbour.
                neighbour = neighbour || image.at(end.x + nx, end.y + ny) == 5;
            }
        }
        EXPECT_TRUE(neighbour);
        // The reverse line covers the same pixels apart from the end points.
        Image reverse(21, 21);
        drawLine(reverse.canvas(), end, centre, pen(5));
        // Each line omits its own end, so adding the missing pixel to each side turns both into
        // the full closed segment before comparing.
        reverse.view().row(centre.y)[centre.x] = 5;
        image.view().row(end.y)[end.x] = 5;
        EXPECT_EQ(image.grid(), reverse.grid());
        // Every pixel lies within half a pixel of the ideal line along the minor axis.
        for (int y = 0; y < 21; ++y) {
            for (int x = 0; x < 21; ++x) {
                if (image.at(x, y) != 5) {
                    continue;
                }
                // t is the position along the major axis; the ideal minor coordinate at t is
                // compared with the drawn one. The 0.5 bound admits exact halves, and the end
                // pixel added above has t = 1.
                const double t = std::abs(dx) >= std::abs(dy) ? double(x - centre.x) / dx
                                                              : double(y - centre.y) / dy;
                const double ideal =
                    std::abs(dx) >= std::abs(dy) ? centre.y + t * dy : centre.x + t * dx;
                const double actual = std::abs(dx) >= std::abs(dy) ? y : x;
                EXPECT_LE(std::abs(actual - ideal), 0.5) << x << "," << y;
            }
        }
    }
}

TEST(RasterThinLine, LineToItsOwnStartDrawsNothingAndWidthZeroIsThin) {
    Image image(8, 8);
    // A zero-length line draws nothing at width 0 or 1, unlike the wide zero-length line, which
    // draws a dot.
    drawLine(image.canvas(), {3, 3}, {3, 3}, pen(1, 0));
    drawLine(image.canvas(), {3, 3}, {3, 3}, pen(1, 1));
    EXPECT_EQ(image.count(1), 0);
    // Width 0 draws like width 1: five pixels at x = 0..4 on row 2, with (5, 2) omitted.
    drawLine(image.canvas(), {0, 2}, {5, 2}, pen(1, 0));
    EXPECT_EQ(image.count(1), 5);
    // The null pen leaves the count unchanged from the previous line.
    drawLine(image.canvas(), {0, 4}, {5, 4}, kNullPen);
    EXPECT_EQ(image.count(1), 5);
}

TEST(RasterThinLine, PolylineDrawsEveryJointOnce) {
    Image image(8, 8);
    const Point32 points[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
    // Each segment omits its end point and the next segment starts there, so (5, 1) and (5, 5) are
    // drawn once each. The final point (1, 5) has no following segment and stays blank.
    drawPolyline(image.canvas(), points, pen(2));
    // clang-format off
    EXPECT_EQ(image.grid(), (Grid{"........",
                                  ".22222..",
                                  ".....2..",
                                  ".....2..",
                                  ".....2..",
                                  "..2222..",
                                  "........",
                                  "........"}));
    // clang-format on
}

// ---------------------------------------------------------------------------------
// Wide lines

TEST(RasterWideLine, HorizontalAndVerticalLinesCoverExactlyWidthRowsWithRoundCaps) {
    Image image(20, 20);
    // The expected columns 3..13 are the pixels within 1.5 of the segment from x = 4 to x = 12;
    // columns 2 and 14 would lie 2 away.
    drawLine(image.canvas(), {4, 5}, {12, 5}, pen(3, 3));
    // Odd width: centred rows 4..6; caps reach 1.5 pixels past both ends.
    EXPECT_EQ(image.grid()[3], "....................");
    EXPECT_EQ(image.grid()[4], "...33333333333......");
    EXPECT_EQ(image.grid()[5], "...33333333333......");
    EXPECT_EQ(image.grid()[6], "...33333333333......");
    EXPECT_EQ(image.grid()[7], "....................");

    Image even(20, 20);
    // Vertical line with an even width of 4, checked on rows 3..12 and by total count.
    drawLine(even.canvas(), {5, 4}, {5, 12}, pen(4, 4));
    // Even width: pixel centres sampled; two columns each side of the line's edge x = 5.
    for (int y = 0; y < 20; ++y) {
        const std::string row = even.grid()[std::size_t(y)];
        if (y >= 3 && y <= 12) {
            EXPECT_EQ(row.substr(2, 6), ".4444.") << y;
        }
    }
    // Body rows 4..11, then round caps of 4 and 2 pixels above and below.
    EXPECT_EQ(even.count(4), 4 * 8 + 2 * (4 + 2));
}

TEST(RasterWideLine, WideLinesIncludeTheirEndPointsAndAreSymmetricUnderReversal) {
    const std::pair<Point32, Point32> lines[] = {
        {{3, 4}, {15, 9}}, {{15, 3}, {4, 16}}, {{2, 2}, {17, 17}}, {{10, 2}, {11, 17}}};
    for (int width : {2, 3, 5, 8}) {
        for (const auto& [a, b] : lines) {
            SCOPED_TRACE(::testing::Message() << a << "-" << b << " width " << width);
            Image forward(20, 20), backward(20, 20);
            drawLine(forward.canvas(), a, b, pen(1, width));
            drawLine(backward.canvas(), b, a, pen(1, width));
            EXPECT_EQ(forward.grid(), backward.grid());
            // End pixels are asserted only for odd widths; reversal symmetry is asserted for every
            // width.
            if (width % 2 == 1) {
                EXPECT_EQ(forward.at(a.x, a.y), 1);
                EXPECT_EQ(forward.at(b.x, b.y), 1);
            }
        }
    }
}

TEST(RasterWideLine, FarAwayEndPointsGiveTheSamePixelsAsNearOnes) {
    // The same infinite-looking lines once with end points just outside the view and
    // once with end points millions of pixels away (128-bit arithmetic).
    const int far = 1 << 24;
    // Each far pair lies on the same infinite line as its near pair. In the third pair, both run
    // at slope 1/2 through (4, 10).
    const std::pair<Point32, Point32> pairs[][2] = {
        {{{-100, -100}, {100, 100}}, {{-far, -far}, {far, far}}},
        {{{-100, 5}, {100, 5}}, {{-far, 5}, {far, 5}}},
        {{{-96, -40}, {104, 60}}, {{-2 * far + 4, -far + 10}, {2 * far + 4, far + 10}}},
    };
    for (int width : {2, 3, 6}) {
        for (const auto& pair : pairs) {
            SCOPED_TRACE(::testing::Message() << pair[1].first << " width " << width);
            Image nearLine(16, 16), farLine(16, 16);
            drawLine(nearLine.canvas(), pair[0].first, pair[0].second, pen(1, width));
            drawLine(farLine.canvas(), pair[1].first, pair[1].second, pen(1, width));
            // Makes sure the near drawing reaches the 16x16 view, so the comparison cannot pass on
            // two blank grids.
            EXPECT_GT(nearLine.count(1), 0);
            EXPECT_EQ(nearLine.grid(), farLine.grid());
        }
    }
}

TEST(RasterWideLine, ZeroLengthWideLineIsARoundDot) {
    Image image(9, 9);
    // A radius of 2.5 around (4, 4): (3, 2) is sqrt(5) or about 2.24 away and is set, while (2, 2)
    // is sqrt(8) or about 2.83 away and is not.
    drawLine(image.canvas(), {4, 4}, {4, 4}, pen(1, 5));
    // clang-format off
    EXPECT_EQ(image.grid(), (Grid{".........",
                                  ".........",
                                  "...111...",
                                  "..11111..",
                                  "..11111..",
                                  "..11111..",
                                  "...111...",
                                  ".........",
                                  "........."}));
    // clang-format on
}

// ---------------------------------------------------------------------------------
// Rectangles

TEST(RasterRectangle, ThinPenOutlinesTheBoxWithoutItsRightAndBottomEdges) {
    Image image(8, 7);
    // The right and bottom edges are exclusive, so the outline covers columns 1..5 and rows 1..4,
    // and the brush fills columns 2..4 and rows 2..3.
    drawRectangle(image.canvas(), {1, 1, 6, 5}, pen(1), brush(2));
    // clang-format off
    EXPECT_EQ(image.grid(), (Grid{"........",
                                  ".11111..",
                                  ".12221..",
                                  ".12221..",
                                  ".11111..",
                                  "........",
                                  "........"}));
    // clang-format on
}

TEST(RasterRectangle, NullPenFillsOnePixelLessNullBrushOutlinesOnly) {
    Image filled(8, 7);
    // Without a pen the fill covers columns 1..4 and rows 1..3, one pixel short of the outline on
    // the right and bottom.
    drawRectangle(filled.canvas(), {1, 1, 6, 5}, kNullPen, brush(2));
    // clang-format off
    EXPECT_EQ(filled.grid(), (Grid{"........",
                                   ".2222...",
                                   ".2222...",
                                   ".2222...",
                                   "........",
                                   "........",
                                   "........"}));
    // clang-format on
    Image outline(8, 7);
    // The reversed corners produce the same outline as {1, 1, 6, 5}.
    drawRectangle(outline.canvas(), {6, 5, 1, 1}, pen(1), kNullBrush); // given reversed
    // clang-format off
    EXPECT_EQ(outline.grid(), (Grid{"........",
                                    ".11111..",
                                    ".1...1..",
                                    ".1...1..",
                                    ".11111..",
                                    "........",
                                    "........"}));
    // clang-format on
    Image nothing(8, 7);
    drawRectangle(nothing.canvas(), {1, 1, 6, 5}, kNullPen, kNullBrush);
    // 8 x 7 = 56 pixels, so nothing was drawn.
    EXPECT_EQ(nothing.count(0), 56);
}

TEST(RasterRectangle, WidePenIsCentredOnTheOutlineWithRoundJoins) {
    Image image(12, 12);
    // The thin outline would sit on columns and rows 2 and 9; width 3 widens each to 1..3 and
    // 8..10. Corner pixel (1, 1) is set because it lies about 1.41 from corner (2, 2), within half
    // the width.
    drawRectangle(image.canvas(), {2, 2, 10, 10}, pen(1, 3), brush(2));
    // Three-pixel bands centred on columns 2 and 9 and rows 2 and 9.
    // clang-format off
    EXPECT_EQ(image.grid(), (Grid{"............",
                                  ".1111111111.",
                                  ".1111111111.",
                                  ".1111111111.",
                                  ".1112222111.",
                                  ".1112222111.",
                                  ".1112222111.",
                                  ".1112222111.",
                                  ".1111111111.",
                                  ".1111111111.",
                                  ".1111111111.",
                                  "............"}));
    // clang-format on
    Image wide(20, 20);
    // Width 6 is even, so each outline column is measured from pixel centres: columns 1..6 around
    // x = 4 and 11..16 around x = 14.
    drawRectangle(wide.canvas(), {4, 4, 15, 15}, pen(1, 6), kNullBrush);
    EXPECT_EQ(wide.at(1, 9), 1); // sides: columns 1..6 around x = 4
    EXPECT_EQ(wide.at(6, 9), 1);
    EXPECT_EQ(wide.at(7, 9), 0);
    EXPECT_EQ(wide.at(9, 1), 1);
    // Measured from pixel centres, (1, 1) lies about 3.54 from corner (4, 4), past the half width
    // of 3, while (2, 2) lies about 2.12 away.
    EXPECT_EQ(wide.at(1, 1), 0); // the outer corner is round
    EXPECT_EQ(wide.at(2, 2), 1);
    EXPECT_EQ(wide.at(17, 17), 0);
    EXPECT_TRUE(wide.guardIntact());
}

TEST(RasterRectangle, NarrowAndEmptyBoxes) {
    Image image(8, 8);
    // A one-column box leaves no interior, so the outline alone gives 5 pixels on rows 1..5.
    drawRectangle(image.canvas(), {3, 1, 4, 6}, pen(1), brush(2)); // one column wide
    EXPECT_EQ(image.count(1), 5);
    EXPECT_EQ(image.count(2), 0);
    // left == right gives an empty box, and the wide pen adds nothing.
    drawRectangle(image.canvas(), {5, 1, 5, 6}, pen(3, 4), brush(2)); // empty
    // top == bottom gives an empty ellipse box, which also draws nothing.
    drawEllipse(image.canvas(), {5, 1, 7, 1}, pen(3, 4), brush(2));
    EXPECT_EQ(image.count(3), 0);
}

// ---------------------------------------------------------------------------------
// Ellipses

TEST(RasterEllipse, ThreeByThreeBoxIsAFullDot) {
    Image image(5, 5);
    // A 3x3 box gives an outline ring of 8 pixels around a single brush pixel.
    drawEllipse(image.canvas(), {1, 1, 4, 4}, pen(1), brush(2));
    EXPECT_EQ(image.grid(), (Grid{".....", ".111.", ".121.", ".111.", "....."}));
}

TEST(RasterEllipse, OutlineIsThinTouchesTheBoxAndIsSymmetric) {
    // Mixes wide, tall, square, odd and even boxes, including one that fills the whole view.
    for (const Rect32 box : {Rect32{1, 1, 19, 11}, Rect32{2, 3, 17, 16}, Rect32{0, 0, 20, 20},
                             Rect32{4, 1, 7, 18}, Rect32{3, 3, 9, 9}}) {
        SCOPED_TRACE(::testing::Message() << "box " << box);
        Image image(20, 20);
        drawEllipse(image.canvas(), box, pen(1), brush(2));
        const Grid g = image.grid();
        int minX = 99, maxX = -1, minY = 99, maxY = -1;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                if (image.at(x, y) == 0) {
                    continue;
                }
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
                // Mirror symmetry about both axes of the box.
                const int mx = box.left + box.right - 1 - x;
                const int my = box.top + box.bottom - 1 - y;
                EXPECT_EQ(image.at(mx, y), image.at(x, y)) << x << "," << y;
                EXPECT_EQ(image.at(x, my), image.at(x, y)) << x << "," << y;
            }
        }
        // The outline touches all four sides of the box's inclusive pixel range.
        EXPECT_EQ(minX, box.left);
        EXPECT_EQ(maxX, box.right - 1);
        EXPECT_EQ(minY, box.top);
        EXPECT_EQ(maxY, box.bottom - 1);
        // Every brush pixel is enclosed: its four neighbours are never background.
        for (int y = 1; y < 19; ++y) {
            for (int x = 1; x < 19; ++x) {
                if (image.at(x, y) == 2) {
                    EXPECT_NE(image.at(x - 1, y), 0);
                    EXPECT_NE(image.at(x + 1, y), 0);
                    EXPECT_NE(image.at(x, y - 1), 0);
                    EXPECT_NE(image.at(x, y + 1), 0);
                }
            }
        }
    }
}

TEST(RasterEllipse, CircleHasTheExpectedRows) {
    Image image(10, 10);
    // A 10x10 box with a thin outline and no fill.
    drawEllipse(image.canvas(), {0, 0, 10, 10}, pen(1), kNullBrush);
    // clang-format off
    EXPECT_EQ(image.grid(), (Grid{"...1111...",
                                  ".11....11.",
                                  ".1......1.",
                                  "1........1",
                                  "1........1",
                                  "1........1",
                                  "1........1",
                                  ".1......1.",
                                  ".11....11.",
                                  "...1111..."}));
    // clang-format on
}

TEST(RasterEllipse, NullPenFillsTheOnePixelSmallerFigureWidePenGrowsOutwards) {
    Image filled(12, 12);
    // Without a pen the fill still starts at column and row 1, but it stops at 9 rather than 10,
    // one pixel short on the right and bottom as with rectangles.
    drawEllipse(filled.canvas(), {1, 1, 11, 11}, kNullPen, brush(2));
    int maxX = -1, maxY = -1;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            if (filled.at(x, y)) {
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
        }
    }
    EXPECT_EQ(maxX, 9);
    EXPECT_EQ(maxY, 9);
    EXPECT_EQ(filled.at(1, 5), 2);

    Image wide(16, 16);
    // Width 4 on a box whose thin outline would run on columns 3 and 12.
    drawEllipse(wide.canvas(), {3, 3, 13, 13}, pen(1, 4), brush(2));
    EXPECT_EQ(wide.at(1, 7), 1); // grown by 2 on the left
    EXPECT_EQ(wide.at(0, 7), 0);
    EXPECT_EQ(wide.at(14, 7), 1); // and on the right (box right 13 excluded, +2)
    EXPECT_EQ(wide.at(15, 7), 0);
    EXPECT_EQ(wide.at(7, 7), 2);
}

// ---------------------------------------------------------------------------------
// Polygons

TEST(RasterPolygon, SquareFillsTopLeftInclusiveAndThePenAddsTheFarEdges) {
    const Point32 square[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
    Image fill(7, 7);
    // The vertices span 1..5 and only top-left edges are inclusive, so columns and rows 1..4 give
    // 16 pixels.
    drawPolygon(fill.canvas(), square, kNullPen, brush(2));
    EXPECT_EQ(fill.count(2), 16);
    EXPECT_EQ(fill.at(1, 1), 2);
    EXPECT_EQ(fill.at(4, 4), 2);
    EXPECT_EQ(fill.at(5, 5), 0);

    Image outlined(7, 7);
    // The pen outlines the closed polygon, including the edges on column and row 5. That gives 25
    // pixels in all: 16 outline and 9 brush.
    drawPolygon(outlined.canvas(), square, pen(1), brush(2));
    // clang-format off
    EXPECT_EQ(outlined.grid(), (Grid{".......",
                                     ".11111.",
                                     ".12221.",
                                     ".12221.",
                                     ".12221.",
                                     ".11111.",
                                     "......."}));
    // clang-format on
    EXPECT_EQ(outlined.count(1), 16);
    EXPECT_EQ(outlined.count(2), 9);
}

TEST(RasterPolygon, SelfIntersectingStarHasAHoleByTheEvenOddRule) {
    Image image(21, 21);
    // Vertices are visited in pentagram order, so the edges cross; under the even-odd rule the
    // inner pentagon is crossed twice and stays empty.
    const Point32 star[] = {{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}};
    drawPolygon(image.canvas(), star, kNullPen, brush(3));
    EXPECT_EQ(image.at(10, 11), 0); // centre of the inner pentagon
    EXPECT_EQ(image.at(10, 3), 3);  // top point
    EXPECT_EQ(image.at(2, 7), 3);   // left arm
    EXPECT_EQ(image.at(17, 7), 3);  // right arm
    EXPECT_EQ(image.at(5, 18), 3);  // bottom-left point
    EXPECT_EQ(image.at(15, 18), 3); // bottom-right point
    // The five triangles of the points are filled, the pentagon between them is not.
    EXPECT_EQ(image.at(8, 9), 0);
    EXPECT_EQ(image.at(12, 12), 0);
    EXPECT_EQ(image.at(10, 6), 3);
}

TEST(RasterPolygon, AdjacentPolygonsShareEdgesWithoutOverlapOrGap) {
    Image image(12, 12);
    const Point32 left[] = {{1, 1}, {6, 1}, {4, 10}, {1, 10}};
    const Point32 right[] = {{6, 1}, {11, 1}, {11, 10}, {4, 10}};
    // The two quadrilaterals share the slanted edge from (6, 1) to (4, 10).
    fillPolygon(image.canvas(), left, 1);
    fillPolygon(image.canvas(), right, 2);
    Image both(12, 12);
    const Point32 whole[] = {{1, 1}, {11, 1}, {11, 10}, {1, 10}};
    fillPolygon(both.canvas(), whole, 1);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            EXPECT_EQ(image.at(x, y) != 0, both.at(x, y) != 0) << x << "," << y;
        }
    }
    // The whole quadrilateral fills columns 1..10 and rows 1..9, so 10 x 9 = 90 pixels.
    EXPECT_EQ(image.count(1) + image.count(2), 90);
}

TEST(RasterPolygon, FewPointsDrawAsPolylines) {
    Image two(8, 8);
    const Point32 line[] = {{1, 1}, {6, 1}};
    // Two points draw a thin line of 5 pixels, the end excluded, and no fill.
    drawPolygon(two.canvas(), line, pen(1), brush(2));
    EXPECT_EQ(two.count(1), 5);
    EXPECT_EQ(two.count(2), 0);
    Image one(8, 8);
    // A single point draws nothing.
    drawPolygon(one.canvas(), std::span(line, 1), pen(1), brush(2));
    EXPECT_EQ(one.count(1), 0);
}

// ---------------------------------------------------------------------------------
// Clipping, views and safety

using Draw = void (*)(const Canvas&);

// A named drawing routine. The lambdas in kFigures capture nothing, so they convert to this
// function pointer type.
struct Figure {
    const char* name;
    Draw draw;
};

// Every figure extends past at least one edge of the 20x20 and 19x20 images, so clipping and edge
// handling are exercised.
const Figure kFigures[] = {
    {"thin line",
     [](const Canvas& c) {
         drawLine(c, {-7, 3}, {30, 17}, pen(1));
     }},
    {"steep line",
     [](const Canvas& c) {
         drawLine(c, {12, -9}, {5, 40}, pen(1));
     }},
    {"wide line",
     [](const Canvas& c) {
         drawLine(c, {-3, -2}, {25, 22}, pen(1, 5));
     }},
    {"even wide line",
     [](const Canvas& c) {
         drawLine(c, {20, -4}, {-2, 15}, pen(1, 4));
     }},
    {"rectangle",
     [](const Canvas& c) {
         drawRectangle(c, {-3, 2, 14, 25}, pen(1, 3), brush(2));
     }},
    {"ellipse",
     [](const Canvas& c) {
         drawEllipse(c, {-5, -4, 25, 16}, pen(1), brush(2));
     }},
    {"wide ellipse",
     [](const Canvas& c) {
         drawEllipse(c, {2, -6, 18, 21}, pen(1, 6), brush(2));
     }},
    {"star",
     [](const Canvas& c) {
         const Point32 star[] = {{10, -5}, {18, 24}, {-4, 6}, {24, 6}, {1, 24}};
         drawPolygon(c, star, pen(1, 2), brush(3));
     }},
};

TEST(RasterClip, ClippedDrawingEqualsTheUnclippedDrawingCroppedAtEveryEdge) {
    // The clips include the full view, each edge trimmed in turn, a single pixel, a rectangle
    // larger than the view and a reversed rectangle. For the reversed one, no x satisfies x >= 12
    // and x < 4, so nothing may be drawn.
    const Rect32 clips[] = {{0, 0, 20, 20}, {5, 0, 20, 20},     {0, 6, 20, 20},
                            {0, 0, 13, 20}, {0, 0, 20, 9},      {4, 5, 15, 16},
                            {7, 7, 8, 8},   {-50, -50, 99, 99}, {12, 3, 4, 9}};
    for (const Figure& figure : kFigures) {
        Image full(20, 20);
        figure.draw(full.canvas());
        for (const Rect32& clip : clips) {
            SCOPED_TRACE(::testing::Message() << figure.name << " clip " << clip);
            Image clipped(20, 20);
            // Draws the same figure through a canvas clipped to clip, then compares it with the
            // unclipped drawing cropped to clip.
            figure.draw(Canvas(clipped.view(), clip));
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 20; ++x) {
                    const bool inside =
                        x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                    EXPECT_EQ(clipped.at(x, y), inside ? full.at(x, y) : 0) << x << "," << y;
                }
            }
            EXPECT_TRUE(clipped.guardIntact());
        }
    }
}

TEST(RasterView, BottomUpAndTopDownViewsShowTheSamePicture) {
    for (const Figure& figure : kFigures) {
        SCOPED_TRACE(figure.name);
        // An odd width of 19 keeps row padding in play for the bottom-up image's guard check.
        Image top(19, 20, RowOrder::TopDown), bottom(19, 20, RowOrder::BottomUp);
        figure.draw(top.canvas());
        figure.draw(bottom.canvas());
        EXPECT_EQ(top.grid(), bottom.grid());
        // Stored order really differs: the bottom-up image stores the bottom row first.
        for (int y = 0; y < 20; ++y) {
            // storedRow maps screen rows through each image's own order, so equal rows confirm
            // that bottom-up memory holds screen row y at stored row height - 1 - y.
            EXPECT_EQ(std::string(reinterpret_cast<char*>(top.storedRow(y)), 19),
                      std::string(reinterpret_cast<char*>(bottom.storedRow(y)), 19));
        }
        EXPECT_TRUE(bottom.guardIntact());
    }
    // Memory for a 5x3 image with no guard; the view is expected to use a stride of 8.
    std::vector<std::uint8_t> memory(std::size_t(dibStride(5)) * 3, 0);
    const PixelView view = bottomUpView(memory.data(), 5, 3);
    EXPECT_EQ(view.stride, 8);
    Canvas(view).plot(1, 0, 9); // top row on screen = last stored row
    // Screen row 0 of a bottom-up view is stored row 2, at offset 2 * 8 + 1 = 17.
    EXPECT_EQ(memory[2 * 8 + 1], 9);
}

TEST(RasterSafety, ExtremeCoordinatesNeverWriteOutsideTheView) {
    constexpr std::int32_t kMin = INT_MIN, kMax = INT_MAX;
    const Point32 points[] = {
        {kMin, kMin}, {kMax, kMax}, {kMin, kMax},  {kMax, kMin},         {0, 0}, {5, 5}, {-1, 3},
        {kMax, 4},    {3, kMin},    {kMin + 1, 7}, {1 << 30, -(1 << 30)}};
    // Includes width 0, a negative width and INT_MAX alongside normal widths.
    const int widths[] = {0, 1, 2, 7, 40000, INT_MAX, -5};
    Image image(16, 12);
    image.view(); // the guard check below covers every call
    for (const Point32 a : points) {
        for (const Point32 b : points) {
            for (int width : widths) {
                drawLine(image.canvas(), a, b, pen(1, width));
                drawRectangle(image.canvas(), {a.x, a.y, b.x, b.y}, pen(2, width), brush(3));
                drawEllipse(image.canvas(), {a.x, a.y, b.x, b.y}, pen(4, width), brush(5));
            }
            // Mixes the extreme corners with the inner point (7, 7) so the polygon's edges cross
            // the view.
            const Point32 polygon[] = {a, b, {7, 7}, {b.x, a.y}};
            drawPolygon(image.canvas(), polygon, pen(6, 3), brush(7));
            fillRect(image.canvas(), {a.x, a.y, b.x, b.y}, 8);
        }
    }
    // One check covers every call above, since the guard bytes were set once at construction.
    EXPECT_TRUE(image.guardIntact());
    // The huge figures did reach the view.
    EXPECT_GT(16 * 12 - image.count(0), 0);
}

TEST(RasterSafety, HugeEllipseThroughTheViewStillDrawsItsOutline) {
    Image image(16, 12);
    // A circle of radius about 2^30 whose left edge runs through column 3.
    const std::int32_t r = (1 << 30) - 8;
    drawEllipse(image.canvas(), {3, 6 - r, 3 + 2 * r, 6 + r}, pen(1), kNullBrush);
    EXPECT_EQ(image.at(3, 6), 1);
    EXPECT_EQ(image.at(2, 6), 0);
    // Over these few rows the curve stays close to column 3, so column 8 is well inside the circle
    // and unfilled.
    EXPECT_EQ(image.at(8, 6), 0);
    EXPECT_TRUE(image.guardIntact());
}

// ---------------------------------------------------------------------------------
// Regions and colours

TEST(RasterRegion, PolygonRegionClipsEveryCall) {
    const Point32 triangle[] = {{0, 0}, {16, 0}, {0, 16}};
    // The tests expect the region to hold pixels with x + y below 16: (14, 1) is in, while (15, 1)
    // and (8, 8) are out.
    const SpanRegion region = SpanRegion::fromPolygon(triangle, {0, 0, 16, 16});
    EXPECT_TRUE(region.contains(0, 0));
    EXPECT_TRUE(region.contains(14, 1));
    EXPECT_FALSE(region.contains(15, 1));
    EXPECT_FALSE(region.contains(8, 8));
    EXPECT_EQ(region.bounds(), (Rect32{0, 0, 16, 16}));

    Image image(16, 16);
    Canvas canvas = image.canvas();
    // The canvas keeps a pointer to region, which is declared first and so outlives every draw
    // below.
    canvas.setRegion(&region);
    fillRect(canvas, {0, 0, 16, 16}, 4);
    // The width-3 line covers rows 14..16; only pixels that are also in the region may change.
    drawLine(canvas, {0, 15}, {15, 15}, pen(5, 3));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Painted pixels must match the region exactly, so neither fillRect nor the wide line
            // wrote outside it.
            EXPECT_EQ(image.at(x, y) != 0, region.contains(x, y)) << x << "," << y;
        }
    }
    // Two points make no polygon, so the region is empty.
    EXPECT_TRUE(SpanRegion::fromPolygon(std::span(triangle, 2), {0, 0, 16, 16}).empty());
    EXPECT_EQ(SpanRegion::fromRect({2, 3, 5, 9}).bounds(), (Rect32{2, 3, 5, 9}));
    // Unlike drawRectangle, fromRect does not swap reversed corners; {5, 3, 2, 9} yields an empty
    // region.
    EXPECT_TRUE(SpanRegion::fromRect({5, 3, 2, 9}).empty());
}

TEST(RasterColour, PenAndBrushColoursResolveThroughThePlayingPalette) {
    const Palette& palette = builtinPalette(0);
    // In builtin palette 0, pure red resolves to index 249 and near-white (254, 254, 254) to index
    // 255.
    EXPECT_EQ(resolveColour(colorref::rgb(255, 0, 0), palette), std::optional<std::uint8_t>(249));
    EXPECT_EQ(resolveColour(colorref::rgb(0, 0, 0), palette), std::optional<std::uint8_t>(0));
    EXPECT_EQ(resolveColour(colorref::rgb(254, 254, 254), palette),
              std::optional<std::uint8_t>(255));
    EXPECT_EQ(resolveColour(0x01000000 + 37, palette), std::optional<std::uint8_t>(37));
    EXPECT_EQ(resolveColour(0x02000005, palette), std::optional<std::uint8_t>(5));
    EXPECT_EQ(resolveColour(0x01000000, palette), std::nullopt);
    EXPECT_EQ(resolveColour(0xFF000000, palette), std::nullopt);
    // Ties go to the lowest index.
    Palette flat{};
    // Palette{} value-initialises all entries alike, so every index ties and the lowest, 0, is
    // returned.
    EXPECT_EQ(nearestPaletteIndex(flat, 10, 10, 10), 0);
}

} // namespace
} // namespace raster
} // namespace engine
