#include "compositor.h"

#include <algorithm>
#include <cstring>

#include "../host/playback_host.h"
#include "engine_document.h"
#include "fixed_trig.h"
#include "picture_conversion.h"
#include "playback_context.h"

namespace engine {
namespace {

constexpr std::uint8_t kWhite = 255;
constexpr int kLayerCount = 64; // layers 0 (front) ... 63 (back) are drawn

// Source positions of `count` consecutive destination positions starting at `first`
// when a source length S is drawn at length D with step table `steps`:
//
//     destination  0 1 2 3 4 5 ...  first ... first + count - 1
//     source       round(S first / D), then + steps[first], + steps[first + 1], ...
//
// Results are held inside 0 ... S-1. With `reversed` (mirroring) the picture's own
// order is reversed before it is scaled and clipped: source position p becomes
// S - 1 - p, so the source runs backwards from the far end by the same steps.
void sourcePositions(std::int32_t s, std::int32_t d, const std::vector<std::uint16_t>& steps,
                     std::int32_t first, std::int32_t count, bool reversed,
                     std::vector<std::int32_t>& out) {
    out.resize(std::size_t(count));
    const bool scaled = s != d;
    std::int64_t source = scaled ? (std::int64_t(s) * first + d / 2) / d : first;
    for (std::int32_t i = 0; i < count; ++i) {
        const auto p = std::int32_t(std::clamp<std::int64_t>(source, 0, s - 1));
        out[std::size_t(i)] = reversed ? s - 1 - p : p;
        if (scaled) {
            const std::size_t k = std::size_t(first + i);
            source += k < steps.size() ? steps[k] : 0;
        } else {
            ++source;
        }
    }
}

void fillWhite(FrameBuffer& frame) {
    std::fill(frame.pixels.begin(), frame.pixels.end(), kWhite);
}

struct DrawItem {
    std::int16_t layer;
    EngineObject* object;
    ObjectInstance* instance;
};

} // namespace

std::int32_t clientWidthOf(const EngineDocument& d) {
    return d.clientWidth > 0 ? d.clientWidth : std::max<std::int32_t>(d.stage.width, 0);
}

std::int32_t clientHeightOf(const EngineDocument& d) {
    return d.clientHeight > 0 ? d.clientHeight : std::max<std::int32_t>(d.stage.height, 0);
}

void copyPicture(FrameBuffer& frame, const PictureCopy& c) {
    if (c.width <= 0 || c.height <= 0 || c.drawWidth <= 0 || c.drawHeight <= 0 || !c.pixels ||
        c.stride < std::size_t(c.width) || frame.empty()) {
        return;
    }
    // Clip the destination rectangle to the frame once; the loops below check nothing.
    const std::int64_t left = std::max<std::int64_t>(c.dest.x, 0);
    const std::int64_t top = std::max<std::int64_t>(c.dest.y, 0);
    const std::int64_t right =
        std::min<std::int64_t>(std::int64_t(c.dest.x) + c.drawWidth, frame.width);
    const std::int64_t bottom =
        std::min<std::int64_t>(std::int64_t(c.dest.y) + c.drawHeight, frame.height);
    if (left >= right || top >= bottom) {
        return;
    }
    const auto columns = std::int32_t(right - left);
    const auto rows = std::int32_t(bottom - top);
    const auto firstColumn = std::int32_t(left - c.dest.x);
    const auto firstRow = std::int32_t(top - c.dest.y);

    std::vector<std::uint16_t> localColumnSteps;
    std::vector<std::uint16_t> localRowSteps;
    const std::vector<std::uint16_t>* columnSteps = c.columnSteps;
    const std::vector<std::uint16_t>* rowSteps = c.rowSteps;
    if (c.drawWidth != c.width &&
        (!columnSteps || columnSteps->size() != std::size_t(c.drawWidth))) {
        localColumnSteps = buildStepTable(c.width, c.drawWidth);
        columnSteps = &localColumnSteps;
    }
    if (c.drawHeight != c.height && (!rowSteps || rowSteps->size() != std::size_t(c.drawHeight))) {
        localRowSteps = buildStepTable(c.height, c.drawHeight);
        rowSteps = &localRowSteps;
    }
    static const std::vector<std::uint16_t> kNoSteps;
    // Source positions are kept between calls: a frame draws dozens of pictures, and
    // none of them allocates once the lists have grown to the stage.
    thread_local std::vector<std::int32_t> sourceColumns;
    thread_local std::vector<std::int32_t> sourceRows;
    sourcePositions(c.width, c.drawWidth, columnSteps ? *columnSteps : kNoSteps, firstColumn,
                    columns, (c.mirror & 1) != 0, sourceColumns);
    sourcePositions(c.height, c.drawHeight, rowSteps ? *rowSteps : kNoSteps, firstRow, rows,
                    (c.mirror & 2) != 0, sourceRows);

    // One row routine for the whole picture: plain, keyed or masked, each over a
    // straight run of source pixels or through the column list (mirrored, scaled).
    const bool straight = c.drawWidth == c.width && (c.mirror & 1) == 0;
    const std::size_t firstSource = std::size_t(sourceColumns.front());
    const std::int32_t* sourceColumn = sourceColumns.data();
    const auto n = std::size_t(columns);
    const auto eachRow = [&](auto&& drawRow) {
        for (std::int32_t row = 0; row < rows; ++row) {
            const std::size_t sourceRow = std::size_t(c.height - 1 - sourceRows[std::size_t(row)]);
            drawRow(frame.rowFromTop(std::int32_t(top) + row) + left, sourceRow * c.stride);
        }
    };
    // The keyed and masked loops write every destination pixel (itself where nothing
    // shows through), which lets the compiler do whole vectors at a time.
    if (c.mask) {
        if (straight) {
            eachRow([&](std::uint8_t* dst, std::size_t at) {
                const std::uint8_t* src = c.pixels + at + firstSource;
                const std::uint8_t* mask = c.mask + at + firstSource;
                for (std::size_t i = 0; i < n; ++i) {
                    dst[i] = mask[i] == 0 ? src[i] : dst[i];
                }
            });
        } else {
            eachRow([&](std::uint8_t* dst, std::size_t at) {
                const std::uint8_t* src = c.pixels + at;
                const std::uint8_t* mask = c.mask + at;
                for (std::size_t i = 0; i < n; ++i) {
                    const auto x = std::size_t(sourceColumn[i]);
                    if (mask[x] == 0) {
                        dst[i] = src[x];
                    }
                }
            });
        }
    } else if (c.keyColour >= 0) {
        const auto key = std::uint8_t(c.keyColour);
        if (straight) {
            eachRow([&](std::uint8_t* dst, std::size_t at) {
                const std::uint8_t* src = c.pixels + at + firstSource;
                for (std::size_t i = 0; i < n; ++i) {
                    dst[i] = src[i] != key ? src[i] : dst[i];
                }
            });
        } else {
            eachRow([&](std::uint8_t* dst, std::size_t at) {
                const std::uint8_t* src = c.pixels + at;
                for (std::size_t i = 0; i < n; ++i) {
                    const std::uint8_t v = src[sourceColumn[i]];
                    if (v != key) {
                        dst[i] = v;
                    }
                }
            });
        }
    } else if (straight) {
        eachRow([&](std::uint8_t* dst, std::size_t at) {
            std::memcpy(dst, c.pixels + at + firstSource, n);
        });
    } else {
        eachRow([&](std::uint8_t* dst, std::size_t at) {
            const std::uint8_t* src = c.pixels + at;
            for (std::size_t i = 0; i < n; ++i) {
                dst[i] = src[sourceColumn[i]];
            }
        });
    }
}

void drawBackground(const EngineDocument& d, FrameBuffer& frame) {
    if (d.stage.flags & stage_flags::kOwnBackground) {
        const std::int32_t w = d.stage.width;
        const std::int32_t h = d.stage.height;
        const std::size_t stride = strideFor(std::size_t(std::max(w, 0)));
        if (w <= 0 || h <= 0 || d.backgroundImage.size() < stride * std::size_t(h)) {
            fillWhite(frame);
            return;
        }
        if (w == frame.width && h == frame.height) {
            std::memcpy(frame.pixels.data(), d.backgroundImage.data(), stride * std::size_t(h));
            return;
        }
        PictureCopy copy;
        copy.width = w;
        copy.height = h;
        copy.drawWidth = frame.width;
        copy.drawHeight = frame.height;
        copy.pixels = d.backgroundImage.data();
        copy.stride = stride;
        copy.columnSteps = &d.columnSteps;
        copy.rowSteps = &d.rowSteps;
        copyPicture(frame, copy);
        return;
    }
    // Over the desktop: the capture taken at start, when it matches the frame.
    if (d.screenCapture.size() == frame.pixels.size()) {
        std::memcpy(frame.pixels.data(), d.screenCapture.data(), frame.pixels.size());
    } else {
        fillWhite(frame);
    }
}

void paintFrame(EngineDocument& d, FrameBuffer& frame) {
    frame.resize(clientWidthOf(d), clientHeightOf(d));
    if (frame.empty()) {
        return;
    }
    drawBackground(d, frame);

    thread_local std::vector<DrawItem> items; // kept between frames: no allocation a frame
    items.clear();
    for (auto& object : d.objects) {
        for (auto& instance : object->instances) {
            if (instance->layer >= 0 && instance->layer < kLayerCount) {
                items.push_back({instance->layer, object.get(), instance.get()});
            }
        }
    }
    // Back to front; list order within a layer.
    std::stable_sort(items.begin(), items.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.layer > b.layer; });
    DrawContext context{d, frame};
    for (const DrawItem& item : items) {
        item.object->ops.draw(*item.object, *item.instance, context);
    }
}

