#pragma once

// Scanline rasteriser for the 8-bit frame buffer: lines with a pen width, rectangles,
// ellipses, even-odd filled polygons and polylines, all clipped to a rectangle (and
// optionally to a span region). Every pixel written is one palette index; nothing is
// blended. Coordinates are window pixels and may be any 32-bit value: everything
// outside the clip is discarded exactly (no wrap-around, no write outside the view).
//
// Pixel model
// -----------
// A pixel (x, y) is the unit square [x, x + 1) x [y, y + 1); y grows downwards.
//
//   * Polygon interiors sample the point (x, y) itself (the pixel's top-left corner)
//     with the usual top-left rule: an edge counts for the rows ymin <= y < ymax, and
//     a pixel belongs to a span when crossing(left) <= x < crossing(right). So the
//     polygon (0,0) (4,0) (4,4) (0,4) fills x 0..3, y 0..3 exactly, and polygons that
//     share an edge never overlap. Inside/outside by the even-odd (alternate) rule:
//     the inner pentagon of a self-intersecting five-pointed star stays empty.
//   * A pen of width 0 or 1 draws a thin (cosmetic) line: one pixel per step of the
//     major axis, the first point drawn and the last point NOT drawn, so that a
//     polyline draws every joint once. A line to its own start draws nothing.
//     The minor coordinate at step k is start + k * dMinor / dMajor rounded to the
//     nearest pixel, an exact half toward the smaller coordinate (the upper pixel
//     for a shallow line, the left one for a steep line), so a line and its reverse
//     cover the same pixels apart from their end points.
//   * A pen of width w >= 2 is round: it covers every pixel whose sample point lies
//     closer than w / 2 to the segment (round caps and round joins). The sample point
//     is the pixel's corner (x, y) for odd w and its centre (x + 0.5, y + 0.5) for even
//     w, so a horizontal line of width w covers exactly w rows (odd w centred on the
//     line, even w one row more above than below). Caps reach w / 2 past both ends,
//     so wide lines include their end points. A zero-length wide line is a round dot.
//   * Rectangles and ellipses take a bounding box (left, top, right, bottom) whose
//     right and bottom edges are excluded: with a pen of width 0 or 1 the figure's
//     outline runs along columns left and right - 1 and rows top and bottom - 1.
//     A box given with right < left or bottom < top is normalised first; an empty
//     box (left = right or top = bottom) draws nothing.
//       - Pen width 0 / 1: the outline is the one-pixel boundary of the figure;
//         the brush fills what lies inside the outline.
//       - Pen width w >= 2: the pen is centred on that outline. A rectangle is the
//         closed polygon through (left, top) (right - 1, top) (right - 1, bottom - 1)
//         (left, bottom - 1), stroked as wide lines (so its outer corners are round
//         for wide pens); an ellipse's pen covers the band between the ellipse of
//         the box grown by w / 2 and that of the box shrunk by w - w / 2.
//         The brush fills what lies inside the pen.
//       - Null pen: the brush alone fills a figure one pixel smaller in width and
//         height (the box (left, top, right - 1, bottom - 1)), the classic rule for
//         filled shapes drawn without an outline.
//       - Null brush: the outline only. Null pen and null brush: nothing.
//     The ellipse covers the pixels whose centres lie inside the ellipse inscribed in
//     the box (inclusive), so it is symmetric about both axes of the box and a 3 x 3
//     box gives a full 3 x 3 dot.
//   * Polygons are filled by the brush first (even-odd, as above) and then outlined by
//     the pen as a closed polyline through the vertices, so with a pen of width 1 the
//     polygon (0,0) (4,0) (4,4) (0,4) covers 5 x 5 pixels.
//
// Views
// -----
// A PixelView describes memory the caller owns; rows may be stored bottom-up (the
// frame buffer and the pictures of the model: first stored row = bottom row, stride
// = width rounded up to a multiple of 4) or top-down. Drawing always uses y = 0 for
// the top row on screen.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "color_ref.h"
#include "geometry.h"
#include "palette.h"

namespace engine::raster {

enum class RowOrder : std::uint8_t {
    BottomUp, // first stored row is the bottom row on screen (device-independent bitmaps)
    TopDown,  // first stored row is the top row on screen
};

// Row stride of an 8-bit device-independent bitmap: width rounded up to 4 bytes.
constexpr std::int32_t dibStride(std::int32_t width) {
    return (width + 3) & ~3;
}

// Memory to draw into; not owned. Valid when pixels is set, width and height are
// positive and stride >= width.
struct PixelView {
    std::uint8_t* pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::ptrdiff_t stride = 0; // bytes from one stored row to the next
    RowOrder order = RowOrder::BottomUp;

    bool valid() const { return pixels && width > 0 && height > 0 && stride >= width; }

