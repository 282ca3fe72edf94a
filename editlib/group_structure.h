#pragma once

// How a document's objects form items: a group object (GRUP) shows the objects its
// group scripts name (its members, which may be groups themselves); an item is an
// outermost group with everything under it, or an object outside every group.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/engine_document.h"

namespace editlib {

class GroupStructure {
public:
    explicit GroupStructure(const engine::EngineDocument& document);

    // The group whose scripts name `index` first (lowest group index), if any.
    std::optional<std::size_t> owner(std::size_t index) const;

    // The outermost group above `index`, or `index` itself when no group names it.
    // A cycle of groups naming each other ends at the last group before it repeats.
    std::size_t outermost(std::size_t index) const;

    // Every object under group `group`, nested groups and their members included,
    // each once, in ascending index order, without `group` itself.
    std::vector<std::size_t> members(std::size_t group) const;

    // Every action the group scripts of `group` and of the groups under it use, each
    // once, in ascending index order.
    std::vector<std::size_t> memberActions(std::size_t group) const;

    // True for the one object that stands for its item: an object outside every
    // group, or the lowest-index non-group member of an outermost group.
    // Group objects themselves never stand for their item.
    bool standsForItem(std::size_t index) const;

    // True when a document script or a group script names `index`.
    bool isNamed(std::size_t index) const;

    // The type word of object `index` as an item list sees it: "Group" for a group,
    // for a member of a group other than the one standing for the item, and for a
    // palette no script names; the object's own type word otherwise.
    const char* typeWord(std::size_t index) const;

private:
    const engine::EngineDocument& m_document;
    std::vector<std::int32_t> m_owner; // -1 = in no group
    std::vector<bool> m_named;
};

// The type word of an object by its tag ("Group", "Sound", "Music", "Bitmap", ...).
const char* objectTypeWord(std::uint32_t typeTag);

// The type word of an action by its kind ("Position", "Scale", "Line Width", ...).
const char* actionTypeWord(std::uint32_t kindTag);

} // namespace editlib
