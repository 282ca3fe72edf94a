// zinga-tool export: the animation as an animated GIF.
//
// One global colour table (the playing palette of the first picture, so colours never
// flicker; later palette changes are mapped onto it), one GIF frame per picture the
// player shows, each storing only the rectangle that changed since the previous one
// (the first frame is the whole stage, a complete still for mail programs that show
// only that), delays from the frame durations including tempo changes, and the
// looping extension when the stage loops.
//
// When a screen transition reveals the first picture strip by strip, that picture is
// not a good still: the whole first frame is then written before it as a frame of
// its own with a delay of 0, and the wipe follows from the stage's background.

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <gif_lib.h>

#include "commands.h"
#include "core/palette.h"
#include "host/headless_window.h"
#include "playback_output.h"
#include "video_export.h"

namespace tool {
namespace {

using engine::FrameBuffer;
using engine::Palette;

int usage(const char* detail) {
    std::fprintf(stderr,
                 "zinga-tool export: %s\nusage: zinga-tool export FILE OUT.gif|OUT.mp4|OUT.webm "
                 "[--size WxH] [--duration SECONDS] [--quality CRF] [--no-audio|--audio]\n",
                 detail);
    return 2;
}

// Maps the indices of `palette` onto the nearest colours of `global` (exact matches
// first, so a rotated palette maps exactly).
void buildColourMap(const Palette& palette, const Palette& global, std::uint8_t (&map)[256]) {
    for (int i = 0; i < 256; ++i) {
        const auto& c = palette[std::size_t(i)];
        const auto& same = global[std::size_t(i)];
        if (same.red == c.red && same.green == c.green && same.blue == c.blue) {
            map[i] = std::uint8_t(i);
            continue;
        }
        int best = 0;
        int bestDistance = 1 << 30;
        for (int k = 0; k < 256 && bestDistance != 0; ++k) {
            const auto& g = global[std::size_t(k)];
            const int dr = g.red - c.red;
            const int dg = g.green - c.green;
            const int db = g.blue - c.blue;
            const int distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = k;
            }
        }
        map[i] = std::uint8_t(best);
    }
}

// Hundredths of a second at `thirtieths` from the start, rounded, so that the delays
// add up to the true running time (1/30 s frames get 3, 3, 4, 3, 3, 4 ...).
long long hundredthsAt(long long thirtieths) {
    return (thirtieths * 100 + 15) / 30;
}

class GifEncoder {
public:
    ~GifEncoder() { close(); }

