#pragma once

// Appending to and deleting from a document's three tables while keeping every
// reference in step. References live in the document's scripts and in the scripts
// of its groups (by index), in pictures (palette object index) and, for actions
// only while playing, in the wait and link lists (by pointer).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/engine_document.h"

namespace editlib {

// Appends a record and returns its index, or nothing when the table already holds
// engine::kMaxRecords records (the record is then freed).
std::optional<std::size_t> appendObject(engine::EngineDocument& document,
                                        std::unique_ptr<engine::EngineObject> object);
std::optional<std::size_t> appendAction(engine::EngineDocument& document,
                                        std::unique_ptr<engine::EngineAction> action);
std::optional<std::size_t> appendScript(engine::EngineDocument& document,
                                        std::unique_ptr<engine::EngineScript> script);

// True when `count` more records fit into the table.
bool objectsFit(const engine::EngineDocument& document, std::size_t count);
bool actionsFit(const engine::EngineDocument& document, std::size_t count);

// Remove record `index`; later records move down by one. References to the removed
// record are dropped and references to later records lowered, in document scripts
// and group scripts alike. False (nothing changed) for an index out of range.
bool deleteObject(engine::EngineDocument& document, std::size_t index);
bool deleteAction(engine::EngineDocument& document, std::size_t index);
bool deleteScript(engine::EngineDocument& document, std::size_t index);

// Calls fn(script) for every document script, then for every group script of every
// object.
template <class Fn> void forEachScript(engine::EngineDocument& document, Fn&& fn) {
    for (auto& script : document.scripts) {
        fn(*script);
    }
    for (auto& object : document.objects) {
        for (auto& script : object->groupScripts) {
            fn(*script);
        }
    }
}

} // namespace editlib
