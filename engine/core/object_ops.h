#pragma once

#include <cstdint>

#include "color_ref.h"

namespace engine {

struct EngineObject;
struct ObjectInstance;
// Contexts of the file format, the compositor and the per-tick update; each is
// defined by the part of the engine that runs the operation.
struct SerializeContext;
struct DrawContext;
struct UpdateContext;

// The operations through which every object type is driven, in slot order.
// Creating an object fills the table with the base operations first and then lets
// the type override its own (see makeObjectOps).
struct ObjectOps {
    void (*init)(EngineObject&);                                // 1
    void (*destroy)(EngineObject&);                             // 2
    void (*serialize)(EngineObject&, SerializeContext&);        // 3
    void (*draw)(EngineObject&, ObjectInstance&, DrawContext&); // 4
    void (*reset)(EngineObject&);                               // 5
    void (*restart)(EngineObject&);                             // 6
    // Selects (creating if needed) the instance for `scriptId` as the current one.
    // elapsed/length are the script's elapsed frames and length (groups use them).
    void (*activate)(EngineObject&, std::uint32_t scriptId, std::uint16_t elapsed,
                     std::uint16_t length);        // 7
    void (*beginFrame)(EngineObject&);             // 8
    void (*endFrame)(EngineObject&);               // 9
    void (*update)(EngineObject&, UpdateContext&); // 10
    // Setters write into the current instance and do nothing without one.
    void (*setPosition)(EngineObject&, std::int32_t x, std::int32_t y);                // 11
    void (*setPathOffset)(EngineObject&, std::int32_t dx, std::int32_t dy);            // 12
    void (*setRotation)(EngineObject&, std::int16_t tenthsOfDegree);                   // 13
    void (*setScale)(EngineObject&, std::int16_t percent);                             // 14
    void (*setSize)(EngineObject&, std::int32_t width, std::int32_t height);           // 15
    void (*setLayer)(EngineObject&, std::int16_t layer);                               // 16
    void (*setColors)(EngineObject&, ColorRef pen, ColorRef fill);                     // 17
    void (*setKeyColor)(EngineObject&, std::int32_t keyColour);                        // 18
    void (*setBlit)(EngineObject&, std::int32_t keyColour, std::int32_t blitMode);     // 19
    void (*setGradient)(EngineObject&, std::int16_t kind, const std::int32_t* values); // 20
    void (*setMirror)(EngineObject&, std::int16_t flags);                              // 21
    void (*setLineWidth)(EngineObject&, std::int16_t width);                           // 22
};

// The base table, every slot filled with the base behaviour.
ObjectOps baseObjectOps();
// The table of a type: the base table with the type's overrides. An unknown tag
// gives the base table.
ObjectOps makeObjectOps(std::uint32_t typeTag);

} // namespace engine
