// The editor's history on the largest demo greeting: the time of fifty steps (each a
// mirror of the front-most item, so every step changes records), of walking them all
// back and forward again, and the memory the history holds after them.
//
//     history_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "editor_document.h"

namespace {

using namespace editor::model;

const std::string kDemo = std::string(ZINGA_EXAMPLES_DIR) + "/seasons-greetings.zga";

void openDemo(EditorDocument& document, benchmark::State& state) {
    if (document.load(kDemo).status != LoadStatus::Loaded) {
        state.SkipWithError("the demo does not open");
    }
}

void BM_FiftySteps(benchmark::State& state) {
    StageHost host;
    const std::string folder = std::filesystem::temp_directory_path().string();
    EditorDocument document(Folders{folder, folder}, host);
    for (auto _ : state) {
        state.PauseTiming();
        openDemo(document, state);
        state.ResumeTiming();
        for (int i = 0; i < 50; ++i) {
            document.mirrorItem(0, 0, i % 2 == 1);
        }
        state.PauseTiming();
        state.counters["history_KiB"] = static_cast<double>(document.undoStack().bytes()) / 1024.0;
        state.counters["steps"] = static_cast<double>(document.undoStack().steps());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FiftySteps)->Unit(benchmark::kMillisecond);

void BM_FiftyUndoAndRedo(benchmark::State& state) {
    StageHost host;
    const std::string folder = std::filesystem::temp_directory_path().string();
    EditorDocument document(Folders{folder, folder}, host);
    openDemo(document, state);
    for (int i = 0; i < 50; ++i) {
        document.mirrorItem(0, 0, i % 2 == 1);
    }
    for (auto _ : state) {
        while (document.undo()) {
        }
        while (document.redo()) {
        }
    }
    state.counters["history_KiB"] = static_cast<double>(document.undoStack().bytes()) / 1024.0;
}
BENCHMARK(BM_FiftyUndoAndRedo)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
