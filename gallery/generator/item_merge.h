#pragma once

// How the editor brings an object file into a document, done through the editing
// library: the item merge (one entry per object of the file that is not a "Group",
// each copied with its script and that script's actions) and applying an effect file
// to an item (its actions copied, labelled and added to every script of the item).

#include <cstdint>
#include <optional>
#include <string>

#include "zinga32.h"

namespace gallery {

// The index ranges of one item in a document's three tables.
struct ItemEntry {
    std::int32_t objectStart = -1;
    std::int32_t objectEnd = -1; // the item's group object
    std::int32_t actionStart = -1;
    std::int32_t actionEnd = -1;
    std::int32_t scriptStart = -1;
    std::int32_t scriptEnd = -1;
    std::int32_t maxFrame = 1;
};

// Merges every item of `source` into `document`; the entry of the last one merged,
// or nothing when the source holds no item or a copy is refused.
std::optional<ItemEntry> mergeItems(EngineDocument* document, EngineDocument* source);

// Copies the actions of the effect document `effect` into `document`, each labelled
// `name` + "_EFFECT", and adds them to every script of the item; when the effect
// scales, the item's own "Scale" actions are removed first. `entry.actionEnd` grows
// by the effect's action count. Returns false when a copy is refused.
bool applyEffect(EngineDocument* document, ItemEntry& entry, EngineDocument* effect,
                 const std::string& name);

} // namespace gallery
