// Stage backgrounds (640 x 480), drawn in code and dithered to the engine palette.

#include <cmath>
#include <cstdint>
#include <numbers>

#include "catalogue.h"
#include "gallery_items.h"

namespace gallery {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr float kPi = std::numbers::pi_v<float>;

// A small deterministic generator (the same pictures on every build).
class Random {
public:
    explicit Random(std::uint32_t seed) : m_state(seed * 2654435761u + 1) {}
    float next() { // 0 ... 1
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return float(m_state & 0xFFFFFF) / float(0x1000000);
    }
    float between(float a, float b) { return a + (b - a) * next(); }

private:
    std::uint32_t m_state;
};

// Colour stops over 0 ... 1.
Rgba ramp(std::initializer_list<std::pair<float, Rgba>> stops, float t) {
    auto previous = *stops.begin();
    for (const auto& stop : stops) {
        if (t <= stop.first) {
            const float span = stop.first - previous.first;
            return span > 0 ? mix(previous.second, stop.second, (t - previous.first) / span)
                            : stop.second;
        }
        previous = stop;
    }
    return previous.second;
}

void verticalGradient(RgbaImage& image, std::initializer_list<std::pair<float, Rgba>> stops) {
    for (int y = 0; y < image.height(); ++y) {
        const Rgba c = ramp(stops, (y + 0.5f) / float(image.height()));
        for (int x = 0; x < image.width(); ++x) {
            image.at(x, y) = c;
        }
    }
}

// A hill: the area under a gentle wave.
void hill(RgbaImage& image, float base, float amplitude, float wavelength, float phase,
          const Shader& shader) {
    paintShape(
        image, {0, base - amplitude - 1, float(image.width()), float(image.height())},
        [=](float x, float y) {
            return y >= base - amplitude * std::sin(x / wavelength * 2 * kPi + phase);
        },
        shader);
}

void cloud(RgbaImage& image, float x, float y, float size) {
    const Rgba white = rgb(0xFFFFFF, 235);
    fillEllipse(image, x, y, size * 1.1f, size * 0.45f, white);
    fillCircle(image, x - size * 0.45f, y - size * 0.15f, size * 0.42f, white);
    fillCircle(image, x + size * 0.2f, y - size * 0.35f, size * 0.55f, white);
    fillCircle(image, x + size * 0.7f, y - size * 0.05f, size * 0.35f, white);
}

void fir(RgbaImage& image, float x, float base, float height, Rgba leaves, Rgba snow) {
    fillRectangle(image, {x - height * 0.05f, base - height * 0.15f, x + height * 0.05f, base},
                  rgb(0x6D4C41));
    for (int tier = 0; tier < 3; ++tier) {
        const float top = base - height + tier * height * 0.25f;
        const float bottom = top + height * 0.45f;
        const float half = height * (0.22f + 0.08f * tier);
        fillPolygon(image, std::vector<PointF>{{x, top}, {x + half, bottom}, {x - half, bottom}},
                    leaves);
        fillPolygon(image,
                    std::vector<PointF>{{x, top},
                                        {x + half * 0.35f, top + height * 0.15f},
                                        {x - half * 0.35f, top + height * 0.15f}},
                    snow);
    }
}

RgbaImage blueSky() {
    RgbaImage image(kWidth, kHeight);
    verticalGradient(image, {{0, rgb(0x4FA3E8)}, {0.7f, rgb(0xBFE3FA)}, {1, rgb(0xE8F6FF)}});
    fillCircle(image, 540, 80, 46, rgb(0xFFF59D, 120));
    fillCircle(image, 540, 80, 36, rgb(0xFFEB3B));
    cloud(image, 120, 90, 60);
    cloud(image, 360, 60, 45);
    cloud(image, 250, 170, 35);
    hill(image, 400, 30, 700, 0.5f,
         [](float, float y) { return mix(rgb(0x7CB342), rgb(0x558B2F), (y - 370) / 110); });
    hill(image, 440, 22, 420, 2.0f,
         [](float, float y) { return mix(rgb(0x9CCC65), rgb(0x689F38), (y - 420) / 60); });
    return image;
}

RgbaImage nightSky() {
    RgbaImage image(kWidth, kHeight);
    verticalGradient(image, {{0, rgb(0x0B1026)}, {0.6f, rgb(0x1C2A5A)}, {1, rgb(0x3B3F7A)}});
    Random random(7);
    for (int i = 0; i < 90; ++i) {
        const float x = random.between(0, kWidth);
        const float y = random.between(0, 360);
        const float r = random.between(0.6f, 1.8f);
        fillCircle(image, x, y, r, rgb(0xFFFFFF, std::uint8_t(random.between(140, 255))));
    }
    for (int i = 0; i < 8; ++i) {
        const float x = random.between(20, kWidth - 20);
        const float y = random.between(20, 300);
        fillPolygon(image, starPolygon(x, y, 7, 2, 4, 0), rgb(0xFFF9C4));
    }
    // A crescent moon: a disc with a darker disc over one side.
    fillCircle(image, 520, 90, 48, rgb(0xFFF8E1, 60));
    fillCircle(image, 520, 90, 40, rgb(0xFFF3C4));
    fillCircle(image, 540, 78, 36, rgb(0x0F1631));
    hill(image, 420, 25, 600, 1.0f, [](float, float) { return rgb(0xDCE8F5); });
    hill(image, 450, 15, 380, 0.2f, [](float, float) { return rgb(0xF2F7FC); });
    return image;
}

RgbaImage winterForest() {
    RgbaImage image(kWidth, kHeight);
    verticalGradient(image, {{0, rgb(0x8EC5F0)}, {0.65f, rgb(0xD6ECFA)}, {1, rgb(0xFFFFFF)}});
    hill(image, 360, 30, 800, 0.3f, [](float, float) { return rgb(0xE3EEF8); });
    const float trees[][3] = {{60, 380, 150},  {150, 370, 110}, {470, 372, 130},
                              {560, 385, 170}, {620, 375, 100}, {250, 372, 80}};
    for (const auto& t : trees) {
        fir(image, t[0], t[1], t[2], rgb(0x2E7D32), rgb(0xF5FAFF));
    }
    hill(image, 420, 18, 500, 2.2f, [](float, float) { return rgb(0xF4F8FC); });
    Random random(11);
    for (int i = 0; i < 120; ++i) {
        fillCircle(image, random.between(0, kWidth), random.between(0, kHeight),
                   random.between(1.2f, 3.2f), rgb(0xFFFFFF, 230));
    }
    return image;
}

RgbaImage sunset() {
    RgbaImage image(kWidth, kHeight);
    verticalGradient(image, {{0, rgb(0x3D2C8D)},
                             {0.35f, rgb(0xC94B7C)},
                             {0.6f, rgb(0xFF9A4D)},
                             {0.62f, rgb(0x2B5C8A)},
                             {1, rgb(0x123456)}});
    fillCircle(image, 320, 290, 70, rgb(0xFFD54F, 110));
    fillCircle(image, 320, 290, 56, rgb(0xFFE082));
    // The sea covers the sun's lower half; a few streaks of reflection on it.
    paintShape(
        image, {0, 298, kWidth, kHeight}, [](float, float y) { return y >= 298; },
        [](float, float y) { return mix(rgb(0x2B5C8A), rgb(0x102A4A), (y - 298) / 182); });
    Random random(3);
    for (int i = 0; i < 14; ++i) {
        const float y = 305 + float(i) * 11;
        const float half = 60 - float(i) * 3.5f + random.between(-6, 6);
        fillRoundedRectangle(image, {320 - half, y, 320 + half, y + 3}, 1.5f,
                             [](float, float) { return rgb(0xFFCC80, 200); });
    }
    return image;
}

RgbaImage partyBurst() {
    RgbaImage image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float a = std::atan2(y - 240.0f, x - 320.0f);
            const int ray = int(std::floor((a + kPi) / (2 * kPi) * 24));
            const float d = std::hypot(x - 320.0f, y - 240.0f) / 400;
            const Rgba base = ray % 2 ? rgb(0xFFD1E0) : rgb(0xFFE7A8);
            image.at(x, y) = mix(base, rgb(0xFF8FB1), std::min(d, 1.0f) * 0.35f);
        }
    }
    Random random(5);
    const Rgba colours[] = {rgb(0xE91E63), rgb(0x03A9F4), rgb(0xFFC107),
                            rgb(0x8BC34A), rgb(0x9C27B0), rgb(0xFF5722)};
    for (int i = 0; i < 70; ++i) {
        const float x = random.between(0, kWidth);
        const float y = random.between(60, kHeight);
        const float angle = random.between(0, kPi);
        const Rgba c = colours[i % 6];
        const PointF piece[] = {{x - 7, y - 3}, {x + 7, y - 3}, {x + 7, y + 3}, {x - 7, y + 3}};
        fillPolygon(image, rotated(piece, x, y, angle), c);
    }
    // Bunting along the top.
    std::vector<PointF> string;
    for (int x = 0; x <= kWidth; x += 10) {
        string.push_back({float(x), 10 + 14 * std::sin(float(x % 320) / 320 * kPi)});
    }
    strokePolyline(image, string, 2, rgb(0x795548));
    for (int i = 0; i < 16; ++i) {
        const float x = 20 + float(i) * 40;
        const float sag = 14 * std::sin(float(int(x) % 320) / 320 * kPi);
        fillPolygon(image,
                    std::vector<PointF>{{x - 16, 10 + sag}, {x + 16, 10 + sag}, {x, 44 + sag}},
                    colours[i % 6]);
    }
    return image;
}

