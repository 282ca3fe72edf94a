// Random shapes with random (often extreme) coordinates and pen widths drawn into a
// small view surrounded by guard bytes; any write outside the view aborts. Under
// AddressSanitizer an out-of-bounds access is caught even inside the guard.

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/raster.h"

namespace {

using namespace engine;

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_position >= m_size; }
    std::uint8_t byte() { return m_position < m_size ? m_data[m_position++] : 0; }
    std::int32_t int32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v = v << 8 | byte();
        }
        return std::int32_t(v);
    }
    // Mostly small coordinates around the view, sometimes extreme ones.
    std::int32_t coordinate() {
        switch (byte() % 8) {
        case 0: return int32();
        case 1: return INT_MIN + (byte() % 4);
        case 2: return INT_MAX - (byte() % 4);
        case 3: return std::int32_t(std::int8_t(byte())) * 1000;
        default: return std::int32_t(std::int8_t(byte()));
        }
    }
    std::int32_t width() {
        switch (byte() % 4) {
        case 0: return int32();
        default: return byte() % 12;
        }
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

constexpr int kGuard = 32;
constexpr std::uint8_t kGuardByte = 0xA5;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    const int width = 1 + in.byte() % 24;
    const int height = 1 + in.byte() % 24;
    const bool bottomUp = in.byte() & 1;
    const std::ptrdiff_t stride = raster::dibStride(width) + 2 * kGuard;
    std::vector<std::uint8_t> memory(std::size_t(stride) * std::size_t(height + 2 * kGuard),
                                     kGuardByte);
    raster::PixelView view;
    view.pixels = memory.data() + std::size_t(kGuard) * std::size_t(stride) + kGuard;
    view.width = width;
    view.height = height;
    view.stride = stride;
    view.order = bottomUp ? raster::RowOrder::BottomUp : raster::RowOrder::TopDown;

    raster::Canvas canvas(
        view, Rect32{in.coordinate(), in.coordinate(), in.coordinate(), in.coordinate()});
    raster::SpanRegion region;
    for (int shape = 0; shape < 16 && !in.empty(); ++shape) {
        const raster::Pen pen{in.byte(), in.width()};
        const raster::Brush brush{std::uint8_t(in.byte() | 1)};
        const Point32 a{in.coordinate(), in.coordinate()};
        const Point32 b{in.coordinate(), in.coordinate()};
        switch (in.byte() % 7) {
        case 0: raster::drawLine(canvas, a, b, pen); break;
        case 1: raster::drawRectangle(canvas, {a.x, a.y, b.x, b.y}, pen, brush); break;
        case 2: raster::drawEllipse(canvas, {a.x, a.y, b.x, b.y}, pen, brush); break;
        case 3: raster::fillRect(canvas, {a.x, a.y, b.x, b.y}, pen.colour.value_or(1)); break;
        case 4:
        case 5: {
            std::vector<Point32> points{a, b};
            const int extra = in.byte() % 10;
            for (int i = 0; i < extra; ++i) {
                points.push_back({in.coordinate(), in.coordinate()});
            }
            if (in.byte() & 1) {
                raster::drawPolygon(canvas, points, pen, brush);
            } else {
                raster::drawPolyline(canvas, points, pen);
            }
            break;
        }
        default: {
            const std::array<Point32, 4> quad{a, b, Point32{b.x, a.y},
                                              Point32{in.coordinate(), in.coordinate()}};
            region = raster::SpanRegion::fromPolygon(quad, canvas.clip());
            canvas.setRegion(in.byte() & 1 ? &region : nullptr);
            break;
        }
        }
    }

    // Every byte outside the view must still be the guard.
    const std::ptrdiff_t origin = view.pixels - memory.data();
    for (std::size_t i = 0; i < memory.size(); ++i) {
        const std::ptrdiff_t offset = std::ptrdiff_t(i) - origin;
        const bool inside = offset >= 0 && offset < stride * height && offset % stride < width;
        if (!inside && memory[i] != kGuardByte) {
            std::abort();
        }
    }
    return 0;
}
