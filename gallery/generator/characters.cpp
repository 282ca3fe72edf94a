// Picture characters rendered from the colour emoji font.

#include <cstdio>

#include "catalogue.h"
#include "gallery_items.h"

namespace gallery {
namespace {

struct EmojiCharacter {
    const char* name;
    char32_t codePoint;
};

// Single code points only: sequences would need text shaping.
constexpr EmojiCharacter kCharacters[] = {
    {"Birthday Cake", 0x1F382}, {"Gift", 0x1F381},
    {"Balloon", 0x1F388},       {"Party Popper", 0x1F389},
    {"Teddy Bear", 0x1F9F8},    {"Cupcake", 0x1F9C1},
    {"Party Face", 0x1F973},    {"Christmas Tree", 0x1F384},
    {"Snowman", 0x26C4},        {"Santa", 0x1F385},
    {"Reindeer", 0x1F98C},      {"Bell", 0x1F514},
    {"Bouquet", 0x1F490},       {"Rose", 0x1F339},
    {"Sunflower", 0x1F33B},     {"Red Heart", 0x2764},
    {"Heart Eyes", 0x1F60D},    {"Hugging Face", 0x1F917},
    {"Thumbs Up", 0x1F44D},     {"Clapping Hands", 0x1F44F},
    {"Champagne", 0x1F37E},     {"Cheers", 0x1F942},
    {"Trophy", 0x1F3C6},        {"Crown", 0x1F451},
    {"Cat", 0x1F431},           {"Dog", 0x1F436},
    {"Penguin", 0x1F427},       {"Unicorn", 0x1F984},
    {"Rainbow", 0x1F308},       {"Pumpkin", 0x1F383},
};

constexpr int kCharacterSide = 96;

} // namespace

RgbaImage emojiPicture(const GalleryContext& context, char32_t codePoint) {
    std::string error;
    if (context.emoji) {
        if (auto picture = context.emoji->render(codePoint, error)) {
            return *picture;
        }
    } else {
        error = "no emoji font";
    }
    std::fprintf(stderr, "zinga-gallery: warning: %s; a plain disc stands in\n", error.c_str());
    RgbaImage stand(128, 128);
    fillCircle(stand, 64, 64, 60, rgb(0x999999));
    return stand;
}

std::string galleryName(const std::string& title, std::size_t longest) {
    std::string out;
    for (const char c : title) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '\'';
        if (keep && out.size() < longest) {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out.empty() ? "Item" : out;
}

std::vector<std::string> writeCharacters(const GalleryContext& context) {
    std::vector<std::string> names;
    for (const EmojiCharacter& c : kCharacters) {
        const RgbaImage source = emojiPicture(context, c.codePoint);
        const RgbaImage picture = cropped(fitted(source, kCharacterSide, kCharacterSide));
        const auto item = characterItem(c.name, ditheredToPalette(picture));
        writeGalleryItem(context.root, category::kCharacter, c.name, *item, source);
        names.emplace_back(c.name);
    }
    return names;
}

} // namespace gallery
