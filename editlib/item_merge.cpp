#include "item_merge.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "core/four_cc.h"
#include "group_structure.h"
#include "item_copy.h"
#include "record_tables.h"

namespace editlib {

using engine::EngineAction;
using engine::EngineDocument;
using engine::EngineScript;

namespace {

constexpr std::int32_t kUnmapped = -1;
constexpr std::size_t kMaxLabelLength = 1023; // as the label setters allow

// The tables' sizes before an edit, so that a failed edit can take back what it added.
struct TableSizes {
    std::size_t objects, actions, scripts;

    explicit TableSizes(const EngineDocument& d)
        : objects(d.objects.size()), actions(d.actions.size()), scripts(d.scripts.size()) {}

    // Deletes every record appended since, last first. Nothing older refers to them,
    // so no older reference moves.
    void restore(EngineDocument& d) const {
        while (d.scripts.size() > scripts) {
            deleteScript(d, d.scripts.size() - 1);
        }
        while (d.actions.size() > actions) {
            deleteAction(d, d.actions.size() - 1);
        }
        while (d.objects.size() > objects) {
            deleteObject(d, d.objects.size() - 1);
        }
    }
};

bool isNone(std::int32_t index) {
    return index < 0 || index >= kNoIndex;
}

// A range of an entry: empty when either end is "none"; valid when it lies inside a
// table of `size` records and does not run backwards.
struct Range {
    std::int32_t first = 0, last = -1;

