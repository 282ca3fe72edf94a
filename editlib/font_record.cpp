#include "font_record.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace editlib {

namespace {

constexpr std::int32_t kDefaultPointSize = 12;
constexpr const char* kDefaultFace = "Modern";

std::int32_t pixelsPerInchOf(const engine::EngineObject& text) {
    return text.screenPixelsPerInch > 0 ? text.screenPixelsPerInch : engine::screenPixelsPerInch();
}

} // namespace

void applyFontDescription(engine::EngineObject& text, const EfxFontDescription& font) {
    const std::int32_t ppi = std::max(pixelsPerInchOf(text), 1);
    std::int32_t points = kDefaultPointSize;
    if (font.height != 0) {
        // Inverse of the loader's height rule: a point size whose height is this one.
        const std::int64_t pixels = std::llabs(std::int64_t(font.height));
        points = std::int32_t(std::clamp<std::int64_t>((ppi / 2 + pixels * 72) / ppi, 1, 32767));
    }
    const std::size_t faceLength = strnlen(font.faceName, sizeof font.faceName);
    std::string face(font.faceName, faceLength);
    if (face.empty()) {
        face = kDefaultFace;
    }
    const bool bold = font.weight > 400;

    text.pointSize = std::uint16_t(points);
    text.style = std::uint8_t((font.italic ? engine::text_style::kItalic : 0) |
                              (bold ? engine::text_style::kBold : 0) |
                              (font.underline ? engine::text_style::kUnderline : 0));
    text.faceName = face;
    engine::LogicalFont& logical = text.font;
    logical.height = engine::fontHeightForPointSize(points, ppi);
    logical.width = font.width;
    logical.escapement = font.escapement;
    logical.orientation = font.orientation;
    logical.weight = bold ? 700 : 400;
    logical.italic = font.italic ? 1 : 0;
    logical.underline = font.underline ? 1 : 0;
    logical.strikeOut = font.strikeOut;
    logical.charSet = font.charSet;
    logical.outPrecision = font.outPrecision;
    logical.clipPrecision = font.clipPrecision;
    logical.quality = font.quality;
    logical.pitchAndFamily = font.pitchAndFamily;
    logical.faceName = face;
}

EfxFontDescription fontDescriptionOf(const engine::EngineObject& text) {
    EfxFontDescription font{};
    const engine::LogicalFont& logical = text.font;
    font.height = logical.height;
    font.width = logical.width;
    font.escapement = logical.escapement;
    font.orientation = logical.orientation;
    font.weight = logical.weight;
    font.italic = logical.italic;
    font.underline = logical.underline;
    font.strikeOut = logical.strikeOut;
    font.charSet = logical.charSet;
    font.outPrecision = logical.outPrecision;
    font.clipPrecision = logical.clipPrecision;
    font.quality = logical.quality;
    font.pitchAndFamily = logical.pitchAndFamily;
    const std::string& face = text.faceName.empty() ? logical.faceName : text.faceName;
    const std::size_t n = std::min(face.size(), sizeof font.faceName - 1);
    std::memcpy(font.faceName, face.data(), n);
    return font;
}

} // namespace editlib
