// zinga-tool thumbnail: the first complete picture of an animation as a small PNG,
// for file managers. Runs headless and silent, reads only the animation and writes
// only OUT (through a temporary file beside it), so it works inside the sandbox a
// desktop runs thumbnailers in.

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/picture_limits.h"
#include "commands.h"
#include "host/headless_window.h"
#include "playback_output.h"
#include "png_writer.h"
#include "thumbnail_scale.h"

namespace tool {
namespace {

bool writeRgbPng(const std::string& path, const RgbPicture& picture, std::string& error) {
    PngPicture png;
    png.width = std::uint32_t(picture.width);
    png.height = std::uint32_t(picture.height);
    png.rowFromTop = [&](std::uint32_t y) {
        return picture.pixels.data() + std::size_t(y) * std::size_t(picture.width) * 3;
    };
    return writePngFile(path, png, error);
}

int usage(const char* detail) {
    std::fprintf(stderr,
                 "zinga-tool thumbnail: %s\nusage: zinga-tool thumbnail FILE OUT.png --size N\n",
                 detail);
    return 2;
}

// Plays `file` up to its first picture and writes it reduced into `out`.
int writeThumbnail(const std::string& file, const std::string& out, int size) {
    auto document = loadForPlayback(file, "thumbnail");
    if (!document) {
        return 1;
    }
    engine::host::HeadlessOptions options;
    // A transition at frame 0 shows the first picture only partly revealed; the
    // thumbnail is the complete frame composed at that moment.
    options.composeFirstFullFrame = true;
    engine::host::HeadlessWindow window(*document, options);
    RgbPicture thumbnail;
    window.run([&](const engine::host::ShownFrame& shown) {
        const engine::FrameBuffer* frame = shown.fullFrame ? shown.fullFrame : shown.screen;
        if (frame && shown.palette && frame->width > 0 && frame->height > 0) {
            std::int32_t width = frame->width;
            std::int32_t height = frame->height;
            fitInto(size, width, height);
            thumbnail = reduceFrame(*frame, *shown.palette, width, height);
        }
        return false;
    });
    if (thumbnail.width < 1 || thumbnail.height < 1) {
        std::fprintf(stderr, "zinga-tool thumbnail: %s: the animation shows no picture\n",
                     file.c_str());
        return 1;
    }
    std::string error;
    if (!writeRgbPng(out, thumbnail, error)) {
        std::fprintf(stderr, "zinga-tool thumbnail: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int runThumbnail(std::span<const std::string_view> args) {
    std::vector<std::string> files;
    int size = -1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--size" && i + 1 < args.size()) {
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
    try {
        return writeThumbnail(files[0], files[1], size);
    } catch (const std::bad_alloc&) {
        // A stage too large for this machine's memory: no thumbnail, and no crash.
        std::fprintf(stderr, "zinga-tool thumbnail: %s: not enough memory\n", files[0].c_str());
        return 1;
    }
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
