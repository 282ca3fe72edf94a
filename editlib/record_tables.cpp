#include "record_tables.h"

#include <algorithm>
#include <vector>

namespace editlib {

using engine::EngineAction;
using engine::EngineDocument;
using engine::EngineObject;
using engine::EngineScript;

namespace {

template <class Record>
std::optional<std::size_t> append(std::vector<std::unique_ptr<Record>>& table,
                                  std::unique_ptr<Record> record) {
    if (!record || table.size() >= engine::kMaxRecords) {
        return std::nullopt;
    }
    table.push_back(std::move(record));
    return table.size() - 1;
}

// Drops references to `removed` and lowers those above it.
void renumber(std::vector<std::uint16_t>& references, std::size_t removed) {
    std::erase(references, static_cast<std::uint16_t>(removed));
    for (auto& reference : references) {
        if (reference > removed) {
            --reference;
        }
    }
}

} // namespace

std::optional<std::size_t> appendObject(EngineDocument& document,
                                        std::unique_ptr<EngineObject> object) {
    if (object) {
        object->document = &document;
    }
    return append(document.objects, std::move(object));
}

std::optional<std::size_t> appendAction(EngineDocument& document,
                                        std::unique_ptr<EngineAction> action) {
    return append(document.actions, std::move(action));
}

std::optional<std::size_t> appendScript(EngineDocument& document,
                                        std::unique_ptr<EngineScript> script) {
    return append(document.scripts, std::move(script));
}

bool objectsFit(const EngineDocument& document, std::size_t count) {
    return document.objects.size() <= engine::kMaxRecords &&
           count <= engine::kMaxRecords - document.objects.size();
}

bool actionsFit(const EngineDocument& document, std::size_t count) {
    return document.actions.size() <= engine::kMaxRecords &&
           count <= engine::kMaxRecords - document.actions.size();
}

bool deleteObject(EngineDocument& document, std::size_t index) {
    if (index >= document.objects.size()) {
        return false;
    }
    // Take the record out of the table first, so that renumbering never sees it.
    std::unique_ptr<EngineObject> removed = std::move(document.objects[index]);
    document.objects.erase(document.objects.begin() + std::ptrdiff_t(index));
    forEachScript(document,
                  [index](EngineScript& script) { renumber(script.objectIndices, index); });
    for (auto& object : document.objects) {
        if (object->paletteObject >= 0) {
            const auto palette = std::size_t(object->paletteObject);
            if (palette == index) {
                object->paletteObject = -1;
            } else if (palette > index) {
                --object->paletteObject;
            }
        }
    }
    if (removed->ops.reset) {
        removed->ops.reset(*removed); // stops what it plays before its data goes
    }
    return true;
}

bool deleteAction(EngineDocument& document, std::size_t index) {
    if (index >= document.actions.size()) {
        return false;
    }
    EngineAction* removed = document.actions[index].get();
    // The playing lists point at actions: none may outlive its action.
    std::erase(document.waitList, removed);
    std::erase(document.linkList, removed);
    document.actions.erase(document.actions.begin() + std::ptrdiff_t(index));
    forEachScript(document,
                  [index](EngineScript& script) { renumber(script.actionIndices, index); });
    return true;
}

bool deleteScript(EngineDocument& document, std::size_t index) {
    if (index >= document.scripts.size()) {
        return false;
    }
    document.scripts.erase(document.scripts.begin() + std::ptrdiff_t(index));
    return true;
}

} // namespace editlib
