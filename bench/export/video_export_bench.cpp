// Exporting the demo greetings to MP4 and WebM. Counters: the running time of the
// video, and how many seconds of video one second of export makes (realtime_factor).
// The demos come from the build tree (ZINGA_EXAMPLES); a missing demo is skipped.
// bench/export/compare_with_ffmpeg.sh sets the same work beside ffmpeg's command line.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/animation_file.h"
#include "core/engine_document.h"
#include "video_export.h"

namespace {

void exportDemo(benchmark::State& state, const char* demo, video_export::Container container) {
    const std::string file = std::string(ZINGA_EXAMPLES) + "/" + demo + ".zga";
    if (!std::filesystem::exists(file)) {
        state.SkipWithError(("no demo at " + file).c_str());
        return;
    }
    const std::string out = (std::filesystem::temp_directory_path() /
                             ("zinga-bench-" + std::to_string(::getpid()) +
                              (container == video_export::Container::Mp4 ? ".mp4" : ".webm")))
                                .string();
    double seconds = 0;
    for (auto _ : state) {
        auto document = engine::createDocument();
        engine::LoadOptions options;
        options.reportErrors = false;
        if (engine::loadAnimationFile(*document, file, options) != engine::LoadError::None) {
            state.SkipWithError("cannot load the demo");
            return;
        }
        video_export::ExportOptions exportOptions;
        exportOptions.container = container;
        const auto result = video_export::exportVideo(*document, out, exportOptions);
        if (!result.ok) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        seconds = result.seconds;
    }
    std::error_code ignored;
    const auto size = std::filesystem::file_size(out, ignored);
    std::filesystem::remove(out, ignored);
    state.counters["video_s"] = seconds;
    state.counters["file_kB"] = double(size) / 1000;
    state.counters["realtime_factor"] =
        benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

void registerAll() {
    for (const char* demo : {"birthday", "seasons-greetings", "thank-you"}) {
        benchmark::RegisterBenchmark((std::string("Mp4/") + demo).c_str(), exportDemo, demo,
                                     video_export::Container::Mp4)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
        benchmark::RegisterBenchmark((std::string("WebM/") + demo).c_str(), exportDemo, demo,
                                     video_export::Container::WebM)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
}

const int registered = (registerAll(), 0);

} // namespace
