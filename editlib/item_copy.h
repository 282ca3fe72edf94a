#pragma once

// Copying records from one document to another (or within one).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/engine_document.h"

namespace editlib {

// A copy of an action with every value; run-time state (loop counter, wait start,
// link triggered) starts fresh. Throws std::bad_alloc.
std::unique_ptr<engine::EngineAction> cloneAction(const engine::EngineAction& action);

// A copy of a script: timing, label and references as they are. Throws std::bad_alloc.
std::unique_ptr<engine::EngineScript> cloneScript(const engine::EngineScript& script);

// Appends a copy of object `index` of `source` to `destination` as a whole item (a
// group with its members and the actions of its group scripts, all renumbered; see
// EfxAddObject) and returns the index of the copy standing for the item (the group,
// or the plain object). Nothing is added when the item does not fit or memory runs
// out. `source` may be `destination`. When `copyIndices` is given (indexed by source
// object), the entry of every source object copied is set to the index of its copy;
// the other entries are left as they are.
std::optional<std::size_t> copyObjectItem(engine::EngineDocument& destination,
                                          const engine::EngineDocument& source, std::size_t index,
                                          std::vector<std::int32_t>* copyIndices = nullptr);

} // namespace editlib
