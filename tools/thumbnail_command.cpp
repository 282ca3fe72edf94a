// zinga-tool thumbnail: the first complete picture of an animation as a small PNG,
// for file managers. Runs headless and silent, reads only the animation and writes
// only OUT (through a temporary file beside it), so it works inside the sandbox a
// desktop runs thumbnailers in.

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include <png.h>

#include "base/picture_limits.h"
#include "commands.h"
#include "host/headless_window.h"
#include "playback_output.h"

namespace tool {
namespace {

struct RgbPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels; // rows top first, 3 bytes a pixel
};

RgbPicture toRgb(const engine::FrameBuffer& frame, const engine::Palette& palette) {
    RgbPicture picture;
    picture.width = frame.width;
    picture.height = frame.height;
    picture.pixels.resize(std::size_t(frame.width) * std::size_t(frame.height) * 3);
    std::uint8_t* out = picture.pixels.data();
    for (std::int32_t y = 0; y < frame.height; ++y) {
        const std::uint8_t* row = frame.rowFromTop(y);
        for (std::int32_t x = 0; x < frame.width; ++x) {
            const auto& colour = palette[row[x]];
            *out++ = colour.red;
            *out++ = colour.green;
            *out++ = colour.blue;
        }
    }
    return picture;
}

// The weights of a box filter that maps `from` samples onto `to` (to <= from): output
// sample i covers source span [i * from / to, (i + 1) * from / to) and takes every
// source sample in proportion to the part of it that lies inside that span.
struct Contribution {
    std::int32_t first = 0;
    std::vector<double> weights; // for first, first + 1, ...; they add up to 1
};

std::vector<Contribution> boxWeights(std::int32_t from, std::int32_t to) {
    std::vector<Contribution> result(static_cast<std::size_t>(to));
    const double step = double(from) / double(to);
    for (std::int32_t i = 0; i < to; ++i) {
        const double begin = i * step;
        const double end = std::min(double(from), (i + 1) * step);
        Contribution& c = result[std::size_t(i)];
        c.first = std::int32_t(std::floor(begin));
        for (std::int32_t s = c.first; s < from && double(s) < end; ++s) {
            const double covered = std::min(end, double(s + 1)) - std::max(begin, double(s));
            c.weights.push_back(covered / step);
        }
    }
    return result;
}

// Area-averaging reduction: every source pixel counts in proportion to the area of it
// each output pixel covers (no pixel skipped, no aliasing of fine detail).
RgbPicture reduce(const RgbPicture& source, std::int32_t width, std::int32_t height) {
    const auto columns = boxWeights(source.width, width);
    const auto rows = boxWeights(source.height, height);
    // Horizontal pass into a row buffer of doubles, then the vertical pass.
    std::vector<double> across(std::size_t(width) * std::size_t(source.height) * 3);
    for (std::int32_t y = 0; y < source.height; ++y) {
        const std::uint8_t* in =
            source.pixels.data() + std::size_t(y) * std::size_t(source.width) * 3;
        double* out = across.data() + std::size_t(y) * std::size_t(width) * 3;
        for (std::int32_t x = 0; x < width; ++x) {
            const Contribution& c = columns[std::size_t(x)];
            double sum[3] = {0, 0, 0};
            for (std::size_t k = 0; k < c.weights.size(); ++k) {
                const std::uint8_t* pixel = in + (std::size_t(c.first) + k) * 3;
                for (int channel = 0; channel < 3; ++channel) {
                    sum[channel] += c.weights[k] * pixel[channel];
                }
            }
            std::copy(sum, sum + 3, out + std::size_t(x) * 3);
        }
    }
    RgbPicture result;
    result.width = width;
    result.height = height;
    result.pixels.resize(std::size_t(width) * std::size_t(height) * 3);
    for (std::int32_t y = 0; y < height; ++y) {
        const Contribution& c = rows[std::size_t(y)];
        for (std::int32_t x = 0; x < width; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                double sum = 0;
                for (std::size_t k = 0; k < c.weights.size(); ++k) {
                    sum +=
                        c.weights[k] *
                        across[((std::size_t(c.first) + k) * std::size_t(width) + std::size_t(x)) *
                                   3 +
                               std::size_t(channel)];
                }
                const long value = std::lround(sum);
                result.pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3 +
                              std::size_t(channel)] = std::uint8_t(std::clamp(value, 0L, 255L));
            }
        }
    }
    return result;
}

