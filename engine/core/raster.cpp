#include "raster.h"

#include <algorithm>

namespace engine::raster {

std::span<const SpanRegion::Span> SpanRegion::row(std::int32_t) const { return {}; }
bool SpanRegion::contains(std::int32_t, std::int32_t) const { return false; }
Rect32 SpanRegion::bounds() const { return {}; }
SpanRegion SpanRegion::fromPolygon(std::span<const Point32>, const Rect32&) { return {}; }
SpanRegion SpanRegion::fromRect(const Rect32&) { return {}; }

Canvas::Canvas(const PixelView& view) : m_view(view) { setClip({0, 0, view.width, view.height}); }
Canvas::Canvas(const PixelView& view, const Rect32& clip) : m_view(view) { setClip(clip); }
void Canvas::setClip(const Rect32& clip) {
    if (!m_view.valid()) {
        m_clip = {};
        return;
    }
    m_clip.left = std::clamp(clip.left, 0, m_view.width);
    m_clip.top = std::clamp(clip.top, 0, m_view.height);
    m_clip.right = std::clamp(clip.right, m_clip.left, m_view.width);
    m_clip.bottom = std::clamp(clip.bottom, m_clip.top, m_view.height);
}
void Canvas::fillSpan(std::int64_t, std::int64_t, std::int64_t, std::uint8_t) const {}
void Canvas::plot(std::int64_t, std::int64_t, std::uint8_t) const {}

std::uint8_t nearestPaletteIndex(const Palette&, std::uint8_t, std::uint8_t, std::uint8_t) {
    return 0;
}
std::optional<std::uint8_t> resolveColour(ColorRef, const Palette&) { return std::nullopt; }
void fillRect(const Canvas&, const Rect32&, std::uint8_t) {}
void drawLine(const Canvas&, Point32, Point32, const Pen&) {}
void drawPolyline(const Canvas&, std::span<const Point32>, const Pen&) {}
void drawPolygon(const Canvas&, std::span<const Point32>, const Pen&, const Brush&) {}
void fillPolygon(const Canvas&, std::span<const Point32>, std::uint8_t) {}
void drawRectangle(const Canvas&, const Rect32&, const Pen&, const Brush&) {}
void drawEllipse(const Canvas&, const Rect32&, const Pen&, const Brush&) {}

} // namespace engine::raster
