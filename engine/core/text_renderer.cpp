#include "text_renderer.h"

#include "engine_object.h"
#include "object_instance.h"

namespace engine::text {

class FontImpl {
public:
    FontRequest request;
    FontMetrics metrics;
};

Font::Font(const FontRequest&) {}
const FontRequest& Font::request() const {
    static const FontRequest none;
    return m_impl ? m_impl->request : none;
}
const FontMetrics& Font::metrics() const {
    static const FontMetrics none;
    return m_impl ? m_impl->metrics : none;
}
std::string Font::familyName() const { return {}; }
std::string Font::styleName() const { return {}; }
std::int32_t Font::measure(std::string_view) const { return 0; }
void Font::drawLine(const raster::Canvas&, Point32, std::int32_t, std::string_view,
                    std::uint8_t) const {}
void clearFontCache() {}
std::vector<std::string> breakTextLines(std::string_view, bool, std::int32_t, const Font&) {
    return {};
}
TextLayout layoutText(const TextBlock&, const TextPlacement&) { return {}; }
void drawText(const raster::Canvas&, const TextLayout&, std::span<const Point32, 4>,
              std::uint8_t) {}
std::uint8_t textColourIndex(ColorRef, ColorRef, const Palette&) { return 0; }
TextBlock textBlockOf(const EngineObject&) { return {}; }
TextPlacement textPlacementOf(const ObjectInstance&) { return {}; }
TextLayout layoutTextObject(const EngineObject&, const ObjectInstance&) { return {}; }
void drawTextObject(const raster::Canvas&, const EngineObject&, const ObjectInstance&,
                    const Palette&) {}

} // namespace engine::text
