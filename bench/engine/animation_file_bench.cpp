// Loading a large animation: dozens of full-stage pictures and sprites. Reports the
// rate in bytes of the stored file and of the plain stream, beside zlib's own inflate
// of the same compressed bytes (the floor any load of a stored file pays). Each
// benchmark also prints its processor time over references measured in the same run
// (thread CPU time, so that other work on the machine weighs little):
// "x_zlib_inflate" (zlib's uncompress of the stored body), "x_zlib_deflate"
// (compress2 of the plain stream at zlib's default level) and "x_load" (loading the
// stored file).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <vector>
#include <zlib.h>

#include "core/animation_file.h"
#include "core/engine_document.h"
#include "core/four_cc.h"
#include "core/picture_conversion.h"

namespace {

constexpr int kPictures = 32;
constexpr int kSprites = 8;
constexpr int kSpriteFrames = 12;

// A picture with flat areas (which pack well) and dithered texture (which does not).
std::vector<std::uint8_t> picture(int width, int height, int seed) {
    const std::size_t stride = engine::strideFor(std::size_t(width));
    std::vector<std::uint8_t> pixels(stride * std::size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool flat = ((x / 80 + y / 60 + seed) & 1) == 0;
            pixels[std::size_t(y) * stride + std::size_t(x)] =
                flat ? std::uint8_t(10 + seed)
                     : std::uint8_t(10 + ((x * 7 + y * 13 + seed) ^ (x >> 2)) % 236);
        }
    }
    return pixels;
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

// FLIC frames of copy chunks (the first with a palette chunk).
std::vector<std::uint8_t> spriteFrames(int width, int height, int seed) {
    std::vector<std::uint8_t> data;
    for (int frame = 0; frame <= kSpriteFrames; ++frame) {
        std::vector<std::uint8_t> sub;
        if (frame == 0) {
            put32(sub, 6 + 2 + 2 + 768);
            put16(sub, 4);
            put16(sub, 1);
            sub.push_back(0);
            sub.push_back(0);
            for (int i = 0; i < 768; ++i)
                sub.push_back(std::uint8_t(i * 3 + seed));
        }
        put32(sub, std::uint32_t(6 + width * height));
        put16(sub, 16);
        for (int i = 0; i < width * height; ++i)
            sub.push_back(std::uint8_t((i / width + frame * 3 + i % 17) & 0xFF));
        put32(data, std::uint32_t(16 + sub.size()));
        put16(data, 0xF1FA);
        put16(data, frame == 0 ? 2 : 1);
        data.resize(data.size() + 8, 0);
        data.insert(data.end(), sub.begin(), sub.end());
    }
    return data;
}

struct Fixture {
    std::vector<std::uint8_t> plain;
    std::vector<std::uint8_t> stored;
};

const Fixture& fixture() {
    static const Fixture f = [] {
        auto doc = engine::createDocument();
        for (int i = 0; i < kPictures; ++i) {
            auto p = engine::createObject(doc.get(), engine::fourCC("BITM"));
            p->width = 640;
            p->height = 480;
            p->data = picture(640, 480, i);
            doc->objects.push_back(std::move(p));
        }
        for (int i = 0; i < kSprites; ++i) {
            auto s = engine::createObject(doc.get(), engine::fourCC("SPRT"));
            s->width = 160;
            s->height = 120;
            s->frameCount = kSpriteFrames;
            s->data = spriteFrames(160, 120, i);
            doc->objects.push_back(std::move(s));
        }
        auto script = engine::createScript();
        for (std::uint16_t i = 0; i < kPictures + kSprites; ++i)
            script->objectIndices.push_back(i);
        doc->scripts.push_back(std::move(script));
        return Fixture{engine::writePlainStream(*doc), engine::saveAnimation(*doc)};
    }();
    return f;
}

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The best of a few rounds of `work`, in processor seconds a run.
template <typename Work> double cpuPerRun(Work work) {
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const double start = cpuSeconds();
        for (int run = 0; run < 3; ++run)
            work();
        best = std::min(best, (cpuSeconds() - start) / 3);
    }
    return best;
}

