// Import speed of today's formats against the plain decoders run as programs:
//   - a 12-megapixel (4000 x 3000) PNG photograph through EfxLoadBitmap (reading,
//     decoding, dithering, the new picture object) beside `pngtopnm` decoding it;
//   - a 3-minute MP3 song through EfxLoadSound (decoding, resampling to 22050 Hz,
//     16-bit conversion, the sound object) beside `sndfile-convert` decoding it to a
//     WAVE file. In stereo the import stops at its 8 MiB bound (about 95 s), so the
//     mono song, kept whole, is the like-for-like figure.
// Each import benchmark reports ratio_to_tool: its best time over the tool's best
// time (the tool's time includes starting its process, a few milliseconds).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <png.h>
#include <sndfile.h>

#include "zipict32.h"

namespace {

std::string temporaryPath(const char* suffix) {
    std::string path = std::string("/tmp/zipict-bench-XXXXXX") + suffix;
    const int fd = mkstemps(path.data(), int(std::string(suffix).size()));
    if (fd < 0) {
        std::abort();
    }
    ::close(fd);
    return path;
}

struct TemporaryFile {
    std::string path;
    ~TemporaryFile() { std::remove(path.c_str()); }
};

// A photograph-like RGB picture: soft light, shapes and sensor noise, so that the PNG
// has the size and the filter choices of a real one.
std::string writePhotoPng(int width, int height) {
    const std::string path = temporaryPath(".png");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(std::size_t(width) * 3);
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const double v = double(y) / height;
            const double r = 150 + 90 * std::sin(6.0 * u + 1.3) * std::cos(4.0 * v);
            const double g = 120 + 80 * std::sin(3.0 * v + 5.0 * u * v);
            const double b = 100 + 100 * v - 40 * u;
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 28) - 8;
            png_byte* p = &row[std::size_t(x) * 3];
            p[0] = png_byte(std::clamp(int(r) + noise, 0, 255));
            p[1] = png_byte(std::clamp(int(g) + noise, 0, 255));
            p[2] = png_byte(std::clamp(int(b) + noise, 0, 255));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return path;
}

// A 3-minute song-like signal (a chord with a slow tremolo) as an MP3 at 44100 Hz.
std::string writeSongMp3(int channels) {
    const std::string path = temporaryPath(".mp3");
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = channels;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::abort();
    }
    constexpr int kFrames = 44100 * 180;
    constexpr int kBlock = 4410;
    std::vector<float> block(std::size_t(kBlock) * std::size_t(channels));
    for (int start = 0; start < kFrames; start += kBlock) {
        for (int i = 0; i < kBlock; ++i) {
            const double t = double(start + i) / 44100;
            const double level = 0.3 + 0.1 * std::sin(2 * M_PI * 0.5 * t);
            const double chord = std::sin(2 * M_PI * 220 * t) + std::sin(2 * M_PI * 277.2 * t) +
                                 std::sin(2 * M_PI * 329.6 * t);
            for (int c = 0; c < channels; ++c) {
                block[std::size_t(i * channels + c)] = float(level * chord / 3 * (c ? 0.8 : 1.0));
            }
        }
        sf_writef_float(file, block.data(), kBlock);
    }
    sf_close(file);
    return path;
}

const std::string& photo() {
    static TemporaryFile file{writePhotoPng(4000, 3000)};
    return file.path;
}

const std::string& song(int channels) {
    static TemporaryFile mono{writeSongMp3(1)};
    static TemporaryFile stereo{writeSongMp3(2)};
    return channels == 1 ? mono.path : stereo.path;
}

double secondsOf(const auto& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Best of three runs of a shell command (the reference decoder).
double toolSeconds(const std::string& command) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        best = std::min(best, secondsOf([&] {
                            if (std::system(command.c_str()) != 0) {
                                std::abort();
                            }
                        }));
    }
    return best;
}

void importInto(int32_t (*load)(EngineDocument*, const char*), const std::string& path) {
    EngineDocument* document = EfxCreate();
    if (load(document, path.c_str()) < 0) {
        std::abort();
    }
    EfxDestroy(document);
}

void BM_ImportPng12Megapixels(benchmark::State& state) {
    const std::string& path = photo();
    double best = 1e9;
    for (auto _ : state) {
        best = std::min(best, secondsOf([&] { importInto(EfxLoadBitmap, path); }));
    }
    state.counters["ratio_to_tool"] = best / toolSeconds("pngtopnm " + path + " > /dev/null");
}

void BM_ImportMp3ThreeMinutes(benchmark::State& state) {
    const std::string& path = song(int(state.range(0)));
    double best = 1e9;
    for (auto _ : state) {
        best = std::min(best, secondsOf([&] { importInto(EfxLoadSound, path); }));
    }
    TemporaryFile decoded{temporaryPath(".wav")};
    state.counters["ratio_to_tool"] =
        best / toolSeconds("sndfile-convert -pcm16 " + path + " " + decoded.path + " > /dev/null");
    state.counters["channels"] = double(state.range(0));
}

BENCHMARK(BM_ImportPng12Megapixels)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ImportMp3ThreeMinutes)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