// Fits width x height into a square of `size`, keeping the proportions; a picture that
// already fits keeps its size (a thumbnail is never blown up).
void fitInto(std::int32_t size, std::int32_t& width, std::int32_t& height) {
    const std::int32_t longer = std::max(width, height);
    if (longer <= size) {
        return;
    }
    const double scale = double(size) / double(longer);
    width = std::max<std::int32_t>(1, std::int32_t(std::lround(width * scale)));
    height = std::max<std::int32_t>(1, std::int32_t(std::lround(height * scale)));
}

bool writeRgbPng(const std::string& path, const RgbPicture& picture, std::string& error) {
    return writeFileAtomically(
        path,
        [&](int fd) {
            const int copy = ::dup(fd);
            FILE* file = copy >= 0 ? ::fdopen(copy, "wb") : nullptr;
            if (!file) {
                if (copy >= 0) {
                    ::close(copy);
                }
                return false;
            }
            png_structp png =
                png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
            png_infop info = png ? png_create_info_struct(png) : nullptr;
            bool ok = png && info;
            if (ok && setjmp(png_jmpbuf(png)) == 0) {
                png_init_io(png, file);
                png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8,
                             PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                             PNG_FILTER_TYPE_DEFAULT);
                png_write_info(png, info);
                for (std::int32_t y = 0; y < picture.height; ++y) {
                    png_write_row(png, const_cast<png_bytep>(picture.pixels.data() +
                                                             std::size_t(y) *
                                                                 std::size_t(picture.width) * 3));
                }
                png_write_end(png, nullptr);
            } else {
                ok = false;
            }
            png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
            if (std::fflush(file) != 0) {
                ok = false;
            }
            if (std::fclose(file) != 0) {
                ok = false;
            }
            return ok;
        },
        error);
}

int usage(const char* detail) {
    std::fprintf(stderr,
                 "zinga-tool thumbnail: %s\nusage: zinga-tool thumbnail FILE OUT.png --size N\n",
                 detail);
    return 2;
}

int runThumbnail(std::span<const std::string_view> args) {
    std::vector<std::string> files;
    int size = -1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if ((arg == "--size" || arg == "-s") && i + 1 < args.size()) {
            if (!parseCount(args[++i], size) || size < 1 ||
                std::size_t(size) > base::kMaxPictureSide) {
                return usage("--size takes a number of pixels (1 or more)");
            }
        } else if (!arg.starts_with("-") && files.size() < 2) {
            files.emplace_back(arg);
        } else {
            return usage(("unexpected argument '" + std::string(arg) + "'").c_str());
        }
    }
    if (files.size() != 2 || size < 0) {
        return usage("FILE, OUT.png and --size N are needed");
    }

    auto document = loadForPlayback(files[0], "thumbnail");
    if (!document) {
        return 1;
    }
    engine::host::HeadlessOptions options;
    // A transition at frame 0 shows the first picture only partly revealed; the
    // thumbnail is the complete frame composed at that moment.
    options.composeFirstFullFrame = true;
    engine::host::HeadlessWindow window(*document, options);
    RgbPicture full;
    window.run([&](const engine::host::ShownFrame& shown) {
        const engine::FrameBuffer* frame = shown.fullFrame ? shown.fullFrame : shown.screen;
        if (frame && shown.palette) {
            full = toRgb(*frame, *shown.palette);
        }
        return false;
    });
    if (full.width < 1 || full.height < 1) {
        std::fprintf(stderr, "zinga-tool thumbnail: %s: the animation shows no picture\n",
                     files[0].c_str());
        return 1;
    }
    std::int32_t width = full.width;
    std::int32_t height = full.height;
    fitInto(size, width, height);
    const RgbPicture thumbnail =
        (width == full.width && height == full.height) ? full : reduce(full, width, height);
    std::string error;
    if (!writeRgbPng(files[1], thumbnail, error)) {
        std::fprintf(stderr, "zinga-tool thumbnail: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

const CommandRegistration registration({
    "thumbnail",
    "thumbnail FILE OUT.png --size N",
    "Writes the first complete picture of the animation, reduced with area\n"
    "averaging to fit in N x N pixels (proportions kept, never enlarged), as an RGB\n"
    "PNG. Plays nothing and writes nothing else; OUT.png is replaced only when the\n"
    "thumbnail is complete. A damaged file gives exit code 1 and no OUT.png.",
    runThumbnail,
});

} // namespace
} // namespace tool