void zlibInflate(std::vector<std::uint8_t>& out) {
    const Fixture& f = fixture();
    uLongf size = uLongf(out.size());
    uncompress(out.data(), &size, f.stored.data() + 8, uLong(f.stored.size() - 8));
    benchmark::DoNotOptimize(out.data());
}

void loadStored() {
    auto doc = engine::createDocument();
    engine::loadAnimation(*doc, fixture().stored);
    benchmark::DoNotOptimize(doc->objects.data());
}

struct References {
    double zlibInflate = 0;
    double zlibDeflate = 0;
    double load = 0;
};

const References& references() {
    static const References r = [] {
        const Fixture& f = fixture();
        References out;
        std::vector<std::uint8_t> plain(f.plain.size());
        out.zlibInflate = cpuPerRun([&] { zlibInflate(plain); });
        std::vector<std::uint8_t> packed(compressBound(uLong(f.plain.size())));
        out.zlibDeflate = cpuPerRun([&] {
            uLongf size = uLongf(packed.size());
            compress2(packed.data(), &size, f.plain.data(), uLong(f.plain.size()),
                      Z_DEFAULT_COMPRESSION);
            benchmark::DoNotOptimize(packed.data());
        });
        out.load = cpuPerRun(loadStored);
        return out;
    }();
    return r;
}

// The rates, and this benchmark's processor time a run over each reference.
void rates(benchmark::State& state, double cpuStart) {
    const Fixture& f = fixture();
    const double runs = double(state.iterations());
    state.counters["file_MB/s"] =
        benchmark::Counter(double(f.stored.size()) * runs / 1e6, benchmark::Counter::kIsRate);
    state.counters["plain_MB/s"] =
        benchmark::Counter(double(f.plain.size()) * runs / 1e6, benchmark::Counter::kIsRate);
    const double perRun = (cpuSeconds() - cpuStart) / runs;
    const References& r = references();
    state.counters["x_zlib_inflate"] = perRun / r.zlibInflate;
    state.counters["x_zlib_deflate"] = perRun / r.zlibDeflate;
    state.counters["x_load"] = perRun / r.load;
}

void loadStoredFile(benchmark::State& state) {
    const Fixture& f = fixture();
    references();
    const double start = cpuSeconds();
    for (auto _ : state) {
        auto doc = engine::createDocument();
        if (engine::loadAnimation(*doc, f.stored) != engine::LoadError::None) {
            state.SkipWithError("load failed");
        }
        benchmark::DoNotOptimize(doc->objects.data());
    }
    rates(state, start);
}
BENCHMARK(loadStoredFile)->Unit(benchmark::kMillisecond);

void loadPlainStream(benchmark::State& state) {
    const Fixture& f = fixture();
    references();
    const double start = cpuSeconds();
    for (auto _ : state) {
        auto doc = engine::createDocument();
        engine::loadAnimation(*doc, f.plain);
        benchmark::DoNotOptimize(doc->objects.data());
    }
    rates(state, start);
}
BENCHMARK(loadPlainStream)->Unit(benchmark::kMillisecond);

// zlib alone: inflating the stored file's body into a buffer of the known size.
void zlibInflateOnly(benchmark::State& state) {
    const Fixture& f = fixture();
    std::vector<std::uint8_t> out(f.plain.size());
    references();
    const double start = cpuSeconds();
    for (auto _ : state) {
        zlibInflate(out);
    }
    rates(state, start);
}
BENCHMARK(zlibInflateOnly)->Unit(benchmark::kMillisecond);

void saveDocument(benchmark::State& state) {
    const Fixture& f = fixture();
    auto doc = engine::createDocument();
    engine::loadAnimation(*doc, f.plain);
    references();
    const double start = cpuSeconds();
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::saveAnimation(*doc).data());
    }
    rates(state, start);
}
BENCHMARK(saveDocument)->Unit(benchmark::kMillisecond);

} // namespace