    bool open(int fd, std::int32_t width, std::int32_t height, const Palette& global, bool loops) {
        int error = 0;
        m_gif = EGifOpenFileHandle(fd, &error);
        if (!m_gif) {
            return false;
        }
        EGifSetGifVersion(m_gif, true);
        GifColorType colours[256];
        for (int i = 0; i < 256; ++i) {
            colours[i] = {global[std::size_t(i)].red, global[std::size_t(i)].green,
                          global[std::size_t(i)].blue};
        }
        ColorMapObject* map = GifMakeMapObject(256, colours);
        if (!map) {
            return false;
        }
        const bool ok = EGifPutScreenDesc(m_gif, width, height, 8, 0, map) == GIF_OK;
        GifFreeMapObject(map);
        if (!ok) {
            return false;
        }
        if (loops) {
            static const GifByteType kNetscape[] = "NETSCAPE2.0";
            const GifByteType forever[3] = {1, 0, 0};
            if (EGifPutExtensionLeader(m_gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
                EGifPutExtensionBlock(m_gif, 11, kNetscape) != GIF_OK ||
                EGifPutExtensionBlock(m_gif, 3, forever) != GIF_OK ||
                EGifPutExtensionTrailer(m_gif) != GIF_OK) {
                return false;
            }
        }
        m_width = width;
        return true;
    }

    // Writes the rectangle (left, top, w, h) of `pixels` (top-down rows of the screen
    // width) with a delay in hundredths of a second. With `previous` (the picture the
    // viewer shows already), pixels that did not change are written as a transparent
    // index that no changed pixel of the rectangle uses, so the old picture shows
    // through and the long runs compress well; when every index is in use, the
    // rectangle is written whole.
    bool frame(const std::vector<std::uint8_t>& pixels, const std::vector<std::uint8_t>* previous,
               int left, int top, int w, int h, int delay) {
        const std::size_t stride = std::size_t(m_width);
        const auto offset = [&](int y) { return std::size_t(y) * stride + std::size_t(left); };
        int transparent = NO_TRANSPARENT_COLOR;
        if (previous) {
            bool used[256] = {};
            for (int y = top; y < top + h; ++y) {
                const std::uint8_t* now = pixels.data() + offset(y);
                const std::uint8_t* before = previous->data() + offset(y);
                for (int x = 0; x < w; ++x) {
                    if (now[x] != before[x]) {
                        used[now[x]] = true;
                    }
                }
            }
            for (int i = 0; i < 256; ++i) {
                if (!used[i]) {
                    transparent = i;
                    break;
                }
            }
        }
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        control.DelayTime = delay;
        control.TransparentColor = transparent;
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(m_gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_OK ||
            EGifPutImageDesc(m_gif, left, top, w, h, false, nullptr) != GIF_OK) {
            return false;
        }
        m_row.resize(std::size_t(w));
        for (int y = top; y < top + h; ++y) {
            const std::uint8_t* now = pixels.data() + offset(y);
            if (transparent == NO_TRANSPARENT_COLOR) {
                std::copy(now, now + w, m_row.begin());
            } else {
                const std::uint8_t* before = previous->data() + offset(y);
                for (int x = 0; x < w; ++x) {
                    m_row[std::size_t(x)] =
                        now[x] == before[x] ? GifPixelType(transparent) : now[x];
                }
            }
            if (EGifPutLine(m_gif, m_row.data(), w) != GIF_OK) {
                return false;
            }
        }
        return true;
    }

    bool close() {
        if (!m_gif) {
            return true;
        }
        int error = 0;
        const bool ok = EGifCloseFile(m_gif, &error) == GIF_OK;
        m_gif = nullptr;
        return ok;
    }

private:
    GifFileType* m_gif = nullptr;
    std::int32_t m_width = 0;
    std::vector<GifPixelType> m_row;
};

// The command line of export: GIF options, and those of the video formats.
struct ExportArguments {
    std::string file;
    std::string out;
    engine::host::HeadlessOptions playback;
    bool durationChosen = false;
    int quality = -1;
    bool qualityGiven = false;
    video_export::AudioTrack audio = video_export::AudioTrack::Auto;
    bool progress = false;
};

int exportGif(const ExportArguments& arguments);
int exportVideo(const ExportArguments& arguments, video_export::Container container);

int runExport(std::span<const std::string_view> args) {
    ExportArguments arguments;
    arguments.playback.composeFirstFullFrame = true;
    arguments.progress = ::isatty(STDERR_FILENO) != 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--size" && hasValue) {
            if (!parseSize(args[++i], arguments.playback.width, arguments.playback.height)) {
                return usage("--size takes WxH, for example 320x240");
            }
        } else if (arg == "--duration" && hasValue) {
            if (!parseDuration(args[++i], arguments.playback.maxThirtieths)) {
                return usage("--duration takes seconds, more than 0 and at most 1800");
            }
            arguments.durationChosen = true;
        } else if (arg == "--quality" && hasValue) {
            if (!parseCount(args[++i], arguments.quality) || arguments.quality > 63) {
                return usage("--quality takes a number from 0 (best) to 51 (MP4) or 63 (WebM)");
            }
            arguments.qualityGiven = true;
        } else if (arg == "--no-audio") {
            arguments.audio = video_export::AudioTrack::Never;
        } else if (arg == "--audio") {
            arguments.audio = video_export::AudioTrack::Always;
        } else if (arg == "--progress") {
            arguments.progress = true;
        } else if (arg == "--no-progress") {
            arguments.progress = false;
        } else if (!arg.starts_with("--") && arguments.file.empty()) {
            arguments.file = std::string(arg);
        } else if (!arg.starts_with("--") && arguments.out.empty()) {
            arguments.out = std::string(arg);
        } else {
            return usage(("unexpected argument '" + std::string(arg) + "'").c_str());
        }
    }
    if (arguments.file.empty() || arguments.out.empty()) {
        return usage("FILE and OUT (.gif, .mp4 or .webm) are needed");
    }
    if (const auto container = video_export::containerForPath(arguments.out)) {
        if (*container == video_export::Container::Mp4 && arguments.quality > 51) {
            return usage("--quality takes a number from 0 (best) to 51 for MP4");
        }
        return exportVideo(arguments, *container);
    }
    if (arguments.qualityGiven || arguments.audio != video_export::AudioTrack::Auto) {
        return usage("--quality, --audio and --no-audio are for MP4 and WebM files");
    }
    return exportGif(arguments);
}

