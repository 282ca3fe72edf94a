#pragma once

// True-colour pictures the generator draws into before they are reduced to the engine
// palette: straight (not premultiplied) RGBA, 8 bits a component, rows top first.
//
// Shapes are painted with 4 x 4 supersampling inside their bounding box, so edges are
// smooth; coordinates are pixel units with (0, 0) at the top-left corner of the top-left
// pixel (a pixel's centre is at x + 0.5, y + 0.5).

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace gallery {

struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// An opaque colour from 0xRRGGBB, with an optional alpha.
constexpr Rgba rgb(std::uint32_t hex, std::uint8_t alpha = 255) {
    return {std::uint8_t(hex >> 16), std::uint8_t(hex >> 8), std::uint8_t(hex), alpha};
}

// a + (b - a) x t per component (alpha included), t in 0 ... 1.
Rgba mix(Rgba a, Rgba b, float t);

struct PointF {
    float x = 0;
    float y = 0;
};

class RgbaImage {
public:
    RgbaImage() = default;
    RgbaImage(int width, int height, Rgba fill = {});

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool empty() const { return m_width == 0 || m_height == 0; }

    Rgba& at(int x, int y) {
        return m_pixels[std::size_t(y) * std::size_t(m_width) + std::size_t(x)];
    }
    const Rgba& at(int x, int y) const {
        return m_pixels[std::size_t(y) * std::size_t(m_width) + std::size_t(x)];
    }

    // Composites `colour` over the pixel with the given coverage (0 ... 1); outside
    // the picture nothing happens.
    void blend(int x, int y, Rgba colour, float coverage);

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<Rgba> m_pixels;
};

// Colour of a shape at a point (evaluated once per pixel, at its centre).
using Shader = std::function<Rgba(float x, float y)>;
// Whether a point lies inside a shape.
using Inside = std::function<bool(float x, float y)>;

struct BoxF {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

// Paints the shape over the pixels its box touches, 16 samples a pixel.
void paintShape(RgbaImage& image, BoxF box, const Inside& inside, const Shader& shader);
inline void paintShape(RgbaImage& image, BoxF box, const Inside& inside, Rgba colour) {
    paintShape(image, box, inside, [colour](float, float) { return colour; });
}

void fillEllipse(RgbaImage& image, float cx, float cy, float rx, float ry, const Shader& shader);
void fillEllipse(RgbaImage& image, float cx, float cy, float rx, float ry, Rgba colour);
void fillCircle(RgbaImage& image, float cx, float cy, float r, Rgba colour);
// A ring between radii r0 < r1.
void fillRing(RgbaImage& image, float cx, float cy, float r0, float r1, Rgba colour);
// A polygon (even-odd rule).
void fillPolygon(RgbaImage& image, std::span<const PointF> points, const Shader& shader);
void fillPolygon(RgbaImage& image, std::span<const PointF> points, Rgba colour);
// A line with round ends, `width` pixels wide.
void strokeLine(RgbaImage& image, PointF a, PointF b, float width, Rgba colour);
// A polyline with round joints.
void strokePolyline(RgbaImage& image, std::span<const PointF> points, float width, Rgba colour);
void fillRectangle(RgbaImage& image, BoxF box, Rgba colour);
void fillRoundedRectangle(RgbaImage& image, BoxF box, float radius, const Shader& shader);
// A heart whose bounding square of side `size` is centred on (cx, cy).
void fillHeart(RgbaImage& image, float cx, float cy, float size, const Shader& shader);
void fillHeart(RgbaImage& image, float cx, float cy, float size, Rgba colour);

// Corners of a star with `points` tips, outer and inner radius, first tip at `angle`
// radians (0 = straight up, clockwise).
std::vector<PointF> starPolygon(float cx, float cy, float outer, float inner, int points,
                                float angle);

// Rotates points about (cx, cy) by `angle` radians clockwise (on screen).
std::vector<PointF> rotated(std::span<const PointF> points, float cx, float cy, float angle);

// Composites `source` over `target` with its top-left at (x, y); `opacity` scales the
// source's alpha.
void drawImage(RgbaImage& target, const RgbaImage& source, int x, int y, float opacity = 1);

// A resampled copy (area average over premultiplied colours, so transparent pixels do
// not darken edges). Both sizes at least 1.
RgbaImage resized(const RgbaImage& source, int width, int height);

// The smallest sub-picture holding every pixel with alpha > 0 (the picture itself
// when it has none).
RgbaImage cropped(const RgbaImage& source);

// A copy scaled to fit a width x height box, keeping its proportions, centred on a
// transparent picture of that size.
RgbaImage fitted(const RgbaImage& source, int width, int height);

// Mirror image, left to right.
RgbaImage mirrored(const RgbaImage& source);

// A copy rotated by `angle` radians clockwise about its centre (bilinear), onto a
// picture of the same size.
RgbaImage rotatedImage(const RgbaImage& source, float angle);

} // namespace gallery
