#include "emoji_font.h"

#include <algorithm>
#include <cstdio>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace gallery {

struct EmojiFont::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Impl() {
        if (face) {
            FT_Done_Face(face);
        }
        if (library) {
            FT_Done_FreeType(library);
        }
    }
};

EmojiFont::EmojiFont(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
EmojiFont::~EmojiFont() = default;
EmojiFont::EmojiFont(EmojiFont&&) noexcept = default;
EmojiFont& EmojiFont::operator=(EmojiFont&&) noexcept = default;

std::optional<EmojiFont> EmojiFont::open(const std::string& path, std::string& error) {
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0) {
        error = "FreeType could not be started";
        return std::nullopt;
    }
    if (FT_New_Face(impl->library, path.c_str(), 0, &impl->face) != 0) {
        error = "cannot open the emoji font " + path;
        return std::nullopt;
    }
    FT_Face face = impl->face;
    if (!FT_HAS_COLOR(face) || face->num_fixed_sizes < 1) {
        error = path + " has no colour bitmaps";
        return std::nullopt;
    }
    // The largest strike: pictures are scaled down from it.
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i) {
        if (face->available_sizes[i].height > face->available_sizes[best].height) {
            best = i;
        }
    }
    if (FT_Select_Size(face, best) != 0) {
        error = "cannot select the bitmap size of " + path;
        return std::nullopt;
    }
    return EmojiFont(std::move(impl));
}

std::optional<RgbaImage> EmojiFont::render(char32_t codePoint, std::string& error) const {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", unsigned(codePoint));
    FT_Face face = m_impl->face;
    const FT_UInt glyph = FT_Get_Char_Index(face, FT_ULong(codePoint));
    if (glyph == 0) {
        error = std::string("the emoji font has no glyph for ") + name;
        return std::nullopt;
    }
    if (FT_Load_Glyph(face, glyph, FT_LOAD_COLOR) != 0 ||
        face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_BGRA) {
        error = std::string("no colour picture for ") + name;
        return std::nullopt;
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // Colour bitmaps flow downwards with 4 bytes a pixel; anything else is not read.
    if (bitmap.pitch < 0 || unsigned(bitmap.pitch) < 4 * bitmap.width || !bitmap.buffer) {
        error = std::string("an unexpected bitmap layout for ") + name;
        return std::nullopt;
    }
    RgbaImage image(int(bitmap.width), int(bitmap.rows));
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        const unsigned char* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
        for (unsigned x = 0; x < bitmap.width; ++x) {
            const unsigned char* p = row + 4 * x; // premultiplied blue, green, red, alpha
            const unsigned a = p[3];
            if (a == 0) {
                continue;
            }
            const auto straight = [a](unsigned c) {
                return std::uint8_t(std::min(255u, (c * 255 + a / 2) / a));
            };
            image.at(int(x), int(y)) = {straight(p[2]), straight(p[1]), straight(p[0]),
                                        std::uint8_t(a)};
        }
    }
    return cropped(image);
}

} // namespace gallery
