// Fonts at a pixel size and their caches: a font's metrics from its face, the
// advance and rendered image of each glyph (per rotation, within a byte budget), and
// the process-wide cache of fonts, least recently used dropped first.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H

#include "font_internal.h"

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

// Bytes 0x80 to 0x9F are looked up in kCp1252High; every other byte maps to the code point with
// the same value, so 0x41 gives U+0041 and 0xE9 gives U+00E9.
char32_t unicodeOf(std::uint8_t byte) {
    return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : char32_t(byte);
}

// Used by makeFont for every pixel-size and metric conversion. For example, roundDiv(7, 2)
// computes (7 + 1) / 2 = 4, and roundDiv(-7, 2) computes -((7 + 1) / 2) = -4.
std::int32_t roundDiv(std::int64_t numerator, std::int64_t denominator) {
    // Rounds half away from zero; denominator > 0.
    if (denominator <= 0) {
        // A zero or negative denominator yields 0 instead of dividing. A face whose winAscent +
        // winDescent is 0 therefore gets em 0, which makeFont then clamps to 1.
        return 0;
    }
    const std::int64_t half = denominator / 2;
    return std::int32_t(numerator >= 0 ? (numerator + half) / denominator
                                       : -((-numerator + half) / denominator));
}

} // namespace

FT_UInt FontImpl::glyphIndex(std::uint8_t byte) const {
    FT_Face face = file->face;
    if (face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL) {
        // Symbol-encoded faces usually place their glyphs at 0xF000 plus the byte. When that index
        // is missing, the raw byte is tried as well.
        FT_UInt index = FT_Get_Char_Index(face, 0xF000 + byte);
        return index ? index : FT_Get_Char_Index(face, byte);
    }
    return FT_Get_Char_Index(face, unicodeOf(byte));
}

bool FontImpl::load(FT_UInt index, const FT_Matrix* matrix) const {
    FT_Face face = file->face;
    // Faces can be shared by several fonts, so this font's FT_Size is activated before each load.
    // The transform is reset right after loading so the next load on the face starts
    // untransformed.
    FT_Activate_Size(size);
    // FT_Set_Transform takes a non-const matrix pointer, hence the cast. A null matrix means no
    // transform.
    FT_Set_Transform(face, const_cast<FT_Matrix*>(matrix), nullptr);
    const FT_Error error =
        FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP | FT_LOAD_MONOCHROME);
    FT_Set_Transform(face, nullptr, nullptr);
    // Only outline glyphs count as loaded, because embedded bitmaps are excluded and the later
    // emboldening and mono rendering work on the outline.
    return error == 0 && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
}

std::int32_t FontImpl::advance(std::uint8_t byte) const {
    // A negative entry means the advance has not been computed yet.
    std::int32_t& cached = m_advances[byte];
    if (cached >= 0) {
        return cached;
    }
    // The 0 is stored before loading so that control bytes and glyphs that fail to load are cached
    // as zero-width rather than retried.
    cached = 0;
    if (byte >= 0x20 && load(glyphIndex(byte), nullptr)) {
        // Rounds the 26.6 advance to whole pixels and adds the synthetic-bold widening. For
        // example, an advance of 600 (9.375 px) gives (600 + 32) >> 6 = 9, or 10 with one embolden
        // pixel.
        cached = std::int32_t((file->face->glyph->advance.x + 32) >> 6) + emboldenPixels;
        cached = std::max(cached, 0);
    }
    return cached;
}

