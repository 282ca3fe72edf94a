#include "text_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <numbers>
#include <optional>
#include <tuple>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include "engine_object.h"
#include "object_instance.h"

namespace engine::text {
namespace {

// Pixel sizes above this are drawn at this size (keeps a runaway scale from
// rendering glyphs of hundreds of megabytes).
constexpr std::int32_t kMaxPixelsPerEm = 2048;
// Fonts kept by the cache, least recently used dropped first.
constexpr std::size_t kMaxCachedFonts = 48;
// Rotations whose glyph images a font keeps at once.
constexpr std::size_t kMaxCachedEscapements = 8;
// Bytes of glyph images one font keeps (a glyph of the largest size takes 512 KB):
// past this, the other rotations are dropped, then the other glyphs.
constexpr std::size_t kMaxGlyphBytesPerFont = std::size_t(4) << 20;

// Windows-1252 bytes 0x80-0x9F; the other bytes are Latin-1.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t unicodeOf(std::uint8_t byte) {
    return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : char32_t(byte);
}

// One mutex guards FreeType, fontconfig and every cache: the faces are shared
// between fonts of different sizes, and FreeType objects are not thread-safe.
std::recursive_mutex& lock() {
    static std::recursive_mutex mutex;
    return mutex;
}

// Created once and never released: faces held by fonts that outlive static
// destruction must still find their library.
FT_Library library() {
    static FT_Library instance = [] {
        FT_Library created = nullptr;
        if (FT_Init_FreeType(&created) != 0) {
            created = nullptr;
        }
        return created;
    }();
    return instance;
}

// The engine's own fontconfig configuration (the system's files and fonts), released
// at exit so that leak checkers see fontconfig's parse data freed.
FcConfig* fontConfig() {
    struct Holder {
        FcConfig* config = FcInitLoadConfigAndFonts();
        Holder() = default;
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;
        ~Holder() {
            if (config) {
                FcConfigDestroy(config);
            }
        }
    };
    static Holder holder;
    return holder.config;
}

std::int32_t roundDiv(std::int64_t numerator, std::int64_t denominator) {
    // Rounds half away from zero; denominator > 0.
    if (denominator <= 0) {
        return 0;
    }
    const std::int64_t half = denominator / 2;
    return std::int32_t(numerator >= 0 ? (numerator + half) / denominator
                                       : -((-numerator + half) / denominator));
}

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

std::shared_ptr<FaceFile> openFace(const std::string& path, int index) {
    FT_Library ft = library();
    if (!ft) {
        return nullptr;
    }
    auto file = std::make_shared<FaceFile>();
    if (FT_New_Face(ft, path.c_str(), index, &file->face) != 0) {
        file->face = nullptr;
        return nullptr;
    }
    FT_Face face = file->face;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        return nullptr;
    }
    file->family = face->family_name ? face->family_name : "";
    file->style = face->style_name ? face->style_name : "";
    file->bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    file->italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    file->unitsPerEm = face->units_per_EM;
    for (int i = 0; i < face->num_charmaps; ++i) {
        if (face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL) {
            file->symbol = true;
        }
    }
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && file->symbol) {
        FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
    }
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        file->winAscent = os2->usWinAscent;
        file->winDescent = os2->usWinDescent;
        file->averageWidth = os2->xAvgCharWidth;
        file->strikeoutPosition = os2->yStrikeoutPosition;
        file->strikeoutSize = os2->yStrikeoutSize;
    } else {
        file->winAscent = std::max<std::int32_t>(face->ascender, 1);
        file->winDescent = std::max<std::int32_t>(-face->descender, 0);
    }
    if (file->averageWidth <= 0) {
        file->averageWidth = file->unitsPerEm / 2;
    }
    if (file->strikeoutSize <= 0) {
        file->strikeoutSize = std::max(face->underline_thickness, FT_Short(file->unitsPerEm / 20));
        file->strikeoutPosition = file->winAscent / 3;
    }
    file->underlinePosition = face->underline_position;
    file->underlineThickness = face->underline_thickness;
    if (file->underlineThickness <= 0) {
        file->underlineThickness = file->unitsPerEm / 20;
        file->underlinePosition = -file->unitsPerEm / 10;
    }
    return file;
}

