#include "item_records.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "cp1252.h"
#include "ziedit32.h"

namespace editor::model {

namespace {

bool isGroup(EngineDocument* document, std::int32_t index) {
    return std::string_view(EfxGetObjectType(document, index)) == "Group";
}

std::vector<std::int32_t> scriptObjects(EngineDocument* document, std::int32_t script) {
    std::vector<std::int32_t> refs;
    const std::int32_t count = EfxGetScriptObjectCount(document, script);
    for (std::int32_t n = 0; n < count; ++n) {
        refs.push_back(EfxGetScriptObjectIndex(document, script, n));
    }
    return refs;
}

std::vector<std::int32_t> scriptActions(EngineDocument* document, std::int32_t script) {
    std::vector<std::int32_t> refs;
    const std::int32_t count = EfxGetScriptActionCount(document, script);
    for (std::int32_t n = 0; n < count; ++n) {
        refs.push_back(EfxGetScriptActionIndex(document, script, n));
    }
    return refs;
}

struct Counts {
    std::int32_t objects = 0;
    std::int32_t actions = 0;
    std::int32_t scripts = 0;
};

Counts countsOf(EngineDocument* document) {
    return {EfxGetObjectCount(document), EfxGetActionCount(document), EfxGetScriptCount(document)};
}

// Deletes every record appended since `base`, so the document holds what it held.
void rollBack(EngineDocument* document, const Counts& base) {
    for (std::int32_t a = EfxGetActionCount(document) - 1; a >= base.actions; --a) {
        EfxDeleteAction(document, a);
    }
    for (std::int32_t o = EfxGetObjectCount(document) - 1; o >= base.objects; --o) {
        EfxDeleteObject(document, o);
    }
    for (std::int32_t s = EfxGetScriptCount(document) - 1; s >= base.scripts; --s) {
        EfxDeleteScript(document, s);
    }
}

// One item of a source document: its objects k ... k + n - 1 (members first, the
// outermost group last, as the library copies them) and the document scripts that
// show it.
struct SourceItem {
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::vector<std::int32_t> scripts;
};

// Copies one source script into `target`, its object references renumbered from the
// item's source span to `objectBase` and its actions copied. False on any refusal.
bool copyScript(EngineDocument* target, EngineDocument* source, std::int32_t script,
                const SourceItem& item, std::int32_t objectBase, MergeError& error) {
    const std::vector<std::int32_t> objects = scriptObjects(source, script);
    const std::vector<std::int32_t> actions = scriptActions(source, script);
    const std::int32_t copy = EfxAddScript(target, source, script);
    if (copy < 0) {
        error = MergeError::EngineRefused;
        return false;
    }
    // The copied script still names records of the source: strip every reference.
    while (EfxDeleteScriptObject(target, copy, 0)) {
    }
    while (EfxDeleteScriptAction(target, copy, 0)) {
    }
    for (std::int32_t ref : objects) {
        if (ref < item.first || ref > item.last) {
            error = MergeError::UnmappedReference;
            return false;
        }
        if (!EfxAddObjectToScript(target, copy, objectBase + (ref - item.first))) {
            error = MergeError::EngineRefused;
            return false;
        }
    }
    for (std::int32_t ref : actions) {
        const std::int32_t action = EfxAddAction(target, source, ref);
        if (action < 0 || !EfxAddActionToScript(target, copy, action)) {
            error = MergeError::EngineRefused;
            return false;
        }
    }
    return true;
}

} // namespace

MergeResult mergeItems(EngineDocument* target, EngineDocument* source) {
    MergeResult result;
    if (!target || !source || target == source) {
        result.error = MergeError::EngineRefused;
        return result;
    }
    const Counts start = countsOf(target);

    // The items of the source: each object that is not "Group" begins one. Its span
    // is measured by copying it into a scratch document (the library copies the whole
    // item: its members in source order, then the outermost group).
    std::vector<SourceItem> items;
    const std::int32_t sourceObjects = EfxGetObjectCount(source);
    const std::int32_t sourceScripts = EfxGetScriptCount(source);
    auto fail = [&](MergeError error) {
        rollBack(target, start);
        result.error = error;
        result.entries.clear();
        return result;
    };
    {
        DocumentHandle scratch = createDocument();
        if (!scratch) {
            return fail(MergeError::EngineRefused);
        }
        for (std::int32_t k = 0; k < sourceObjects; ++k) {
            if (isGroup(source, k)) {
                continue;
            }
            const std::int32_t before = EfxGetObjectCount(scratch.get());
            if (EfxAddObject(scratch.get(), source, k) < 0) {
                return fail(MergeError::EngineRefused);
            }
            const std::int32_t copied = EfxGetObjectCount(scratch.get()) - before;
            SourceItem item{k, k + copied - 1, {}};
            // References are renumbered by position, which holds only when the source
            // keeps the item's objects in one run with the group last.
            if (item.last >= sourceObjects) {
                return fail(MergeError::UnmappedReference);
            }
            for (std::int32_t o = k + 1; o <= item.last; ++o) {
                if (!isGroup(source, o)) {
                    return fail(MergeError::UnmappedReference);
                }
            }
            items.push_back(item);
        }
    }

    // Each document script belongs to the one item whose objects it names.
    for (std::int32_t s = 0; s < sourceScripts; ++s) {
        const std::vector<std::int32_t> refs = scriptObjects(source, s);
        if (refs.empty()) {
            continue; // shows nothing and belongs to no item
        }
        auto owner = std::find_if(items.begin(), items.end(), [&](const SourceItem& item) {
            return refs.front() >= item.first && refs.front() <= item.last;
        });
        if (owner == items.end()) {
            return fail(MergeError::UnmappedReference);
        }
        owner->scripts.push_back(s);
    }

    // Each item in turn: its objects (and the actions of its group scripts), then its
    // scripts with their actions, so that every range lies together.
    std::vector<ObjectEntry> entries;
    for (const SourceItem& item : items) {
        if (item.scripts.empty()) {
            return fail(MergeError::MissingScript);
        }
        const Counts base = countsOf(target);
        if (EfxAddObject(target, source, item.first) < 0) {
            return fail(MergeError::EngineRefused);
        }
        MergeError error = MergeError::None;
        for (std::int32_t s : item.scripts) {
            if (!copyScript(target, source, s, item, base.objects, error)) {
                return fail(error);
            }
        }
        ObjectEntry entry;
        entry.objectStart = base.objects;
        entry.objectEnd = EfxGetObjectCount(target) - 1;
        entry.actionStart = base.actions;
        entry.actionEnd = EfxGetActionCount(target) - 1;
        entry.scriptStart = base.scripts;
        entry.scriptEnd = EfxGetScriptCount(target) - 1;
        const std::string label = objectLabel(target, entry.objectEnd);
        entry.efxType = kindFromLabel(label).value_or(ObjectKind::Character);
        if (std::string_view(EfxGetObjectType(target, entry.objectStart)) == "Sound") {
            entry.efxType = ObjectKind::Sound;
        } else if (std::string_view(EfxGetObjectType(target, entry.objectStart)) == "Music") {
            entry.efxType = ObjectKind::Music;
        }
        // The item's length: from its first script's start to the end of its last.
        std::int32_t first = 0, duration = 0, end = 0;
        EfxGetScriptTiming(source, item.scripts.front(), &first, &duration);
        for (std::int32_t s : item.scripts) {
            std::int32_t st = 0, du = 0;
            EfxGetScriptTiming(source, s, &st, &du);
            end = std::max(end, st + du);
        }
        entry.maxFrame = item.scripts.size() == 1 ? duration : std::max(end - first, 0);
        entries.push_back(entry);
    }
    result.entries = std::move(entries);
    return result;
}

DocumentHandle copyItemToFreshDocument(EngineDocument* document, const ObjectEntry& entry) {
    if (!document || !entry.hasRecords() || entry.objectEnd >= EfxGetObjectCount(document) ||
        entry.scriptEnd >= EfxGetScriptCount(document)) {
        return nullptr;
    }
    DocumentHandle fresh = createDocument();
    if (!fresh) {
        return nullptr;
    }
    for (std::int32_t k = entry.objectStart; k <= entry.objectEnd; ++k) {
        if (!isGroup(document, k) && EfxAddObject(fresh.get(), document, k) < 0) {
            return nullptr;
        }
    }
    const std::int32_t objects = EfxGetObjectCount(fresh.get());
    for (std::int32_t s = entry.scriptStart; s <= entry.scriptEnd; ++s) {
        const std::vector<std::int32_t> refs = scriptObjects(document, s);
        const std::vector<std::int32_t> actions = scriptActions(document, s);
        const std::int32_t script = EfxAddScript(fresh.get(), document, s);
        if (script < 0) {
            return nullptr;
        }
        while (EfxDeleteScriptObject(fresh.get(), script, 0)) {
        }
        while (EfxDeleteScriptAction(fresh.get(), script, 0)) {
        }
        for (std::int32_t ref : refs) {
            const std::int32_t local = ref - entry.objectStart;
            if (local < 0 || local >= objects ||
                !EfxAddObjectToScript(fresh.get(), script, local)) {
                return nullptr;
            }
        }
        for (std::int32_t ref : actions) {
            const std::int32_t action = EfxAddAction(fresh.get(), document, ref);
            if (action < 0 || !EfxAddActionToScript(fresh.get(), script, action)) {
                return nullptr;
            }
        }
    }
    return fresh;
}

bool entryInTables(EngineDocument* document, const ObjectEntry& entry) {
    if (!document || !entry.hasRecords()) {
        return false;
    }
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
    if (layer > 255 || layer - count + 1 < 0) {
        return std::nullopt;
    }
    // Largest value first; equal values keep their table order.
    std::stable_sort(layers.begin(), layers.end(),
                     [](const LayerAction& a, const LayerAction& b) { return a.layer > b.layer; });
    for (const LayerAction& action : layers) {
        EfxEditActionLayer(EfxGetAction(document, action.action), layer);
        --layer;
    }
    return layer;
}

std::string objectLabel(EngineDocument* document, std::int32_t index) {
    char buffer[EFX_LABEL_SIZE] = {};
    if (!EfxGetObjectLabel(document, index, buffer, nullptr)) {
        return {};
    }
    return cp1252ToUtf8(std::string_view(buffer, std::strlen(buffer)));
}

std::int32_t documentEndFrame(EngineDocument* document) {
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
