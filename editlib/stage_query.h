#pragma once

// What the engine last drew, per object, in window pixels: the basis of the editor's
// hit testing and selection rectangles.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/engine_document.h"
#include "core/geometry.h"

namespace editlib {

// The rectangle object `index` covered in the last drawn frame: the union of the
// rectangles of its instances that were drawn visible; for a group, of everything
// under it. Nothing when it was not drawn or the index is out of range.
std::optional<engine::Rect32> drawnRect(const engine::EngineDocument& document, std::size_t index);

struct Hit {
    std::size_t index; // the item object: outermost group, or the object outside groups
    engine::Rect32 rect;
};

// The front-most item drawn at window pixel (x, y): among drawn instances whose
// rectangle holds the point, the lowest drawn layer wins, then the later object.
std::optional<Hit> hitTest(const engine::EngineDocument& document, std::int32_t x, std::int32_t y);

} // namespace editlib