int firstAnimatingEntry(const EngineDocument& d) {
    return d.fullPalette ? 1 : kFirstMiddleEntry;
}
int lastAnimatingEntry(const EngineDocument& d) {
    return d.fullPalette ? 254 : kLastMiddleEntry;
}

void setUpPlayingPalette(EngineDocument& d) {
    d.playingPalette = d.enginePalette;
    const int first = firstAnimatingEntry(d);
    const int last = lastAnimatingEntry(d);
    for (int i = 0; i < 256; ++i) {
        d.playingPalette[std::size_t(i)].flags = (i >= first && i <= last) ? 4 : 0;
    }
    d.paletteChanged = 1;
}

void pushPlayingPalette(EngineDocument& d, host::WindowHost* window) {
    if (!d.paletteChanged) {
        return;
    }
    if (window) {
        window->pushPalette(d.playingPalette, firstAnimatingEntry(d), lastAnimatingEntry(d));
    }
    d.paletteChanged = 0;
}

int penIndexFor(const Palette& palette, ColorRef colour) {
    if (colorref::isNone(colour)) {
        return -1;
    }
    if (colorref::isPaletteEntry(colour)) {
        return colorref::paletteIndex(colour);
    }
    const int r = colorref::red(colour);
    const int g = colorref::green(colour);
    const int b = colorref::blue(colour);
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& e = palette[std::size_t(i)];
        const int dr = e.red - r;
        const int dg = e.green - g;
        const int db = e.blue - b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
            if (distance == 0) {
                break;
            }
        }
    }
    return best;
}

