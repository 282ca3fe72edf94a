/*
 * Wraps the editing library's item operations for the editor's ObjectEntry ranges. mergeItems()
 * converts the library's merged entries and sets each one's kind; copyItemToFreshDocument() does
 * the reverse conversion for a copy. deleteItemRecords() checks all three ranges through
 * entryInTables() before deleting anything. The layer helpers read and rewrite an item's "Layer"
 * actions, and objectLabel() and documentEndFrame() read single values from the tables.
 */
#include "item_records.h"

#include <algorithm>
#include <string_view>

#include "cp1252.h"
#include "item_merge.h"
#include "ziedit32.h"

namespace editor::model {

namespace {

// StrayScript becomes UnmappedReference; every other library error, including ones added later,
// becomes EngineRefused.
MergeError mergeError(editlib::ItemError error) {
    switch (error) {
    case editlib::ItemError::None: return MergeError::None;
    case editlib::ItemError::MissingScript: return MergeError::MissingScript;
    case editlib::ItemError::StrayScript: return MergeError::UnmappedReference;
    default: return MergeError::EngineRefused;
    }
}

} // namespace

MergeResult mergeItems(EngineDocument* target, EngineDocument* source) {
    MergeResult result;
    const editlib::MergeResult merged = editlib::mergeItems(target, source);
    result.error = mergeError(merged.error);
    // On failure the result holds the mapped error and no entries.
    if (!result.ok()) {
        return result;
    }
    result.entries.reserve(merged.entries.size());
    for (const editlib::ItemEntry& item : merged.entries) {
        ObjectEntry entry;
        entry.objectStart = item.objectStart;
        entry.objectEnd = item.objectEnd;
        entry.actionStart = item.actionStart;
        entry.actionEnd = item.actionEnd;
        entry.scriptStart = item.scriptStart;
        entry.scriptEnd = item.scriptEnd;
        entry.maxFrame = item.maxFrame;
        // The kind is taken from the type of the item's first object when it is "Sound" or
        // "Music". Otherwise it comes from the label of its last object, and falls back to
        // Character when that label names no kind.
        const std::string_view type = EfxGetObjectType(target, entry.objectStart);
        if (type == "Sound") {
            entry.efxType = ObjectKind::Sound;
        } else if (type == "Music") {
            entry.efxType = ObjectKind::Music;
        } else {
            entry.efxType =
                kindFromLabel(objectLabel(target, entry.objectEnd)).value_or(ObjectKind::Character);
        }
        result.entries.push_back(entry);
    }
    return result;
}

DocumentHandle copyItemToFreshDocument(EngineDocument* document, const ObjectEntry& entry) {
    if (!entry.hasRecords()) {
        return nullptr;
    }
    const editlib::ItemEntry item{entry.objectStart, entry.objectEnd,   entry.actionStart,
                                  entry.actionEnd,   entry.scriptStart, entry.scriptEnd,
                                  entry.maxFrame};
    editlib::ItemCopy copy = editlib::copyItem(document, item);
    // A refused copy yields a null handle; on success ownership of the library's document passes
    // into the handle.
    return DocumentHandle(copy.ok() ? copy.document.release() : nullptr);
}

bool entryInTables(EngineDocument* document, const ObjectEntry& entry) {
    if (!document || !entry.hasRecords()) {
        return false;
    }
    // An empty range (end < start) always counts as inside. For example, start 0 and end 9 fit a
    // table of 10 records, but end 10 does not.
    auto inside = [](std::int32_t start, std::int32_t end, std::int32_t size) {
        return end < start || (start >= 0 && end < size);
    };
    return inside(entry.actionStart, entry.actionEnd, EfxGetActionCount(document)) &&
           inside(entry.objectStart, entry.objectEnd, EfxGetObjectCount(document)) &&
           inside(entry.scriptStart, entry.scriptEnd, EfxGetScriptCount(document));
}

bool deleteItemRecords(EngineDocument* document, const ObjectEntry& entry) {
    if (!entryInTables(document, entry)) {
        return false;
    }
    // Each table is deleted from its highest index down, so deleting a record never shifts the
    // indexes still to be deleted.
    for (std::int32_t a = entry.actionEnd; a >= entry.actionStart; --a) {
        EfxDeleteAction(document, a);
    }
    for (std::int32_t o = entry.objectEnd; o >= entry.objectStart; --o) {
        EfxDeleteObject(document, o);
    }
    for (std::int32_t s = entry.scriptEnd; s >= entry.scriptStart; --s) {
        EfxDeleteScript(document, s);
    }
    return true;
}

std::vector<LayerAction> itemLayerActions(EngineDocument* document, const ObjectEntry& entry) {
    std::vector<LayerAction> layers;
    if (!entry.hasRecords()) {
        return layers;
    }
    // A negative actionStart is clamped to 0 before reading the action table.
    for (std::int32_t a = std::max(entry.actionStart, 0); a <= entry.actionEnd; ++a) {
        if (std::string_view(EfxGetActionType(document, a)) == "Layer") {
            std::int32_t layer = 0;
            if (EfxGetActionLayer(EfxGetAction(document, a), &layer)) {
                layers.push_back({a, layer});
            }
        }
    }
    return layers;
}

std::optional<std::int32_t> lowestLayer(EngineDocument* document, const ObjectEntry& entry) {
    std::optional<std::int32_t> lowest;
    for (const LayerAction& layer : itemLayerActions(document, entry)) {
        if (!lowest || layer.layer < *lowest) {
            lowest = layer.layer;
        }
    }
    return lowest;
}

std::optional<std::int32_t> relayerItem(EngineDocument* document, const ObjectEntry& entry,
                                        std::int32_t layer) {
    std::vector<LayerAction> layers = itemLayerActions(document, entry);
    if (layers.empty()) {
        return layer;
    }
    // Layers are 0 ... 255: a run that would pass either end is refused as a whole.
    const auto count = static_cast<std::int32_t>(layers.size());
    // With layer 10 and three actions the values would be 10, 9 and 8, returning 7. With layer 1
    // the lowest value would be -1, so nothing is changed.
    if (layer > 255 || layer - count + 1 < 0) {
        return std::nullopt;
    }
    // Largest value first; equal values keep their table order.
    std::stable_sort(layers.begin(), layers.end(),
                     [](const LayerAction& a, const LayerAction& b) { return a.layer > b.layer; });
    for (const LayerAction& action : layers) {
        // The action with the largest old value gets `layer`, keeping the item's relative order of
        // layers.
        EfxEditActionLayer(EfxGetAction(document, action.action), layer);
        --layer;
    }
    return layer;
}

std::string objectLabel(EngineDocument* document, std::int32_t index) {
    // The first call, with no buffer, asks only for the length. The second call passes room for a
    // terminator, and a length that differs between the calls gives an empty label.
    const std::int32_t length = EfxGetObjectLabelEx(document, index, nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::string label(static_cast<std::size_t>(length) + 1, '\0');
    if (EfxGetObjectLabelEx(document, index, label.data(), length + 1) != length) {
        return {};
    }
    // Drops the terminator slot before converting the CP1252 bytes to UTF-8.
    label.resize(static_cast<std::size_t>(length));
    return cp1252ToUtf8(label);
}

std::int32_t documentEndFrame(EngineDocument* document) {
    // Starting at 1 gives a document without scripts an end frame of 1. Scripts whose timing
    // cannot be read are skipped. Scripts (start 0, duration 30) and (10, 40) give 50.
    std::int32_t end = 1;
    const std::int32_t scripts = EfxGetScriptCount(document);
    for (std::int32_t s = 0; s < scripts; ++s) {
        std::int32_t start = 0, duration = 0;
        if (EfxGetScriptTiming(document, s, &start, &duration)) {
            end = std::max(end, start + duration);
        }
    }
    return end;
}

} // namespace editor::model
