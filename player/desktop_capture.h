#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/geometry.h"

namespace player {

// A picture of part of the desktop: rows top to bottom of blue, green, red bytes.
struct DesktopPicture {
    std::vector<std::uint8_t> bgr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::size_t rowBytes = 0;
};

// Reads the screen area `area` (screen pixels) as it is now, before the player's
// window covers it. Only an X11 desktop lets a program read it. Under Wayland (even
// through its X11 server), for an area not wholly on the screen, or on a display whose
// pixels are not plain red, green and blue, the answer is nothing and the stage shows
// its own background.
std::optional<DesktopPicture> captureDesktop(const engine::Rect32& area);

} // namespace player
