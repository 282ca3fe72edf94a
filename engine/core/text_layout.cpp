// Text objects: the lines of a text laid out in its box (alignment, origin, angle and
// scale), its outline and bounds, and drawing it clipped to that outline.

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

#include "engine_object.h"
#include "fixed_trig.h"
#include "font_internal.h"
#include "object_instance.h"

namespace engine::text {

namespace {

// The engine's point transform: scale by s percent (rounding half away from zero),
// then rotate by a model angle (tenths of a degree, clockwise on screen); divisions
// truncate toward zero. Line origins may pass 32 bits before they are turned.
Point32 transformPoint(std::int64_t x, std::int64_t y, std::int32_t angle, std::int32_t scale) {
    return transformPointClamped(x, y, angleToSteps(angle), scale);
}

std::int32_t addClamped(std::int64_t a, std::int64_t b) {
    return std::int32_t(std::clamp<std::int64_t>(a + b, INT32_MIN, INT32_MAX));
}

std::int32_t scaledLength(std::int64_t v, std::int64_t scale) {
    return std::int32_t(std::clamp<std::int64_t>((v * scale + 50) / 100, INT32_MIN, INT32_MAX));
}

} // namespace

TextLayout layoutText(const TextBlock& block, const TextPlacement& placement) {
    TextLayout layout;
    const std::int64_t scale = placement.scale;
    FontRequest request = block.font;
    std::int64_t height = std::int64_t(block.font.height) * scale / 100;
    request.height =
        std::int32_t(std::clamp<std::int64_t>(height == 0 ? 1 : height, INT32_MIN + 1, INT32_MAX));
    layout.font = Font(request);
    layout.escapement = normalisedEscapement(3600 - std::int64_t(placement.angle));

    const bool hasBox = block.boxWidth >= 0;
    const std::int32_t boxWidth = hasBox ? scaledLength(block.boxWidth, scale) : 0;
    const std::int32_t boxHeight = hasBox ? scaledLength(block.boxHeight, scale) : 0;
    const bool wordWrap = (block.alignment & 8) != 0 && block.boxWidth > 0;
    const std::vector<std::string> lines =
        breakTextLines(block.text, wordWrap, boxWidth, layout.font);

    const std::int64_t lineHeight = layout.font.metrics().height;
    std::int64_t sum = 0;
    std::int64_t widest = 0;
    for (const std::string& text : lines) {
        TextLine line;
        line.text = text;
        line.width = layout.font.measure(text);
        std::int64_t x = -std::int64_t(block.originX);
        const std::int64_t y = (scale != 0 ? sum * 100 / scale : 0) - block.originY;
        if (hasBox && scale != 0) {
            const std::int64_t shift = (std::int64_t(boxWidth) - line.width) * 100 / scale;
            if (block.alignment & 2) {
                x += shift;
            } else if (block.alignment & 4) {
                x += shift / 2;
            }
        }
        const Point32 offset = transformPoint(x, y, placement.angle, placement.scale);
        line.origin = {addClamped(placement.anchor.x, offset.x),
                       addClamped(placement.anchor.y, offset.y)};
        widest = std::max<std::int64_t>(widest, line.width);
        sum += lineHeight;
        layout.lines.push_back(std::move(line));
    }
    layout.width = hasBox ? boxWidth : std::int32_t(std::min<std::int64_t>(widest, INT32_MAX));
    layout.height = hasBox ? boxHeight : std::int32_t(std::min<std::int64_t>(sum, INT32_MAX));

    const Point32 origin =
        transformPoint(-std::int64_t(block.originX), -std::int64_t(block.originY), placement.angle,
                       placement.scale);
    const std::int64_t baseX = std::int64_t(placement.anchor.x) + origin.x;
    const std::int64_t baseY = std::int64_t(placement.anchor.y) + origin.y;
    const std::int64_t w = layout.width, h = layout.height;
    const std::array<std::pair<std::int64_t, std::int64_t>, 4> corners = {
        std::pair{std::int64_t(-2), std::int64_t(-2)}, std::pair{w + 2, std::int64_t(-2)},
        std::pair{w + 2, h + 2}, std::pair{std::int64_t(-2), h + 2}};
    for (std::size_t i = 0; i < 4; ++i) {
        const Point32 turned =
            transformPoint(corners[i].first, corners[i].second, placement.angle, 100);
        layout.outline[i] = {addClamped(baseX, turned.x), addClamped(baseY, turned.y)};
    }
    Rect32 bounds{layout.outline[0].x, layout.outline[0].y, layout.outline[0].x,
                  layout.outline[0].y};
    for (const Point32& p : layout.outline) {
        bounds.left = std::min(bounds.left, p.x);
        bounds.top = std::min(bounds.top, p.y);
        bounds.right = std::max(bounds.right, p.x);
        bounds.bottom = std::max(bounds.bottom, p.y);
    }
    layout.bounds = bounds;
    return layout;
}

void drawText(const raster::Canvas& canvas, const TextLayout& layout,
              std::span<const Point32, 4> clipOutline, std::uint8_t colour) {
    if (layout.lines.empty() || !layout.font.valid()) {
        return;
    }
    const raster::SpanRegion region = raster::SpanRegion::fromPolygon(clipOutline, canvas.clip());
    if (region.empty()) {
        return;
    }
    raster::Canvas clipped = canvas;
    clipped.setClip(region.bounds());
    clipped.setRegion(&region);
    for (const TextLine& line : layout.lines) {
        layout.font.drawLine(clipped, line.origin, layout.escapement, line.text, colour);
    }
}

std::uint8_t textColourIndex(ColorRef pen, ColorRef fill, const Palette& playingPalette) {
    if (colorref::isRgb(pen)) {
        return raster::nearestPaletteIndex(playingPalette, colorref::red(pen), colorref::green(pen),
                                           colorref::blue(pen));
    }
    if (colorref::isNone(pen)) {
        return raster::nearestPaletteIndex(playingPalette, 0, 0, 0);
    }
    const PaletteEntry& entry = playingPalette[colorref::paletteIndex(fill)];
    return raster::nearestPaletteIndex(playingPalette, entry.red, entry.green, entry.blue);
}

TextBlock textBlockOf(const EngineObject& object) {
    TextBlock block;
    block.text = object.text;
    const LogicalFont& font = object.font;
    block.font.faceName = !font.faceName.empty() ? font.faceName : object.faceName;
    if (block.font.faceName.empty()) {
        block.font.faceName = "Modern";
    }
    block.font.height = font.height;
    block.font.width = font.width;
    block.font.weight = font.weight;
    block.font.italic = font.italic != 0;
    block.font.underline = font.underline != 0;
    block.font.strikeOut = font.strikeOut != 0;
    block.font.charSet = font.charSet;
    block.boxWidth = object.textBoxWidth;
    block.boxHeight = object.textBoxHeight;
    block.originX = object.textOriginX;
    block.originY = object.textOriginY;
    block.alignment = object.alignment;
    return block;
}

TextPlacement textPlacementOf(const ObjectInstance& instance) {
    return TextPlacement{{addClamped(instance.position.x, instance.pathOffset.x),
                          addClamped(instance.position.y, instance.pathOffset.y)},
                         instance.angle,
                         instance.scale};
}

TextLayout layoutTextObject(const EngineObject& object, const ObjectInstance& instance) {
    return layoutText(textBlockOf(object), textPlacementOf(instance));
}

void drawTextObject(const raster::Canvas& canvas, const EngineObject& object,
                    const ObjectInstance& instance, const Palette& playingPalette) {
    const TextLayout layout = layoutTextObject(object, instance);
    drawText(canvas, layout, instance.textOutline,
             textColourIndex(instance.penColour, instance.fillColour, playingPalette));
}

} // namespace engine::text
