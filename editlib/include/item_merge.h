#pragma once

// The editor's compound edits of whole items, over the records of ZiEdit32: merging
// the items of one document into another (a gallery object file dropped on the stage,
// an opened file, paste, undo), copying one item into a fresh document, deleting an
// item's table entries, and applying an effect file to an item.
//
// An item occupies index ranges of the document's three tables (`ItemEntry`). Every
// function here either does all it promises or reports why not and leaves the
// documents as they were.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "zinga32.h"

namespace editlib {

// The index ranges of one item in a document's tables: first and last object (the
// last is the item's group object, the one that carries its label), its actions and
// its document scripts. A field of kNoIndex or more, or below 0, means "none" (the
// editor's empty background entry holds 9999, a new sound or music entry -1).
// maxFrame is the item's own length in frames.
struct ItemEntry {
    std::int32_t objectStart = -1;
    std::int32_t objectEnd = -1;
    std::int32_t actionStart = -1;
    std::int32_t actionEnd = -1;
    std::int32_t scriptStart = -1;
    std::int32_t scriptEnd = -1;
    std::int32_t maxFrame = 1;

    bool operator==(const ItemEntry&) const = default;
};

inline constexpr std::int32_t kNoIndex = 5000;

enum class ItemError {
    None,
    NoDocument,    // a null document was given
    MissingScript, // an item of the source is shown by no document script
    BadRange,      // an entry's range lies outside its table or runs backwards
    BadLabel,      // an effect name too long for a label (1023 characters with "_EFFECT")
    TableFull,     // a table would grow beyond the records a document holds
    OutOfMemory,
    StrayScript, // a document script of the source shows first an object of no item
};

// A short English description of an error ("" for None).
EFX_API std::string_view itemErrorMessage(ItemError error);

struct MergeResult {
    ItemError error = ItemError::None;
    // One entry per item merged, in the source's order (empty on failure).
    std::vector<ItemEntry> entries;

    bool ok() const { return error == ItemError::None; }
};

// Merges every item of `source` into `document`. The items are the objects of
// `source` whose type word (EfxGetObjectType) is not "Group", in order. Each document
// script of `source` belongs to the item holding the first object it shows (the item's
// group or one of its members); a script that shows nothing belongs to no item and is
// left out. For each item, in order: the object is copied as a whole item (its group,
// members and the actions of its group scripts; see EfxAddObject), then each of its
// scripts in the source's order with its timing and label, its actions copied and
// referenced in order. Once every item is in place, each copied script's object
// references are renumbered to the copies of the objects they name, whichever item
// holds them (a reference to an object no item copies is dropped). The entry's ranges
// run from the tables' sizes before the item to their last records after it; maxFrame
// is the duration of the item's one script, or for several from the start of the
// first to the end of the one that ends last.
// An item no script shows (MissingScript) or a script whose first object belongs to no
// item (StrayScript) refuses the whole merge.
// Merging into an existing item (paste, undo, mirror, effects) is the same call: the
// caller keeps the last entry and its own kind. `source` may be `document`, which
// then gains a copy of each of its items. On failure nothing is added to `document`.
EFX_API MergeResult mergeItems(EngineDocument* document, const EngineDocument* source);

struct DocumentDeleter {
    void operator()(EngineDocument* document) const { EfxDestroy(document); }
};
using DocumentHandle = std::unique_ptr<EngineDocument, DocumentDeleter>;

struct ItemCopy {
    ItemError error = ItemError::None;
    // A fresh document holding the item alone, null on failure.
    DocumentHandle document;
    // The fresh document's end frame: the item's maxFrame after the copy.
    std::int32_t maxFrame = 0;

    bool ok() const { return error == ItemError::None; }
};

// Copies the item `entry` names into a fresh document (for undo and copy): each of
// its objects whose type word is not "Group" as a whole item, then its scripts with
// their object references renumbered to the copies (references to objects outside
// the item are dropped) and their actions copied. Merging the result back with
// mergeItems gives the item again. `document` is not changed.
EFX_API ItemCopy copyItem(const EngineDocument* document, const ItemEntry& entry);

// How many records an item lost: what the editor shifts its later entries by.
struct ItemCounts {
    std::int32_t objects = 0;
    std::int32_t actions = 0;
    std::int32_t scripts = 0;

    bool operator==(const ItemCounts&) const = default;
};

struct DeleteResult {
    ItemError error = ItemError::None;
    ItemCounts removed;

    bool ok() const { return error == ItemError::None; }
};

// Deletes the item's table entries: its actions from actionEnd down to actionStart,
// then its objects, then its scripts, each range highest index first. A range marked
// "none" is skipped; an entry of nothing but such ranges deletes nothing. References
// elsewhere stay in step (see ziedit32.h). When a range lies outside its table nothing
// is deleted (BadRange).
EFX_API DeleteResult deleteItem(EngineDocument* document, const ItemEntry& entry);

// Applies the effect document `effect` (a file of actions only) to the item `entry`:
// when the effect holds a "Scale" action, the item's own "Scale" actions are deleted
// first (entry.actionEnd goes down with each); then each action of the effect is
// copied to the end of the action table, labelled `name` + "_EFFECT", and added to
// every script of the item from scriptStart to scriptEnd (entry.actionEnd grows by the
// effect's action count). For a text, the editor applies it to the item's copy made
// by copyItem (entry covering the whole copy) and merges that back. On failure
// neither `document` nor `entry` changes.
EFX_API ItemError applyEffect(EngineDocument* document, ItemEntry& entry,
                              const EngineDocument* effect, std::string_view name);

} // namespace editlib
