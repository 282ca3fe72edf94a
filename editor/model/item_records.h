#pragma once

// Table-level operations on items, through the editing library's exports: the item
// merge, copying one item into a fresh document, deleting an item's records, and the
// "Layer" actions of an item.

#include <cstdint>
#include <string>
#include <vector>

#include "document_handle.h"
#include "object_entry.h"

namespace editor::model {

enum class MergeError {
    None = 0,
    // The source has an item (object not of type "Group") that no document script
    // shows.
    MissingScript,
    // A document script of the source shows first an object that belongs to no item.
    UnmappedReference,
    // The library refused the merge (a table full, no memory, no document).
    EngineRefused,
};

struct MergeResult {
    MergeError error = MergeError::None;
    // One entry per merged item, in the source's order, efxType from the group's
    // label (Character when the label names no kind).
    std::vector<ObjectEntry> entries;
    bool ok() const { return error == MergeError::None; }
};

// Merges every item of `source` into `target` through the editing library's item
// merge (editlib::mergeItems in item_merge.h): each object of `source` not of type
// "Group" is copied as a whole item together with every document script that shows
// it (the scripts whose first object is one of the item's), their object references
// renumbered to the copies whichever item holds them and their actions copied. On any
// failure `target` keeps exactly the records it had and the entries are empty.
MergeResult mergeItems(EngineDocument* target, EngineDocument* source);

// Copies the item `entry` names from `document` into a new document (editlib::copyItem):
// its objects that are not "Group" (each copying its whole group), then its scripts
// with their object references renumbered to the copies (references to objects outside
// the item are dropped) and their actions copied. Null when a range lies outside its
// table or the library refuses a step.
DocumentHandle copyItemToFreshDocument(EngineDocument* document, const ObjectEntry& entry);

// True when every non-empty range of the entry lies inside its table.
bool entryInTables(EngineDocument* document, const ObjectEntry& entry);

// Deletes an item's records, highest index first: actions actionEnd ... actionStart,
// objects objectEnd ... objectStart, scripts scriptEnd ... scriptStart. Returns false
// (and deletes nothing) when a range lies outside its table.
bool deleteItemRecords(EngineDocument* document, const ObjectEntry& entry);

// The item's "Layer" actions (indexes within actionStart ... actionEnd, ascending)
// and their values.
struct LayerAction {
    std::int32_t action = 0;
    std::int32_t layer = 0;
};
std::vector<LayerAction> itemLayerActions(EngineDocument* document, const ObjectEntry& entry);

// The item's lowest "Layer" value (its front-most layer), or nothing without one.
std::optional<std::int32_t> lowestLayer(EngineDocument* document, const ObjectEntry& entry);

// Relayers one item from the running layer value `layer`: its "Layer" actions, taken
// from the largest value down, are set to layer, layer - 1, ... Returns the running
// value one below the last value given (`layer` itself for an item without "Layer"
// actions), or nothing, changing nothing, when a value would fall below 0 (no free
// layer left).
std::optional<std::int32_t> relayerItem(EngineDocument* document, const ObjectEntry& entry,
                                        std::int32_t layer);

// The label of object `index` in UTF-8, whole however long (empty without one).
std::string objectLabel(EngineDocument* document, std::int32_t index);

// The document's end frame: the largest start + duration over all its scripts, at
// least 1.
std::int32_t documentEndFrame(EngineDocument* document);

} // namespace editor::model
