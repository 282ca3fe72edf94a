#include "playback_host.h"

#include <atomic>

#include "../core/engine_document.h"

namespace engine::host {
namespace {

class SilentMediaHost final : public MediaHost {
public:
    bool soundPlaying() override { return false; }
    bool musicPlaying() override { return false; }
    bool moviePlaying() override { return false; }
    void pauseMedia(EngineDocument&) override {}
    void resumeMedia(EngineDocument&) override {}
    void stopMedia(EngineDocument&) override {}
    void setVolume(int, int) override {}
};

SilentMediaHost g_silent;
std::atomic<MediaHost*> g_media{nullptr};

} // namespace

WindowHost* windowHostOf(const EngineDocument& document) {
    return static_cast<WindowHost*>(document.playbackWindow);
}

void attachWindowHost(EngineDocument& document, WindowHost* host) {
    document.playbackWindow = host;
}

MediaHost& mediaHost() {
    MediaHost* host = g_media.load();
    return host ? *host : g_silent;
}

MediaHost* setMediaHost(MediaHost* host) { return g_media.exchange(host); }

} // namespace engine::host
