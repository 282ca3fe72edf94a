// Fuzz target: the video export's sound track over whatever the loader accepts. A
// document that loads is played headless (bounded in ticks and in time) with the
// export's offline mixer as the wave output and the engine's media state as the media
// host, as the export runs it, so that hostile sound formats, sample ranges, volume
// and balance actions and waits for the end of a sound all reach the mixer. The
// music device stays out: its reader is FluidSynth's own MIDI parser, not ours.
// Any crash, sanitizer report or hang is a fault.

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/animation_file.h"
#include "core/engine_document.h"
#include "core/media_state.h"
#include "host/headless_window.h"
#include "host/media_devices.h"
#include "soundtrack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto document = engine::createDocument();
    // Pictures play no part in the sound: small limits keep the loading (stages and
    // pictures are decoded and dithered there) from taking the fuzzer's time.
    const engine::LoadOptions quiet{
        .reportErrors = false, .maxImagePixels = 64 * 64, .maxDecodedImageBytes = 64 * 1024};
    if (engine::loadAnimation(*document, std::span(data, size), quiet) != engine::LoadError::None) {
        return 0;
    }
    // A low rate keeps the mixing cheap; the arithmetic is the same at any rate.
    constexpr int kRate = 8010; // 267 frames a thirtieth
    video_export::Soundtrack soundtrack(kRate, "");
    engine::resetMediaState();
    engine::host::setSoundDevice(&soundtrack);
    engine::installMediaOperations(*document);

    engine::host::HeadlessOptions options;
    options.width = 16;
    options.height = 12;
    options.maxTicks = 120;
    options.maxHeldTicks = 16;
    options.maxThirtieths = 300;
    options.media = &engine::mediaStateHost();
    const engine::host::HeadlessWindow* running = nullptr;
    options.beforeTick = [&] {
        soundtrack.advanceTo(running->playedThirtieths() * (kRate / 30));
        soundtrack.deliverEnds(*document);
    };
    engine::host::HeadlessWindow window(*document, options);
    running = &window;
    std::int32_t checksum = 0;
    window.run([&](const engine::host::ShownFrame&) {
        for (const std::int16_t sample : soundtrack.mixed()) {
            checksum += sample;
        }
        soundtrack.take(soundtrack.mixed().size() / 2);
        return true;
    });
    engine::host::setSoundDevice(nullptr);
    engine::resetMediaState();
    return checksum == 0x7FFFFFFF ? 0 : 0;
}