RgbaImage heartsWallpaper() {
    RgbaImage image(kWidth, kHeight);
    verticalGradient(image, {{0, rgb(0xFFE4EC)}, {1, rgb(0xFFC7D9)}});
    for (int row = 0; row < 9; ++row) {
        for (int column = 0; column < 11; ++column) {
            const float x = 30 + float(column) * 60 + (row % 2 ? 30 : 0);
            const float y = 28 + float(row) * 56;
            fillHeart(image, x, y, 30, row % 2 ? rgb(0xFF8FB3) : rgb(0xFFA8C5));
        }
    }
    return image;
}

RgbaImage flowerMeadow() {
    RgbaImage image(kWidth, kHeight);
    verticalGradient(image, {{0, rgb(0x81D4FA)}, {0.55f, rgb(0xE1F5FE)}, {1, rgb(0xE1F5FE)}});
    cloud(image, 480, 80, 50);
    cloud(image, 150, 110, 38);
    hill(image, 290, 20, 900, 0.8f,
         [](float, float y) { return mix(rgb(0x9CCC65), rgb(0x7CB342), (y - 270) / 210); });
    Random random(21);
    const Rgba petals[] = {rgb(0xFFFFFF), rgb(0xF48FB1), rgb(0xFFEB3B), rgb(0xCE93D8),
                           rgb(0xFF8A65)};
    for (int i = 0; i < 60; ++i) {
        const float y = random.between(300, 470);
        const float x = random.between(0, kWidth);
        const float size = 3 + (y - 300) / 170 * 6;
        const Rgba c = petals[i % 5];
        for (int k = 0; k < 5; ++k) {
            const float a = float(k) * 2 * kPi / 5;
            fillCircle(image, x + size * std::cos(a), y + size * std::sin(a), size * 0.7f, c);
        }
        fillCircle(image, x, y, size * 0.55f, rgb(0xFFB300));
    }
    return image;
}

