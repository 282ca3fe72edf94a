// Picture import speed: a 4000 x 3000 and a 640 x 480 JPEG photograph through
// EfxLoadBitmap (file reading, decoding, dithering to the palette, the new picture
// object), beside libjpeg-turbo alone decoding the same file to blue-green-red rows
// (the part the import cannot beat). Each import benchmark also reports
// ratio_to_libjpeg: its time per picture over the decoder-only time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>

#include "picture_import.h"
#include "zipict32.h"

namespace {

// A synthetic photograph: soft light, a few hard-edged shapes and sensor noise, so
// that the JPEG has the detail and the size of a real one.
std::vector<JSAMPLE> photoLike(int width, int height) {
    std::vector<JSAMPLE> rgb(std::size_t(width) * std::size_t(height) * 3);
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const double v = double(y) / height;
            double r = 150 + 90 * std::sin(6.0 * u + 1.3) * std::cos(4.0 * v);
            double g = 120 + 80 * std::sin(3.0 * v + 5.0 * u * v);
            double b = 100 + 100 * v - 40 * u;
            const double dx = u - 0.6;
            const double dy = v - 0.4;
            if (dx * dx + dy * dy < 0.04) { // a bright round object
                r = 230 - 60 * dy;
                g = 190;
                b = 60;
            }
            if (std::fmod(u * 17.0, 1.0) < 0.05 && v > 0.7) { // fence posts
                r = g = b = 40;
            }
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 28) - 8;
            JSAMPLE* p = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
            p[0] = JSAMPLE(std::clamp(int(r) + noise, 0, 255));
            p[1] = JSAMPLE(std::clamp(int(g) + noise, 0, 255));
            p[2] = JSAMPLE(std::clamp(int(b) + noise, 0, 255));
        }
    }
    return rgb;
}

// Writes the photograph as a quality 90 JPEG file once per process; returns its path.
std::string photoFile(int width, int height) {
    char path[] = "/tmp/zipict-bench-XXXXXX.jpg";
    const int fd = mkstemps(path, 4);
    if (fd < 0) {
        std::abort();
    }
    std::FILE* file = fdopen(fd, "wb");
    const std::vector<JSAMPLE> rgb = photoLike(width, height);
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row =
            const_cast<JSAMPLE*>(&rgb[std::size_t(info.next_scanline) * std::size_t(width) * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
    return path;
}

struct Photo {
    std::string path;
    ~Photo() { std::remove(path.c_str()); }
};

const std::string& photo(int width, int /*height*/) {
    static Photo large{photoFile(4000, 3000)};
    static Photo small{photoFile(640, 480)};
    return width == 4000 ? large.path : small.path;
}

// libjpeg-turbo alone: the file decoded to blue-green-red scanlines, one at a time.
void decodeWithLibjpeg(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    std::vector<JSAMPLE> row(std::size_t(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW p = row.data();
        jpeg_read_scanlines(&info, &p, 1);
    }
    benchmark::DoNotOptimize(row.data());
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
}

double secondsFor(void (*work)(const std::string&), const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    work(path);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void loadIntoNewDocument(const std::string& path) {
    EngineDocument* document = EfxCreate();
    if (EfxLoadBitmap(document, path.c_str()) < 0) {
        std::abort();
    }
    EfxDestroy(document);
}

void BM_ImportJpeg(benchmark::State& state) {
    const std::string& path = photo(int(state.range(0)), int(state.range(1)));
    // Fastest of the runs on both sides, so that a busy machine skews the ratio less.
    double importSeconds = 1e9;
    for (auto _ : state) {
        importSeconds = std::min(importSeconds, secondsFor(loadIntoNewDocument, path));
    }
    // The decoder alone, best of three, for the ratio.
    double decodeSeconds = 1e9;
    for (int i = 0; i < 3; ++i) {
        decodeSeconds = std::min(decodeSeconds, secondsFor(decodeWithLibjpeg, path));
    }
    state.counters["ratio_to_libjpeg"] = importSeconds / decodeSeconds;
    state.counters["megapixels"] = double(state.range(0)) * double(state.range(1)) / 1e6;
}

// Decoding and dithering without a document: the import minus the new object.
void decodeAndDither(const std::string& path) {
    std::unique_ptr<zipict::FileSource> file = zipict::FileSource::open(path);
    zipict::DecodedPicture picture;
    if (!file ||
        !zipict::decodePicture(zipict::PictureFormat::Jpeg, *file, nullptr, picture).ok()) {
        std::abort();
    }
    benchmark::DoNotOptimize(picture.pixels.data());
}

void BM_DecodeAndDither(benchmark::State& state) {
    const std::string& path = photo(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        decodeAndDither(path);
    }
}

void BM_LibjpegDecodeOnly(benchmark::State& state) {
    const std::string& path = photo(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        decodeWithLibjpeg(path);
    }
}

BENCHMARK(BM_ImportJpeg)
    ->Args({4000, 3000})
    ->Args({640, 480})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DecodeAndDither)
    ->Args({4000, 3000})
    ->Args({640, 480})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LibjpegDecodeOnly)
    ->Args({4000, 3000})
    ->Args({640, 480})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
