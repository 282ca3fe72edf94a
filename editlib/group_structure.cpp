#include "group_structure.h"

#include <algorithm>

#include "core/four_cc.h"

namespace editlib {

using engine::ActionKindTag;
using engine::EngineDocument;
using engine::ObjectTypeTag;

namespace {

bool isGroup(const EngineDocument& document, std::size_t index) {
    return index < document.objects.size() &&
           document.objects[index]->type == std::uint32_t(ObjectTypeTag::GRUP);
}

} // namespace

GroupStructure::GroupStructure(const EngineDocument& document)
    : m_document(document), m_owner(document.objects.size(), -1),
      m_named(document.objects.size(), false) {
    for (const auto& script : document.scripts) {
        for (std::uint16_t object : script->objectIndices) {
            if (object < m_named.size()) {
                m_named[object] = true;
            }
        }
    }
    for (std::size_t g = 0; g < document.objects.size(); ++g) {
        if (!isGroup(document, g)) {
            continue;
        }
        for (const auto& script : document.objects[g]->groupScripts) {
            for (std::uint16_t member : script->objectIndices) {
                // A group naming itself is no owner of itself.
                if (member < m_owner.size() && member != g && m_owner[member] < 0) {
                    m_owner[member] = std::int32_t(g);
                }
                if (member < m_named.size()) {
                    m_named[member] = true;
                }
            }
        }
    }
}

std::optional<std::size_t> GroupStructure::owner(std::size_t index) const {
    if (index >= m_owner.size() || m_owner[index] < 0) {
        return std::nullopt;
    }
    return std::size_t(m_owner[index]);
}

std::size_t GroupStructure::outermost(std::size_t index) const {
    std::size_t current = index;
    // At most one step per object, so a cycle cannot loop for ever.
    for (std::size_t steps = 0; steps < m_owner.size(); ++steps) {
        const auto next = owner(current);
        if (!next || *next == index) {
            break;
        }
        current = *next;
    }
    return current;
}

std::vector<std::size_t> GroupStructure::members(std::size_t group) const {
    std::vector<bool> seen(m_document.objects.size(), false);
    std::vector<std::size_t> pending{group};
    if (group < seen.size()) {
        seen[group] = true;
    }
    std::vector<std::size_t> result;
    while (!pending.empty()) {
        const std::size_t current = pending.back();
        pending.pop_back();
        if (!isGroup(m_document, current)) {
            continue;
        }
        for (const auto& script : m_document.objects[current]->groupScripts) {
            for (std::uint16_t member : script->objectIndices) {
                if (member < seen.size() && !seen[member]) {
                    seen[member] = true;
                    result.push_back(member);
                    pending.push_back(member);
                }
            }
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

std::vector<std::size_t> GroupStructure::memberActions(std::size_t group) const {
    std::vector<std::size_t> groups = members(group);
    groups.push_back(group);
    std::vector<bool> seen(m_document.actions.size(), false);
    std::vector<std::size_t> result;
    for (std::size_t g : groups) {
        if (!isGroup(m_document, g)) {
            continue;
        }
        for (const auto& script : m_document.objects[g]->groupScripts) {
            for (std::uint16_t action : script->actionIndices) {
                if (action < seen.size() && !seen[action]) {
                    seen[action] = true;
                    result.push_back(action);
                }
            }
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

bool GroupStructure::standsForItem(std::size_t index) const {
    if (index >= m_owner.size() || isGroup(m_document, index)) {
        return false;
    }
    if (m_owner[index] < 0) {
        return true;
    }
    for (std::size_t member : members(outermost(index))) {
        if (!isGroup(m_document, member)) {
            return member == index; // the first non-group member in index order
        }
    }
    return false;
}

bool GroupStructure::isNamed(std::size_t index) const {
    return index < m_named.size() && m_named[index];
}

const char* GroupStructure::typeWord(std::size_t index) const {
    if (index >= m_document.objects.size()) {
        return "";
    }
    if (owner(index) && !standsForItem(index)) {
        return "Group"; // a further member of an item's group
    }
    const std::uint32_t type = m_document.objects[index]->type;
    if (type == std::uint32_t(ObjectTypeTag::PALT) && !isNamed(index)) {
        return "Group"; // a palette only pictures refer to is no item
    }
    return objectTypeWord(type);
}

const char* objectTypeWord(std::uint32_t typeTag) {
    switch (ObjectTypeTag{typeTag}) {
    case ObjectTypeTag::GRUP: return "Group";
    case ObjectTypeTag::WAVE: return "Sound";
    case ObjectTypeTag::MIDI: return "Music";
    case ObjectTypeTag::BITM: return "Bitmap";
    case ObjectTypeTag::SPRT: return "Sprite";
    case ObjectTypeTag::TEXT: return "Text";
    case ObjectTypeTag::SHAP: return "Shape";
    case ObjectTypeTag::POLY: return "Polygon";
    case ObjectTypeTag::MOVY: return "Movie";
    case ObjectTypeTag::PALT: return "Palette";
    case ObjectTypeTag::None: break;
    }
    return "Unknown";
}

const char* actionTypeWord(std::uint32_t kindTag) {
    switch (ActionKindTag{kindTag}) {
    case ActionKindTag::POSN: return "Position";
    case ActionKindTag::PATH: return "Path";
    case ActionKindTag::ROTR: return "Rotate";
    case ActionKindTag::SCAL:
    case ActionKindTag::BSTR: return "Scale";
    case ActionKindTag::LAYR: return "Layer";
    case ActionKindTag::COLR: return "Color";
    case ActionKindTag::TRAN:
    case ActionKindTag::BROP: return "Transparency";
    case ActionKindTag::GRAD: return "Gradient";
    case ActionKindTag::PALA: return "Palette";
    case ActionKindTag::VOLS: return "Vols";
    case ActionKindTag::WAIT: return "Wait";
    case ActionKindTag::LOOP: return "Loop";
    case ActionKindTag::LINK: return "Link";
    case ActionKindTag::TMPO: return "Tempo";
    case ActionKindTag::TEST: return "Test";
    case ActionKindTag::TRNS: return "Transition";
    case ActionKindTag::PAMB: return "Mirror";
    case ActionKindTag::LINE: return "Line Width";
    case ActionKindTag::None: break;
    }
    return "Unknown";
}

} // namespace editlib
