#pragma once

// Argument checks shared by the C exports: every export turns a null handle or an
// index outside its table into its failure value through these.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/background.h"
#include "core/engine_document.h"
#include "core/four_cc.h"

namespace editlib {

inline engine::EngineObject* objectAt(engine::EngineDocument* document, std::int32_t index) {
    if (!document || index < 0 || std::size_t(index) >= document->objects.size()) {
        return nullptr;
    }
    return document->objects[std::size_t(index)].get();
}

inline engine::EngineAction* actionAt(engine::EngineDocument* document, std::int32_t index) {
    if (!document || index < 0 || std::size_t(index) >= document->actions.size()) {
        return nullptr;
    }
    return document->actions[std::size_t(index)].get();
}

inline engine::EngineScript* scriptAt(engine::EngineDocument* document, std::int32_t index) {
    if (!document || index < 0 || std::size_t(index) >= document->scripts.size()) {
        return nullptr;
    }
    return document->scripts[std::size_t(index)].get();
}

inline bool isType(const engine::EngineObject* object, engine::ObjectTypeTag tag) {
    return object && object->type == std::uint32_t(tag);
}

inline bool isKind(const engine::EngineAction* action, engine::ActionKindTag tag) {
    return action && action->kind == std::uint32_t(tag);
}

inline bool inRange(std::int64_t value, std::int64_t low, std::int64_t high) {
    return value >= low && value <= high;
}

// Copies `text` into a caller's buffer of `size` bytes, cut to fit and terminated.
inline void copyToBuffer(char* buffer, std::size_t size, const std::string& text) {
    if (!buffer || size == 0) {
        return;
    }
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// Has the engine build the background image again for the present stage size and
// background values (none for kind 0). Throws std::bad_alloc.
inline void rebuildBackground(engine::EngineDocument& document) {
    document.backgroundImage.clear();
    if (document.backgroundKind != engine::background_kind::kNone &&
        engine::allocateBackground(document)) {
        engine::makeBackground(document);
    }
}

} // namespace editlib
