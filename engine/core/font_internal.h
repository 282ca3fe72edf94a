#pragma once

// What the core's text files share and nothing else sees: the lock over FreeType,
// fontconfig and the caches; opened face files; one font at one pixel size with its
// caches of advances and rendered glyphs; the rotation of a line.

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include "text_renderer.h"

namespace engine::text {

// One mutex guards FreeType, fontconfig and every cache: the faces are shared
// between fonts of different sizes, and FreeType objects are not thread-safe.
std::recursive_mutex& fontLock();

// One opened font file (face index), shared by every size drawn from it.
struct FaceFile {
    FT_Face face = nullptr;
    std::string family;
    std::string style;
    bool bold = false;
    bool italic = false;
    bool symbol = false; // has a Microsoft symbol character map
    std::int32_t unitsPerEm = 2048;
    std::int32_t winAscent = 0;
    std::int32_t winDescent = 0;
    std::int32_t averageWidth = 0;
    std::int32_t underlinePosition = 0; // font units, negative below the baseline
    std::int32_t underlineThickness = 0;
    std::int32_t strikeoutPosition = 0; // font units above the baseline
    std::int32_t strikeoutSize = 0;

    FaceFile() = default;
    FaceFile(const FaceFile&) = delete;
    FaceFile& operator=(const FaceFile&) = delete;
    ~FaceFile() {
        if (face) {
            FT_Done_Face(face);
        }
    }
};

// The installed face fontconfig gives for a family, weight and slant (font_lookup.cpp);
// null only on a system without any usable scalable font. Call with the lock held.
std::shared_ptr<FaceFile> resolveFace(const std::string& familyName, bool bold, bool italic);

// A rendered glyph: a 1-bit image placed relative to its origin on the baseline.
struct Glyph {
    std::int32_t left = 0; // bitmap position relative to the glyph origin (y up)
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t rows = 0;
    std::int32_t pitch = 0;
    std::vector<std::uint8_t> bits; // 1 bit per pixel, most significant first
};

// The direction of a line: cosine and sine of its escapement.
struct Rotation {
    double cosine = 1;
    double sine = 0;
};

// Exact for the four right angles; escapement in tenths of a degree, 0 ... 3599.
Rotation rotationOf(std::int32_t escapement);

// An escapement brought into 0 ... 3599.
std::int32_t normalisedEscapement(std::int64_t escapement);

// A face at one size with the caches of what was measured and rendered.
class FontImpl {
public:
    FontRequest request;
    FontMetrics metrics;
    std::shared_ptr<FaceFile> file;
    FT_Size size = nullptr;
    bool syntheticBold = false;
    bool syntheticItalic = false;
    std::int32_t emboldenPixels = 0;
    std::int32_t pixelsPerEmX = 0;    // horizontal em (differs with a requested width)
    std::int32_t underlineOffset = 0; // rows below the baseline
    std::int32_t underlineRows = 1;
    std::int32_t strikeoutOffset = 0; // rows above the baseline
    std::int32_t strikeoutRows = 1;

    FontImpl() = default;
    FontImpl(const FontImpl&) = delete;
    FontImpl& operator=(const FontImpl&) = delete;
    ~FontImpl() {
        std::lock_guard guard(fontLock());
        if (size) {
            FT_Done_Size(size);
        }
    }

    // Both with the lock held.
    std::int32_t advance(std::uint8_t byte) const;
    const Glyph& glyph(std::uint8_t byte, std::int32_t escapement) const;

private:
    FT_UInt glyphIndex(std::uint8_t byte) const;
    bool load(FT_UInt index, const FT_Matrix* matrix) const;

    mutable std::array<std::int32_t, 256> m_advances = [] {
        std::array<std::int32_t, 256> a{};
        a.fill(-1);
        return a;
    }();
    using GlyphSet = std::array<std::optional<Glyph>, 256>;
    struct GlyphCache {
        std::int32_t escapement = 0;
        std::unique_ptr<GlyphSet> glyphs;
        std::size_t bytes = 0;
    };
    mutable std::list<GlyphCache> m_glyphs; // most recently used rotation first
    mutable std::size_t m_glyphBytes = 0;
};

} // namespace engine::text
