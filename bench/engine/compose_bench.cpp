// Frame composition speed: a busy 640 x 480 frame beside a plain copy of one frame
// buffer (the physical limit), and the export of a 300-frame animation to GIF. The
// busy frame prints "x_frame_copy": its processor time over a frame copy's, both
// measured in the same run (thread CPU time, so that other work on the machine
// weighs little).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "core/animation_file.h"
#include "core/compositor.h"
#include "core/engine_document.h"
#include "core/four_cc.h"
#include "core/frame_buffer.h"
#include "core/playback_clock.h"
#include "core/playback_context.h"

namespace {

using namespace engine;

EngineObject& add(EngineDocument& d, ObjectTypeTag type) {
    d.objects.push_back(createObject(&d, std::uint32_t(type)));
    return *d.objects.back();
}

// A picture with a white (255) surround, like imported clip-art, and its mask.
void fillPicture(EngineObject& o, int w, int h, int seed) {
    o.width = std::uint16_t(w);
    o.height = std::uint16_t(h);
    o.rowStride = std::uint32_t((w + 3) & ~3);
    o.hotSpotX = std::int16_t(w / 2);
    o.hotSpotY = std::int16_t(h / 2);
    o.data.assign(std::size_t(o.rowStride) * std::size_t(h), 255);
    o.mask.assign(o.data.size(), 1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int dx = x - w / 2;
            const int dy = y - h / 2;
            if (dx * dx * h * h + dy * dy * w * w < (w * h / 2) * (w * h / 2)) {
                const std::size_t at = std::size_t(y) * o.rowStride + std::size_t(x);
                o.data[at] = std::uint8_t(10 + (x + y + seed) % 200);
                o.mask[at] = 0;
            }
        }
    }
}

// The busy frame: full-stage background, 40 pictures and sprites at mixed scales and
// mirrors, 10 texts and 10 shapes, each shown by one instance.
std::unique_ptr<EngineDocument> busyDocument() {
    auto d = createDocument();
    d->backgroundImage.resize(640 * 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            d->backgroundImage[std::size_t(y) * 640 + std::size_t(x)] =
                std::uint8_t(10 + (x / 8 + y / 8) % 200);
        }
    }
    d->backgroundKind = 4;
    setUpPlayingPalette(*d);
    std::uint32_t id = 0;
    const auto show = [&](EngineObject& o, int x, int y, int layer) -> ObjectInstance& {
        o.ops.activate(o, id++, 0, 1);
        o.ops.setScale(o, 100);
        o.ops.setPosition(o, x, y);
        o.ops.setLayer(o, std::int16_t(layer));
        return *o.currentInstance;
    };
    const int scales[] = {50, 75, 100, 100, 150, 200};
    for (int i = 0; i < 40; ++i) {
        const bool sprite = i % 4 == 3;
        EngineObject& o = add(*d, sprite ? ObjectTypeTag::SPRT : ObjectTypeTag::BITM);
        fillPicture(o, 80 + (i % 5) * 10, 60 + (i % 3) * 10, i);
        if (sprite) {
            o.firstFrameImage = o.data;
            o.palette = builtinPalette(0); // loaded into the playing palette when shown
        }
        ObjectInstance& inst = show(o, 40 + (i * 97) % 560, 40 + (i * 53) % 400, i % 20);
        o.ops.setScale(o, std::int16_t(scales[i % 6]));
        inst.mirrorFlags = std::int16_t(i % 4);
        if (!sprite && i % 2 == 0) {
            inst.blitMode = 2;
        } else {
            inst.keyColour = 255;
        }
    }
    for (int i = 0; i < 10; ++i) {
        EngineObject& t = add(*d, ObjectTypeTag::TEXT);
        t.text = "Happy birthday, dear friend!";
        t.faceName = i % 2 ? "Arial" : "Modern";
        t.font.faceName = t.faceName;
        t.font.height = -20 - i * 2;
        ObjectInstance& inst = show(t, 20 + i * 50, 30 + i * 40, 5);
        inst.penColour = colorref::paletteEntry(std::uint8_t(1 + i));
        inst.angle = std::int16_t(i % 3 == 0 ? 450 : 0);
    }
    for (int i = 0; i < 10; ++i) {
        EngineObject& s = add(*d, ObjectTypeTag::SHAP);
        s.shapeKind = std::uint16_t(i % 3);
        s.shapeWidth = 120;
        s.shapeHeight = 80;
        ObjectInstance& inst = show(s, 60 + i * 55, 240 + (i % 4) * 50, 8);
        inst.penColour = colorref::paletteEntry(std::uint8_t(20 + i));
        inst.fillColour = colorref::paletteEntry(std::uint8_t(40 + i));
        inst.lineWidth = std::int16_t(i % 4);
    }
    UpdateContext context{*d, nullptr, false};
    for (auto& o : d->objects) {
        o->ops.endFrame(*o);
        o->ops.update(*o, context);
    }
    return d;
}

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Processor seconds of one 640 x 480 frame copy: the best of a few rounds.
double frameCopySeconds() {
    FrameBuffer source;
    source.resize(640, 480);
    std::memset(source.pixels.data(), 7, source.pixels.size());
    FrameBuffer target;
    target.resize(640, 480);
    constexpr int kCopies = 2000;
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const double start = cpuSeconds();
        for (int i = 0; i < kCopies; ++i) {
            std::memcpy(target.pixels.data(), source.pixels.data(), source.pixels.size());
            benchmark::DoNotOptimize(target.pixels.data());
            benchmark::ClobberMemory();
        }
        best = std::min(best, (cpuSeconds() - start) / kCopies);
    }
    return best;
}