int exportVideo(const ExportArguments& arguments, video_export::Container container) {
    auto document = loadForPlayback(arguments.file, "export");
    if (!document) {
        return 1;
    }
    video_export::ExportOptions options;
    options.container = container;
    options.width = arguments.playback.width;
    options.height = arguments.playback.height;
    options.quality = arguments.quality;
    options.audio = arguments.audio;
    options.maxThirtieths = arguments.playback.maxThirtieths;
    options.limitChosen = arguments.durationChosen;
    bool shownProgress = false;
    video_export::ProgressCallback progress;
    if (arguments.progress) {
        progress = [&](const video_export::ExportProgress& now) {
            if (now.expectedSeconds > 0 && now.playedSeconds <= now.expectedSeconds) {
                std::fprintf(stderr, "\rzinga-tool export: %5.1f s of %.1f s (%3d%%)",
                             now.playedSeconds, now.expectedSeconds,
                             int(now.playedSeconds * 100 / now.expectedSeconds));
            } else {
                std::fprintf(stderr, "\rzinga-tool export: %5.1f s", now.playedSeconds);
            }
            shownProgress = true;
            return true;
        };
    }
    const video_export::ExportResult result =
        video_export::exportVideo(*document, arguments.out, options, progress);
    if (shownProgress) {
        std::fputc('\n', stderr);
    }
    for (const std::string& warning : result.warnings) {
        std::fprintf(stderr, "zinga-tool export: %s: %s\n", arguments.file.c_str(),
                     warning.c_str());
    }
    if (!result.ok) {
        std::string message = result.error;
        if (result.unfinished) {
            message += "; choose how much to play with --duration SECONDS";
        }
        std::fprintf(stderr, "zinga-tool export: %s: %s\n", arguments.file.c_str(),
                     message.c_str());
        return 1;
    }
    std::printf("%.2f s (%llu frames%s) written to %s\n", result.seconds,
                static_cast<unsigned long long>(result.videoFrames),
                result.hasAudio ? ", with sound" : "", arguments.out.c_str());
    return 0;
}

