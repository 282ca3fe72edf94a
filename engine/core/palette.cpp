#include "palette.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace engine {
namespace {

constexpr PaletteEntry rgb(int r, int g, int b) {
    return {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), 0};
}

constexpr std::array<PaletteEntry, 10> kLowFixed{
    rgb(0, 0, 0),     rgb(128, 0, 0),   rgb(0, 128, 0),     rgb(128, 128, 0),   rgb(0, 0, 128),
    rgb(128, 0, 128), rgb(0, 128, 128), rgb(192, 192, 192), rgb(192, 220, 192), rgb(166, 202, 240)};

constexpr std::array<PaletteEntry, 10> kHighFixed{
    rgb(255, 251, 240), rgb(160, 160, 164), rgb(128, 128, 128), rgb(255, 0, 0),
    rgb(0, 255, 0),     rgb(255, 255, 0),   rgb(0, 0, 255),     rgb(255, 0, 255),
    rgb(0, 255, 255),   rgb(255, 255, 255)};

constexpr int kMiddleCount = kLastMiddleEntry - kFirstMiddleEntry + 1; // 236

// Rounded a + (b - a) * k / n for non-negative values.
constexpr int step(int a, int b, int k, int n) {
    return a + ((b - a) * k * 2 + n) / (2 * n);
}

using Middle = std::vector<PaletteEntry>;

void addCube(Middle& out, int low, int stepSize, bool withCorners) {
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b) {
                const auto corner = [](int v) { return v == 0 || v == 5; };
                if (!withCorners && corner(r) && corner(g) && corner(b)) {
                    continue;
                }
                out.push_back(rgb(low + r * stepSize, low + g * stepSize, low + b * stepSize));
            }
        }
    }
}

void addGreyRamp(Middle& out, int count, int from, int to) {
    for (int i = 0; i < count; ++i) {
        const int v = count == 1 ? from : step(from, to, i, count - 1);
        out.push_back(rgb(v, v, v));
    }
}

// The fully saturated colour of a hue in degrees (0 red, 120 green, 240 blue).
PaletteEntry hueColour(int degrees) {
    degrees %= 360;
    const int sector = degrees / 60;
    const int rise = (degrees % 60) * 255 / 60;
    const int fall = 255 - rise;
    switch (sector) {
    case 0: return rgb(255, rise, 0);
    case 1: return rgb(fall, 255, 0);
    case 2: return rgb(0, 255, rise);
    case 3: return rgb(0, fall, 255);
    case 4: return rgb(rise, 0, 255);
    default: return rgb(255, 0, fall);
    }
}

// steps colours of one hue from near black through the pure hue to near white.
void addHueRamp(Middle& out, int degrees, int steps) {
    const PaletteEntry pure = hueColour(degrees);
    const int half = steps / 2;
    for (int i = 0; i < steps; ++i) {
        const auto mix = [&](int c) {
            if (i <= half) {
                return step(0, c, i + 1, half + 1); // dark end, pure hue at i == half
            }
            return step(c, 255, i - half, steps - half + 1); // towards white
        };
        out.push_back(rgb(mix(pure.red), mix(pure.green), mix(pure.blue)));
    }
}

Middle engineMiddle() {
    Middle out;
    addCube(out, 0, 51, false);
    // Greys between those already present, so 36 greys lie about 7 levels apart.
    struct Gap {
        int from, to, count;
    };
    constexpr Gap gaps[] = {{0, 51, 6},    {51, 102, 6},  {102, 128, 3}, {128, 153, 3},
                            {160, 192, 3}, {192, 204, 1}, {204, 255, 6}};
    for (const Gap& gap : gaps) {
        for (int k = 1; k <= gap.count; ++k) {
            const int v = step(gap.from, gap.to, k, gap.count + 1);
            out.push_back(rgb(v, v, v));
        }
    }
    return out;
}

Middle greyMiddle() {
    Middle out;
    addGreyRamp(out, kMiddleCount, 0, 255);
    return out;
}

Middle sepiaMiddle() {
    Middle out;
    // Black -> brown (112, 66, 20) -> cream (255, 246, 222).
    const int half = kMiddleCount / 2;
    for (int i = 0; i < kMiddleCount; ++i) {
        if (i < half) {
            out.push_back(rgb(step(0, 112, i, half), step(0, 66, i, half), step(0, 20, i, half)));
        } else {
            const int k = i - half, n = kMiddleCount - half - 1;
            out.push_back(rgb(step(112, 255, k, n), step(66, 246, k, n), step(20, 222, k, n)));
        }
    }
    return out;
}

Middle hueMiddle(std::initializer_list<int> hues, int steps) {
    Middle out;
    for (int hue : hues) {
        addHueRamp(out, hue, steps);
    }
    const int rest = kMiddleCount - int(out.size());
    addGreyRamp(out, rest, 64, 192);
    return out;
}

Middle cubeMiddle(int low, int stepSize, int greyFrom, int greyTo) {
    Middle out;
    addCube(out, low, stepSize, true);
    addGreyRamp(out, kMiddleCount - int(out.size()), greyFrom, greyTo);
    return out;
}

Palette assemble(const Middle& middle) {
    if (middle.size() != kMiddleCount) {
        std::abort(); // a palette design that does not fill the middle exactly
    }
    Palette p{};
    std::ranges::copy(kLowFixed, p.begin());
    std::ranges::copy(kHighFixed, p.begin() + kLastMiddleEntry + 1);
    std::ranges::copy(middle, p.begin() + kFirstMiddleEntry);
    return p;
}

std::array<Palette, kBuiltinPaletteCount> makePalettes() {
    return {assemble(engineMiddle()),
            assemble(greyMiddle()),
            assemble(sepiaMiddle()),
            assemble(hueMiddle({0, 15, 30, 45, 60, 330}, 39)),
            assemble(hueMiddle({120, 150, 180, 210, 240, 270}, 39)),
            assemble(cubeMiddle(130, 25, 136, 248)),
            assemble(hueMiddle({0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330}, 19)),
            assemble(cubeMiddle(0, 25, 8, 120)),
            assemble(cubeMiddle(0, 51, 12, 243))};
}

} // namespace

const Palette& builtinPalette(int number) {
    static const std::array<Palette, kBuiltinPaletteCount> palettes = makePalettes();
    if (number < 0 || number >= kBuiltinPaletteCount) {
        number = 0;
    }
    return palettes[std::size_t(number)];
}

} // namespace engine
