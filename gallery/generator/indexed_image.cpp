#include "indexed_image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/palette.h"
#include "core/picture_conversion.h"
#include "core/quantizer.h"

namespace gallery {
namespace {

constexpr std::uint8_t kOpaqueThreshold = 128;

const engine::Palette& enginePalette() {
    return engine::builtinPalette(0);
}

int distance(const engine::PaletteEntry& e, int r, int g, int b) {
    const int dr = e.red - r;
    const int dg = e.green - g;
    const int db = e.blue - b;
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// The entry nearest to (r, g, b) among all but white.
std::uint8_t nearestOpaque(int r, int g, int b) {
    const engine::Palette& palette = enginePalette();
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < 255; ++i) {
        const int d = distance(palette[std::size_t(i)], r, g, b);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return std::uint8_t(best);
}

std::uint8_t lightestOpaque() {
    static const std::uint8_t index = nearestOpaque(255, 255, 255);
    return index;
}

} // namespace

IndexedImage ditheredToPalette(const RgbaImage& image) {
    IndexedImage out{image.width(), image.height(),
                     std::vector<std::uint8_t>(std::size_t(image.width()) * image.height())};
    engine::Quantizer quantizer(enginePalette(), 256, 0);
    std::vector<std::uint8_t> bgr(std::size_t(image.width()) * 3);
    std::vector<std::uint8_t> row(std::size_t(image.width()));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Rgba& p = image.at(x, y);
            std::uint8_t* q = &bgr[std::size_t(x) * 3];
            if (p.a < kOpaqueThreshold) {
                q[0] = q[1] = q[2] = 255; // pure white: index 255, no error passed on
            } else {
                q[0] = p.b;
                q[1] = p.g;
                q[2] = p.r;
            }
        }
        quantizer.convertRow(bgr, row);
        for (int x = 0; x < image.width(); ++x) {
            std::uint8_t index = row[std::size_t(x)];
            if (image.at(x, y).a < kOpaqueThreshold) {
                index = kTransparentIndex;
            } else if (index == kTransparentIndex) {
                index = lightestOpaque();
            }
            out.pixels[std::size_t(y) * std::size_t(image.width()) + std::size_t(x)] = index;
        }
    }
    return out;
}

IndexedImage orderedToPalette(const RgbaImage& image) {
    static constexpr int kBayer[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
        {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
        {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    constexpr float kStep = 51; // between levels of the palette's colour cube
    RgbaImage shifted(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Rgba& p = image.at(x, y);
            const float offset = (float(kBayer[y % 8][x % 8]) + 0.5f) / 64 - 0.5f;
            const auto shift = [&](std::uint8_t c) {
                return std::uint8_t(std::clamp(int(std::lround(c + offset * kStep)), 0, 255));
            };
            shifted.at(x, y) = {shift(p.r), shift(p.g), shift(p.b), p.a};
        }
    }
    return nearestToPalette(shifted);
}

IndexedImage nearestToPalette(const RgbaImage& image) {
    IndexedImage out{image.width(), image.height(),
                     std::vector<std::uint8_t>(std::size_t(image.width()) * image.height())};
    // A cache over 6-bit components keeps this fast for large flat areas.
    std::vector<std::int16_t> cache(std::size_t(1) << 18, -1);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Rgba& p = image.at(x, y);
            std::uint8_t index = kTransparentIndex;
            if (p.a >= kOpaqueThreshold) {
                const std::size_t key =
                    (std::size_t(p.r >> 2) << 12) | (std::size_t(p.g >> 2) << 6) | (p.b >> 2);
                if (cache[key] < 0) {
                    cache[key] = nearestOpaque(p.r, p.g, p.b);
                }
                index = std::uint8_t(cache[key]);
            }
            out.pixels[std::size_t(y) * std::size_t(image.width()) + std::size_t(x)] = index;
        }
    }
    return out;
}

std::vector<std::uint8_t> bottomUpRows(const IndexedImage& image) {
    const std::size_t stride = engine::strideFor(std::size_t(image.width));
    std::vector<std::uint8_t> out(stride * std::size_t(image.height), 0);
    for (int y = 0; y < image.height; ++y) {
        const std::size_t target = std::size_t(image.height - 1 - y) * stride;
        for (int x = 0; x < image.width; ++x) {
            out[target + std::size_t(x)] = image.at(x, y);
        }
    }
    return out;
}

RgbaImage expanded(const IndexedImage& image, bool whiteIsTransparent) {
    RgbaImage out(image.width, image.height);
    const engine::Palette& palette = enginePalette();
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t index = image.at(x, y);
            if (whiteIsTransparent && index == kTransparentIndex) {
                continue;
            }
            const engine::PaletteEntry& e = palette[index];
            out.at(x, y) = {e.red, e.green, e.blue, 255};
        }
    }
    return out;
}

RgbaImage iconFor(const RgbaImage& picture) {
    RgbaImage icon(32, 32, rgb(0xFFFFFF));
    drawImage(icon, fitted(picture, 32, 32), 0, 0);
    return icon;
}

std::vector<std::uint8_t> bmpFile(const RgbaImage& image) {
    const std::uint32_t stride = (std::uint32_t(image.width()) * 3 + 3) & ~3u;
    const std::uint32_t pixelBytes = stride * std::uint32_t(image.height());
    const std::uint32_t offset = 14 + 40;
    std::vector<std::uint8_t> out;
    const auto put16 = [&](std::uint32_t v) {
        out.push_back(std::uint8_t(v));
        out.push_back(std::uint8_t(v >> 8));
    };
    const auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    put32(offset + pixelBytes);
    put32(0);
    put32(offset);
    put32(40); // BITMAPINFOHEADER
    put32(std::uint32_t(image.width()));
    put32(std::uint32_t(image.height())); // positive: bottom row first
    put16(1);
    put16(24);
    put32(0); // no compression
    put32(pixelBytes);
    put32(2835); // 72 dots per inch
    put32(2835);
    put32(0);
    put32(0);
    for (int y = image.height() - 1; y >= 0; --y) {
        const std::size_t start = out.size();
        for (int x = 0; x < image.width(); ++x) {
            const Rgba& p = image.at(x, y);
            const auto over = [&](std::uint8_t c) {
                return std::uint8_t((c * p.a + 255 * (255 - p.a) + 127) / 255);
            };
            out.push_back(over(p.b));
            out.push_back(over(p.g));
            out.push_back(over(p.r));
        }
        out.resize(start + stride, 0);
    }
    return out;
}

} // namespace gallery
