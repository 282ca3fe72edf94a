#pragma once

// The items selected on the stage, by entry id (in the order they were selected).

#include <algorithm>
#include <vector>

#include "history.h"

namespace editor::model {

class Selection {
public:
    bool empty() const { return m_items.empty(); }
    std::size_t size() const { return m_items.size(); }
    // True while more than one item is selected (steps then record the plain "&Undo").
    bool several() const { return m_items.size() > 1; }
    const std::vector<EntryId>& items() const { return m_items; }
    bool contains(EntryId id) const {
        return std::find(m_items.begin(), m_items.end(), id) != m_items.end();
    }
    void add(EntryId id) {
        if (id != kNoEntry && !contains(id)) {
            m_items.push_back(id);
        }
    }
    void remove(EntryId id) { std::erase(m_items, id); }
    void clear() { m_items.clear(); }

private:
    std::vector<EntryId> m_items;
};

} // namespace editor::model
