// Playback exports: the clock over the document's window host.

#include "../core/engine_document.h"
#include "../core/playback_clock.h"
#include "../host/playback_host.h"
#include "zinga32.h"

using namespace engine;

extern "C" {

void EfxStartPlayback(EngineDocument* document) {
    if (!document) {
        return;
    }
    if (host::WindowHost* window = host::windowHostOf(*document)) {
        startPlayback(*document, window->nowMs());
    }
}

void EfxPausePlayback(EngineDocument* document) {
    if (!document) {
        return;
    }
    if (host::WindowHost* window = host::windowHostOf(*document)) {
        pausePlayback(*document, window->nowMs());
    }
}

void EfxStopPlayback(EngineDocument* document) {
    if (document) {
        stopPlayback(*document);
    }
}

void EfxSetCurTime(EngineDocument* document, uint32_t frame) {
    if (document) {
        showFrame(*document, static_cast<uint16_t>(frame));
    }
}

uint32_t EfxGetCurTime(const EngineDocument* document) {
    return document ? document->currentFrame : 0;
}

} // extern "C"
