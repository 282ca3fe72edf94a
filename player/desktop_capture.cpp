#include "desktop_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstdlib>
#include <new>

namespace player {
namespace {

// X reports a failed request through an error handler whose default ends the
// program; while we read the screen a failure only means "no capture".
bool g_failed = false;
int noteError(Display*, XErrorEvent*) {
    g_failed = true;
    return 0;
}

// The 8-bit value of the channel `mask` selects in `pixel`.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) {
        return 0;
    }
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const unsigned long value = (pixel & mask) >> shift;
    if (bits >= 8) {
        return std::uint8_t(value >> (bits - 8));
    }
    const unsigned long top = (1ul << bits) - 1;
    return std::uint8_t(value * 255 / top);
}

} // namespace

std::optional<DesktopPicture> captureDesktop(const engine::Rect32& area) {
    const std::int32_t width = area.right - area.left;
    const std::int32_t height = area.bottom - area.top;
    // Under Wayland an X11 program sees only other X11 programs, not the desktop.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (width <= 0 || height <= 0 || (wayland && *wayland)) {
        return std::nullopt;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return std::nullopt;
    }
    const int screen = DefaultScreen(display);
    std::optional<DesktopPicture> picture;
    Visual* visual = DefaultVisual(display, screen);
    if (area.left >= 0 && area.top >= 0 && area.right <= DisplayWidth(display, screen) &&
        area.bottom <= DisplayHeight(display, screen) && visual && visual->c_class == TrueColor) {
        g_failed = false;
        XSync(display, False);
        const auto previous = XSetErrorHandler(noteError);
        XImage* image = XGetImage(display, RootWindow(display, screen), area.left, area.top,
                                  unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        XSync(display, False);
        XSetErrorHandler(previous);
        if (image && !g_failed) {
            try {
                DesktopPicture out;
                out.width = width;
                out.height = height;
                out.rowBytes = std::size_t(width) * 3;
                out.bgr.resize(out.rowBytes * std::size_t(height));
                for (std::int32_t y = 0; y < height; ++y) {
                    std::uint8_t* row = out.bgr.data() + std::size_t(y) * out.rowBytes;
                    for (std::int32_t x = 0; x < width; ++x) {
                        const unsigned long pixel = XGetPixel(image, x, y);
                        row[x * 3] = channel(pixel, image->blue_mask);
                        row[x * 3 + 1] = channel(pixel, image->green_mask);
                        row[x * 3 + 2] = channel(pixel, image->red_mask);
                    }
                }
                picture = std::move(out);
            } catch (const std::bad_alloc&) {
                picture.reset();
            }
        }
        if (image) {
            XDestroyImage(image);
        }
    }
    XCloseDisplay(display);
    return picture;
}

} // namespace player
