// Animated characters: frames drawn in code, reduced to the engine palette (nearest
// colour, so still parts stay still) and encoded as FLIC frames. Every animation is a
// loop: picture n is followed by picture 1 again.

#include <cmath>
#include <numbers>

#include "catalogue.h"
#include "core/flic_encoder.h"
#include "core/palette.h"
#include "gallery_items.h"

namespace gallery {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Deterministic pseudo-random values from a seed and an index.
float hash(int seed, int i) {
    std::uint32_t v = std::uint32_t(seed) * 747796405u + std::uint32_t(i) * 2891336453u + 1;
    v ^= v >> 16;
    v *= 0x7FEB352Du;
    v ^= v >> 15;
    v *= 0x846CA68Bu;
    v ^= v >> 16;
    return float(v & 0xFFFFFF) / float(0x1000000);
}

// t runs over 0 ... 1 (exclusive) through the loop.
using DrawFrame = void (*)(RgbaImage& image, float t);

void spinningStar(RgbaImage& image, float t) {
    const float angle = t * 2 * kPi / 5; // one fifth of a turn brings the star back
    const float cx = image.width() / 2.0f;
    const float cy = image.height() / 2.0f + 2;
    fillPolygon(image, starPolygon(cx, cy, 38, 16, 5, angle), rgb(0xE65100));
    fillPolygon(image, starPolygon(cx, cy, 33, 13.5f, 5, angle), [=](float x, float y) {
        return mix(rgb(0xFFF176), rgb(0xFFB300), std::min(1.0f, std::hypot(x - cx, y - cy) / 30));
    });
    fillCircle(image, cx - 6, cy - 8, 3.5f, rgb(0xFFFDE7));
}

void fireworks(RgbaImage& image, float t) {
    const float cx = image.width() / 2.0f;
    const float cy = image.height() / 2.0f;
    const Rgba colours[] = {rgb(0xFF1744), rgb(0xFFEA00), rgb(0x00E5FF),
                            rgb(0xF50057), rgb(0x76FF03), rgb(0xFF9100)};
    if (t < 0.15f) {
        // The rocket rising to the middle.
        const float y = image.height() - (image.height() - cy) * (t / 0.15f);
        fillCircle(image, cx, y, 3, rgb(0xFFF59D));
        strokeLine(image, {cx, y + 4}, {cx, y + 16}, 2, rgb(0xFFAB40));
        return;
    }
    const float u = (t - 0.15f) / 0.85f;              // 0 ... 1 over the burst
    const float reach = 55 * (1 - (1 - u) * (1 - u)); // fast, then slowing
    const float size = 3.2f * (1 - u) + 0.6f;
    for (int ray = 0; ray < 18; ++ray) {
        const float a = float(ray) * 2 * kPi / 18;
        const Rgba c = colours[ray % 6];
        for (int k = 0; k < 3; ++k) {
            const float r = reach * (1 - 0.18f * float(k));
            const float drop = 10 * u * u; // the sparks sink as they fade
            fillCircle(image, cx + r * std::cos(a), cy + r * std::sin(a) + drop,
                       size * (1 - 0.25f * float(k)), c);
        }
    }
    if (u < 0.3f) {
        fillCircle(image, cx, cy, 12 * (1 - u / 0.3f), rgb(0xFFFFFF, 230));
    }
}

void confetti(RgbaImage& image, float t) {
    const Rgba colours[] = {rgb(0xE91E63), rgb(0x2196F3), rgb(0xFFC107),
                            rgb(0x4CAF50), rgb(0x9C27B0), rgb(0xFF5722)};
    const float h = float(image.height());
    for (int i = 0; i < 22; ++i) {
        const float x0 = 6 + hash(1, i) * (image.width() - 12);
        const float y = std::fmod(hash(2, i) * h + t * h, h);
        const float sway = 5 * std::sin((t + hash(3, i)) * 2 * kPi);
        const float turn = (t * (i % 2 ? 2 : -2) + hash(4, i)) * 2 * kPi;
        const float flip = std::fabs(std::cos((t * 2 + hash(5, i)) * 2 * kPi)) * 0.8f + 0.2f;
        const float x = x0 + sway;
        const PointF piece[] = {{x - 5, y - 3 * flip},
                                {x + 5, y - 3 * flip},
                                {x + 5, y + 3 * flip},
                                {x - 5, y + 3 * flip}};
        fillPolygon(image, rotated(piece, x, y, turn), colours[i % 6]);
    }
}

void beatingHeart(RgbaImage& image, float t) {
    // Two beats and a rest: lub-dub.
    const float beat = std::exp(-std::pow((t - 0.1f) / 0.06f, 2.0f)) +
                       0.7f * std::exp(-std::pow((t - 0.32f) / 0.06f, 2.0f));
    const float size = 58 * (1 + 0.16f * beat);
    const float cx = image.width() / 2.0f;
    const float cy = image.height() / 2.0f;
    fillHeart(image, cx, cy, size + 6, rgb(0x8E0000));
    fillHeart(image, cx, cy, size, [=](float x, float y) {
        return mix(rgb(0xFF5252), rgb(0xC62828),
                   std::min(1.0f, std::hypot(x - cx + 10, y - cy + 10) / 40));
    });
    fillEllipse(image, cx - size * 0.22f, cy - size * 0.2f, size * 0.09f, size * 0.06f,
                rgb(0xFFCDD2));
}

void candle(RgbaImage& image, float t) {
    const float cx = image.width() / 2.0f;
    // Wax with stripes.
    fillRoundedRectangle(image, {cx - 11, 46, cx + 11, 118}, 3, [=](float, float y) {
        return std::fmod(y - 46, 14.0f) < 7 ? rgb(0xF06292) : rgb(0xFFF0F5);
    });
    strokeLine(image, {cx, 46}, {cx, 38}, 2, rgb(0x3E2723));
    // A flickering flame: height and sway from a few slow waves.
    const float flicker =
        0.5f + 0.25f * std::sin(t * 2 * kPi * 3) + 0.25f * std::sin(t * 2 * kPi * 5 + 1);
    const float height = 22 + 8 * flicker;
    const float sway = 3 * std::sin(t * 2 * kPi * 2);
    const float base = 40;
    fillCircle(image, cx + sway * 0.5f, base - height * 0.45f, height * 0.75f, rgb(0xFFE082, 70));
    const auto flame = [&](float scale, Rgba colour) {
        std::vector<PointF> p;
        for (int k = 0; k <= 24; ++k) {
            const float a = float(k) / 24 * 2 * kPi;
            const float r = 7 * scale;
            float x = cx + r * std::sin(a);
            float y = base - r * (1 - std::cos(a)) * 0.5f;
            const float up = (1 - std::cos(a)) / 2; // 0 at the bottom, 1 at the top
            y -= height * scale * up * up;
            x += sway * up;
            p.push_back({x, y});
        }
        fillPolygon(image, p, colour);
    };
    flame(1.0f, rgb(0xFF9800));
    flame(0.6f, rgb(0xFFEB3B));
    flame(0.3f, rgb(0xFFFDE7));
}

void snowflake(RgbaImage& image, float x, float y, float r, float angle) {
    const Rgba c = rgb(0xFFFFFF);
    const Rgba edge = rgb(0x90CAF9);
    for (int k = 0; k < 6; ++k) {
        const float a = angle + float(k) * kPi / 3;
        const PointF tip{x + r * std::sin(a), y - r * std::cos(a)};
        strokeLine(image, {x, y}, tip, r * 0.32f + 0.6f, edge);
    }
    for (int k = 0; k < 6; ++k) {
        const float a = angle + float(k) * kPi / 3;
        const PointF tip{x + r * std::sin(a), y - r * std::cos(a)};
        strokeLine(image, {x, y}, tip, r * 0.18f + 0.4f, c);
    }
    fillCircle(image, x, y, r * 0.25f, c);
}

void fallingSnow(RgbaImage& image, float t) {
    const float h = float(image.height());
    for (int i = 0; i < 16; ++i) {
        const float r = 3 + hash(7, i) * 5;
        const float speed = i % 3 == 0 ? 2.0f : 1.0f; // whole laps, so the loop closes
        const float y = std::fmod(hash(8, i) * h + t * h * speed, h + 2 * r) - r;
        const float x =
            8 + hash(9, i) * (image.width() - 16) + 6 * std::sin((t + hash(10, i)) * 2 * kPi);
        snowflake(image, x, y, r, t * kPi / 3 * (i % 2 ? 1 : -1));
    }
}

void sparkle(RgbaImage& image, float x, float y, float r, Rgba colour) {
    if (r < 0.5f) {
        return;
    }
    const std::vector<PointF> star = starPolygon(x, y, r, r * 0.22f, 4, 0);
    fillPolygon(image, star, colour);
    fillCircle(image, x, y, r * 0.18f, rgb(0xFFFFFF));
}

void twinkle(RgbaImage& image, float t) {
    const Rgba colours[] = {rgb(0xFFD54F), rgb(0x80DEEA), rgb(0xF48FB1), rgb(0xFFF176),
                            rgb(0xB39DDB)};
    for (int i = 0; i < 7; ++i) {
        const float x = 12 + hash(11, i) * (image.width() - 24);
        const float y = 12 + hash(12, i) * (image.height() - 24);
        const float phase = std::sin((t + float(i) / 7) * 2 * kPi);
        sparkle(image, x, y, std::max(0.0f, phase) * (8 + hash(13, i) * 8), colours[i % 5]);
    }
}

void pinwheel(RgbaImage& image, float t) {
    const float cx = image.width() / 2.0f;
    const float cy = 36;
    strokeLine(image, {cx, cy}, {cx, float(image.height()) - 2}, 4, rgb(0x8D6E63));
    const Rgba colours[] = {rgb(0xE53935), rgb(0xFDD835), rgb(0x1E88E5), rgb(0x43A047)};
    const float turn = t * kPi / 2; // a quarter turn: the four blades look the same again
    for (int k = 0; k < 4; ++k) {
        const float a = turn + float(k) * kPi / 2;
        const std::vector<PointF> blade = {
            {cx, cy},
            {cx + 30 * std::sin(a), cy - 30 * std::cos(a)},
            {cx + 22 * std::sin(a + 0.9f), cy - 22 * std::cos(a + 0.9f)}};
        fillPolygon(image, blade, colours[k]);
    }
    fillCircle(image, cx, cy, 4, rgb(0xFFFFFF));
    fillCircle(image, cx, cy, 2.5f, rgb(0x5D4037));
}

void butterfly(RgbaImage& image, float t) {
    const float cx = image.width() / 2.0f;
    const float cy = image.height() / 2.0f;
    const float open = 0.25f + 0.75f * std::fabs(std::cos(t * 2 * kPi)); // wings seen edge-on
    const auto wing = [&](float side, float dy, float rx, float ry, Rgba colour) {
        const float w = rx * open;
        fillEllipse(image, cx + side * (w + 1), cy + dy, w, ry, colour);
    };
    for (const float side : {-1.0f, 1.0f}) {
        wing(side, -8, 19, 15, rgb(0x6A1B9A));
        wing(side, -8, 15, 11, rgb(0xAB47BC));
        wing(side, 12, 13, 11, rgb(0x6A1B9A));
        wing(side, 12, 9.5f, 8, rgb(0xFF80AB));
        fillCircle(image, cx + side * (open * 19), cy - 10, 3.5f * open + 0.5f, rgb(0xFFEB3B));
    }
    fillEllipse(image, cx, cy + 2, 3, 20, rgb(0x3E2723));
    strokeLine(image, {cx, cy - 16}, {cx - 8, cy - 30}, 1.5f, rgb(0x3E2723));
    strokeLine(image, {cx, cy - 16}, {cx + 8, cy - 30}, 1.5f, rgb(0x3E2723));
}

void bubbles(RgbaImage& image, float t) {
    const float h = float(image.height());
    for (int i = 0; i < 10; ++i) {
        const float r = 5 + hash(14, i) * 9;
        const float y = h + r - std::fmod(hash(15, i) * (h + 2 * r) + t * (h + 2 * r), h + 2 * r);
        const float x = r + 2 + hash(16, i) * (image.width() - 2 * r - 4) +
                        4 * std::sin((t * 2 + hash(17, i)) * 2 * kPi);
        fillRing(image, x, y, r - 1.6f, r, rgb(0x4FC3F7));
        fillCircle(image, x, y, r - 1.6f, rgb(0xE1F5FE, 140));
        fillCircle(image, x - r * 0.35f, y - r * 0.35f, r * 0.22f, rgb(0xFFFFFF));
    }
}

void smilingSun(RgbaImage& image, float t) {
    const float cx = image.width() / 2.0f;
    const float cy = image.height() / 2.0f;
    const float turn = t * 2 * kPi / 12; // twelve rays: a twelfth of a turn loops
    for (int k = 0; k < 12; ++k) {
        const float a = turn + float(k) * 2 * kPi / 12;
        const float len = k % 2 ? 44 : 48;
        const std::vector<PointF> ray = {
            {cx + 28 * std::sin(a - 0.16f), cy - 28 * std::cos(a - 0.16f)},
            {cx + len * std::sin(a), cy - len * std::cos(a)},
            {cx + 28 * std::sin(a + 0.16f), cy - 28 * std::cos(a + 0.16f)}};
        fillPolygon(image, ray, k % 2 ? rgb(0xFFB300) : rgb(0xFF8F00));
    }
    fillCircle(image, cx, cy, 30, rgb(0xFFD600));
    fillCircle(image, cx, cy, 27, rgb(0xFFEE58));
    fillEllipse(image, cx - 10, cy - 6, 3, 4.5f, rgb(0x5D4037));
    fillEllipse(image, cx + 10, cy - 6, 3, 4.5f, rgb(0x5D4037));
    fillCircle(image, cx - 17, cy + 6, 4.5f, rgb(0xFFAB91));
    fillCircle(image, cx + 17, cy + 6, 4.5f, rgb(0xFFAB91));
    std::vector<PointF> smile;
    for (int k = 0; k <= 12; ++k) {
        const float a = 0.5f + float(k) / 12 * (kPi - 1);
        smile.push_back({cx + 12 * std::cos(a), cy + 4 + 9 * std::sin(a)});
    }
    strokePolyline(image, smile, 2.5f, rgb(0x5D4037));
}

void winkingSmiley(RgbaImage& image, float t) {
    const float cx = image.width() / 2.0f;
    const float cy = image.height() / 2.0f + 3 * std::sin(t * 2 * kPi);
    fillCircle(image, cx, cy, 34, rgb(0xF9A825));
    fillCircle(image, cx, cy, 32, rgb(0xFFEB3B));
    const bool blink = t > 0.55f && t < 0.68f;
    fillEllipse(image, cx - 12, cy - 9, 4, blink ? 1.2f : 6, rgb(0x4E342E));
    fillEllipse(image, cx + 12, cy - 9, 4, blink ? 1.2f : 6, rgb(0x4E342E));
    std::vector<PointF> mouth;
    for (int k = 0; k <= 16; ++k) {
        const float a = 0.35f + float(k) / 16 * (kPi - 0.7f);
        mouth.push_back({cx + 18 * std::cos(a), cy + 6 + 13 * std::sin(a)});
    }
    fillPolygon(image, mouth, rgb(0x8D2B1E));
    fillEllipse(image, cx, cy + 16, 8, 3.5f, rgb(0xFF7A8A));
}

void bobbingBalloon(RgbaImage& image, float t) {
    const float bob = 5 * std::sin(t * 2 * kPi);
    const float cx = image.width() / 2.0f + 3 * std::sin(t * 2 * kPi + 1);
    const float cy = 34 + bob;
    std::vector<PointF> string;
    for (int k = 0; k <= 12; ++k) {
        const float y = cy + 32 + float(k) * 5.5f;
        string.push_back({cx + 4 * std::sin(float(k) * 0.8f + t * 2 * kPi), y});
    }
    strokePolyline(image, string, 1.5f, rgb(0x757575));
    fillPolygon(image, std::vector<PointF>{{cx, cy + 28}, {cx + 5, cy + 35}, {cx - 5, cy + 35}},
                rgb(0xB71C1C));
    fillEllipse(image, cx, cy, 24, 30, [=](float x, float y) {
        return mix(rgb(0xFF5252), rgb(0xB71C1C),
                   std::min(1.0f, std::hypot(x - cx + 8, y - cy + 10) / 34));
    });
    fillEllipse(image, cx - 9, cy - 12, 5, 8, rgb(0xFFCDD2));
}

void swingingBell(RgbaImage& image, float t) {
    const float swing = 0.45f * std::sin(t * 2 * kPi);
    const float px = image.width() / 2.0f;
    const float py = 8;
    std::vector<PointF> bell;
    for (int k = 0; k <= 20; ++k) {
        const float u = float(k) / 20;
        const float half = 10 + 22 * u * u;
        bell.push_back({px + half, py + 10 + 50 * u});
    }
    for (int k = 20; k >= 0; --k) {
        const float u = float(k) / 20;
        const float half = 10 + 22 * u * u;
        bell.push_back({px - half, py + 10 + 50 * u});
    }
    const auto bellTurned = rotated(bell, px, py, swing);
    const PointF clapperCentre{px + 62 * std::sin(-swing * 0.6f), py + 62 * std::cos(swing * 0.6f)};
    fillCircle(image, clapperCentre.x, clapperCentre.y, 6, rgb(0x8D6E63));
    fillPolygon(image, bellTurned, [=](float x, float) {
        return mix(rgb(0xFFE082), rgb(0xF9A825), std::min(1.0f, std::fabs(x - px) / 28));
    });
    fillCircle(image, px, py + 6, 6, rgb(0xC62828));
    const PointF bowLeft{px - 12, py + 4};
    const PointF bowRight{px + 12, py + 4};
    fillEllipse(image, bowLeft.x, bowLeft.y, 8, 5, rgb(0xE53935));
    fillEllipse(image, bowRight.x, bowRight.y, 8, 5, rgb(0xE53935));
}

struct Sprite {
    const char* name;
    int width;
    int height;
    int frames;
    DrawFrame draw;
};

constexpr Sprite kSprites[] = {
    {"Spinning Star", 84, 84, 12, spinningStar},
    {"Fireworks", 130, 130, 20, fireworks},
    {"Confetti", 110, 150, 24, confetti},
    {"Beating Heart", 84, 84, 16, beatingHeart},
    {"Candle", 44, 120, 12, candle},
    {"Falling Snow", 150, 150, 24, fallingSnow},
    {"Twinkles", 110, 110, 16, twinkle},
    {"Pinwheel", 72, 110, 12, pinwheel},
    {"Butterfly", 90, 76, 8, butterfly},
    {"Bubbles", 90, 150, 24, bubbles},
    {"Smiling Sun", 104, 104, 12, smilingSun},
    {"Winking Smiley", 80, 80, 20, winkingSmiley},
    {"Floating Balloon", 60, 140, 16, bobbingBalloon},
    {"Swinging Bell", 80, 84, 16, swingingBell},
};

} // namespace

std::vector<std::string> writeSprites(const GalleryContext& context) {
    std::vector<std::string> names;
    for (const Sprite& s : kSprites) {
        std::vector<std::vector<std::uint8_t>> pictures;
        RgbaImage shown; // the icon: a frame well into the loop
        for (int i = 0; i < s.frames; ++i) {
            RgbaImage frame(s.width, s.height);
            s.draw(frame, float(i) / float(s.frames));
            if (i == s.frames * 2 / 5) {
                shown = frame;
            }
            pictures.push_back(nearestToPalette(frame).pixels);
        }
        auto flic =
            engine::encodeFlicFrames(s.width, s.height, pictures, engine::builtinPalette(0));
        const auto item = spriteItem(s.name, s.width, s.height, std::move(flic), s.frames);
        writeGalleryItem(context.root, category::kCharacter, s.name, *item, shown);
        names.emplace_back(s.name);
    }
    return names;
}

} // namespace gallery