const Glyph& FontImpl::glyph(std::uint8_t byte, std::int32_t escapement) const {
    // m_glyphs holds one glyph set per escapement, most recently used first.
    auto it = std::find_if(m_glyphs.begin(), m_glyphs.end(),
                           [&](const auto& entry) { return entry.escapement == escapement; });
    if (it == m_glyphs.end()) {
        // When 8 rotations are already cached, the least recently used one at the back is dropped
        // and its bytes leave the font's total.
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
    // An empty Glyph is cached before rendering, so control bytes and any failed load or render
    // stay empty without being retried.
    slot.emplace();
    if (byte < 0x20) {
        return *slot;
    }
    // Rotation (counter-clockwise, y up) after an optional slant for synthetic italics.
    const Rotation r = rotationOf(escapement);
    const double slant = syntheticItalic ? 0.2126 : 0.0;
    const double xx = r.cosine, xy = r.cosine * slant - r.sine;
    const double yx = r.sine, yy = r.sine * slant + r.cosine;
    // FT_Matrix entries are 16.16 fixed point, so 1.0 becomes 65536.
    const FT_Matrix matrix{FT_Fixed(std::lround(xx * 65536)), FT_Fixed(std::lround(xy * 65536)),
                           FT_Fixed(std::lround(yx * 65536)), FT_Fixed(std::lround(yy * 65536))};
    // With no rotation and no slant, no matrix is passed, which skips the transform entirely.
    const bool identity = escapement == 0 && !syntheticItalic;
    if (!load(glyphIndex(byte), identity ? nullptr : &matrix)) {
        return *slot;
    }
    FT_GlyphSlot glyphSlot = file->face->glyph;
    if (syntheticBold) {
        const FT_Pos strength = FT_Pos(emboldenPixels) * 64;
        // Unrotated text is thickened only horizontally, which keeps the glyph height. Rotated
        // glyphs are thickened in both directions because horizontal in the rotated frame is no
        // longer x.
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
    // Empty bitmaps, such as a space, keep the empty Glyph and add nothing to the budget.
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
        // With a negative pitch, the rows are taken in reverse order so that bits keeps one row
        // order. Each copied row is (width + 7) / 8 bytes, for example 2 bytes for a 9-pixel-wide
        // glyph.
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
            // Every slot except the glyph just rendered is reset, so the returned reference stays
            // valid while this rotation's bytes fall to that one glyph.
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
    // A weight of 600 or more counts as bold, so 700 and 900 resolve the same face.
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
    // Synthetic styles are used only when the resolved face lacks the requested style, including
    // after falling back to the default face.
    font->syntheticBold = bold && !file->bold;
    font->syntheticItalic = request.italic && !file->italic;
    if (FT_New_Size(file->face, &font->size) != 0) {
        font->size = nullptr;
        return nullptr;
    }
    // Height < 0: the em size; > 0: the cell height (ascent + descent); 0 acts as 1.
    const std::int64_t cellUnits = std::int64_t(file->winAscent) + file->winDescent;
    const std::int64_t height = request.height == 0 ? 1 : request.height;
    // A positive height is scaled from cell units to em. For example, a height of 16 with
    // unitsPerEm 2048 and ascent plus descent of 2400 gives 16 * 2048 / 2400 = 13.65, which rounds
    // to 14.
    std::int64_t em = height < 0 ? -height : roundDiv(height * file->unitsPerEm, cellUnits);
    em = std::clamp<std::int64_t>(em, 1, kMaxPixelsPerEm);
    std::int64_t emX = em;
    if (request.width != 0) {
        // A nonzero width sets the horizontal em from the face's average width. For example, with
        // em 14, averageWidth 1000 and unitsPerEm 2048, natural = 7. A width of 10 then gives emX
        // = 14 * 10 / 7 = 20.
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
    // For a positive height up to 8192, the descent is the remainder after the ascent, so ascent +
    // descent equals the requested cell height exactly. Other heights take both values from the em
    // size.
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
    // The strikeout offset is kept at least as large as its thickness.
    font->strikeoutOffset = std::max(font->strikeoutRows, scaled(file->strikeoutPosition));
    return font;
}

using FontKey =
    std::tuple<std::string, std::int32_t, std::int32_t, bool, bool, bool, bool, std::uint8_t>;

FontKey keyOf(const FontRequest& r) {
    // Height 0 is keyed as 1 and weight only as bold or not, matching makeFont. Requests that
    // differ only in those ways therefore share one cached font.
    return {r.faceName,  r.height == 0 ? 1 : r.height,
            r.width,     r.weight >= 600,
            r.italic,    r.underline,
            r.strikeOut, r.charSet};
}

struct FontCache {
    // Each entry pairs the font with the clock tick of its last use. The smallest tick marks the
    // least recently used font.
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
    std::lock_guard guard(fontLock());
    FontCache& cache = fontCache();
    const FontKey key = keyOf(request);
    // A cache hit refreshes the entry's tick and shares the existing FontImpl.
    if (auto it = cache.fonts.find(key); it != cache.fonts.end()) {
        it->second.second = ++cache.clock;
        m_impl = it->second.first;
        return;
    }
    std::shared_ptr<FontImpl> created = makeFont(request);
    if (!created) {
        // A font that cannot be made leaves this Font empty and caches nothing, so the same
        // request is tried again next time.
        return;
    }
    // Eviction scans all entries for the smallest tick.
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
        std::lock_guard guard(fontLock());
        // The map is swapped out under the lock, and the FontImpls are released when `released`
        // goes out of scope after the guard. Fonts still held by Font objects stay alive through
        // their shared_ptr.
        released.swap(fontCache().fonts);
    }
}

const FontRequest& Font::request() const {
    // An empty Font returns references to these static defaults, so callers always get a valid
    // reference.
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
    // The lock is taken because advance fills the shared cache and load changes the face's active
    // size and transform.
    std::lock_guard guard(fontLock());
    std::int64_t width = 0;
    for (char c : line) {
        width += m_impl->advance(std::uint8_t(c));
    }
    // The 64-bit sum is clamped so that very long lines cannot overflow the int32 result.
    return std::int32_t(std::min<std::int64_t>(width, INT32_MAX));
}

} // namespace engine::text