    // The pixels of screen row y (0 = top), 0 <= y < height.
    std::uint8_t* row(std::int32_t y) const {
        const std::ptrdiff_t stored = order == RowOrder::TopDown ? y : height - 1 - y;
        return pixels + stored * stride;
    }
    std::uint8_t at(std::int32_t x, std::int32_t y) const { return row(y)[x]; }
};

// A bottom-up view with the bitmap stride (as the frame buffer and BITM pixels).
inline PixelView bottomUpView(std::uint8_t* pixels, std::int32_t width, std::int32_t height) {
    return PixelView{pixels, width, height, dibStride(width), RowOrder::BottomUp};
}
inline PixelView topDownView(std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                             std::ptrdiff_t stride) {
    return PixelView{pixels, width, height, stride, RowOrder::TopDown};
}

// A set of pixels stored as sorted, disjoint spans per row; used as an extra clip
// (for example the polygon of a rotated text outline). Rows outside [top, bottom)
// are empty.
class SpanRegion {
public:
    struct Span {
        std::int32_t left;  // first pixel
        std::int32_t right; // one past the last pixel
    };

    SpanRegion() = default;

    // The pixels a polygon fill with the even-odd rule covers (see the pixel model),
    // restricted to `bounds` (right/bottom excluded). Fewer than 3 points: empty.
    static SpanRegion fromPolygon(std::span<const Point32> points, const Rect32& bounds);
    static SpanRegion fromRect(const Rect32& rect);

    bool empty() const { return m_spanCount == 0; }
    std::int32_t top() const { return m_top; }
    std::int32_t bottom() const { return m_top + std::int32_t(m_rowStart.size()) - 1; }
    // Spans of row y, left to right (empty outside the region's rows).
    std::span<const Span> row(std::int32_t y) const;
    bool contains(std::int32_t x, std::int32_t y) const;
    // Smallest rectangle holding every pixel (all zero when empty).
    Rect32 bounds() const;

private:
    std::int32_t m_top = 0;
    std::vector<std::uint32_t> m_rowStart; // rows + 1 offsets into m_spans
    std::vector<Span> m_spans;
    std::size_t m_spanCount = 0;
};

// Where drawing goes: a view, a clip rectangle (always inside the view) and an
// optional region (not owned; must outlive the canvas's use).
class Canvas {
public:
    explicit Canvas(const PixelView& view);
    Canvas(const PixelView& view, const Rect32& clip);

    const PixelView& view() const { return m_view; }
    // The clip rectangle, right/bottom excluded, intersected with the view.
    const Rect32& clip() const { return m_clip; }
    void setClip(const Rect32& clip);
    void setRegion(const SpanRegion* region) { m_region = region; }
    const SpanRegion* region() const { return m_region; }

    // Writes colour to pixels x0 <= x < x1 of row y that lie inside the clip.
    void fillSpan(std::int64_t y, std::int64_t x0, std::int64_t x1, std::uint8_t colour) const;
    void plot(std::int64_t x, std::int64_t y, std::uint8_t colour) const;

private:
    PixelView m_view;
    Rect32 m_clip{};
    const SpanRegion* m_region = nullptr;
};

// A solid pen: no colour = the null pen. Width <= 1 draws thin lines.
struct Pen {
    std::optional<std::uint8_t> colour;
    std::int32_t width = 0;
};
// A solid brush: no colour = the null brush.
struct Brush {
    std::optional<std::uint8_t> colour;
};

// The palette entry nearest to an RGB colour (squared distance over red, green and
// blue; the lowest index wins a tie), as a palette-relative colour is realised.
std::uint8_t nearestPaletteIndex(const Palette& palette, std::uint8_t red, std::uint8_t green,
                                 std::uint8_t blue);

// The palette index a pen or brush of this colour draws with in the playing palette:
// RGB -> nearest entry; 0x01000000 + n (n != 0) -> entry n (low byte);
// none (0x01000000 and above with zero low 24 bits) -> no colour (null pen/brush).
std::optional<std::uint8_t> resolveColour(ColorRef colour, const Palette& playingPalette);

// Fills rect (right/bottom excluded) with colour.
void fillRect(const Canvas& canvas, const Rect32& rect, std::uint8_t colour);

// Line from `from` to `to` with the pen (see the pixel model). Null pen: nothing.
void drawLine(const Canvas& canvas, Point32 from, Point32 to, const Pen& pen);

// Open polyline through the points. One point: nothing for a thin pen, a dot for a
// wide one.
void drawPolyline(const Canvas& canvas, std::span<const Point32> points, const Pen& pen);

// Even-odd fill of the polygon with the brush, then its closed outline with the pen.
// Fewer than 3 points: drawn as drawPolyline (two points: one line; no fill).
void drawPolygon(const Canvas& canvas, std::span<const Point32> points, const Pen& pen,
                 const Brush& brush);

// Even-odd fill only (no outline).
void fillPolygon(const Canvas& canvas, std::span<const Point32> points, std::uint8_t colour);

// Rectangle and ellipse in the box (left, top, right, bottom), right/bottom excluded.
void drawRectangle(const Canvas& canvas, const Rect32& box, const Pen& pen, const Brush& brush);
void drawEllipse(const Canvas& canvas, const Rect32& box, const Pen& pen, const Brush& brush);

} // namespace engine::raster
