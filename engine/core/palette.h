#pragma once

#include <array>
#include <cstdint>

namespace engine {

// One palette entry as the engine stores it: red, green, blue and a flags byte
// (0 in stored palettes; in the playing palette 4 marks an entry that must not
// collapse onto another display colour).
struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t flags = 0;

    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

using Palette = std::array<PaletteEntry, 256>;

// Entries 0-9 and 246-255 of every palette are the twenty fixed display colours;
// entries 10-245 are the animating middle.
constexpr int kFirstMiddleEntry = 10;
constexpr int kLastMiddleEntry = 245;
constexpr bool isFixedDisplayEntry(int index) {
    return index < kFirstMiddleEntry || index > kLastMiddleEntry;
}

// The nine built-in palettes. Every one carries the twenty fixed display colours
// of palette 0 in entries 0-9 and 246-255:
//    0  black, dark red, dark green, dark yellow, dark blue, dark magenta, dark cyan,
//       light grey (192), money green (192,220,192), sky blue (166,202,240)
//  246  cream (255,251,240), light grey (160,160,164), medium grey (128), red, green,
//       yellow, blue, magenta, cyan, white
// The middle entries 10-245 (236 of them):
//   0  the engine palette, chosen to dither photographs well:
//      10-217  the 6 x 6 x 6 colour cube over the levels 0, 51, 102, 153, 204, 255
//              (red slowest, blue fastest) without its eight corners, which the
//              fixed colours already hold;
//      218-245 28 greys filling the gaps between the greys already present
//              (0, 51, 102, 128, 153, 160, 192, 204, 255), so that the palette holds
//              36 greys about 7 levels apart.
//   1  grey ramp: 236 evenly spaced greys from black to white.
//   2  sepia ramp: 236 tones from black through brown to cream.
//   3  warm: six hue ramps (red, vermilion, orange, amber, yellow, rose) of 39
//      steps each from near black through the pure hue to near white, then 2 greys.
//   4  cool: six hue ramps (green, sea green, cyan, azure, blue, violet) as in 3.
//   5  pastel: the 6 x 6 x 6 cube over the levels 130-255 (step 25), then 20 light
//      greys.
//   6  rainbow: twelve hues 30 degrees apart, 19 steps each as in 3, then 8 greys.
//   7  night: the 6 x 6 x 6 cube over the levels 0-125 (step 25), then 20 dark greys.
//   8  classic cube: the full 6 x 6 x 6 cube over 0, 51, ... 255 (corners included),
//      then a ramp of 20 greys.
// A palette number outside 0-8 (a stage header can name up to 15) selects palette 0.
constexpr int kBuiltinPaletteCount = 9;
const Palette& builtinPalette(int number);

} // namespace engine
