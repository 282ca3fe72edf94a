// The editor with a demo: from File > Open to the first paint of the stage, and the
// frame rate of playing in the document window. Runs under the offscreen platform
// unless QT_QPA_PLATFORM says otherwise.
//
//     editor_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "document_window.h"
#include "editor_document.h"
#include "main_form.h"
#include "platform/message_recorder.h"
#include "zinga32.h"
#include "zinga32_qt.h"

namespace {

// Set by main around the benchmark run and cleared after it; the benchmarks use it without a null
// check.
editor::shell::TmainForm* g_main = nullptr;
// Raised by the playback painter that BM_OpenToFirstStagePaint installs.
int g_paints = 0;

// Pumps Qt events in 1 ms slices; on timeout it just returns, so a stalled wait adds up to 10 s to
// the measurement instead of failing.
void waitUntil(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
}

std::string demo(const char* name) {
    return std::string(ZINGA_EXAMPLES_DIR) + "/" + name;
}

// DenseRange(0, 2) indexes these three entries.
const char* const kDemos[] = {"birthday.zga", "seasons-greetings.zga", "thank-you.zga"};

void BM_OpenToFirstStagePaint(benchmark::State& state) {
    const std::string path = demo(kDemos[state.range(0)]);
    state.SetLabel(kDemos[state.range(0)]);
    EngineDocument* doc = g_main->newfileForm()->engineDocument();
    // Counts every playback paint of the editor document; removed after the loop so it stops
    // counting after this benchmark.
    EfxSetPlaybackPainter(doc, [](QPainter&, QWidget&) { ++g_paints; });
    for (auto _ : state) {
        // Taken before openFile so a paint that happens during the open also ends the wait.
        const int before = g_paints;
        if (!g_main->openFile(path)) {
            state.SkipWithError("the demo did not open");
            // Leaves the loop after the skip, since the benchmark library forbids running more
            // iterations.
            break;
        }
        waitUntil([&] { return g_paints > before; });
    }
    EfxSetPlaybackPainter(doc, {});
}
BENCHMARK(BM_OpenToFirstStagePaint)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_PlayingFrameRate(benchmark::State& state) {
    const std::string path = demo(kDemos[state.range(0)]);
    state.SetLabel(kDemos[state.range(0)]);
    g_main->openFile(path);
    auto* form = g_main->newfileForm();
    EngineDocument* doc = form->engineDocument();
    // Playback starts only after the opened document has finished reopening.
    waitUntil([&] { return !form->reopenPending(); });
    std::int64_t frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        g_main->playButtonClick();
        std::uint32_t last = EfxGetCurTime(doc);
        QElapsedTimer clock;
        clock.start();
        // A frame is any change of the document's current time seen between event slices. The loop
        // ends after 2 s or when playback stops.
        while (clock.elapsed() < 2000 && form->playing()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            const std::uint32_t now = EfxGetCurTime(doc);
            if (now != last) {
                ++frames;
                last = now;
            }
        }
        // The total is kept across iterations, so the rate covers all of them.
        seconds += double(clock.nsecsElapsed()) / 1e9;
        g_main->pauseButtonClick();
    }
    // Reports 0 instead of dividing by zero when no time was measured.
    state.counters["frames_per_second"] = seconds > 0 ? double(frames) / seconds : 0;
}
BENCHMARK(BM_PlayingFrameRate)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // A platform the caller already chose is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Forces SDL's dummy audio driver, so playback makes no sound.
    qputenv("SDL_AUDIODRIVER", "dummy");
    // Settings of its own, so that no question waits for an answer.
    char pattern[] = "/tmp/zinga-bench-XXXXXX";
    // mkdtemp replaces the X's in pattern itself, so pattern then names the created folder.
    if (!mkdtemp(pattern)) {
        return 1;
    }
    const std::filesystem::path scratch(pattern);
    std::filesystem::create_directories(scratch / "cdrom");
    // Writes an empty program file in the scratch cdrom folder and a registry export whose entries
    // name that folder and a tips setting.
    std::ofstream(scratch / "cdrom" / "Zinga.exe") << "";
    std::ofstream(scratch / "registry.reg")
        << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\Zinga]\n\"CDROM\"=\""
        << (scratch / "cdrom").string() << "\"\n\"Show_Tips\"=dword:00000000\n";
    // Set with overwrite before QApplication and the forms exist, so the values are already there
    // when those are created.
    setenv("ZINGA_REGISTRY", (scratch / "registry.reg").c_str(), 1);
    setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);

    QApplication app(argc, argv);
    platform::MessageRecorder messages;
    int code = 0;
    {
        editor::shell::TmainForm main;
        if (!main.createForms()) {
            return 1;
        }
        main.resize(1280, 900);
        main.show();
        g_main = &main;
        // Benchmarks start only once the startup reopen has finished.
        waitUntil([&] { return !main.newfileForm()->reopenPending(); });
        // Runs after QApplication has taken its own arguments; Initialize then handles the
        // benchmark flags that remain.
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        g_main = nullptr;
    }
    std::filesystem::remove_all(scratch);
    return code;
}
