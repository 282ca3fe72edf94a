#include "thumbnail_scale.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tool {
namespace {

// The weights of a box filter that maps `from` samples onto `to` (to <= from): output
// sample i covers the source span [i * from / to, (i + 1) * from / to) and takes
// every source sample in proportion to the part of it inside that span.
//
//   source  |  0  |  1  |  2  |  3  |  4  |  5  |      from = 6, to = 4
//   output  |   0    |   1    |   2    |   3    |    output 1: 1/3 of 1, 2/3 of 2
struct Contribution {
    std::int32_t first = 0;
    std::vector<float> weights; // for first, first + 1, ...; they add up to 1
};

std::vector<Contribution> boxWeights(std::int32_t from, std::int32_t to) {
    std::vector<Contribution> result(static_cast<std::size_t>(to));
    const double step = double(from) / double(to);
    for (std::int32_t i = 0; i < to; ++i) {
        const double begin = i * step;
        const double end = std::min(double(from), (i + 1) * step);
        Contribution& c = result[std::size_t(i)];
        c.first = std::min(from - 1, std::int32_t(std::floor(begin)));
        for (std::int32_t s = c.first; s < from && double(s) < end; ++s) {
            const double covered = std::min(end, double(s + 1)) - std::max(begin, double(s));
            c.weights.push_back(float(covered / step));
        }
    }
    return result;
}

} // namespace

void fitInto(std::int32_t size, std::int32_t& width, std::int32_t& height) {
    const std::int32_t longer = std::max(width, height);
    if (longer <= size) {
        return;
    }
    const double scale = double(size) / double(longer);
    width = std::clamp<std::int32_t>(std::int32_t(std::lround(width * scale)), 1, size);
    height = std::clamp<std::int32_t>(std::int32_t(std::lround(height * scale)), 1, size);
}

RgbPicture reduceFrame(const engine::FrameBuffer& frame, const engine::Palette& palette,
                       std::int32_t width, std::int32_t height) {
    if (width < 1 || height < 1 || width > frame.width || height > frame.height) {
        return {};
    }
    const auto columns = boxWeights(frame.width, width);
    const auto rows = boxWeights(frame.height, height);
    // Horizontal pass straight from the palette indices (no full-size RGB copy of a
    // large stage), then the vertical pass.
    const std::size_t outWidth = std::size_t(width);
    std::vector<float> across(outWidth * std::size_t(frame.height) * 3);
    for (std::int32_t y = 0; y < frame.height; ++y) {
        const std::uint8_t* in = frame.rowFromTop(y);
        float* out = across.data() + std::size_t(y) * outWidth * 3;
        for (std::size_t x = 0; x < outWidth; ++x) {
            const Contribution& c = columns[x];
            double sum[3] = {0, 0, 0};
            for (std::size_t k = 0; k < c.weights.size(); ++k) {
                const auto& colour = palette[in[std::size_t(c.first) + k]];
                sum[0] += double(c.weights[k]) * colour.red;
                sum[1] += double(c.weights[k]) * colour.green;
                sum[2] += double(c.weights[k]) * colour.blue;
            }
            for (int channel = 0; channel < 3; ++channel) {
                out[x * 3 + std::size_t(channel)] = float(sum[channel]);
            }
        }
    }
    RgbPicture result;
    result.width = width;
    result.height = height;
    result.pixels.resize(outWidth * std::size_t(height) * 3);
    for (std::int32_t y = 0; y < height; ++y) {
        const Contribution& c = rows[std::size_t(y)];
        std::uint8_t* out = result.pixels.data() + std::size_t(y) * outWidth * 3;
        for (std::size_t i = 0; i < outWidth * 3; ++i) {
            double sum = 0;
            for (std::size_t k = 0; k < c.weights.size(); ++k) {
                sum += double(c.weights[k]) * across[(std::size_t(c.first) + k) * outWidth * 3 + i];
            }
            out[i] = std::uint8_t(std::clamp(std::lround(sum), 0L, 255L));
        }
    }
    return result;
}

} // namespace tool