// Finds the installed face fontconfig gives for a family, weight and slant; when the
// best candidate cannot be opened the next is tried, so some face is always found on
// a system that has any scalable font at all.
std::shared_ptr<FaceFile> resolveFace(const std::string& familyName, bool bold, bool italic) {
    static std::map<std::tuple<std::string, bool, bool>, std::shared_ptr<FaceFile>> resolved;
    static std::map<std::pair<std::string, int>, std::weak_ptr<FaceFile>> opened;
    const auto key = std::make_tuple(familyName, bold, italic);
    if (const auto it = resolved.find(key); it != resolved.end()) {
        return it->second;
    }
    std::shared_ptr<FaceFile> result;
    FcConfig* config = fontConfig();
    FcPattern* pattern = FcPatternCreate();
    if (config && pattern) {
        if (!familyName.empty()) {
            FcPatternAddString(pattern, FC_FAMILY,
                               reinterpret_cast<const FcChar8*>(familyName.c_str()));
        }
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult status = FcResultNoMatch;
        FcFontSet* candidates = FcFontSort(config, pattern, FcFalse, nullptr, &status);
        for (int i = 0; candidates && i < candidates->nfont && !result; ++i) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(candidates->fonts[i], FC_FILE, 0, &file) != FcResultMatch) {
                continue;
            }
            FcPatternGetInteger(candidates->fonts[i], FC_INDEX, 0, &index);
            const auto fileKey = std::make_pair(std::string(reinterpret_cast<char*>(file)), index);
            if (auto existing = opened[fileKey].lock()) {
                result = existing;
            } else if ((result = openFace(fileKey.first, index))) {
                opened[fileKey] = result;
            }
        }
        if (candidates) {
            FcFontSetDestroy(candidates);
        }
    }
    if (pattern) {
        FcPatternDestroy(pattern);
    }
    resolved[key] = result;
    return result;
}

struct Glyph {
    std::int32_t left = 0; // bitmap position relative to the glyph origin (y up)
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t rows = 0;
    std::int32_t pitch = 0;
    std::vector<std::uint8_t> bits; // 1 bit per pixel, most significant first
};

struct Rotation {
    double cosine = 1;
    double sine = 0;
};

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

std::int64_t roundToPixel(double v) {
    return std::int64_t(std::floor(v + 0.5));
}

} // namespace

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
        std::lock_guard guard(lock());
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

FT_UInt FontImpl::glyphIndex(std::uint8_t byte) const {
    FT_Face face = file->face;
    if (face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL) {
        FT_UInt index = FT_Get_Char_Index(face, 0xF000 + byte);
        return index ? index : FT_Get_Char_Index(face, byte);
    }
    return FT_Get_Char_Index(face, unicodeOf(byte));
}

bool FontImpl::load(FT_UInt index, const FT_Matrix* matrix) const {
    FT_Face face = file->face;
    FT_Activate_Size(size);
    FT_Set_Transform(face, const_cast<FT_Matrix*>(matrix), nullptr);
    const FT_Error error =
        FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP | FT_LOAD_MONOCHROME);
    FT_Set_Transform(face, nullptr, nullptr);
    return error == 0 && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
}

std::int32_t FontImpl::advance(std::uint8_t byte) const {
    std::int32_t& cached = m_advances[byte];
    if (cached >= 0) {
        return cached;
    }
    cached = 0;
    if (byte >= 0x20 && load(glyphIndex(byte), nullptr)) {
        cached = std::int32_t((file->face->glyph->advance.x + 32) >> 6) + emboldenPixels;
        cached = std::max(cached, 0);
    }
    return cached;
}

