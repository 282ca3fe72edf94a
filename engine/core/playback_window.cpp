#include "playback_window.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "../host/playback_host.h"
#include "../host/sound_device.h"
#include "compositor.h"
#include "engine_action.h"
#include "engine_document.h"
#include "fixed_trig.h"
#include "frame_buffer.h"
#include "media_state.h"
#include "playback_clock.h"
#include "quantizer.h"

namespace engine {
namespace {

bool ownBackground(const EngineDocument& d) {
    return (d.stage.flags & stage_flags::kOwnBackground) != 0;
}

void resetObjects(EngineDocument& d) {
    for (auto& object : d.objects) {
        object->ops.reset(*object);
    }
}

// A window point in stage units (unchanged at display scale 0).
Point32 toStage(const EngineDocument& d, std::int32_t x, std::int32_t y) {
    if (d.displayScale == 0) {
        return {x, y};
    }
    return {std::int32_t(std::int64_t(x) * 100 / d.displayScale),
            std::int32_t(std::int64_t(y) * 100 / d.displayScale)};
}

bool insideLink(const EngineAction& link, Point32 p) {
    return p.x >= link.linkLeft && p.x < link.linkRight && p.y >= link.linkTop &&
           p.y < link.linkBottom;
}

void postToOwner(EngineDocument& d, std::uint32_t message, std::uintptr_t wParam) {
    host::WindowHost* window = host::windowHostOf(d);
    if (window && d.ownerWindow) {
        window->postToOwner(message, wParam, reinterpret_cast<std::intptr_t>(&d));
    }
}

} // namespace

WindowPlacement planPlaybackWindow(EngineDocument& d, WindowSize screen,
                                   std::optional<Point32> position, std::optional<WindowSize> size,
                                   bool canCapture) {
    resetObjects(d);
    d.screenWidth = screen.width;
    d.screenHeight = screen.height;

    std::int32_t w = d.stage.width * std::int32_t(d.globalScale) / 100;
    std::int32_t h = d.stage.height * std::int32_t(d.globalScale) / 100;
    if (size) {
        w = size->width;
        h = size->height;
    }
    const auto centred = [&] { return Point32{(screen.width - w) / 2, (screen.height - h) / 2}; };

    WindowPlacement placement;
    Point32 topLeft = position ? *position : centred();
    if (!ownBackground(d)) {
        const bool fullScreen = (d.stage.flags & stage_flags::kFullScreen) != 0;
        if (!canCapture) {
            // No capture to play over: the stage shows its own background instead.
            d.stage.flags |= stage_flags::kOwnBackground;
            topLeft = centred();
            d.screenWidth = w;
            d.screenHeight = h;
        } else if (fullScreen) {
            placement.fullScreen = true;
            topLeft = {0, 0};
        }
    }
    const std::int32_t windowWidth = placement.fullScreen ? screen.width : w;
    const std::int32_t windowHeight = placement.fullScreen ? screen.height : h;
    placement.frame = {topLeft.x, topLeft.y, topLeft.x + windowWidth, topLeft.y + windowHeight};

    d.columnSteps.clear();
    d.rowSteps.clear();
    if (w != d.stage.width || h != d.stage.height) {
        d.columnSteps = buildStepTable(d.stage.width, w);
        d.rowSteps = buildStepTable(d.stage.height, h);
    }
    playbackWindowResized(d, windowWidth, windowHeight);
    return placement;
}

void playbackWindowResized(EngineDocument& d, std::int32_t width, std::int32_t height) {
    const std::int32_t maxWidth = ownBackground(d) ? d.stage.width : d.screenWidth;
    const std::int32_t maxHeight = ownBackground(d) ? d.stage.height : d.screenHeight;
    d.clientWidth = std::clamp(width, 0, std::max(maxWidth, 0));
    d.clientHeight = std::clamp(height, 0, std::max(maxHeight, 0));
}

bool playbackPointerMoved(EngineDocument& d, std::int32_t x, std::int32_t y) {
    d.pointerX = x;
    d.pointerY = y;
    const Point32 p = toStage(d, x, y);
    const bool overLink = std::ranges::any_of(
        d.linkList, [&](const EngineAction* link) { return link && insideLink(*link, p); });
    postToOwner(d, host::owner_message::kPointerMove, overLink ? 1 : 0);
    return overLink;
}

void playbackLeftButtonDown(EngineDocument& d, std::int32_t x, std::int32_t y) {
    const Point32 p = toStage(d, x, y);
    for (EngineAction* link : d.linkList) {
        if (link && insideLink(*link, p)) {
            link->linkTriggered = 1;
            return;
        }
    }
    d.conditionFlags |= condition::kClickOutsideLinks;
}

void playbackRightButtonDown(EngineDocument& d) {
    postToOwner(d, host::owner_message::kEndOfPlayback, 0);
}

void playbackCharacterTyped(EngineDocument& d, std::uint32_t character) {
    if (character == 13) {
        d.conditionFlags |= condition::kEnterKey;
    }
}

bool playbackMediaMessage(EngineDocument& d, std::uint32_t message, std::uintptr_t wParam,
                          std::intptr_t lParam) {
    if (message == host::kWaveDoneMessage) {
        onWaveDone(d, std::uint32_t(wParam));
        return true;
    }
    if (message == host::kMediaNotifyMessage) {
        if (!mediaNotificationsIgnored()) {
            onMediaNotify(d, std::uint32_t(lParam));
        }
        return true;
    }
    return false;
}

void playbackWindowClosed(EngineDocument& d) {
    host::WindowHost* window = host::windowHostOf(d);
    if (window && d.timerId != 0) {
        window->killTimer(d.timerId);
    }
    d.timerId = 0;
    resetObjects(d);
    d.screenCapture.clear();
    d.screenCapture.shrink_to_fit();
    d.columnSteps.clear();
    d.rowSteps.clear();
    host::attachWindowHost(d, nullptr);
}

bool setDesktopCapture(EngineDocument& d, std::span<const std::uint8_t> bgrRows, std::int32_t width,
                       std::int32_t height, std::size_t rowBytes) {
    if (width <= 0 || height <= 0 || rowBytes < std::size_t(width) * 3 ||
        bgrRows.size() / rowBytes < std::size_t(height)) {
        return false;
    }
    const std::size_t stride = (std::size_t(width) + 3) & ~std::size_t(3);
    try {
        std::vector<std::uint8_t> capture(stride * std::size_t(height), 0);
        Quantizer quantizer(d.enginePalette, 256, 0);
        // Read back and dithered in the bitmap's own order, bottom row first: the
        // error diffusion runs up the picture.
        for (std::int32_t y = height - 1; y >= 0; --y) {
            const auto row = bgrRows.subspan(std::size_t(y) * rowBytes, std::size_t(width) * 3);
            quantizer.convertRow(row,
                                 std::span(capture.data() + std::size_t(height - 1 - y) * stride,
                                           std::size_t(width)));
        }
        d.screenCapture = std::move(capture);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool exportPausedFrame(EngineDocument& d, std::uint8_t* pixels, std::uint8_t* palette) {
    if (!host::windowHostOf(d) || d.frameInterval == 0 || !d.paused || !pixels || !palette) {
        return false;
    }
    for (std::size_t i = 0; i < d.playingPalette.size(); ++i) {
        palette[i * 4] = d.playingPalette[i].red;
        palette[i * 4 + 1] = d.playingPalette[i].green;
        palette[i * 4 + 2] = d.playingPalette[i].blue;
        palette[i * 4 + 3] = d.playingPalette[i].flags;
    }
    try {
        FrameBuffer frame;
        paintFrame(d, frame);
        // Both are bottom row first with the same stride.
        std::memcpy(pixels, frame.pixels.data(), frame.pixels.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace engine
