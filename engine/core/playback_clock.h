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
//
// Behaviour chosen where the rules leave it open (playback as a whole):
//   - EfxStopPlayback leaves a pending timer in place; the owner closes the window
//     (which kills it) or pauses first.
//   - A TMPO of 0 is ignored (an interval of 0 would mean "stopped" to pause and
//     show-frame); a TRNS kind outside 0-7 starts no transition.
//   - A PATH of exactly 3 points has no complete Bezier segment and gives no call
//     (no movement); a PALA period of 0 never rotates.
//   - A group's size step divides by the display scale, taken as 1 when it is 0
//     (a window under 1/100 of the stage); the relative position is then left
//     undivided, as for any scale of 0.
//   - Shapes of a kind other than 0 (line) and 2 (rectangle) draw as ellipses.
//   - Mirroring reverses the picture itself before it is scaled and clipped: with
//     a step table the mirrored source runs backwards from the far end by the same
//     steps.
//   - On a display without a hardware palette the hosts map palette indices through
//     the playing palette they are sent; its contents follow every change as on a
//     palette display.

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
