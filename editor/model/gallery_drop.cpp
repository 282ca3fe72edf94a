/*
 * Adds gallery items dropped on the stage to the current period of the editor's document, and
 * applies a dropped effect to an item already there. dropGalleryItem checks the document, reads
 * the object file into a scratch document and trial-merges it, and only then takes out what the
 * new item replaces (the background, the border, the sound or the music). It then merges the file
 * for real and reshapes the merged entry's action range by kind before registering it with the
 * container and refreshing the stage host. dropEffect widens an existing item's actions with an
 * effect file through editlib. arrangeBorder rebuilds a border as one-frame copies of its picture
 * along the stage edges. The helpers depend on each entry's inclusive record ranges and on new
 * actions being appended at the end of the action table.
 */
#include "gallery_drop.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "cp1252.h"
#include "item_merge.h"
#include "item_records.h"
#include "ziedit32.h"

namespace editor::model {

namespace {

// Border arrangement: the first copy at (2, 0), cells of 54 x 49 stage units.
constexpr std::int32_t kBorderLeft = 2;
// Integer division gives 640 / 54 = 11, so the right column sits at 54 * 11 + 2 = 596; likewise
// 480 / 49 = 9 puts the bottom row at 49 * 9 = 441.
constexpr std::int32_t kBorderRight = 54 * (640 / 54) + 2; // 596
constexpr std::int32_t kBorderBottom = 49 * (480 / 49);    // 441
constexpr std::int32_t kCellWidth = 54;
constexpr std::int32_t kCellHeight = 49;

// Reads an object file into a scratch document and checks that it merges as one
// item; null when it is missing, unreadable or holds no item.
DocumentHandle loadObjectFile(const std::string& path) {
    // An empty path is refused before the engine is asked to open anything.
    DocumentHandle file = createDocument();
    if (!file || path.empty() || !EfxOpenFile(file.get(), path.c_str())) {
        return nullptr;
    }
    // The trial merge goes into a second scratch document so the current document is untouched.
    // The file document, not the trial, is returned, and it is merged again later.
    DocumentHandle trial = createDocument();
    if (!trial) {
        return nullptr;
    }
    const MergeResult merged = mergeItems(trial.get(), file.get());
    if (!merged.ok() || merged.entries.size() != 1) {
        return nullptr;
    }
    return file;
}

std::vector<std::int32_t> actionsOfType(EngineDocument* document, const ObjectEntry& entry,
                                        std::string_view type) {
    std::vector<std::int32_t> found;
    // The a >= 0 test stops entries whose action range starts at -1, and an empty range (end below
    // start) runs no iterations.
    for (std::int32_t a = entry.actionStart; a >= 0 && a <= entry.actionEnd; ++a) {
        if (EfxGetActionType(document, a) == type) {
            found.push_back(a);
        }
    }
    return found;
}

// Adds action `action` to every script of the item's group.
void addToGroupScripts(EngineDocument* document, const ObjectEntry& entry, std::int32_t action) {
    EngineObject* group = EfxGetObject(document, entry.labelObject());
    // A missing group object counts as zero scripts, so nothing is added.
    const std::int32_t scripts = group ? EfxGetObjectGroupScriptCount(group) : 0;
    for (std::int32_t s = 0; s < scripts; ++s) {
        EfxAddScriptAction(document, EfxGetObjectGroupScript(group, s), action);
    }
}

// A new action at the end of the table, added to every script of the group; the
// item's actions must be the table's last for its range to take it.
bool appendGroupAction(EngineDocument* document, ObjectEntry& entry, std::int32_t action) {
    // A negative index means the engine could not create the action.
    if (action < 0) {
        return false;
    }
    addToGroupScripts(document, entry, action);
    // An entry with no actions yet gets the new action as its start; otherwise only the end moves,
    // which keeps the range contiguous only when the action directly follows the old end.
    if (entry.actionEnd < entry.actionStart || entry.actionStart < 0) {
        entry.actionStart = action;
    }
    entry.actionEnd = action;
    return true;
}

void labelGroup(EngineDocument* document, const ObjectEntry& entry, const std::string& caption,
                const char* suffix) {
    // When the caption plus suffix cannot be encoded, suffix + 1 is used: the suffix without its
    // leading underscore.
    const Cp1252Encoding label = utf8ToCp1252(caption + suffix);
    EfxSetObjectLabel(document, entry.labelObject(), label.ok() ? label.text->c_str() : suffix + 1,
                      0);
}

// Sound and music keep one action: a Wait (music) or volumes action (sound) in the
// group's first script, in place of what the file brought.
void replaceTrackActions(EngineDocument* document, ObjectEntry& entry, std::int32_t action) {
    // The item's actions are deleted from the back. Because the new action was created at the end
    // of the table, each deletion shifts its index down by one. Example: with item actions 10 to
    // 12 and the new action at 20, it ends at 17.
    for (std::int32_t a = entry.actionEnd; a >= entry.actionStart && a >= 0; --a) {
        EfxDeleteAction(document, a);
        --action;
    }
    EngineObject* group = EfxGetObject(document, entry.labelObject());
    // Only the group's first script gets the single action. A failed creation leaves the index
    // negative, and then no script gets it.
    if (group && EfxGetObjectGroupScriptCount(group) > 0 && action >= 0) {
        EfxAddScriptAction(document, EfxGetObjectGroupScript(group, 0), action);
    }
    entry.actionStart = action;
    entry.actionEnd = action;
}

std::optional<std::int32_t> positionOfKind(const ObjectContainer& container, std::int32_t period,
                                           ObjectKind kind) {
    // Returns the first non-background node of that kind, or nullopt when the period is missing or
    // has none.
    const Period* p = container.period(period);
    for (std::size_t i = 0; p && i < p->nodes.size(); ++i) {
        if (!p->nodes[i].background && p->nodes[i].entry.efxType == kind) {
            return static_cast<std::int32_t>(i);
        }
    }
    return std::nullopt;
}

// Centres a character on the drop point and keeps it wholly on the stage.
void placeCharacter(EngineDocument* document, ObjectEntry& entry, WindowPoint at,
                    std::int32_t clientWidth, std::int32_t clientHeight, StageHost& host,
                    std::int32_t frame) {
    const StageTransform transform = StageTransform::forClientSize(clientWidth, clientHeight);
    // A character without Position actions gets one at the drop point. It is added to each of its
    // scripts and extends the entry's action end.
    std::vector<std::int32_t> positions = actionsOfType(document, entry, "Position");
    if (positions.empty()) {
        const StagePoint stage = transform.toStage(at);
        const std::int32_t action = EfxCreateActionPos(document, stage.x, stage.y);
        if (action < 0) {
            return;
        }
        for (std::int32_t s = entry.scriptStart; s >= 0 && s <= entry.scriptEnd; ++s) {
            EfxAddActionToScript(document, s, action);
        }
        entry.actionEnd = action;
        positions.push_back(action);
    }
    // The item's rectangle is read after the host shows the drop frame.
    host.showFrame(frame);
    EfxRect rect{};
    EfxGetObjectRect(document, entry.labelObject(), &rect);
    const std::int32_t halfWidth = (rect.right - rect.left) / 2;
    const std::int32_t halfHeight = (rect.bottom - rect.top) / 2;
    // Clamping works in window coordinates and leaves out the playback bar at the bottom. Example:
    // with a client width of 800 and an item 100 wide, a drop at x 20 becomes 50 and one at 780
    // becomes 750. When the item is wider than the client, the upper bound wins.
    std::int32_t x = std::max(at.x, halfWidth);
    if (clientWidth - x < halfWidth) {
        x = clientWidth - halfWidth;
    }
    std::int32_t y = std::max(at.y, halfHeight);
    if ((clientHeight - kPlaybackBarHeight) - y < halfHeight) {
        y = clientHeight - kPlaybackBarHeight - halfHeight;
    }
    const StagePoint stage = transform.toStage(WindowPoint{x, y});
    // Every Position action gets the same point, so the character sits there in all its scripts.
    for (std::int32_t action : positions) {
        EfxEditActionPos(EfxGetAction(document, action), stage.x, stage.y);
    }
}

} // namespace

// Tracks skip the free-layer test because they get no layer and no tree node. Effects are refused
// here with NoTarget because dropEffect handles them.
DropResult dropGalleryItem(EditorDocument& document, const GalleryItem& item, WindowPoint at,
                           std::int32_t clientWidth, std::int32_t clientHeight) {
    ObjectContainer& container = document.container();
    EngineDocument* doc = document.engineDocument();
    const std::int32_t period = container.currentPeriod();
    const bool track = item.kind == ObjectKind::Music || item.kind == ObjectKind::Sound;
    if (!doc) {
        return DropResult{DropStatus::EngineRefused, std::nullopt};
    }
    if (document.isReadOnly()) {
        return DropResult{DropStatus::ReadOnly, std::nullopt};
    }
    if (!track && !container.hasFreeLayer(period)) {
        return DropResult{DropStatus::TooManyObjects, std::nullopt};
    }
    if (item.kind == ObjectKind::Effect) {
        return DropResult{DropStatus::NoTarget, std::nullopt};
    }
    // The file is read and checked before anything present is taken out.
    DocumentHandle file = loadObjectFile(item.objectFile);
    if (!file) {
        return DropResult{DropStatus::LoadFailed, std::nullopt};
    }

    const ObjectContainer::SettleScope scope(container);
    bool replaced = false;
    switch (item.kind) {
    case ObjectKind::Background: {
        // The period's last node is its background. It is removed only when it has records of its
        // own, and only then does the drop count as a replacement.
        const std::int32_t last = container.getNodeCount(period) - 1;
        const ItemNode* background = container.getTreeNode(last, period);
        if (background && background->entry.hasRecords()) {
            container.removeObject(last, period);
            replaced = true;
        }
        break;
    }
    case ObjectKind::Border:
        // Only the first border found in the period is replaced.
        if (const auto border = positionOfKind(container, period, ObjectKind::Border)) {
            container.removeObject(*border, period);
            replaced = true;
        }
        break;
    // removeTrack(true) takes out the music and false the sound; replaced is true only when one
    // was there.
    case ObjectKind::Music: replaced = container.removeTrack(true) == Status::Done; break;
    case ObjectKind::Sound: replaced = container.removeTrack(false) == Status::Done; break;
    default: break;
    }

    const MergeResult merged = mergeItems(doc, file.get());
    if (!merged.ok() || merged.entries.size() != 1) {
        return DropResult{DropStatus::EngineRefused, std::nullopt};
    }
    // The entry's type comes from the gallery item, not from the file.
    ObjectEntry entry = merged.entries.front();
    entry.efxType = item.kind;
    const std::int32_t now = container.currentTime();
    DropResult result{DropStatus::Done, std::nullopt};

    // Music returns early with its own step kind: one Wait action, the music entry set on the
    // container, and no tree node.
    if (item.kind == ObjectKind::Music) {
        labelGroup(doc, entry, item.caption, "_MUSIC");
        replaceTrackActions(doc, entry, EfxCreateActionWait(doc, 17, 255));
        container.setMusicEntry(entry);
        container.recordStep(replaced ? UndoKind::ReplaceMusic : UndoKind::AddMusic,
                             replaced ? "Replace Music" : "Add Music", 0, period);
        container.adjustDuration(period);
        document.host().soundMusicChanged(container.hasSound(), container.hasMusic());
        document.host().endFrameChanged(document.endFrame());
        return result;
    }
    if (item.kind == ObjectKind::Sound) {
        labelGroup(doc, entry, item.caption, "_SOUND");
        // A sound's first script starts at the current time and lasts 40 frames, and its maxFrame
        // matches.
        EfxSetScriptTiming(doc, entry.scriptStart, now, 40);
        entry.maxFrame = 40;
        replaceTrackActions(doc, entry, EfxCreateActionVols(doc, 100, 100, 100, 100));
        container.setSoundEntry(entry);
        container.recordStep(replaced ? UndoKind::ReplaceSound : UndoKind::AddSound,
                             replaced ? "Replace Sound" : "Add Sound", 0, period);
        container.adjustDuration(period);
        document.host().soundMusicChanged(container.hasSound(), container.hasMusic());
        document.host().restartPaused();
        document.host().endFrameChanged(document.endFrame());
        return result;
    }

    if (item.kind == ObjectKind::Character) {
        // A character's first script starts at the current time for its own length, at least one
        // frame.
        EfxSetScriptTiming(doc, entry.scriptStart, now, std::max(entry.maxFrame, 1));
    }
    if (item.kind == ObjectKind::Background) {
        // Every Layer action of a background is set to the background layer. A Layer action is
        // appended only when the item has none.
        const std::vector<std::int32_t> layers = actionsOfType(doc, entry, "Layer");
        for (std::int32_t action : layers) {
            EfxEditActionLayer(EfxGetAction(doc, action), ObjectContainer::kBackgroundLayer);
        }
        if (layers.empty()) {
            appendGroupAction(doc, entry,
                              EfxCreateActionLayer(doc, ObjectContainer::kBackgroundLayer));
        }
    } else if (item.kind == ObjectKind::Border) {
        // A border is laid out all around without mirroring, then given one Layer action from the
        // period's next layer, and the counter moves by -1.
        arrangeBorder(doc, entry, BorderStyle::AllAround, false);
        const std::int32_t layer = container.getNextLayer(period);
        appendGroupAction(doc, entry, EfxCreateActionLayer(doc, layer));
        container.increaseNextLayer(period, -1);
    } else {
        const std::int32_t layer = container.getNextLayer(period);
        // Without a layer from relayerItem the merged records are deleted again and the drop ends
        // as TooManyObjects. When the same layer comes back, a Layer action with it is appended
        // and the counter moves by -1. Otherwise the counter moves by the difference, e.g. 100 to
        // 97 moves it by -3.
        const std::optional<std::int32_t> next = relayerItem(doc, entry, layer);
        if (!next) {
            deleteItemRecords(doc, entry);
            return DropResult{DropStatus::TooManyObjects, std::nullopt};
        }
        if (*next == layer) {
            appendGroupAction(doc, entry, EfxCreateActionLayer(doc, layer));
            container.increaseNextLayer(period, -1);
        } else {
            container.increaseNextLayer(period, *next - layer);
        }
    }
    // The character is placed only after its layer actions exist, so the new Position action joins
    // the end of its range.
    if (item.kind == ObjectKind::Character) {
        placeCharacter(doc, entry, at, clientWidth, clientHeight, document.host(), now);
    }
    // replaced tells the container whether this drop stands in for a removed item.
    result.node = container.addToObjectContainer(item.caption, entry, period, replaced);
    if (!result.node) {
        // A caption the engine's character set cannot hold: the item is taken out again.
        deleteItemRecords(doc, entry);
        return DropResult{DropStatus::EngineRefused, std::nullopt};
    }
    container.adjustDuration(period);
    document.host().restartPaused();
    document.host().showFrame(now);
    document.host().endFrameChanged(document.endFrame());
    return result;
}

DropResult dropEffect(EditorDocument& document, const GalleryItem& effect, std::int32_t position) {
    ObjectContainer& container = document.container();
    EngineDocument* doc = document.engineDocument();
    const std::int32_t period = container.currentPeriod();
    if (!doc) {
        return DropResult{DropStatus::EngineRefused, std::nullopt};
    }
    if (document.isReadOnly()) {
        return DropResult{DropStatus::ReadOnly, std::nullopt};
    }
    // Effects only go on items with records of their own; background nodes, borders and
    // backgrounds are refused.
    const ItemNode* target = container.getTreeNode(position, period);
    if (!target || target->background || !target->entry.hasRecords() ||
        target->entry.efxType == ObjectKind::Border ||
        target->entry.efxType == ObjectKind::Background) {
        return DropResult{DropStatus::NoTarget, std::nullopt};
    }
    // The id is kept because removing an effect and relocating can move the item; find(id) gives
    // its position afterwards.
    const EntryId id = target->id;
    DocumentHandle file = createDocument();
    if (!file || effect.objectFile.empty() || !EfxOpenFile(file.get(), effect.objectFile.c_str()) ||
        EfxGetActionCount(file.get()) <= 0) {
        return DropResult{DropStatus::LoadFailed, std::nullopt};
    }
    // The caption is checked for encoding before anything in the document changes.
    const Cp1252Encoding name = utf8ToCp1252(effect.caption);
    if (!name.ok()) {
        return DropResult{DropStatus::EngineRefused, std::nullopt};
    }

    const ObjectContainer::SettleScope scope(container);
    // An item that already has effects loses the one at index 0, and the drop counts as a
    // replacement.
    const bool replaced = !target->effects.empty();
    if (replaced) {
        container.removeEffect(position, 0, period);
    }
    std::optional<ObjectEntry> entry = container.relocateItem(position, period);
    if (!entry) {
        return DropResult{DropStatus::EngineRefused, std::nullopt};
    }
    editlib::ItemEntry ranges;
    ranges.objectStart = entry->objectStart;
    ranges.objectEnd = entry->objectEnd;
    // An item without actions passes -1 for both action bounds.
    ranges.actionStart = entry->actionCount() > 0 ? entry->actionStart : -1;
    ranges.actionEnd = entry->actionCount() > 0 ? entry->actionEnd : -1;
    ranges.scriptStart = entry->scriptStart;
    ranges.scriptEnd = entry->scriptEnd;
    ranges.maxFrame = entry->maxFrame;
    const std::int32_t actionsBefore = EfxGetActionCount(doc);
    if (editlib::applyEffect(doc, ranges, file.get(), *name.text) != editlib::ItemError::None) {
        return DropResult{DropStatus::EngineRefused, std::nullopt};
    }
    // An item without actions takes the appended actions as its range. Example: with 30 actions
    // before and 4 added, the range is 30 to 33. Otherwise the end is the one applyEffect wrote
    // back into ranges.
    const std::int32_t added = EfxGetActionCount(doc) - actionsBefore;
    if (entry->actionCount() == 0) {
        entry->actionStart = actionsBefore;
        entry->actionEnd = actionsBefore + added - 1;
    } else {
        entry->actionEnd = ranges.actionEnd;
    }
    entry->maxFrame = 50;
    const std::optional<NodePlace> place = container.find(id);
    container.addEffectToObjectContainer(effect.caption, place->position, period, *entry, replaced);
    container.adjustDuration(period);
    document.host().restartPaused();
    document.host().showFrame(container.currentTime());
    document.host().endFrameChanged(document.endFrame());
    return DropResult{DropStatus::Done, id};
}

// Returns false without changes when the group is missing or the entry lies outside the tables.
bool arrangeBorder(EngineDocument* document, ObjectEntry& entry, BorderStyle style, bool mirror) {
    EngineObject* group = document ? EfxGetObject(document, entry.labelObject()) : nullptr;
    if (!group || !entryInTables(document, entry)) {
        return false;
    }
    std::int32_t kept = 0;
    // Deleting from the back keeps lower indexes stable; only Transparency actions are kept, and
    // every group script is deleted.
    for (std::int32_t a = entry.actionEnd; a >= entry.actionStart && a >= 0; --a) {
        if (std::string_view(EfxGetActionType(document, a)) == "Transparency") {
            ++kept;
        } else {
            EfxDeleteAction(document, a);
        }
    }
    for (std::int32_t s = EfxGetObjectGroupScriptCount(group) - 1; s >= 0; --s) {
        EfxDeleteObjectGroupScript(group, s);
    }
    // With mirroring, one action is made for each mode 1 to 3, indexed by mode; slot 0 stays -1
    // and is never used.
    std::int32_t modes[4] = {-1, -1, -1, -1};
    if (mirror) {
        for (std::int32_t mode = 1; mode <= 3; ++mode) {
            modes[mode] = EfxCreateActionMirror(document, mode);
        }
    }
    const std::int32_t picture = entry.objectStart;
    std::int32_t lastPosition = -1;
    std::int32_t firstMade = -1;
    // Each copy is a Position action plus a one-frame script (timing 0, 1) showing the entry's
    // first object, with the mirror action for its mode when mirroring.
    auto copy = [&](std::int32_t x, std::int32_t y, std::int32_t mode) {
        const std::int32_t position = EfxCreateActionPos(document, x, y);
        EngineScript* script = EfxCreateScript(document);
        if (position < 0 || !script) {
            return;
        }
        EfxEditScriptTiming(script, 0, 1);
        EfxAddObjectGroupScript(group, script);
        EfxAddScriptObject(document, script, picture);
        EfxAddScriptAction(document, script, position);
        if (mirror && mode > 0) {
            EfxAddScriptAction(document, script, modes[mode]);
        }
        lastPosition = position;
    };
    auto rows = [&] {
        // Twelve cells per row, x from 2 to 596, at the top (y 0) and the bottom (y 441). The
        // right half (k > 5) is mirrored with mode 1 on top, and the bottom uses modes 2 and 3.
        for (std::int32_t k = 0; k <= 11; ++k) {
            const std::int32_t x = kCellWidth * k + kBorderLeft;
            copy(x, 0, k > 5 ? 1 : 0);
            copy(x, kBorderBottom, k > 5 ? 3 : 2);
        }
    };
    // The columns are at x 2 and 596 with y = 49k. The lower rows (k > 4) use modes 2 and 3.
    // AllAround takes rows 1 to 8 because rows 0 and 9 (y 0 and 441) are already covered.
    auto columns = [&](std::int32_t from, std::int32_t to) {
        for (std::int32_t k = from; k <= to; ++k) {
            copy(kBorderLeft, kCellHeight * k, k > 4 ? 2 : 0);
            copy(kBorderRight, kCellHeight * k, k > 4 ? 3 : 1);
        }
    };
    const std::int32_t actionsBefore = EfxGetActionCount(document);
    // The first action this call makes is mode 1's mirror when mirroring, otherwise the first
    // Position action at the old table end.
    firstMade = mirror ? modes[1] : actionsBefore;
    switch (style) {
    case BorderStyle::AtCorners:
        copy(kBorderLeft, 0, 0);
        copy(kBorderRight, 0, 1);
        copy(kBorderLeft, kBorderBottom, 2);
        copy(kBorderRight, kBorderBottom, 3);
        break;
    case BorderStyle::TopAndBottom: rows(); break;
    case BorderStyle::LeftAndRight: columns(0, 9); break;
    case BorderStyle::AllAround:
        rows();
        columns(1, 8);
        break;
    }
    if (lastPosition < 0) {
        return false;
    }
    // After the deletions, the kept Transparency actions sit at the range's start. The first of
    // them is added to every new script, and the range keeps its start.
    if (kept > 0) {
        addToGroupScripts(document, entry, entry.actionStart);
    } else {
        entry.actionStart = firstMade >= 0 ? firstMade : actionsBefore;
    }
    // The range ends at the last Position action made, and maxFrame 1 matches the one-frame
    // scripts.
    entry.actionEnd = lastPosition;
    entry.maxFrame = 1;
    return true;
}

} // namespace editor::model
