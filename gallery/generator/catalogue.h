#pragma once

// What the gallery holds, category by category. Each write function draws or renders
// its items, writes their object files and icons under `root` and returns the names
// written, in order.

#include <filesystem>
#include <string>
#include <vector>

#include "emoji_font.h"

namespace gallery {

struct GalleryContext {
    std::filesystem::path root; // the gallery folder (holds Icons/ and the categories)
    const EmojiFont* emoji = nullptr;
};

std::vector<std::string> writeCharacters(const GalleryContext& context);
std::vector<std::string> writeSprites(const GalleryContext& context);
std::vector<std::string> writeBackgrounds(const GalleryContext& context);
std::vector<std::string> writeBorders(const GalleryContext& context);
std::vector<std::string> writeEffects(const GalleryContext& context);
std::vector<std::string> writeSounds(const GalleryContext& context);
std::vector<std::string> writeMusic(const GalleryContext& context);

// An emoji picture, or a stand-in drawn in code (a grey disc) with a warning on
// stderr when the font lacks it, so that one missing glyph does not stop the build.
RgbaImage emojiPicture(const GalleryContext& context, char32_t codePoint);

// A file-name-safe gallery name: letters, digits, spaces, '-' and '\'' kept, at most
// `longest` characters (the label adds "_" and a type word and must stay within 29).
std::string galleryName(const std::string& title, std::size_t longest = 18);

} // namespace gallery
