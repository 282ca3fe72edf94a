#include "bitmap_mask.h"

#include <vector>

#include "engine_object.h"
#include "picture_conversion.h"

namespace engine {
namespace {

constexpr std::uint8_t kBackground = 255;

// A scanline seed fill: a stack of seed points; each popped seed is widened to its
// whole run of unmarked background pixels, the run is marked, and every run of the
// rows above and below that touches it is pushed as a new seed.
class SeedFill {
public:
    SeedFill(std::size_t width, std::size_t height, std::size_t stride,
             std::span<const std::uint8_t> pixels, std::span<std::uint8_t> mask)
        : m_width(width), m_height(height), m_stride(stride), m_pixels(pixels), m_mask(mask) {}

    void seed(std::size_t x, std::size_t row) {
        if (open(x, row)) {
            m_stack.push_back({x, row});
        }
    }

    void run() {
        while (!m_stack.empty()) {
            const Seed s = m_stack.back();
            m_stack.pop_back();
            if (!open(s.x, s.row)) {
                continue; // marked since it was pushed
            }
            std::size_t left = s.x;
            while (left > 0 && open(left - 1, s.row)) {
                --left;
            }
            std::size_t right = s.x; // inclusive
            while (right + 1 < m_width && open(right + 1, s.row)) {
                ++right;
            }
            for (std::size_t x = left; x <= right; ++x) {
                m_mask[s.row * m_stride + x] = 1;
            }
            if (s.row > 0) {
                pushRuns(left, right, s.row - 1);
            }
            if (s.row + 1 < m_height) {
                pushRuns(left, right, s.row + 1);
            }
        }
    }

private:
    struct Seed {
        std::size_t x;
        std::size_t row;
    };

    bool open(std::size_t x, std::size_t row) const {
        const std::size_t at = row * m_stride + x;
        return m_pixels[at] == kBackground && m_mask[at] == 0;
    }

    // One seed per run of open pixels in columns left ... right of `row`.
    void pushRuns(std::size_t left, std::size_t right, std::size_t row) {
        bool inRun = false;
        for (std::size_t x = left; x <= right; ++x) {
            const bool isOpen = open(x, row);
            if (isOpen && !inRun) {
                m_stack.push_back({x, row});
            }
            inRun = isOpen;
        }
    }

    std::size_t m_width, m_height, m_stride;
    std::span<const std::uint8_t> m_pixels;
    std::span<std::uint8_t> m_mask;
    std::vector<Seed> m_stack;
};

} // namespace

void makeBitmapMask(std::size_t width, std::size_t height, std::size_t stride,
                    std::span<const std::uint8_t> pixels, std::span<std::uint8_t> mask) {
    if (width == 0 || height == 0 || stride < width || pixels.size() / stride < height ||
        mask.size() / stride < height) {
        return;
    }
    SeedFill fill(width, height, stride, pixels, mask);
    // Seeds: every pixel of the first and last rows, the first and last pixel of every
    // row between.
    for (std::size_t x = 0; x < width; ++x) {
        fill.seed(x, 0);
        fill.seed(x, height - 1);
    }
    for (std::size_t row = 1; row + 1 < height; ++row) {
        fill.seed(0, row);
        fill.seed(width - 1, row);
    }
    fill.run();
}

void buildPictureMask(EngineObject& picture) {
    const std::size_t stride = strideFor(picture.width);
    picture.mask.assign(stride * picture.height, 0);
    makeBitmapMask(picture.width, picture.height, stride, picture.data, picture.mask);
}

} // namespace engine
