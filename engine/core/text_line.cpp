// Drawing one line of text: each glyph placed along the escapement and written as
// spans of the one colour, then the underline and strike-out bars.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "font_internal.h"

namespace engine::text {
namespace {

std::int64_t roundToPixel(double v) {
    return std::int64_t(std::floor(v + 0.5));
}

} // namespace

Rotation rotationOf(std::int32_t escapement) {
    switch (escapement) {
    case 0: return {1, 0};
    case 900: return {0, 1};
    case 1800: return {-1, 0};
    case 2700: return {0, -1};
    default: break;
    }
    const double radians = escapement * std::numbers::pi / 1800.0;
    return {std::cos(radians), std::sin(radians)};
}

std::int32_t normalisedEscapement(std::int64_t escapement) {
    const std::int64_t e = escapement % 3600;
    return std::int32_t(e < 0 ? e + 3600 : e);
}

void Font::drawLine(const raster::Canvas& canvas, Point32 origin, std::int32_t escapement,
                    std::string_view line, std::uint8_t colour) const {
    if (!m_impl || line.empty()) {
        return;
    }
    const FontImpl& font = *m_impl;
    const std::int32_t e = normalisedEscapement(escapement);
    const Rotation r = rotationOf(e);
    const std::int32_t ascent = font.metrics.ascent;
    // Baseline origin: the reference point moved down the text's "down" direction.
    const double baseX = origin.x + ascent * r.sine;
    const double baseY = origin.y + ascent * r.cosine;
    const Rect32& clip = canvas.clip();
    std::int64_t pen = 0;
    {
        std::lock_guard guard(fontLock());
        for (char c : line) {
            const std::uint8_t byte = std::uint8_t(c);
            const std::int32_t advance = font.advance(byte);
            std::int64_t gx, gy; // the glyph's origin on the baseline
            if (e == 0) {
                gx = std::int64_t(origin.x) + pen;
                gy = std::int64_t(origin.y) + ascent;
            } else {
                gx = roundToPixel(baseX + double(pen) * r.cosine);
                gy = roundToPixel(baseY - double(pen) * r.sine);
            }
            // A glyph lies well within this distance of its origin in any direction;
            // glyphs farther from the clip are not rendered at all (a large text
            // mostly outside the window costs no glyph images).
            const std::int64_t reach =
                3 * std::int64_t(std::max(font.metrics.pixelsPerEm, font.pixelsPerEmX)) + advance +
                2 * std::int64_t(font.emboldenPixels) + 8;
            if (gx + reach <= clip.left || gx - reach >= clip.right || gy + reach <= clip.top ||
                gy - reach >= clip.bottom) {
                pen += advance;
                continue;
            }
            const Glyph& g = font.glyph(byte, e);
            if (!g.bits.empty()) {
                const std::int64_t left = gx + g.left;
                const std::int64_t top = gy - g.top;
                if (left < clip.right && left + g.width > clip.left && top < clip.bottom &&
                    top + g.rows > clip.top) {
                    for (std::int32_t row = 0; row < g.rows; ++row) {
                        const std::uint8_t* bits = g.bits.data() + std::size_t(row) * g.pitch;
                        std::int32_t x = 0;
                        while (x < g.width) {
                            while (x < g.width && !(bits[x >> 3] & (0x80 >> (x & 7)))) {
                                ++x;
                            }
                            const std::int32_t runStart = x;
                            while (x < g.width && (bits[x >> 3] & (0x80 >> (x & 7)))) {
                                ++x;
                            }
                            if (x > runStart) {
                                canvas.fillSpan(top + row, left + runStart, left + x, colour);
                            }
                        }
                    }
                }
            }
            pen += advance;
        }
    }
    // Underline and strike-out: bars along the baseline over the advance width.
    auto bar = [&](std::int32_t firstRow, std::int32_t rows) {
        // Corners in the text's own frame (x along the advance, y down from the
        // baseline), turned by the escapement about the baseline origin.
        const double xs[4] = {0, double(pen), double(pen), 0};
        const double ys[4] = {double(firstRow), double(firstRow), double(firstRow + rows),
                              double(firstRow + rows)};
        if (e == 0) {
            const std::int64_t top = std::int64_t(origin.y) + ascent + firstRow;
            const Rect32 rect{
                origin.x, std::int32_t(std::clamp<std::int64_t>(top, INT32_MIN, INT32_MAX)),
                std::int32_t(std::min<std::int64_t>(origin.x + pen, INT32_MAX)),
                std::int32_t(std::clamp<std::int64_t>(top + rows, INT32_MIN, INT32_MAX))};
            raster::fillRect(canvas, rect, colour);
            return;
        }
        std::array<Point32, 4> corners{};
        for (int i = 0; i < 4; ++i) {
            const double x = baseX + xs[i] * r.cosine + ys[i] * r.sine;
            const double y = baseY - xs[i] * r.sine + ys[i] * r.cosine;
            corners[std::size_t(i)] = {
                std::int32_t(std::clamp<std::int64_t>(roundToPixel(x), INT32_MIN, INT32_MAX)),
                std::int32_t(std::clamp<std::int64_t>(roundToPixel(y), INT32_MIN, INT32_MAX))};
        }
        raster::fillPolygon(canvas, corners, colour);
    };
    if (font.request.underline) {
        bar(font.underlineOffset, font.underlineRows);
    }
    if (font.request.strikeOut) {
        bar(-font.strikeoutOffset, font.strikeoutRows);
    }
}

} // namespace engine::text
