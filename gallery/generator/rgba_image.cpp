#include "rgba_image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gallery {
namespace {

constexpr int kSamples = 4; // per axis

std::uint8_t clampByte(float v) {
    return std::uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

bool insidePolygon(std::span<const PointF> p, float x, float y) {
    bool inside = false;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        if ((p[i].y > y) != (p[j].y > y) &&
            x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x) {
            inside = !inside;
        }
    }
    return inside;
}

BoxF boundsOf(std::span<const PointF> p, float grow = 0) {
    BoxF box{p[0].x, p[0].y, p[0].x, p[0].y};
    for (const PointF& q : p) {
        box.left = std::min(box.left, q.x);
        box.top = std::min(box.top, q.y);
        box.right = std::max(box.right, q.x);
        box.bottom = std::max(box.bottom, q.y);
    }
    return {box.left - grow, box.top - grow, box.right + grow, box.bottom + grow};
}

float segmentDistance(PointF p, PointF a, PointF b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    float t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

} // namespace

Rgba mix(Rgba a, Rgba b, float t) {
    return {clampByte(a.r + (b.r - a.r) * t), clampByte(a.g + (b.g - a.g) * t),
            clampByte(a.b + (b.b - a.b) * t), clampByte(a.a + (b.a - a.a) * t)};
}

RgbaImage::RgbaImage(int width, int height, Rgba fill)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_pixels(std::size_t(m_width) * std::size_t(m_height), fill) {}

void RgbaImage::blend(int x, int y, Rgba colour, float coverage) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || coverage <= 0) {
        return;
    }
    Rgba& d = at(x, y);
    const float sa = colour.a / 255.0f * std::min(coverage, 1.0f);
    const float da = d.a / 255.0f;
    const float oa = sa + da * (1 - sa);
    if (oa <= 0) {
        d = {};
        return;
    }
    const auto channel = [&](std::uint8_t s, std::uint8_t t) {
        return clampByte((s * sa + t * da * (1 - sa)) / oa);
    };
    d = {channel(colour.r, d.r), channel(colour.g, d.g), channel(colour.b, d.b),
         clampByte(oa * 255)};
}

void paintShape(RgbaImage& image, BoxF box, const Inside& inside, const Shader& shader) {
    const int x0 = std::max(0, int(std::floor(box.left)));
    const int y0 = std::max(0, int(std::floor(box.top)));
    const int x1 = std::min(image.width() - 1, int(std::ceil(box.right)));
    const int y1 = std::min(image.height() - 1, int(std::ceil(box.bottom)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    if (inside(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples)) {
                        ++hits;
                    }
                }
            }
            if (hits) {
                image.blend(x, y, shader(x + 0.5f, y + 0.5f),
                            float(hits) / float(kSamples * kSamples));
            }
        }
    }
}

void fillEllipse(RgbaImage& image, float cx, float cy, float rx, float ry, const Shader& shader) {
    if (rx <= 0 || ry <= 0) {
        return;
    }
    paintShape(
        image, {cx - rx, cy - ry, cx + rx, cy + ry},
        [=](float x, float y) {
            const float u = (x - cx) / rx;
            const float v = (y - cy) / ry;
            return u * u + v * v <= 1;
        },
        shader);
}

void fillEllipse(RgbaImage& image, float cx, float cy, float rx, float ry, Rgba colour) {
    fillEllipse(image, cx, cy, rx, ry, [colour](float, float) { return colour; });
}

void fillCircle(RgbaImage& image, float cx, float cy, float r, Rgba colour) {
    fillEllipse(image, cx, cy, r, r, colour);
}

void fillRing(RgbaImage& image, float cx, float cy, float r0, float r1, Rgba colour) {
    paintShape(
        image, {cx - r1, cy - r1, cx + r1, cy + r1},
        [=](float x, float y) {
            const float d = std::hypot(x - cx, y - cy);
            return d >= r0 && d <= r1;
        },
        colour);
}

void fillPolygon(RgbaImage& image, std::span<const PointF> points, const Shader& shader) {
    if (points.size() < 3) {
        return;
    }
    std::vector<PointF> copy(points.begin(), points.end());
    const BoxF box = boundsOf(copy);
    paintShape(
        image, box,
        [copy = std::move(copy)](float x, float y) { return insidePolygon(copy, x, y); }, shader);
}

