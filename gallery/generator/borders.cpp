// Border tiles: small emoji pictures and two drawn in code, each within one border
// cell (50 x 45).

#include <cmath>
#include <numbers>

#include "catalogue.h"
#include "gallery_items.h"

namespace gallery {
namespace {

struct EmojiBorder {
    const char* name;
    char32_t codePoint;
};

constexpr EmojiBorder kEmojiBorders[] = {
    {"Hearts", 0x2764},       {"Stars", 0x2B50},       {"Blossoms", 0x1F338},
    {"Balloons", 0x1F388},    {"Snowflakes", 0x2744},  {"Fir Trees", 0x1F384},
    {"Presents", 0x1F381},    {"Clovers", 0x1F340},    {"Music Notes", 0x1F3B5},
    {"Butterflies", 0x1F98B}, {"Sunflowers", 0x1F33B}, {"Candy", 0x1F36C},
};

constexpr int kTileSide = 40;

RgbaImage goldDots() {
    RgbaImage tile(kBorderCellWidth, kBorderCellHeight);
    const float cx = kBorderCellWidth / 2.0f;
    const float cy = kBorderCellHeight / 2.0f;
    fillCircle(tile, cx, cy, 15, rgb(0xB8860B));
    fillCircle(tile, cx, cy, 12.5f, rgb(0xFFCC00));
    fillCircle(tile, cx - 4, cy - 4, 4, rgb(0xFFF2A0));
    for (int k = 0; k < 4; ++k) {
        const float a = float(k) * std::numbers::pi_v<float> / 2 + std::numbers::pi_v<float> / 4;
        fillCircle(tile, cx + 19 * std::cos(a), cy + 17 * std::sin(a), 3.5f, rgb(0xCC3366));
    }
    return tile;
}

RgbaImage rainbowBlocks() {
    RgbaImage tile(kBorderCellWidth, kBorderCellHeight);
    const Rgba colours[] = {rgb(0xE53935), rgb(0xFB8C00), rgb(0xFDD835),
                            rgb(0x43A047), rgb(0x1E88E5), rgb(0x8E24AA)};
    for (int i = 0; i < 6; ++i) {
        const float outer = 23 - 3.0f * float(i);
        fillRing(tile, 25, 38, outer - 3.0f, outer, colours[i]);
    }
    // Only the upper half: a rainbow arch over the cell.
    for (int y = 39; y < kBorderCellHeight; ++y) {
        for (int x = 0; x < kBorderCellWidth; ++x) {
            tile.at(x, y) = {};
        }
    }
    return tile;
}

} // namespace

std::vector<std::string> writeBorders(const GalleryContext& context) {
    std::vector<std::string> names;
    for (const EmojiBorder& b : kEmojiBorders) {
        const RgbaImage source = emojiPicture(context, b.codePoint);
        const RgbaImage tile = fitted(source, kTileSide, kTileSide);
        RgbaImage cell(kBorderCellWidth, kBorderCellHeight);
        drawImage(cell, tile, (kBorderCellWidth - kTileSide) / 2,
                  (kBorderCellHeight - kTileSide) / 2);
        const auto item = borderItem(b.name, ditheredToPalette(cell));
        writeGalleryItem(context.root, category::kBorder, b.name, *item, source);
        names.emplace_back(b.name);
    }
    const std::pair<const char*, RgbaImage> drawn[] = {{"Gold Dots", goldDots()},
                                                       {"Rainbows", rainbowBlocks()}};
    for (const auto& [name, tile] : drawn) {
        const auto item = borderItem(name, nearestToPalette(tile));
        writeGalleryItem(context.root, category::kBorder, name, *item, tile);
        names.emplace_back(name);
    }
    return names;
}

} // namespace gallery
