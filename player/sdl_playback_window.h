#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/frame_buffer.h"
#include "core/geometry.h"
#include "core/palette.h"
#include "host/playback_host.h"
#include "media_output.h"

namespace engine {
struct EngineDocument;
}

namespace player {

// What the window's event loop receives besides SDL's own events.
struct PostedMessage {
    bool toOwner = false; // a message to the window's owner (the player itself)
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

// The player's playback window on SDL2: a borderless window showing the engine's
// frames, its timer and its posted messages as SDL user events, and the children
// movies play in (drawn over the frame).
class SdlPlaybackWindow final : public engine::host::WindowHost, public engine::media::MovieScreen {
public:
    // Registers the user event type; call after SDL_Init.
    SdlPlaybackWindow();
    // Cancels its timers and frees the messages still queued for it; whatever posts
    // to it (the media output) must be gone by then.
    ~SdlPlaybackWindow() override;

    // Opens the window at `frame` (screen pixels). False with SDL's error.
    bool open(const engine::Rect32& frame, engine::EngineDocument& document);

    // The SDL event type of timer events (code 1, data1 = timer id) and posted
    // messages (code 2, data1 = a PostedMessage the receiver deletes).
    std::uint32_t userEventType() const { return m_eventType; }
    static constexpr std::int32_t kTimerCode = 1;
    static constexpr std::int32_t kMessageCode = 2;

    // Queues a message from any thread (the media devices' poster).
    void post(const PostedMessage& message);
    // A fired timer is no longer pending.
    void forgetTimer(std::uint32_t timerId);
    // Posted (not to the owner) when a movie frame arrived: repaint.
    static constexpr std::uint32_t kRepaintMessage = 0xF000;

    // Composes the current frame into the areas invalidated since the last paint
    // (the rest keeps what was shown, so a wipe reveals the new frame strip by strip)
    // and shows the window.
    void paint();
    // Writes the last frame shown as a binary PPM; false on failure (a file it made is
    // removed again).
    bool saveScreenshot(const std::string& path) const;

    // engine::host::WindowHost
    std::uint32_t nowMs() override;
    std::uint32_t armTimer(std::uint32_t delayMs) override;
    void killTimer(std::uint32_t timerId) override;
    void invalidate(const engine::Rect32& rect, bool erase) override;
    void validateAll() override;
    void updateNow() override;
    void postToOwner(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
    void pushPalette(const engine::Palette& playing, int first, int last) override;

    // engine::media::MovieScreen
    void* createChild(void* parentWindow, std::int32_t width, std::int32_t height) override;
    void showChild(void* child) override;
    void moveChild(void* child, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t height) override;
    void presentFrame(void* child, const std::uint32_t* pixels, std::int32_t width,
                      std::int32_t height) override;
    void destroyChild(void* child) override;

private:
    struct MovieChild {
        engine::Rect32 rect{};
        bool shown = false;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::vector<std::uint32_t> pixels;
    };

    engine::EngineDocument* m_document = nullptr;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    std::uint32_t m_eventType = 0;
    // The playing palette as opaque ARGB pixels, one for each index.
    std::array<std::uint32_t, 256> m_pixels = [] {
        std::array<std::uint32_t, 256> black;
        black.fill(0xFF000000u);
        return black;
    }();
    engine::FrameBuffer m_frame;
    std::int32_t m_width = 0; // size of what is shown
    std::int32_t m_height = 0;
    std::vector<std::uint32_t> m_shown;    // the engine's frames as shown, kept between paints
    std::vector<std::uint32_t> m_argb;     // what the window shows: m_shown and the movie
    std::vector<engine::Rect32> m_invalid; // invalidated since the last paint
    bool m_dirty = false;                  // something to show (an area, the movie)
    std::uint32_t m_nextTimerToken = 1;
    std::vector<std::pair<std::uint32_t, SDL_TimerID>> m_timers; // our id, SDL's id
    std::mutex m_movieLock; // guards m_movie's pixels against the decoding thread
    MovieChild* m_movie = nullptr;
};

} // namespace player
