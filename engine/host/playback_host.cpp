#include "playback_host.h"

#include <algorithm>
#include <atomic>

#include "../core/engine_document.h"
#include "../core/media_state.h"

namespace engine::host {
namespace {

// The engine's own sound, music and movie output (media_state.h).
class EngineMediaHost final : public MediaHost {
public:
    bool soundPlaying() override { return engine::soundPlaying(); }
    bool musicPlaying() override { return engine::musicPlaying(); }
    bool moviePlaying() override { return engine::moviePlaying(); }
    void pauseMedia(EngineDocument&) override { engine::pauseMedia(); }
    void resumeMedia(EngineDocument&) override { engine::resumeMedia(); }
    void stopMedia(EngineDocument& document) override { engine::stopMedia(document); }
    void setVolume(int volume, int balance) override {
        setMediaVolume(std::uint8_t(std::clamp(volume, 0, 255)),
                       std::uint8_t(std::clamp(balance, 0, 255)));
    }
};

EngineMediaHost g_engineMedia;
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
    return host ? *host : g_engineMedia;
}

MediaHost* setMediaHost(MediaHost* host) {
    return g_media.exchange(host);
}

} // namespace engine::host
