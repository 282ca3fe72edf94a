#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "geometry.h"

namespace engine {

struct EngineDocument;

// What a playback window does, whatever shows it (the Qt window, the player's SDL
// window): its placement and size, the input it turns into condition bits, link
// triggers and messages to its owner, the media notifications it passes on, and the
// frame export. Hosts call these from their event handlers; the document must be
// bound to its window host (attachWindowHost) for messages to reach the owner.
//
// Coordinates: window pixels, (0, 0) at the top-left of the client area. Stage
// units are window pixels x 100 / display scale.

struct WindowSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Where a playback window goes and how large it is, in screen pixels.
struct WindowPlacement {
    Rect32 frame{};          // the window on the screen
    bool fullScreen = false; // desktop mode over the whole screen
};

// Plans the window for `document` on a screen of `screenSize` and records the
// client size, screen size and step tables in the document:
//   size      default (nullopt) = stage size x global scale / 100 on each axis
//   position  default = centred on the screen; else the point already converted to
//             screen coordinates
//   canCapture  whether a desktop capture can be had; without one a desktop-mode
//             stage switches to its own background (stage flag bit 1), centred
// In desktop mode with stage flag bit 0 the window covers the screen from (0, 0).
WindowPlacement planPlaybackWindow(EngineDocument& document, WindowSize screenSize,
                                   std::optional<Point32> position, std::optional<WindowSize> size,
                                   bool canCapture);

// The window got a new client size: each axis limited to the stage size (own
// background) or to the screen size (desktop mode).
void playbackWindowResized(EngineDocument& document, std::int32_t width, std::int32_t height);

// Pointer moved: remembers the position and tells the owner (0x403) whether it lies
// over a link area. Returns that answer.
bool playbackPointerMoved(EngineDocument& document, std::int32_t x, std::int32_t y);
// Left button: triggers the first link whose area holds the point, else sets the
// "clicked outside the links" condition (4).
void playbackLeftButtonDown(EngineDocument& document, std::int32_t x, std::int32_t y);
// Right button: tells the owner as at the end of playback (0x400, lParam = document).
void playbackRightButtonDown(EngineDocument& document);
// A typed character: Enter (13) sets condition 2; anything else does nothing.
void playbackCharacterTyped(EngineDocument& document, std::uint32_t character);

// A media notification posted to the window (kWaveDoneMessage, kMediaNotifyMessage);
// other messages are ignored. Returns true when it was one of them.
bool playbackMediaMessage(EngineDocument& document, std::uint32_t message, std::uintptr_t wParam,
                          std::intptr_t lParam);

// The window closes: kills a pending timer, resets every object, frees the capture,
// the palettes' state and the step tables, and unbinds the window host.
void playbackWindowClosed(EngineDocument& document);

// Converts a desktop capture of `width` x `height` pixels (rows top to bottom of
// blue, green, red bytes, `rowBytes` apart) into the engine palette as the
// document's screen capture (bottom row first, 8-bit, stride rounded to 4; rows are
// dithered in that order, so the first row converted is the bottom one). False
// when the buffer cannot be had or the input is too small.
bool setDesktopCapture(EngineDocument& document, std::span<const std::uint8_t> bgrRows,
                       std::int32_t width, std::int32_t height, std::size_t rowBytes);

// EfxGetBitmap: only with a window host, a nonzero frame interval and while paused:
// copies the 256 playing-palette entries (red, green, blue, flags) to `palette`
// (1024 bytes) and the current frame, composed as a paint does, into `pixels`
// (client height rows of stride bytes, bottom row first). Returns whether it did.
bool exportPausedFrame(EngineDocument& document, std::uint8_t* pixels, std::uint8_t* palette);

} // namespace engine
