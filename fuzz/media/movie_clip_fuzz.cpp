// Opens arbitrary bytes as a movie object's clip and decodes a few frames, as the
// movie player does. Whatever opens must have a sane size and fill exactly its
// width x height pixels per frame.
//
// Limits: inputs of at most 64 KiB, and frames are decoded only from clips of at most
// 128 x 128 pixels (a few bytes of header can describe a 4096 x 4096 clip, whose
// frames decode correctly but slowly); bigger clips are opened and checked, then
// left. At most 8 frames per clip.

#include <ffmpeg_movie.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
    constexpr std::int32_t kDecodeSide = 128;
    if (size > (1u << 16)) {
        return 0;
    }
    // The clip lives in memory but is opened by name, as a temporary file would be.
    const int fd = memfd_create("clip", MFD_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n <= 0) {
            close(fd);
            return 0;
        }
        written += std::size_t(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (auto clip = engine::media::MovieClip::open(path)) {
        if (clip->width() <= 0 || clip->height() <= 0 || clip->width() > 4096 ||
            clip->height() > 4096) {
            std::abort();
        }
        if (clip->width() > kDecodeSide || clip->height() > kDecodeSide) {
            close(fd);
            return 0;
        }
        std::vector<std::uint32_t> pixels;
        double seconds = 0;
        for (int frame = 0; frame < 8 && clip->nextFrame(pixels, seconds); ++frame) {
            if (pixels.size() != std::size_t(clip->width()) * std::size_t(clip->height())) {
                std::abort();
            }
        }
    }
    close(fd);
    return 0;
}