int exportGif(const ExportArguments& arguments) {
    const std::string& file = arguments.file;
    const std::string& out = arguments.out;
    const engine::host::HeadlessOptions& options = arguments.playback;
    auto document = loadForPlayback(file, "export");
    if (!document) {
        return 1;
    }

    std::string error;
    int frames = 0;
    const bool written = writeFileAtomically(
        out,
        [&](int fd) {
            const int handle = ::dup(fd); // giflib closes the handle it is given
            if (handle < 0) {
                return false;
            }
            engine::host::HeadlessWindow window(*document, options);
            GifEncoder gif;
            bool ok = true;
            bool opened = false;
            Palette global{};
            std::vector<std::uint8_t> previous;
            std::vector<std::uint8_t> current;
            long long elapsed = 0; // thirtieths of a second
            window.run([&](const engine::host::ShownFrame& shown) {
                const FrameBuffer& screen = *shown.screen;
                const int w = screen.width;
                const int h = screen.height;
                if (!opened) {
                    global = *shown.palette;
                    opened = true;
                    if (!gif.open(handle, w, h, global, window.loops())) {
                        ok = false;
                        return false;
                    }
                }
                std::uint8_t map[256];
                buildColourMap(*shown.palette, global, map);
                const auto convert = [&](const FrameBuffer& frame,
                                         std::vector<std::uint8_t>& pixels) {
                    pixels.resize(std::size_t(w) * std::size_t(h));
                    for (int y = 0; y < h; ++y) {
                        const std::uint8_t* src = frame.rowFromTop(y);
                        std::uint8_t* dst = pixels.data() + std::size_t(y) * std::size_t(w);
                        for (int x = 0; x < w; ++x) {
                            dst[x] = map[src[x]];
                        }
                    }
                };
                if (previous.empty() && shown.fullFrame &&
                    shown.fullFrame->pixels != screen.pixels) {
                    // The first picture is a transition's first strip: the still first.
                    convert(*shown.fullFrame, previous);
                    if (!gif.frame(previous, nullptr, 0, 0, w, h, 0)) {
                        ok = false;
                        return false;
                    }
                    ++frames;
                }
                convert(screen, current);
                int left = 0, top = 0, right = w, bottom = h;
                if (!previous.empty()) {
                    // The bounding box of what changed; an unchanged picture still gets a
                    // one-pixel frame to carry its delay.
                    left = w, top = h, right = 0, bottom = 0;
                    for (int y = 0; y < h; ++y) {
                        const std::uint8_t* a = current.data() + std::size_t(y) * std::size_t(w);
                        const std::uint8_t* b = previous.data() + std::size_t(y) * std::size_t(w);
                        if (std::memcmp(a, b, std::size_t(w)) == 0) {
                            continue;
                        }
                        int x0 = 0;
                        while (a[x0] == b[x0]) {
                            ++x0;
                        }
                        int x1 = w;
                        while (a[x1 - 1] == b[x1 - 1]) {
                            --x1;
                        }
                        left = std::min(left, x0);
                        right = std::max(right, x1);
                        top = std::min(top, y);
                        bottom = y + 1;
                    }
                    if (right <= left) {
                        left = 0, top = 0, right = 1, bottom = 1;
                    }
                }
                const long long start = hundredthsAt(elapsed);
                elapsed += shown.durationThirtieths;
                const int delay = int(std::min<long long>(hundredthsAt(elapsed) - start, 65535));
                if (!gif.frame(current, previous.empty() ? nullptr : &previous, left, top,
                               right - left, bottom - top, delay)) {
                    ok = false;
                    return false;
                }
                previous.swap(current);
                ++frames;
                return true;
            });
            if (!opened) {
                ::close(handle);
                return false;
            }
            const std::string unfinished =
                unfinishedPlayback(window.end(), arguments.durationChosen, "--duration SECONDS");
            if (ok && !unfinished.empty()) {
                error = file + ": " + unfinished;
                ok = false;
            }
            return gif.close() && ok;
        },
        error);
    if (!written) {
        std::fprintf(stderr, "zinga-tool export: %s\n",
                     error.empty() ? ("cannot write " + out).c_str() : error.c_str());
        return 1;
    }
    std::printf("%d frame%s written to %s\n", frames, frames == 1 ? "" : "s", out.c_str());
    return 0;
}

const CommandRegistration registration({
    "export",
    "export FILE OUT.gif|OUT.mp4|OUT.webm [--size WxH] [--duration SECONDS]\n"
    "       [--quality CRF] [--no-audio|--audio] [--progress|--no-progress]",
    "Writes the animation as an animated GIF: one global palette (the playing\n"
    "palette), delays from the frame durations including tempo changes, looping\n"
    "when the stage loops, only the changed rectangle stored per frame (its\n"
    "unchanged pixels transparent); the first\n"
    "frame is the whole stage (when a transition reveals the first picture, a\n"
    "still of the whole first frame with delay 0 comes before it). Played as by\n"
    "'render'.\n"
    "OUT.mp4 is H.264 (Main profile, no B-frames, yuv420p) with AAC sound, its\n"
    "index at the front; OUT.webm is VP9 with Opus sound. 30 frames a second, each\n"
    "picture for its duration; the sound track mixes the sound and the music as the\n"
    "player plays them (waits for their end included). --quality is the constant\n"
    "quality (lower is better: default 23 for MP4, 0-51; 33 for WebM, 0-63).\n"
    "A sound track is written when the animation has a sound or music, --audio\n"
    "asks for one always, --no-audio never. A progress line is shown on a terminal.\n"
    "Playing stops after --duration seconds of animation time; without it, an\n"
    "animation still playing after five minutes is an error and nothing is written.",
    runExport,
});

} // namespace
} // namespace tool