RgbaImage polkaDots() {
    RgbaImage image(kWidth, kHeight, rgb(0xE8F4FD));
    const Rgba colours[] = {rgb(0xB3E5FC), rgb(0xFFF59D), rgb(0xF8BBD0), rgb(0xC8E6C9)};
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 14; ++column) {
            const float x = 24 + float(column) * 48 + (row % 2 ? 24 : 0);
            const float y = 24 + float(row) * 48;
            fillCircle(image, x, y, 13, colours[(row + column) % 4]);
        }
    }
    return image;
}

RgbaImage goldenSunburst() {
    RgbaImage image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float a = std::atan2(y - 480.0f, x - 320.0f);
            const int ray = int(std::floor((a + kPi) / (2 * kPi) * 40));
            const float d = std::min(1.0f, std::hypot(x - 320.0f, y - 480.0f) / 600);
            const Rgba base = ray % 2 ? rgb(0xFFE082) : rgb(0xFFCA28);
            image.at(x, y) = mix(rgb(0xFFF8E1), base, d);
        }
    }
    return image;
}

RgbaImage underTheSea() {
    RgbaImage image(kWidth, kHeight);
    verticalGradient(image, {{0, rgb(0x4DD0E1)}, {0.5f, rgb(0x0097A7)}, {1, rgb(0x004D60)}});
    // Sun rays from the surface.
    for (int i = 0; i < 6; ++i) {
        const float x = 80 + float(i) * 100;
        fillPolygon(image,
                    std::vector<PointF>{{x - 15, 0}, {x + 15, 0}, {x + 80, 480}, {x + 20, 480}},
                    rgb(0xFFFFFF, 28));
    }
    hill(image, 440, 14, 300, 0.0f, [](float, float) { return rgb(0xE6C98F); });
    Random random(9);
    for (int i = 0; i < 9; ++i) {
        const float x = random.between(20, kWidth - 20);
        std::vector<PointF> weed;
        for (int k = 0; k <= 10; ++k) {
            weed.push_back({x + 8 * std::sin(float(k) * 0.9f), 450 - float(k) * 11});
        }
        strokePolyline(image, weed, 6, rgb(0x2E7D32));
    }
    for (int i = 0; i < 30; ++i) {
        const float x = random.between(0, kWidth);
        const float y = random.between(0, 420);
        const float r = random.between(3, 9);
        fillRing(image, x, y, r - 1.5f, r, rgb(0xE0F7FA, 200));
        fillCircle(image, x - r * 0.3f, y - r * 0.3f, r * 0.25f, rgb(0xFFFFFF, 220));
    }
    return image;
}

struct Background {
    const char* name;
    RgbaImage (*draw)();
};

constexpr Background kBackgrounds[] = {
    {"Blue Sky", blueSky},           {"Starry Night", nightSky},  {"Winter Forest", winterForest},
    {"Sunset Sea", sunset},          {"Party Burst", partyBurst}, {"Love Hearts", heartsWallpaper},
    {"Flower Meadow", flowerMeadow}, {"Polka Dots", polkaDots},   {"Golden Rays", goldenSunburst},
    {"Under the Sea", underTheSea},
};

} // namespace

std::vector<std::string> writeBackgrounds(const GalleryContext& context) {
    std::vector<std::string> names;
    for (const Background& b : kBackgrounds) {
        const RgbaImage picture = b.draw();
        const auto item = backgroundItem(b.name, orderedToPalette(picture));
        writeGalleryItem(context.root, category::kBackground, b.name, *item, picture);
        names.emplace_back(b.name);
    }
    return names;
}

} // namespace gallery
