#include "item_merge.h"

#include <string_view>
#include <vector>

#include "ziedit32.h"

namespace gallery {

std::optional<ItemEntry> mergeItems(EngineDocument* document, EngineDocument* source) {
    std::int32_t objectBase = EfxGetObjectCount(document);
    std::int32_t actionBase = EfxGetActionCount(document);
    std::int32_t scriptBase = EfxGetScriptCount(document);
    std::optional<ItemEntry> last;
    std::int32_t item = 0;
    for (std::int32_t i = 0; i < EfxGetObjectCount(source); ++i) {
        if (std::string_view(EfxGetObjectType(source, i)) == "Group") {
            continue;
        }
        const std::int32_t object = EfxAddObject(document, source, i);
        if (object < 0) {
            return std::nullopt;
        }
        const std::int32_t script = EfxAddScript(document, source, item);
        if (script < 0 || !EfxDeleteScriptObject(document, script, 0) ||
            !EfxAddObjectToScript(document, script, object)) {
            return std::nullopt;
        }
        for (std::int32_t k = 0; k < EfxGetScriptActionCount(source, item); ++k) {
            const std::int32_t action =
                EfxAddAction(document, source, EfxGetScriptActionIndex(source, item, k));
            if (action < 0 || !EfxDeleteScriptAction(document, script, 0) ||
                !EfxAddActionToScript(document, script, action)) {
                return std::nullopt;
            }
        }
        ItemEntry entry;
        entry.objectStart = objectBase;
        entry.objectEnd = EfxGetObjectCount(document) - 1;
        entry.actionStart = actionBase;
        entry.actionEnd = EfxGetActionCount(document) - 1;
        entry.scriptStart = scriptBase;
        entry.scriptEnd = EfxGetScriptCount(document) - 1;
        std::int32_t start = 0;
        EfxGetScriptTiming(source, item, &start, &entry.maxFrame);
        objectBase = entry.objectEnd + 1;
        actionBase = entry.actionEnd + 1;
        scriptBase = entry.scriptEnd + 1;
        last = entry;
        ++item;
    }
    return last;
}

bool applyEffect(EngineDocument* document, ItemEntry& entry, EngineDocument* effect,
                 const std::string& name) {
    bool scales = false;
    for (std::int32_t i = 0; i < EfxGetActionCount(effect); ++i) {
        scales = scales || std::string_view(EfxGetActionType(effect, i)) == "Scale";
    }
    if (scales) {
        for (std::int32_t a = entry.actionEnd; a >= entry.actionStart; --a) {
            if (std::string_view(EfxGetActionType(document, a)) == "Scale") {
                if (!EfxDeleteAction(document, a)) {
                    return false;
                }
                --entry.actionEnd;
            }
        }
    }
    const std::string label = name + "_EFFECT";
    for (std::int32_t i = 0; i < EfxGetActionCount(effect); ++i) {
        const std::int32_t action = EfxAddAction(document, effect, i);
        if (action < 0 || !EfxSetActionLabel(document, action, label.c_str(), 0)) {
            return false;
        }
        for (std::int32_t s = entry.scriptStart; s <= entry.scriptEnd; ++s) {
            if (!EfxAddActionToScript(document, s, action)) {
                return false;
            }
        }
        ++entry.actionEnd;
    }
    return true;
}

} // namespace gallery
