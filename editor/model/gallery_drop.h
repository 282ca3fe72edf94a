#pragma once

// Dropping a gallery item on the document: the object file ("<caption>.zob" in the
// kind's folder) is read into a scratch document first; only once it has loaded is
// the present background, border, music or sound taken out and the new item merged
// in, so a missing or bad file leaves the document as it was. Every drop is one step
// of the history. Effects dropped on an item, and the border arrangement a dropped
// border is laid out with, live here too.

#include <cstdint>
#include <optional>
#include <string>

#include "editor_document.h"
#include "stage_transform.h"

namespace editor::model {

namespace text {
inline constexpr const char* kTooManyObjects = "Too Many Objects!";
inline constexpr const char* kErrorLoadingFile = "Error loading file!";
} // namespace text

// What the gallery drags: the list's kind (Character, Background, Effect, Music,
// Border or Sound), the item's caption (UTF-8) and its object file.
struct GalleryItem {
    ObjectKind kind = ObjectKind::Character;
    std::string caption;
    std::string objectFile;
};

enum class DropStatus {
    Done,
    ReadOnly,       // nothing changed
    TooManyObjects, // no layer left in the period: text::kTooManyObjects
    LoadFailed,     // the object file is missing or unreadable: text::kErrorLoadingFile
    NoTarget,       // an effect dropped where there is no item
    EngineRefused,  // the editing library refused the merge: nothing changed
};

struct DropResult {
    DropStatus status = DropStatus::EngineRefused;
    // The tree node the drop made or changed (none for sound and music).
    std::optional<EntryId> node;
};

// A character, background, border, sound or music dropped on the stage at `at`
// (pixels of the stage window, whose client size `clientWidth` x `clientHeight` gives
// the stage scale). The item goes into the current period: a background replaces the
// period's background, a border the period's first border, music and sound the
// document's; a character is centred on the drop point and kept on the stage and
// starts at the current time. Steps: "Add Character", "Add Background",
// "Replace Background", "Add Border", "Replace Border", "Add Music", "Replace Music",
// "Add Sound", "Replace Sound".
DropResult dropGalleryItem(EditorDocument& document, const GalleryItem& item, WindowPoint at,
                           std::int32_t clientWidth, std::int32_t clientHeight);

// An effect (a gallery item of kind Effect) dropped on the item at `position` of the
// current period: its actions are added to the item's scripts and an effect node
// appears under the item; an item that has an effect has it replaced. Steps "Add
// Effect" / "Replace Effect".
DropResult dropEffect(EditorDocument& document, const GalleryItem& effect, std::int32_t position);

// The border arrangement: the border item's copies laid out by style with or without
// mirrored copies on the far sides; every copy is one script with its own Position
// action. The entry's ranges are updated. The item's actions must be the last of the
// document's action table (a freshly merged or relocated item), since deleted actions
// shift every later one.
enum class BorderStyle : std::uint8_t {
    AllAround = 0,
    AtCorners = 1,
    TopAndBottom = 2,
    LeftAndRight = 3
};
bool arrangeBorder(EngineDocument* document, ObjectEntry& entry, BorderStyle style, bool mirror);

} // namespace editor::model