void BM_ComposeBusyFrame(benchmark::State& state) {
    auto d = busyDocument();
    FrameBuffer frame;
    paintFrame(*d, frame); // fonts and glyphs are opened on the first frame
    const double copy = frameCopySeconds();
    const double start = cpuSeconds();
    for (auto _ : state) {
        paintFrame(*d, frame);
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
    const double perFrame = (cpuSeconds() - start) / double(state.iterations());
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["x_frame_copy"] = perFrame / copy;
}
BENCHMARK(BM_ComposeBusyFrame)->Unit(benchmark::kMillisecond);

// The physical limit: one plain copy of a 640 x 480 8-bit frame.
void BM_CopyFrameBuffer(benchmark::State& state) {
    FrameBuffer source;
    source.resize(640, 480);
    std::memset(source.pixels.data(), 7, source.pixels.size());
    FrameBuffer target;
    target.resize(640, 480);
    for (auto _ : state) {
        std::memcpy(target.pixels.data(), source.pixels.data(), source.pixels.size());
        benchmark::DoNotOptimize(target.pixels.data());
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CopyFrameBuffer)->Unit(benchmark::kMicrosecond);

// zinga-tool beside this program's build folder (bench/ and tools/ are siblings).
std::string toolPath() {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        return {};
    }
    self[n] = 0;
    const auto tool =
        std::filesystem::path(self).parent_path().parent_path() / "tools" / "zinga-tool";
    return std::filesystem::exists(tool) ? tool.string() : std::string();
}

// A 300-frame animation: the busy stage's pictures moving over a full background.
void BM_ExportGif300Frames(benchmark::State& state) {
    const std::string tool = toolPath();
    if (tool.empty()) {
        state.SkipWithError("zinga-tool not built");
        return;
    }
    auto d = busyDocument();
    for (auto& o : d->objects) {
        o->ops.reset(*o);
    }
    d->stage.flags |= stage_flags::kLoop;
    // Every object moves along a straight path over the 300 frames.
    for (std::size_t i = 0; i < d->objects.size(); ++i) {
        auto position = createAction(std::uint32_t(ActionKindTag::POSN));
        position->positionX = 40 + std::int32_t(i * 97 % 560);
        position->positionY = 40 + std::int32_t(i * 53 % 400);
        auto path = createAction(std::uint32_t(ActionKindTag::PATH));
        path->path = {{0, 0}, {std::int32_t(i % 7) * 20 - 60, std::int32_t(i % 5) * 20 - 40}};
        auto layer = createAction(std::uint32_t(ActionKindTag::LAYR));
        layer->layer = std::uint8_t(i % 20);
        auto script = createScript();
        script->start = 0;
        script->length = 300;
        script->objectIndices = {std::uint16_t(i)};
        for (auto* action : {&position, &path, &layer}) {
            script->actionIndices.push_back(std::uint16_t(d->actions.size()));
            d->actions.push_back(std::move(*action));
        }
        d->scripts.push_back(std::move(script));
    }
    char folder[] = "/tmp/zinga-bench-XXXXXX";
    if (!::mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string file = std::string(folder) + "/busy.zga";
    const std::string gif = std::string(folder) + "/busy.gif";
    if (!saveAnimationFile(*d, file)) {
        state.SkipWithError("cannot save the animation");
        return;
    }
    const std::string command = tool + " export " + file + " " + gif + " >/dev/null";
    // The export runs in a child process: its own processor time is reported beside
    // the wall time, which a busy machine inflates.
    const auto childSeconds = [] {
        rusage usage{};
        ::getrusage(RUSAGE_CHILDREN, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    const double before = childSeconds();
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("export failed");
            break;
        }
    }
    state.counters["export_cpu_s"] = childSeconds() - before;
    std::error_code ignored;
    state.counters["MB"] = double(std::filesystem::file_size(gif, ignored)) / 1e6;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_ExportGif300Frames)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
