#pragma once

#include <cstdint>

namespace engine {

struct EngineDocument;

// The playback clock. Time is given by the caller (the window host's millisecond
// clock); timers are armed, the window invalidated and the owner told through the
// document's window host (engine/host/playback_host.h). Every function runs on the
// user-interface thread.
//
//   stopped (interval 0) --start--> playing (frame 0xFFFF, then 0, 1, ...)
//   playing <--pause--> paused        playing --last frame--> finished (owner told
//   once) or frame 0 again when the stage loops.

// EfxStartPlayback: plays from frame 0. Nothing without a window host.
void startPlayback(EngineDocument& document, std::uint32_t now);

// The timer event: forgets the timer id and runs a tick.
void timerFired(EngineDocument& document, std::uint32_t now);

// One tick: links, waits and loops, the next frame's scripts, updates, transition
// step, palette, paint and the next timer. Does nothing while paused.
void playbackTick(EngineDocument& document, std::uint32_t now);

// EfxPausePlayback: toggles pause, only with a window host and a nonzero interval.
void pausePlayback(EngineDocument& document, std::uint32_t now);

// EfxStopPlayback: ends sound, music and movie and sets the interval to 0. A pending
// timer stays (the window's owner closes the window or pauses first).
void stopPlayback(EngineDocument& document);

// EfxSetCurTime: while paused (with a window host and a nonzero interval) shows
// `frame`, without starting sounds or music; otherwise does nothing.
void showFrame(EngineDocument& document, std::uint16_t frame);

// Requests the next tick after `delayMs`, lengthened so that it comes at least 2 ms
// after the end of the last paint (the host's clock is read now); asks the host again
// until it grants a timer. Nothing without a window host.
void armPlaybackTimer(EngineDocument& document, std::uint32_t delayMs);

// Every object `restart`, every action `reset`, no transition, current frame 0.
void restartPlayback(EngineDocument& document);

// Display scale in percent for the document's client size: 100 when it equals the
// stage size, else the smaller of the two axis ratios (a client size of 0 counts as
// the stage size).
std::int32_t displayScaleFor(const EngineDocument& document);

// ConditionFlags bits set by the playback window.
namespace condition {
constexpr std::uint32_t kEnterKey = 0x02;
constexpr std::uint32_t kClickOutsideLinks = 0x04;
constexpr std::uint32_t kNoSound = 0x08;
constexpr std::uint32_t kNoMusic = 0x10;
constexpr std::uint32_t kNoMovie = 0x20;
} // namespace condition

} // namespace engine
