#include "stage_query.h"

#include <algorithm>

#include "core/four_cc.h"
#include "group_structure.h"

namespace editlib {

using engine::EngineDocument;
using engine::EngineObject;
using engine::Rect32;

namespace {

constexpr std::int32_t kDrawnLayers = 64; // layers 0 (front) ... 63 (back) are drawn

bool isEmpty(const Rect32& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

void unite(std::optional<Rect32>& total, const Rect32& r) {
    if (isEmpty(r)) {
        return;
    }
    if (!total) {
        total = r;
        return;
    }
    total->left = std::min(total->left, r.left);
    total->top = std::min(total->top, r.top);
    total->right = std::max(total->right, r.right);
    total->bottom = std::max(total->bottom, r.bottom);
}

// The union of the drawn, visible instances of one object (groups draw nothing).
std::optional<Rect32> ownDrawnRect(const EngineObject& object) {
    std::optional<Rect32> total;
    for (const auto& instance : object.instances) {
        if (instance && instance->drawnVisible) {
            unite(total, instance->dirtyRect);
        }
    }
    return total;
}

bool contains(const Rect32& r, std::int32_t x, std::int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace

std::optional<Rect32> drawnRect(const EngineDocument& document, std::size_t index) {
    if (index >= document.objects.size()) {
        return std::nullopt;
    }
    std::optional<Rect32> total = ownDrawnRect(*document.objects[index]);
    if (document.objects[index]->type == std::uint32_t(engine::ObjectTypeTag::GRUP)) {
        const GroupStructure groups(document);
        for (std::size_t member : groups.members(index)) {
            if (auto r = ownDrawnRect(*document.objects[member])) {
                unite(total, *r);
            }
        }
    }
    return total;
}

std::optional<Hit> hitTest(const EngineDocument& document, std::int32_t x, std::int32_t y) {
    std::optional<std::size_t> best;
    std::int32_t bestLayer = 0;
    for (std::size_t i = 0; i < document.objects.size(); ++i) {
        for (const auto& instance : document.objects[i]->instances) {
            if (!instance || !instance->drawnVisible || instance->drawnLayer < 0 ||
                instance->drawnLayer >= kDrawnLayers || !contains(instance->dirtyRect, x, y)) {
                continue;
            }
            // Lower layers are in front; among equals the later object is drawn last.
            if (!best || instance->drawnLayer <= bestLayer) {
                best = i;
                bestLayer = instance->drawnLayer;
            }
        }
    }
    if (!best) {
        return std::nullopt;
    }
    const GroupStructure groups(document);
    const std::size_t item = groups.outermost(*best);
    const auto rect = drawnRect(document, item);
    return Hit{item, rect.value_or(Rect32{})};
}

} // namespace editlib