const Glyph& FontImpl::glyph(std::uint8_t byte, std::int32_t escapement) const {
    auto it = std::find_if(m_glyphs.begin(), m_glyphs.end(),
                           [&](const auto& entry) { return entry.escapement == escapement; });
    if (it == m_glyphs.end()) {
        if (m_glyphs.size() >= kMaxCachedEscapements) {
            m_glyphBytes -= m_glyphs.back().bytes;
            m_glyphs.pop_back();
        }
        m_glyphs.push_front(GlyphCache{escapement, std::make_unique<GlyphSet>(), 0});
        it = m_glyphs.begin();
    } else if (it != m_glyphs.begin()) {
        m_glyphs.splice(m_glyphs.begin(), m_glyphs, it);
        it = m_glyphs.begin();
    }
    std::optional<Glyph>& slot = (*it->glyphs)[byte];
    if (slot) {
        return *slot;
    }
    slot.emplace();
    if (byte < 0x20) {
        return *slot;
    }
    // Rotation (counter-clockwise, y up) after an optional slant for synthetic italics.
    const Rotation r = rotationOf(escapement);
    const double slant = syntheticItalic ? 0.2126 : 0.0;
    const double xx = r.cosine, xy = r.cosine * slant - r.sine;
    const double yx = r.sine, yy = r.sine * slant + r.cosine;
    const FT_Matrix matrix{FT_Fixed(std::lround(xx * 65536)), FT_Fixed(std::lround(xy * 65536)),
                           FT_Fixed(std::lround(yx * 65536)), FT_Fixed(std::lround(yy * 65536))};
    const bool identity = escapement == 0 && !syntheticItalic;
    if (!load(glyphIndex(byte), identity ? nullptr : &matrix)) {
        return *slot;
    }
    FT_GlyphSlot glyphSlot = file->face->glyph;
    if (syntheticBold) {
        const FT_Pos strength = FT_Pos(emboldenPixels) * 64;
        if (escapement == 0) {
            FT_Outline_EmboldenXY(&glyphSlot->outline, strength, 0);
        } else {
            FT_Outline_Embolden(&glyphSlot->outline, strength);
        }
    }
    if (FT_Render_Glyph(glyphSlot, FT_RENDER_MODE_MONO) != 0) {
        return *slot;
    }
    const FT_Bitmap& bitmap = glyphSlot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO || bitmap.rows == 0 || bitmap.width == 0) {
        return *slot;
    }
    Glyph& g = *slot;
    g.left = glyphSlot->bitmap_left;
    g.top = glyphSlot->bitmap_top;
    g.width = std::int32_t(bitmap.width);
    g.rows = std::int32_t(bitmap.rows);
    g.pitch = (g.width + 7) / 8;
    g.bits.resize(std::size_t(g.pitch) * std::size_t(g.rows));
    for (std::int32_t row = 0; row < g.rows; ++row) {
        const std::uint8_t* source =
            bitmap.pitch >= 0 ? bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch
                              : bitmap.buffer + std::ptrdiff_t(g.rows - 1 - row) * -bitmap.pitch;
        std::memcpy(g.bits.data() + std::size_t(row) * std::size_t(g.pitch), source,
                    std::size_t(g.pitch));
    }
    it->bytes += g.bits.size();
    m_glyphBytes += g.bits.size();
    if (m_glyphBytes > kMaxGlyphBytesPerFont) {
        // Over budget: the other rotations go first, then this rotation's other glyphs
        // (the glyph returned stays; callers use it before asking for the next).
        while (m_glyphs.size() > 1) {
            m_glyphBytes -= m_glyphs.back().bytes;
            m_glyphs.pop_back();
        }
        if (m_glyphBytes > kMaxGlyphBytesPerFont) {
            GlyphSet& set = *m_glyphs.front().glyphs;
            for (std::size_t other = 0; other < set.size(); ++other) {
                if (other != byte) {
                    set[other].reset();
                }
            }
            m_glyphs.front().bytes = g.bits.size();
            m_glyphBytes = g.bits.size();
        }
    }
    return g;
}

