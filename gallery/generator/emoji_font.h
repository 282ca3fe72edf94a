#pragma once

// Pictures from a colour emoji font (a CBDT/CBLC bitmap font such as Noto Color Emoji),
// read through FreeType at the font's own bitmap strike.

#include <memory>
#include <optional>
#include <string>

#include "rgba_image.h"

namespace gallery {

class EmojiFont {
public:
    // Opens the font; on failure returns nothing and sets `error` (a missing file, a
    // font without colour bitmaps).
    static std::optional<EmojiFont> open(const std::string& path, std::string& error);

    // The glyph of one code point at the strike size (about 136 x 128 pixels for Noto),
    // trimmed to its opaque part. Nothing, with `error` set, when the font has no
    // colour glyph for it.
    std::optional<RgbaImage> render(char32_t codePoint, std::string& error) const;

    ~EmojiFont();
    EmojiFont(EmojiFont&&) noexcept;
    EmojiFont& operator=(EmojiFont&&) noexcept;

private:
    struct Impl;
    explicit EmojiFont(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace gallery
