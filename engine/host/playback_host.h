#pragma once

#include <cstdint>

#include "../core/geometry.h"
#include "../core/palette.h"

namespace engine {
struct EngineDocument;
}

namespace engine::host {

// Messages the engine posts to the owner of a playback window.
namespace owner_message {
// wParam 0, lParam = document: playback passed its last frame and does not loop;
// also posted on a right button press in the playback window.
constexpr std::uint32_t kEndOfPlayback = 0x400;
// wParam 0, lParam = link text (const char*, owned by the action): a clicked link of
// kind 1 or 2.
constexpr std::uint32_t kLinkKind1 = 0x401;
constexpr std::uint32_t kLinkKind2 = 0x402;
// wParam 1 when the pointer is over a link area, else 0; lParam = document.
constexpr std::uint32_t kPointerMove = 0x403;
} // namespace owner_message

// What the playback core needs of the window a document plays in. The Qt playback
// window, the SDL player and the headless renderer each implement it; tests use a
// recording fake. The core never reads a clock or starts a timer itself: it is given
// the time and asks the host.
//
// The document's `playbackWindow` field holds the WindowHost* of the window it plays
// in (attachWindowHost); null means "no playback window", and then start, pause and
// show-frame do nothing. Every call comes on the user-interface thread.
//
// Coordinates are window pixels with (0, 0) at the top-left of the client area.
class WindowHost {
public:
    virtual ~WindowHost() = default;

    // The millisecond clock (any fixed origin; it must not run backwards).
    virtual std::uint32_t nowMs() = 0;

    // Requests one timer event after `delayMs` milliseconds and returns its id, or 0
    // when none can be had (the core then asks again). When the event comes the host
    // calls engine::timerFired(document, now) on the user-interface thread.
    virtual std::uint32_t armTimer(std::uint32_t delayMs) = 0;
    // Cancels a pending timer event; an id that already fired is ignored.
    virtual void killTimer(std::uint32_t timerId) = 0;

    // Marks a rectangle (right and bottom exclusive) to be repainted; `erase` asks for
    // the background to be erased first (the engine's own paint covers everything, so
    // a host may ignore it).
    virtual void invalidate(const Rect32& rect, bool erase) = 0;
    // Marks the whole client area as not needing a repaint (used by transitions, so
    // that only the strips invalidated afterwards show the new frame).
    virtual void validateAll() = 0;
    // Repaints the invalid areas now: the host composes the frame with
    // engine::paintFrame (compositor.h) and copies the invalid areas to the screen.
    // Every paint (this one or one the window system asks for) ends by setting the
    // document's lastPaintTime to nowMs(), so that the next timer keeps 2 ms clear of
    // it. A host paints what is still invalid after a tick as soon as it can.
    virtual void updateNow() = 0;

    // Posts a message to the window's owner (see owner_message). A host without an
    // owner drops it. The core posts only when the document's ownerWindow is set.
    virtual void postToOwner(std::uint32_t message, std::uintptr_t wParam,
                             std::intptr_t lParam) = 0;

    // The playing palette changed: show entries first ... last (inclusive) from now on.
    virtual void pushPalette(const Palette& playing, int first, int last) = 0;
};

// The window host a document plays in, or null.
WindowHost* windowHostOf(const EngineDocument& document);
// Binds a document to its window host (null detaches it).
void attachWindowHost(EngineDocument& document, WindowHost* host);

// Process-wide sound, music and movie output as the clock sees it: the waits ask
// whether anything plays, pause and stop reach the devices, VOLS sets the volume. The
// standard host is the engine's own media output (engine/core/media_state.h); tests
// install a fake.
class MediaHost {
public:
    virtual ~MediaHost() = default;
    virtual bool soundPlaying() = 0;
    virtual bool musicPlaying() = 0;
    virtual bool moviePlaying() = 0;
    // EfxPausePlayback: pause music, sound and movie / play them again.
    virtual void pauseMedia(EngineDocument& document) = 0;
    virtual void resumeMedia(EngineDocument& document) = 0;
    // EfxStopPlayback: end sound, music and movie as if each had finished (this sets
    // the end bits of the document's ConditionFlags).
    virtual void stopMedia(EngineDocument& document) = 0;
    // VOLS: volume 0-255 and balance 0-255 (128 = centre).
    virtual void setVolume(int volume, int balance) = 0;
};

MediaHost& mediaHost();
// Installs `host` (null restores the standard host) and returns the one it replaces.
// The host must outlive its installation.
MediaHost* setMediaHost(MediaHost* host);

} // namespace engine::host