namespace {

std::shared_ptr<FontImpl> makeFont(const FontRequest& request) {
    const bool bold = request.weight >= 600;
    std::shared_ptr<FaceFile> file = resolveFace(request.faceName, bold, request.italic);
    if (!file) {
        file = resolveFace("", bold, request.italic); // the system's default face
    }
    if (!file) {
        return nullptr;
    }
    auto font = std::make_shared<FontImpl>();
    font->request = request;
    if (font->request.height == 0) {
        font->request.height = 1;
    }
    font->file = file;
    font->syntheticBold = bold && !file->bold;
    font->syntheticItalic = request.italic && !file->italic;
    if (FT_New_Size(file->face, &font->size) != 0) {
        font->size = nullptr;
        return nullptr;
    }
    // Height < 0: the em size; > 0: the cell height (ascent + descent); 0 acts as 1.
    const std::int64_t cellUnits = std::int64_t(file->winAscent) + file->winDescent;
    const std::int64_t height = request.height == 0 ? 1 : request.height;
    std::int64_t em = height < 0 ? -height : roundDiv(height * file->unitsPerEm, cellUnits);
    em = std::clamp<std::int64_t>(em, 1, kMaxPixelsPerEm);
    std::int64_t emX = em;
    if (request.width != 0) {
        const std::int64_t natural = std::max<std::int64_t>(
            1, roundDiv(std::int64_t(file->averageWidth) * em, file->unitsPerEm));
        emX = std::clamp<std::int64_t>(
            roundDiv(em * std::min<std::int64_t>(std::abs(std::int64_t(request.width)), 1 << 20),
                     natural),
            1, kMaxPixelsPerEm);
    }
    FT_Activate_Size(font->size);
    if (FT_Set_Pixel_Sizes(file->face, FT_UInt(emX), FT_UInt(em)) != 0) {
        return nullptr;
    }
    FontMetrics& m = font->metrics;
    m.pixelsPerEm = std::int32_t(em);
    font->pixelsPerEmX = std::int32_t(emX);
    if (height > 0 && height <= kMaxPixelsPerEm * 4) {
        m.ascent = roundDiv(height * file->winAscent, cellUnits);
        m.descent = std::int32_t(height) - m.ascent;
    } else {
        m.ascent = roundDiv(std::int64_t(file->winAscent) * em, file->unitsPerEm);
        m.descent = roundDiv(std::int64_t(file->winDescent) * em, file->unitsPerEm);
    }
    m.height = m.ascent + m.descent;
    m.internalLeading = m.height - std::int32_t(em);
    m.averageCharWidth = roundDiv(std::int64_t(file->averageWidth) * emX, file->unitsPerEm);
    font->emboldenPixels =
        font->syntheticBold ? std::max<std::int32_t>(1, std::int32_t(em / 24)) : 0;
    auto scaled = [&](std::int32_t units) {
        return roundDiv(std::int64_t(units) * em, file->unitsPerEm);
    };
    font->underlineOffset = std::max(1, scaled(-file->underlinePosition));
    font->underlineRows = std::max(1, scaled(file->underlineThickness));
    font->strikeoutRows = std::max(1, scaled(file->strikeoutSize));
    font->strikeoutOffset = std::max(font->strikeoutRows, scaled(file->strikeoutPosition));
    return font;
}

using FontKey =
    std::tuple<std::string, std::int32_t, std::int32_t, bool, bool, bool, bool, std::uint8_t>;

FontKey keyOf(const FontRequest& r) {
    return {r.faceName,  r.height == 0 ? 1 : r.height,
            r.width,     r.weight >= 600,
            r.italic,    r.underline,
            r.strikeOut, r.charSet};
}

struct FontCache {
    std::map<FontKey, std::pair<std::shared_ptr<FontImpl>, std::uint64_t>> fonts;
    std::uint64_t clock = 0;
};

FontCache& fontCache() {
    static FontCache cache;
    return cache;
}

} // namespace

Font::Font(const FontRequest& request) {
    std::shared_ptr<FontImpl> evicted; // released after the lock (its destructor locks too)
    std::lock_guard guard(lock());
    FontCache& cache = fontCache();
    const FontKey key = keyOf(request);
    if (auto it = cache.fonts.find(key); it != cache.fonts.end()) {
        it->second.second = ++cache.clock;
        m_impl = it->second.first;
        return;
    }
    std::shared_ptr<FontImpl> created = makeFont(request);
    if (!created) {
        return;
    }
    if (cache.fonts.size() >= kMaxCachedFonts) {
        const auto oldest = std::min_element(
            cache.fonts.begin(), cache.fonts.end(),
            [](const auto& a, const auto& b) { return a.second.second < b.second.second; });
        evicted = std::move(oldest->second.first);
        cache.fonts.erase(oldest);
    }
    cache.fonts.emplace(key, std::make_pair(created, ++cache.clock));
    m_impl = std::move(created);
}

void clearFontCache() {
    decltype(FontCache::fonts) released;
    {
        std::lock_guard guard(lock());
        released.swap(fontCache().fonts);
    }
}

const FontRequest& Font::request() const {
    static const FontRequest none;
    return m_impl ? m_impl->request : none;
}

const FontMetrics& Font::metrics() const {
    static const FontMetrics none;
    return m_impl ? m_impl->metrics : none;
}

std::string Font::familyName() const {
    return m_impl ? m_impl->file->family : std::string();
}
std::string Font::styleName() const {
    return m_impl ? m_impl->file->style : std::string();
}

