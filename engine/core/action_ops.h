#pragma once

#include <cstdint>

namespace engine {

struct EngineAction;
struct EngineScript;
struct SerializeContext;
// What `apply` works on: the document, the playback window, elapsed frames and
// length, the script's targets. Defined by action evaluation.
struct ApplyContext;

// The operations of an action kind, in slot order.
struct ActionOps {
    void (*init)(EngineAction&);                         // 1
    void (*destroy)(EngineAction&);                      // 2
    void (*serialize)(EngineAction&, SerializeContext&); // 3
    void (*apply)(EngineAction&, ApplyContext&);         // 4
    void (*reset)(EngineAction&);                        // 5
    // TEST: sets the script's enabled flag from the pointer position (window pixels).
    void (*test)(EngineAction&, std::int32_t x, std::int32_t y, EngineScript&); // 6
};

ActionOps baseActionOps();
// The base table with the overrides of the kind; an unknown kind gives the base.
ActionOps makeActionOps(std::uint32_t kindTag);

} // namespace engine