    bool empty() const { return last < first; }
};

std::optional<Range> rangeOf(std::int32_t first, std::int32_t last, std::size_t size) {
    if (isNone(first) || isNone(last)) {
        return Range{};
    }
    if (last < first || std::size_t(last) >= size) {
        return std::nullopt;
    }
    return Range{first, last};
}

bool isScale(const EngineAction& action) {
    return action.kind == std::uint32_t(engine::ActionKindTag::SCAL) ||
           action.kind == std::uint32_t(engine::ActionKindTag::BSTR);
}

// Appends a copy of `script` with no references; nothing on a full table.
std::optional<std::size_t> appendBareScript(EngineDocument& d, const EngineScript& script) {
    auto copy = cloneScript(script);
    copy->objectIndices.clear();
    copy->actionIndices.clear();
    return appendScript(d, std::move(copy));
}

// An item's own length in frames: the duration of its one script, or from the start
// of its first script to the end of the one that ends last.
std::int32_t itemLength(const std::vector<std::unique_ptr<EngineScript>>& scripts,
                        const std::vector<std::size_t>& shows) {
    const EngineScript& first = *scripts[shows.front()];
    if (shows.size() == 1) {
        return first.length;
    }
    std::int32_t end = 0;
    for (std::size_t n : shows) {
        end = std::max(end, std::int32_t(scripts[n]->start) + scripts[n]->length);
    }
    return std::max(end - std::int32_t(first.start), 0);
}

} // namespace

std::string_view itemErrorMessage(ItemError error) {
    switch (error) {
    case ItemError::None: return "";
    case ItemError::NoDocument: return "no document";
    case ItemError::MissingScript: return "an item of the source has no script";
    case ItemError::StrayScript: return "a script of the source shows no item";
    case ItemError::BadRange: return "the item's range lies outside the document";
    case ItemError::BadLabel: return "the effect's name is too long for a label";
    case ItemError::TableFull: return "the document cannot hold more records";
    case ItemError::OutOfMemory: return "out of memory";
    }
    return "unknown error";
}

MergeResult mergeItems(EngineDocument* document, const EngineDocument* source) {
    if (!document || !source) {
        return {ItemError::NoDocument, {}};
    }
    EngineDocument& d = *document;
    const EngineDocument& s = *source;
    const TableSizes before(d);
    try {
        // Everything is read from the source before anything is added, so a document
        // merged into itself gains one copy of each of the items it had.
        struct SourceItem {
            std::size_t object = 0;         // the object standing for the item
            std::vector<std::size_t> shows; // the document scripts that show it
        };
        std::vector<SourceItem> items;
        {
            const GroupStructure groups(s);
            // The item each outermost object stands for, by that object's index.
            std::vector<std::int32_t> itemOf(s.objects.size(), kUnmapped);
            for (std::size_t i = 0; i < s.objects.size(); ++i) {
                if (std::string_view(groups.typeWord(i)) != "Group") {
                    itemOf[groups.outermost(i)] = std::int32_t(items.size());
                    items.push_back({i, {}});
                }
            }
            // A script belongs to the item of the first object it shows; one that
            // shows nothing belongs to no item and is left out.
            for (std::size_t n = 0; n < s.scripts.size(); ++n) {
                const auto& shown = s.scripts[n]->objectIndices;
                if (shown.empty()) {
                    continue;
                }
                const std::int32_t owner = shown.front() < s.objects.size()
                                               ? itemOf[groups.outermost(shown.front())]
                                               : kUnmapped;
                if (owner == kUnmapped) {
                    return {ItemError::StrayScript, {}};
                }
                items[std::size_t(owner)].shows.push_back(n);
            }
        }
        for (const SourceItem& item : items) {
            if (item.shows.empty()) {
                return {ItemError::MissingScript, {}};
            }
        }
        std::vector<std::unique_ptr<EngineScript>> scripts(s.scripts.size());
        for (const SourceItem& item : items) {
            for (std::size_t n : item.shows) {
                scripts[n] = cloneScript(*s.scripts[n]);
            }
        }

        MergeResult result;
        std::vector<std::int32_t> objectMap(s.objects.size(), kUnmapped);
        // Each copied script with the source script it copies.
        std::vector<std::pair<std::size_t, std::size_t>> copies;
        for (const SourceItem& item : items) {
            ItemEntry entry;
            entry.objectStart = std::int32_t(d.objects.size());
            entry.actionStart = std::int32_t(d.actions.size());
            entry.scriptStart = std::int32_t(d.scripts.size());
            if (!copyObjectItem(d, s, item.object, &objectMap)) {
                before.restore(d);
                return {ItemError::TableFull, {}};
            }
            for (std::size_t n : item.shows) {
                const auto script = appendBareScript(d, *scripts[n]);
                if (!script) {
                    before.restore(d);
                    return {ItemError::TableFull, {}};
                }
                for (std::uint16_t from : scripts[n]->actionIndices) {
                    const auto action = from < s.actions.size()
                                            ? appendAction(d, cloneAction(*s.actions[from]))
                                            : std::nullopt;
                    if (!action) {
                        before.restore(d);
                        return {ItemError::TableFull, {}};
                    }
                    d.scripts[*script]->actionIndices.push_back(std::uint16_t(*action));
                }
                copies.emplace_back(*script, n);
            }
            entry.objectEnd = std::int32_t(d.objects.size()) - 1;
            entry.actionEnd = std::int32_t(d.actions.size()) - 1;
            entry.scriptEnd = std::int32_t(d.scripts.size()) - 1;
            entry.maxFrame = itemLength(scripts, item.shows);
            result.entries.push_back(entry);
        }

        // Object references are set once every item is in place, so that a script
        // naming another item finds its copy too.
        for (const auto& [copy, original] : copies) {
            auto& references = d.scripts[copy]->objectIndices;
            for (std::uint16_t from : scripts[original]->objectIndices) {
                if (from < objectMap.size() && objectMap[from] != kUnmapped) {
                    references.push_back(std::uint16_t(objectMap[from]));
                }
            }
        }
        return result;
    } catch (const std::bad_alloc&) {
        before.restore(d);
        return {ItemError::OutOfMemory, {}};
    }
}

ItemCopy copyItem(const EngineDocument* document, const ItemEntry& entry) {
    if (!document) {
        return {ItemError::NoDocument, nullptr, 0};
    }
    const EngineDocument& d = *document;
    const auto objects = rangeOf(entry.objectStart, entry.objectEnd, d.objects.size());
    const auto scripts = rangeOf(entry.scriptStart, entry.scriptEnd, d.scripts.size());
    if (!objects || !scripts) {
        return {ItemError::BadRange, nullptr, 0};
    }
    DocumentHandle fresh(EfxCreate());
    if (!fresh) {
        return {ItemError::OutOfMemory, nullptr, 0};
    }
    try {
        EngineDocument& f = *fresh;
        std::vector<std::int32_t> objectMap(d.objects.size(), kUnmapped);
        const GroupStructure groups(d);
        for (std::int32_t o = objects->first; o <= objects->last; ++o) {
            if (std::string_view(groups.typeWord(std::size_t(o))) != "Group" &&
                !copyObjectItem(f, d, std::size_t(o), &objectMap)) {
                return {ItemError::TableFull, nullptr, 0};
            }
        }
        std::uint32_t end = 0;
        for (std::int32_t n = scripts->first; n <= scripts->last; ++n) {
            const EngineScript& original = *d.scripts[std::size_t(n)];
            const auto script = appendBareScript(f, original);
            if (!script) {
                return {ItemError::TableFull, nullptr, 0};
            }
            EngineScript& copy = *f.scripts[*script];
            for (std::uint16_t from : original.objectIndices) {
                if (from < objectMap.size() && objectMap[from] != kUnmapped) {
                    copy.objectIndices.push_back(std::uint16_t(objectMap[from]));
                }
            }
            for (std::uint16_t from : original.actionIndices) {
                const auto action = from < d.actions.size()
                                        ? appendAction(f, cloneAction(*d.actions[from]))
                                        : std::nullopt;
                if (!action) {
                    return {ItemError::TableFull, nullptr, 0};
                }
                copy.actionIndices.push_back(std::uint16_t(*action));
            }
            end = std::max<std::uint32_t>(end, std::uint32_t(copy.start) + copy.length);
        }
        return {ItemError::None, std::move(fresh),
                std::int32_t(std::min<std::uint32_t>(end, 0xFFFF))};
    } catch (const std::bad_alloc&) {
        return {ItemError::OutOfMemory, nullptr, 0};
    }
}

DeleteResult deleteItem(EngineDocument* document, const ItemEntry& entry) {
    if (!document) {
        return {ItemError::NoDocument, {}};
    }
    EngineDocument& d = *document;
    const auto actions = rangeOf(entry.actionStart, entry.actionEnd, d.actions.size());
    const auto objects = rangeOf(entry.objectStart, entry.objectEnd, d.objects.size());
    const auto scripts = rangeOf(entry.scriptStart, entry.scriptEnd, d.scripts.size());
    if (!actions || !objects || !scripts) {
        return {ItemError::BadRange, {}};
    }
    // The three tables are independent, so checking every range first means each
    // deletion below finds its record.
    DeleteResult result;
    for (std::int32_t a = actions->last; a >= actions->first; --a) {
        deleteAction(d, std::size_t(a));
        ++result.removed.actions;
    }
    for (std::int32_t o = objects->last; o >= objects->first; --o) {
        deleteObject(d, std::size_t(o));
        ++result.removed.objects;
    }
    for (std::int32_t n = scripts->last; n >= scripts->first; --n) {
        deleteScript(d, std::size_t(n));
        ++result.removed.scripts;
    }
    return result;
}

ItemError applyEffect(EngineDocument* document, ItemEntry& entry, const EngineDocument* effect,
                      std::string_view name) {
    if (!document || !effect) {
        return ItemError::NoDocument;
    }
    EngineDocument& d = *document;
    const auto actions = rangeOf(entry.actionStart, entry.actionEnd, d.actions.size());
    const auto scripts = rangeOf(entry.scriptStart, entry.scriptEnd, d.scripts.size());
    if (!actions || !scripts) {
        return ItemError::BadRange;
    }
    try {
        // Everything that can fail happens before the document changes.
        const std::string label = std::string(name) + "_EFFECT";
        if (label.size() > kMaxLabelLength) {
            return ItemError::BadLabel;
        }
        std::vector<std::unique_ptr<EngineAction>> copies;
        bool scales = false;
        for (const auto& action : effect->actions) {
            scales = scales || isScale(*action);
            auto copy = cloneAction(*action);
            copy->label = label;
            copy->labelByte = 0;
            copies.push_back(std::move(copy));
        }
        std::vector<std::size_t> ownScales;
        if (scales) {
            for (std::int32_t a = actions->last; a >= actions->first; --a) {
                if (isScale(*d.actions[std::size_t(a)])) {
                    ownScales.push_back(std::size_t(a));
                }
            }
        }
        if (!actionsFit(d, copies.size())) {
            return ItemError::TableFull;
        }
        d.actions.reserve(d.actions.size() + copies.size());
        for (std::int32_t n = scripts->first; n <= scripts->last; ++n) {
            auto& references = d.scripts[std::size_t(n)]->actionIndices;
            references.reserve(references.size() + copies.size());
        }

        for (std::size_t a : ownScales) { // highest first
            deleteAction(d, a);
            --entry.actionEnd;
        }
        const std::int32_t firstNew = std::int32_t(d.actions.size());
        for (auto& copy : copies) {
            // Cannot fail: the room was checked above and the references reserved.
            const std::size_t action = *appendAction(d, std::move(copy));
            for (std::int32_t n = scripts->first; n <= scripts->last; ++n) {
                d.scripts[std::size_t(n)]->actionIndices.push_back(std::uint16_t(action));
            }
        }
        if (actions->empty()) {
            // An item without actions gets the effect's as its range.
            if (!copies.empty()) {
                entry.actionStart = firstNew;
                entry.actionEnd = std::int32_t(d.actions.size()) - 1;
            }
        } else {
            entry.actionEnd += std::int32_t(copies.size());
        }
        return ItemError::None;
    } catch (const std::bad_alloc&) {
        return ItemError::OutOfMemory;
    }
}

} // namespace editlib
