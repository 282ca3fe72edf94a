#pragma once

#include "engine_object.h"
#include "object_instance.h"
#include "object_ops.h"
#include "playback_context.h"

namespace engine {

// The common frame of every visual `update`: an instance no script showed this tick
// invalidates the area it was last drawn in and is destroyed; `updateVisible` runs
// for every other instance, in list order.
template <typename UpdateVisible>
void forEachInstanceUpdate(EngineObject& o, UpdateContext& c, UpdateVisible updateVisible) {
    auto& list = o.instances;
    for (std::size_t k = 0; k < list.size();) {
        ObjectInstance& instance = *list[k];
        if (!instance.visibleThisFrame) {
            if (instance.drawnVisible) {
                c.invalidate(instance.dirtyRect);
            }
            if (o.currentInstance == &instance) {
                o.currentInstance = nullptr;
            }
            list.erase(list.begin() + std::ptrdiff_t(k));
            continue;
        }
        updateVisible(instance);
        ++k;
    }
}

// The TEXT and GRUP slots (text_drawing.cpp, group_timeline.cpp).
void installTextDrawingOps(ObjectOps& ops);
void installGroupOps(ObjectOps& ops);

} // namespace engine
