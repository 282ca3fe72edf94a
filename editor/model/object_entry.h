#pragma once

// The editor's record of one user-visible item: which index ranges of the document's
// three tables (objects, actions, scripts) belong to it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace editor::model {

// The kind code kept with every item (stored as one byte in the diagnostic listing).
enum class ObjectKind : std::uint8_t {
    Character = 0,
    Background = 1,
    Effect = 2,
    Music = 3,
    Border = 4,
    TextObject = 5,
    ParaObject = 6,
    Shape = 7,
    PolygonObject = 8,
    Sound = 9,
};

// "No index": an entry whose objectStart is kNoIndex holds no records at all (the
// empty background node, no sound, no music) and is skipped by every index shift.
// Ranges are full 32-bit values, so items beyond any table position keep exact
// ranges (the tables themselves stop at 65535 records).
inline constexpr std::int32_t kNoIndex = -1;

// An item's index ranges. Each range is inclusive (start ... end); a range with
// end < start is empty (an item with no actions, for example). maxFrame is the
// item's own length in frames.
struct ObjectEntry {
    std::int32_t objectStart = kNoIndex;
    std::int32_t objectEnd = kNoIndex;
    std::int32_t actionStart = kNoIndex;
    std::int32_t actionEnd = kNoIndex;
    std::int32_t scriptStart = kNoIndex;
    std::int32_t scriptEnd = kNoIndex;
    ObjectKind efxType = ObjectKind::Character;
    std::int32_t maxFrame = 1;

    // True when the entry names records of the document.
    bool hasRecords() const { return objectStart != kNoIndex; }
    std::int32_t objectCount() const { return hasRecords() ? count(objectStart, objectEnd) : 0; }
    std::int32_t actionCount() const { return hasRecords() ? count(actionStart, actionEnd) : 0; }
    std::int32_t scriptCount() const { return hasRecords() ? count(scriptStart, scriptEnd) : 0; }
    // The group object that carries the item's label.
    std::int32_t labelObject() const { return objectEnd; }

    friend bool operator==(const ObjectEntry&, const ObjectEntry&) = default;

private:
    static std::int32_t count(std::int32_t start, std::int32_t end) {
        return end >= start ? end - start + 1 : 0;
    }
};

// An entry with no records (all ranges kNoIndex) of the given kind.
inline ObjectEntry emptyEntry(ObjectKind kind) {
    ObjectEntry entry;
    entry.efxType = kind;
    return entry;
}

// The type word of a label for a kind ("CHARACTER", "BACKGROUND", ... "SOUND").
std::string_view kindTypeWord(ObjectKind kind);

// The kind a label's type word names (the text after the last "_"), if any.
// "EFFECT" names ObjectKind::Effect; an unknown or missing word gives nothing.
std::optional<ObjectKind> kindFromLabel(std::string_view label);

// The name part of a label (the text before its last "_"; the whole label when it
// has none).
std::string_view labelName(std::string_view label);

} // namespace editor::model