void fillPolygon(RgbaImage& image, std::span<const PointF> points, Rgba colour) {
    fillPolygon(image, points, [colour](float, float) { return colour; });
}

void strokeLine(RgbaImage& image, PointF a, PointF b, float width, Rgba colour) {
    const PointF ends[2] = {a, b};
    const float half = width / 2;
    paintShape(
        image, boundsOf(ends, half),
        [=](float x, float y) {
            return segmentDistance({x, y}, a, b) <= half;
        },
        colour);
}

void strokePolyline(RgbaImage& image, std::span<const PointF> points, float width, Rgba colour) {
    if (points.size() < 2) {
        return;
    }
    std::vector<PointF> copy(points.begin(), points.end());
    const float half = width / 2;
    paintShape(
        image, boundsOf(copy, half),
        [copy, half](float x, float y) {
            for (std::size_t i = 1; i < copy.size(); ++i) {
                if (segmentDistance({x, y}, copy[i - 1], copy[i]) <= half) {
                    return true;
                }
            }
            return false;
        },
        colour);
}

void fillRectangle(RgbaImage& image, BoxF box, Rgba colour) {
    paintShape(
        image, box,
        [=](float x, float y) {
            return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
        },
        colour);
}

void fillRoundedRectangle(RgbaImage& image, BoxF box, float radius, const Shader& shader) {
    paintShape(
        image, box,
        [=](float x, float y) {
            if (x < box.left || x > box.right || y < box.top || y > box.bottom) {
                return false;
            }
            const float cx = std::clamp(x, box.left + radius, box.right - radius);
            const float cy = std::clamp(y, box.top + radius, box.bottom - radius);
            return std::hypot(x - cx, y - cy) <= radius;
        },
        shader);
}

void fillHeart(RgbaImage& image, float cx, float cy, float size, const Shader& shader) {
    // (u^2 + v^2 - 1)^3 - u^2 v^3 <= 0 spans about u in [-1.14, 1.14], v in [-1, 1.25]
    // (v up); it is scaled so that this box fills the square.
    const float scale = size / 2.5f;
    const float middle = 0.125f; // the curve's vertical centre in v
    paintShape(
        image, {cx - size / 2, cy - size / 2, cx + size / 2, cy + size / 2},
        [=](float x, float y) {
            const float u = (x - cx) / scale * 1.1f;
            const float v = -(y - cy) / scale + middle;
            const float s = u * u + v * v - 1;
            return s * s * s - u * u * v * v * v <= 0;
        },
        shader);
}

void fillHeart(RgbaImage& image, float cx, float cy, float size, Rgba colour) {
    fillHeart(image, cx, cy, size, [colour](float, float) { return colour; });
}

std::vector<PointF> starPolygon(float cx, float cy, float outer, float inner, int points,
                                float angle) {
    std::vector<PointF> out;
    for (int i = 0; i < 2 * points; ++i) {
        const float r = i % 2 ? inner : outer;
        const float a = angle + float(i) * std::numbers::pi_v<float> / float(points);
        out.push_back({cx + r * std::sin(a), cy - r * std::cos(a)});
    }
    return out;
}

std::vector<PointF> rotated(std::span<const PointF> points, float cx, float cy, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    std::vector<PointF> out;
    for (const PointF& p : points) {
        const float dx = p.x - cx;
        const float dy = p.y - cy;
        out.push_back({cx + dx * c - dy * s, cy + dx * s + dy * c});
    }
    return out;
}

void drawImage(RgbaImage& target, const RgbaImage& source, int x, int y, float opacity) {
    for (int sy = 0; sy < source.height(); ++sy) {
        for (int sx = 0; sx < source.width(); ++sx) {
            const Rgba& s = source.at(sx, sy);
            if (s.a) {
                target.blend(x + sx, y + sy, s, opacity);
            }
        }
    }
}