std::int32_t Font::measure(std::string_view line) const {
    if (!m_impl) {
        return 0;
    }
    std::lock_guard guard(lock());
    std::int64_t width = 0;
    for (char c : line) {
        width += m_impl->advance(std::uint8_t(c));
    }
    return std::int32_t(std::min<std::int64_t>(width, INT32_MAX));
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
        std::lock_guard guard(lock());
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

// -------------------------------------------------------------------------------------
// Line breaking

std::vector<std::string> breakTextLines(std::string_view text, bool wordWrap,
                                        std::int32_t wrapWidth, const Font& font) {
    std::vector<std::string> lines;
    const std::size_t n = text.size();
    std::size_t pos = 0;
    bool first = true;
    while (pos < n) {
        if (!first) {
            while (pos < n && text[pos] == ' ') {
                ++pos;
            }
            if (pos >= n) {
                break;
            }
        }
        first = false;
        std::string line;
        if (!wordWrap) {
            // The line ends at the first "\r\r\n" of the rest of the text; only when
            // the rest holds none, at its first "\r\n". A "\r\n" before a later
            // "\r\r\n" therefore stays inside the line (control characters draw
            // nothing and take no width).
            std::size_t end = text.find("\r\r\n", pos);
            std::size_t skip = 3;
            if (end == std::string_view::npos) {
                end = text.find("\r\n", pos);
                skip = 2;
            }
            if (end == std::string_view::npos) {
                line.assign(text.substr(pos));
                pos = n;
            } else {
                line.assign(text.substr(pos, end - pos));
                pos = end + skip;
            }
            lines.push_back(std::move(line));
            continue;
        }
        enum class Kind { End, Space, HardBreak, SoftBreak, LoneCr, LoneLf };
        std::size_t candidateLength = std::string::npos; // line length at the last candidate
        std::size_t candidateNext = 0;                   // where the next line would start
        std::size_t i = pos;
        for (;;) {
            Kind kind;
            std::size_t length = 1;
            if (i >= n) {
                kind = Kind::End;
                length = 0;
            } else if (text[i] == ' ') {
                kind = Kind::Space;
            } else if (text[i] == '\r') {
                if (i + 1 < n && text[i + 1] == '\n') {
                    kind = Kind::HardBreak;
                    length = 2;
                } else if (i + 2 < n && text[i + 1] == '\r' && text[i + 2] == '\n') {
                    kind = Kind::SoftBreak;
                    length = 3;
                } else {
                    kind = Kind::LoneCr;
                }
            } else if (text[i] == '\n') {
                kind = Kind::LoneLf;
            } else {
                line.push_back(text[i]);
                ++i;
                continue;
            }
            if (candidateLength != std::string::npos && font.measure(line) > wrapWidth) {
                line.resize(candidateLength);
                pos = candidateNext;
                break;
            }
            if (kind == Kind::End) {
                pos = n;
                break;
            }
            if (kind == Kind::HardBreak) {
                pos = i + length;
                break;
            }
            candidateLength = line.size();
            candidateNext = i + length;
            if (kind != Kind::LoneLf) {
                line.push_back(' ');
            }
            i += length;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// -------------------------------------------------------------------------------------
// Text objects

namespace {

// cos of an angle in 1024 steps per turn, times 32768, from the quarter-wave table.
std::int64_t tableCos(std::int64_t a) {
    static const std::array<std::int32_t, 257> table = [] {
        std::array<std::int32_t, 257> t{};
        for (int k = 0; k <= 256; ++k) {
            t[std::size_t(k)] =
                std::int32_t(32768.0 * std::cos(2.0 * std::numbers::pi * k / 1024.0));
        }
        t[0] = 32768;
        t[256] = 0;
        return t;
    }();
    if (a < 0) {
        a += 1024 * ((-a + 1023) / 1024);
    } else if (a > 1024) {
        a %= 1024;
    }
    if (a < 256) {
        return table[std::size_t(a)];
    }
    if (a < 512) {
        return -table[std::size_t(512 - a)];
    }
    if (a < 768) {
        return -table[std::size_t(a - 512)];
    }
    return table[std::size_t(1024 - a)];
}

// The engine's point transform: scale by s percent (rounding half away from zero),
// then rotate by a model angle (tenths of a degree, clockwise on screen); divisions
// truncate toward zero.
Point32 transformPoint(std::int64_t x, std::int64_t y, std::int32_t angle, std::int32_t scale) {
    const std::int64_t a = std::int64_t(angle) * 1024 / 3600;
    const std::int64_t c = tableCos(a);
    const std::int64_t s = tableCos(a - 256);
    auto scaleOf = [scale](std::int64_t v) {
        return v >= 0 ? (scale * v + 50) / 100 : (scale * v - 50) / 100;
    };
    const std::int64_t x1 = scaleOf(x);
    const std::int64_t y1 = scaleOf(y);
    const std::int64_t tx = (x1 * c - y1 * s) / 32768;
    const std::int64_t ty = (x1 * s + y1 * c) / 32768;
    return {std::int32_t(std::clamp<std::int64_t>(tx, INT32_MIN, INT32_MAX)),
            std::int32_t(std::clamp<std::int64_t>(ty, INT32_MIN, INT32_MAX))};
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
