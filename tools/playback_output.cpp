#include "playback_output.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "base/atomic_file.h"
#include "base/picture_limits.h"
#include "core/animation_file.h"
#include "png_writer.h"

namespace tool {

std::unique_ptr<engine::EngineDocument> loadForPlayback(const std::string& path,
                                                        std::string_view command) {
    // The loader reports every failure as a damaged file; a file that cannot be
    // opened at all gets the system's reason instead.
    if (FILE* probe = std::fopen(path.c_str(), "rb")) {
        std::fclose(probe);
    } else {
        const int error = errno;
        std::fprintf(stderr, "zinga-tool %.*s: cannot open %s: %s\n", int(command.size()),
                     command.data(), path.c_str(), std::strerror(error));
        return nullptr;
    }
    auto document = engine::createDocument();
    engine::LoadOptions options;
    options.reportErrors = false;
    const engine::LoadError error = engine::loadAnimationFile(*document, path, options);
    if (error != engine::LoadError::None) {
        const std::string_view message = engine::loadErrorMessage(error);
        std::fprintf(stderr, "zinga-tool %.*s: %s: %.*s\n", int(command.size()), command.data(),
                     path.c_str(), int(message.size()), message.data());
        return nullptr;
    }
    return document;
}

bool parseCount(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

bool parseSize(std::string_view text, std::int32_t& width, std::int32_t& height) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) {
        return false;
    }
    int w = 0;
    int h = 0;
    if (!parseCount(text.substr(0, x), w) || !parseCount(text.substr(x + 1), h)) {
        return false;
    }
    if (w < 1 || h < 1 || std::size_t(w) > base::kMaxPictureSide ||
        std::size_t(h) > base::kMaxPictureSide) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

bool parseDuration(std::string_view text, std::uint64_t& thirtieths) {
    // Whole seconds and up to three decimals, read as milliseconds.
    const std::size_t dot = text.find('.');
    int whole = 0;
    int milliseconds = 0;
    if (!parseCount(text.substr(0, dot), whole) || whole > 1800) {
        return false;
    }
    if (dot != std::string_view::npos) {
        const std::string_view decimals = text.substr(dot + 1);
        if (decimals.empty() || decimals.size() > 3 || !parseCount(decimals, milliseconds)) {
            return false;
        }
        for (std::size_t i = decimals.size(); i < 3; ++i) {
            milliseconds *= 10;
        }
    }
    const std::uint64_t total = std::uint64_t(whole) * 1000 + std::uint64_t(milliseconds);
    if (total == 0 || total > 1800 * 1000) {
        return false;
    }
    thirtieths = (total * 30 + 999) / 1000;
    return true;
}

std::string unfinishedPlayback(engine::host::HeadlessEnd end, bool chosen,
                               std::string_view rangeOptions) {
    using engine::host::HeadlessEnd;
    const std::string how = "; choose how much to play with " + std::string(rangeOptions);
    if (end == HeadlessEnd::TimeLimit && !chosen) {
        constexpr auto minutes = engine::host::HeadlessOptions::kDefaultMaxThirtieths / 30 / 60;
        return "the animation has not ended after " + std::to_string(minutes) +
               " minutes of playing time (it may loop for ever)" + how;
    }
    if (end == HeadlessEnd::TickLimit) {
        return "the animation plays frames that take no time and does not end" + how;
    }
    return {};
}

bool writeFileAtomically(const std::string& path, const std::function<bool(int fd)>& write,
                         std::string& error) {
    // What the tool writes belongs to the user: it keeps the mode of a file it
    // replaces, and a new one gets the mode any new file gets.
    base::AtomicFile file(path, base::FileMode::keepExisting());
    if (!file.isOpen()) {
        error = file.status().message;
        return false;
    }
    if (!write(file.fd())) {
        if (error.empty()) {
            error = "cannot write " + path;
        }
        return false; // the temporary file goes with `file`
    }
    const base::IoStatus status = file.commit();
    if (!status.ok()) {
        error = status.message;
    }
    return status.ok();
}

bool writePalettePng(const std::string& path, const engine::FrameBuffer& frame,
                     const engine::Palette& palette, std::string& error) {
    PngPicture picture;
    picture.width = std::uint32_t(frame.width);
    picture.height = std::uint32_t(frame.height);
    picture.palette = &palette;
    picture.rowFromTop = [&](std::uint32_t y) { return frame.rowFromTop(std::int32_t(y)); };
    return writePngFile(path, picture, error);
}

} // namespace tool
