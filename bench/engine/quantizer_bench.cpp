// Converting photographs to the engine palette: pixels per second for a stage-sized
// picture and a 12-megapixel camera picture.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/palette.h"
#include "core/quantizer.h"

namespace {

// A smooth, photograph-like picture: gradients with some texture.
std::vector<std::uint8_t> photoLike(int width, int height) {
    std::vector<std::uint8_t> bgr(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &bgr[(std::size_t(y) * width + x) * 3];
            const double u = double(x) / width, v = double(y) / height;
            p[0] = std::uint8_t(128 + 100 * std::sin(6 * u + 3 * v));
            p[1] = std::uint8_t(128 + 90 * std::cos(5 * v - 2 * u));
            p[2] = std::uint8_t(40 + 200 * u * (1 - v) + ((x ^ y) & 7));
        }
    }
    return bgr;
}

void convertPicture(benchmark::State& state) {
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const std::vector<std::uint8_t> bgr = photoLike(width, height);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width));
    for (auto _ : state) {
        engine::Quantizer quantizer(engine::builtinPalette(0), 256, 0);
        for (int y = 0; y < height; ++y) {
            quantizer.convertRow(
                std::span(bgr).subspan(std::size_t(y) * width * 3, std::size_t(width) * 3), row);
        }
        benchmark::DoNotOptimize(row.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(width) * height);
    state.SetLabel("pixels");
}
BENCHMARK(convertPicture)->Args({640, 480})->Args({4000, 3000})->Unit(benchmark::kMillisecond);

} // namespace
