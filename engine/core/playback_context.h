#pragma once

#include <cstdint>
#include <span>

#include "geometry.h"

namespace engine {

struct EngineDocument;
struct FrameBuffer;

namespace host {
class WindowHost;
}

// What an object's `update` works with in one tick: the document, the window it
// plays in (null when there is none: nothing is invalidated then) and whether a
// screen transition runs (sprites do not advance during one).
struct UpdateContext {
    EngineDocument& document;
    host::WindowHost* window = nullptr;
    bool transitionRunning = false;

    // Marks a window rectangle (right and bottom exclusive) for repainting; empty
    // rectangles are ignored.
    void invalidate(const Rect32& rect, bool erase = false) const;
};

// What an object's `draw` works with: the document and the frame being composed.
struct DrawContext {
    EngineDocument& document;
    FrameBuffer& frame;
};

// One application of an action (see engine_action's apply): elapsed frames e, script
// length d and the objects the script (or group script) names, as indices into the
// document's objects.
struct ApplyContext {
    EngineDocument& document;
    std::uint16_t elapsed = 0;
    std::uint16_t length = 0;
    std::span<const std::uint16_t> objects;
};

} // namespace engine