RgbaImage resized(const RgbaImage& source, int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    RgbaImage out(width, height);
    if (source.empty()) {
        return out;
    }
    const float fx = float(source.width()) / float(width);
    const float fy = float(source.height()) / float(height);
    for (int y = 0; y < height; ++y) {
        const float top = y * fy;
        const float bottom = (y + 1) * fy;
        for (int x = 0; x < width; ++x) {
            const float left = x * fx;
            const float right = (x + 1) * fx;
            double r = 0, g = 0, b = 0, a = 0, area = 0;
            for (int sy = int(top); sy < std::min(source.height(), int(std::ceil(bottom))); ++sy) {
                const float wy = std::min(bottom, float(sy + 1)) - std::max(top, float(sy));
                for (int sx = int(left); sx < std::min(source.width(), int(std::ceil(right)));
                     ++sx) {
                    const float wx = std::min(right, float(sx + 1)) - std::max(left, float(sx));
                    const double w = double(wx) * wy;
                    if (w <= 0) {
                        continue;
                    }
                    const Rgba& p = source.at(sx, sy);
                    const double pa = p.a / 255.0;
                    r += p.r * pa * w;
                    g += p.g * pa * w;
                    b += p.b * pa * w;
                    a += pa * w;
                    area += w;
                }
            }
            if (a > 0 && area > 0) {
                out.at(x, y) = {clampByte(float(r / a)), clampByte(float(g / a)),
                                clampByte(float(b / a)), clampByte(float(a / area * 255))};
            }
        }
    }
    return out;
}

RgbaImage cropped(const RgbaImage& source) {
    int left = source.width(), top = source.height(), right = -1, bottom = -1;
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            if (source.at(x, y).a) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return source;
    }
    RgbaImage out(right - left + 1, bottom - top + 1);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            out.at(x - left, y - top) = source.at(x, y);
        }
    }
    return out;
}

RgbaImage fitted(const RgbaImage& source, int width, int height) {
    RgbaImage out(width, height);
    if (source.empty()) {
        return out;
    }
    const float scale =
        std::min(float(width) / float(source.width()), float(height) / float(source.height()));
    const int w = std::max(1, int(std::lround(source.width() * scale)));
    const int h = std::max(1, int(std::lround(source.height() * scale)));
    drawImage(out, resized(source, w, h), (width - w) / 2, (height - h) / 2);
    return out;
}

RgbaImage mirrored(const RgbaImage& source) {
    RgbaImage out(source.width(), source.height());
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            out.at(source.width() - 1 - x, y) = source.at(x, y);
        }
    }
    return out;
}

RgbaImage rotatedImage(const RgbaImage& source, float angle) {
    RgbaImage out(source.width(), source.height());
    const float cx = source.width() / 2.0f;
    const float cy = source.height() / 2.0f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const auto sample = [&](int x, int y) -> Rgba {
        if (x < 0 || y < 0 || x >= source.width() || y >= source.height()) {
            return {};
        }
        return source.at(x, y);
    };
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            // The source point that lands here: rotate back by -angle.
            const float dx = x + 0.5f - cx;
            const float dy = y + 0.5f - cy;
            const float u = cx + dx * c + dy * s - 0.5f;
            const float v = cy - dx * s + dy * c - 0.5f;
            const int u0 = int(std::floor(u));
            const int v0 = int(std::floor(v));
            const float fu = u - u0;
            const float fv = v - v0;
            double r = 0, g = 0, b = 0, a = 0;
            const Rgba corners[4] = {sample(u0, v0), sample(u0 + 1, v0), sample(u0, v0 + 1),
                                     sample(u0 + 1, v0 + 1)};
            const float weights[4] = {(1 - fu) * (1 - fv), fu * (1 - fv), (1 - fu) * fv, fu * fv};
            for (int k = 0; k < 4; ++k) {
                const double w = weights[k] * (corners[k].a / 255.0);
                r += corners[k].r * w;
                g += corners[k].g * w;
                b += corners[k].b * w;
                a += w;
            }
            if (a > 0) {
                out.at(x, y) = {clampByte(float(r / a)), clampByte(float(g / a)),
                                clampByte(float(b / a)), clampByte(float(a * 255))};
            }
        }
    }
    return out;
}

} // namespace gallery