std::vector<Rect32> transitionStrips(int kind, int k, int n, std::int32_t w, std::int32_t h) {
    std::vector<Rect32> strips;
    if (n <= 0 || k < 1 || w <= 0 || h <= 0) {
        return strips;
    }
    const std::int64_t W = w;
    const std::int64_t H = h;
    const auto span = [&](std::int64_t length, bool backwards) {
        const std::int64_t from = backwards ? length * (n - k) / n : length * (k - 1) / n;
        const std::int64_t to = backwards ? length * (n - k + 1) / n : length * k / n;
        return std::pair<std::int32_t, std::int32_t>(std::int32_t(from), std::int32_t(to));
    };
    switch (kind) {
    case 0:
    case 1: {
        const auto [from, to] = span(W, kind == 1);
        strips.push_back({from, 0, to, h});
        break;
    }
    case 2:
    case 3: {
        const auto [from, to] = span(H, kind == 3);
        strips.push_back({0, from, w, to});
        break;
    }
    case 4:
    case 5: {
        const std::int32_t b = w / 8;
        const auto [from, to] = span(b, kind == 5);
        for (int j = 0; j < 8; ++j) {
            strips.push_back({j * b + from, 0, j * b + to, h});
        }
        break;
    }
    case 6:
    case 7: {
        const std::int32_t b = h / 8;
        const auto [from, to] = span(b, kind == 7);
        for (int j = 0; j < 8; ++j) {
            strips.push_back({0, j * b + from, w, j * b + to});
        }
        break;
    }
    default: break;
    }
    return strips;
}

void UpdateContext::invalidate(const Rect32& rect, bool erase) const {
    if (window && rect.left < rect.right && rect.top < rect.bottom) {
        window->invalidate(rect, erase);
    }
}

} // namespace engine
