// Drawing shapes and text into a 640 x 480 frame buffer: filled polygons, wide lines,
// ellipses and lines of text per second (items_per_second in the output).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "core/raster.h"
#include "core/text_renderer.h"

namespace {

using namespace engine;

struct Frame {
    Frame() : pixels(std::size_t(raster::dibStride(640)) * 480, 0) {}
    raster::Canvas canvas() {
        return raster::Canvas(raster::bottomUpView(pixels.data(), 640, 480));
    }
    std::vector<std::uint8_t> pixels;
};

// A star of `points` points (a self-intersecting polygon) of the given radius.
std::vector<Point32> star(int points, int radius, Point32 centre) {
    std::vector<Point32> result;
    for (int i = 0; i < points; ++i) {
        const double a = 2 * std::numbers::pi * i * (points / 2) / points;
        result.push_back(
            {centre.x + int(radius * std::sin(a)), centre.y - int(radius * std::cos(a))});
    }
    return result;
}

void filledPolygon(benchmark::State& state) {
    Frame frame;
    const raster::Canvas canvas = frame.canvas();
    const std::vector<Point32> shape = star(int(state.range(0)), int(state.range(1)), {320, 240});
    for (auto _ : state) {
        raster::drawPolygon(canvas, shape, raster::Pen{1, 2}, raster::Brush{7});
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(filledPolygon)->Args({5, 60})->Args({5, 200})->Args({25, 200});

void wideLine(benchmark::State& state) {
    Frame frame;
    const raster::Canvas canvas = frame.canvas();
    const raster::Pen pen{3, std::int32_t(state.range(0))};
    int i = 0;
    for (auto _ : state) {
        const int dx = (i * 37) % 600, dy = (i * 23) % 440;
        raster::drawLine(canvas, {20, 20 + dy}, {20 + dx, 460 - dy}, pen);
        ++i;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(wideLine)->Arg(1)->Arg(4)->Arg(12);

void filledEllipse(benchmark::State& state) {
    Frame frame;
    const raster::Canvas canvas = frame.canvas();
    for (auto _ : state) {
        raster::drawEllipse(canvas, {120, 90, 520, 390},
                            raster::Pen{1, std::int32_t(state.range(0))}, raster::Brush{5});
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(filledEllipse)->Arg(1)->Arg(6);

// One line of 12-pixel text (the common paragraph size) per iteration, laid out and
// drawn as a text object would be, straight and rotated.
void textLine(benchmark::State& state) {
    Frame frame;
    const raster::Canvas canvas = frame.canvas();
    text::TextBlock block;
    block.text = "Happy birthday to you, dear friend!";
    block.font.faceName = "Arial";
    block.font.height = -std::int32_t(state.range(0));
    const text::TextPlacement placement{{40, 200}, std::int32_t(state.range(1)), 100};
    for (auto _ : state) {
        const text::TextLayout layout = text::layoutText(block, placement);
        text::drawText(canvas, layout, layout.outline, 9);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(textLine)->Args({16, 0})->Args({40, 0})->Args({16, 300});

} // namespace
