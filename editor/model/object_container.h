#pragma once

// The object container: the document's items as a tree by period, and for every item
// the index ranges of the document's tables that belong to it (ObjectEntry). Every
// change that adds, removes, reorders or retimes an item goes through here, and the
// ranges of every other entry are kept in step when the tables shift.
//
// Tree, as the shell's tree widget mirrors it:
//
//   Start                      period 0        (image 3)
//     Balloon                  front-most item (image 7)
//       Sparkle                an effect on it (image 4, no entry)
//     Ellipse                                  (image 2)
//     Background Color         always last     (image 0)
//   Animation 2                period 1
//     Background Color
//
// Positions count the items of a period from the front, 0 first; the background node
// is the last position. Every changing operation does nothing (Status::ReadOnly)
// while the document is read-only (bit 8 of the stage record's fourth value).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "history.h"
#include "object_entry.h"
#include "selection.h"
#include "stage_host.h"
#include "zinga32.h"

namespace editor::model {

// Node pictures (indexes of the tree's image list).
enum class NodeImage : int {
    BackgroundColor = 0,
    Text = 1,
    Shape = 2,
    Period = 3,
    Picture = 3,
    Effect = 4,
    Character = 7,
};

// One item node of a period.
struct ItemNode {
    EntryId id = kNoEntry;
    ObjectEntry entry;
    // UTF-8: the gallery caption, the text, "Line"/"Ellipse"/"Rectangle"/"Polygon", a
    // picture's file name, or "Background Color".
    std::string name;
    // Effect child nodes, by effect name, in tree order.
    std::vector<std::string> effects;
    // The period's last node, which is never removed.
    bool background = false;
    // The node's picture in the tree.
    NodeImage image = NodeImage::Character;
};

// One period: a consecutive frame range, start ... start + length - 1.
struct Period {
    std::int32_t start = 0;
    std::int32_t length = 1;
    // The layer a new item of the period takes (counts down from 62).
    std::int32_t nextLayer = 62;
    std::int32_t reserved = -1;
    // Front-most item first; the background node last.
    std::vector<ItemNode> nodes;
};

enum class Status {
    Done = 0,
    ReadOnly,      // the document is read-only: nothing changed
    NoSuchPeriod,  // period number outside the tree
    NoSuchNode,    // position outside the period
    NotAllowed,    // the operation does not apply to that node (the first period ...)
    NoFreeLayer,   // relayering would need a layer below 0: nothing changed
    FrameLimit,    // a timing would pass the 16-bit frame range: nothing changed
    EngineRefused, // the editing library refused a change
};

// Where an item node is: its period and its position there.
struct NodePlace {
    std::int32_t period = 0;
    std::int32_t position = 0;
};

// The container's side of a history snapshot: its tree, entries and counters.
struct ContainerState {
    std::vector<Period> periods;
    ObjectEntry sound = emptyEntry(ObjectKind::Sound);
    ObjectEntry music = emptyEntry(ObjectKind::Music);
    std::int32_t currentPeriod = 0;
    std::int32_t currentTime = 0;
    EntryId nextId = 1;
};

class ObjectContainer {
public:
    inline static constexpr std::int32_t kNewPeriodLayer = 62;
    inline static constexpr std::int32_t kBackgroundLayer = 63;
    inline static constexpr const char* kBackgroundNodeText = "Background Color";

    // `document` (not owned) stays the same for the container's life (it is cleared,
    // never replaced). `history` receives the steps the operations record.
    ObjectContainer(EngineDocument* document, History& history, Selection& selection,
                    StageHost& host);

    // ---- The tree ----------------------------------------------------------------------------
    std::int32_t periodCount() const { return static_cast<std::int32_t>(m_periods.size()); }
    const std::vector<Period>& periods() const { return m_periods; }
    const Period* period(std::int32_t period) const;
    // getTreeNode: the position-th node of the period (from 0), or null.
    const ItemNode* getTreeNode(std::int32_t position, std::int32_t period) const;
    // getNodeCount: the period's nodes, background node included (0 for no period).
    std::int32_t getNodeCount(std::int32_t period) const;
    // getIndexFromObj: the last position of the period whose objectStart ... objectEnd
    // holds `objectIndex`, or -1.
    std::int32_t getIndexFromObj(std::int32_t objectIndex, std::int32_t period) const;
    // Where the node with this id is, if it still exists.
    std::optional<NodePlace> find(EntryId id) const;
    const ItemNode* node(EntryId id) const;

    // "Start" for period 0, "Animation " + (period + 1) for later ones.
    static std::string periodNodeText(std::int32_t period);
    // The node's text: a text or paragraph cut to 8 characters and "..." when longer;
    // every other node its name.
    static std::string nodeText(const ItemNode& node);
    static NodeImage nodeImage(const ItemNode& node);

    // The document's one sound and one music item (all ranges kNoIndex when absent).
    const ObjectEntry& soundEntry() const { return m_sound; }
    const ObjectEntry& musicEntry() const { return m_music; }
    bool hasSound() const { return m_sound.hasRecords(); }
    bool hasMusic() const { return m_music.hasRecords(); }
    void setSoundEntry(const ObjectEntry& entry);
    void setMusicEntry(const ObjectEntry& entry);

    // The period shown on the stage and the frame the editor remembers as the
    // current time.
    std::int32_t currentPeriod() const { return m_currentPeriod; }
    std::int32_t currentTime() const { return m_currentTime; }
    void setCurrentTime(std::int32_t frame) { m_currentTime = frame; }
    // Makes `period` current and shows its frame (a click on a period node, the
    // previous / next period buttons). Out-of-range periods are clamped.
    void showPeriod(std::int32_t period);

    // getNextLayer / increaseNextLayer (amount may be negative).
    std::int32_t getNextLayer(std::int32_t period) const;
    void increaseNextLayer(std::int32_t period, std::int32_t amount);
    // Sets a period's length in frames (1 ... 65535) without retiming its items.
    void setPeriodLength(std::int32_t period, std::int32_t length);

    // Grows by one with every change of the tree or of an entry.
    std::uint64_t revision() const { return m_revision; }

    // ---- Building the tree -------------------------------------------------------------------
    // addPeriodToObjectContainer: appends a period node; returns its number.
    std::int32_t addPeriodToObjectContainer(std::int32_t start, std::int32_t nextLayer,
                                            std::int32_t length);
    // addBgColorToObjectContainer: appends the background node to the period.
    Status addBgColorToObjectContainer(std::int32_t period);

    // addToObjectContainer: a gallery item (character, border or background) with its
    // caption (UTF-8). A background goes into the background node (step "Add
    // Background" or, when `replaced`, "Replace Background"); any other kind becomes
    // the period's first node ("Add Character" / "Replace Border" ...). The group
    // object is labelled caption + "_CHARACTER", "_BACKGROUND" or "_BORDER". Returns
    // the node's id, or nothing (read-only, no such period, or a caption the
    // engine's character set cannot hold).
    std::optional<EntryId> addToObjectContainer(const std::string& caption,
                                                const ObjectEntry& entry, std::int32_t period,
                                                bool replaced = false);
    // addTextToObjectContainer: step "Add Text"; the node shows the text.
    std::optional<EntryId> addTextToObjectContainer(const std::string& text,
                                                    const ObjectEntry& entry, std::int32_t period);
    // addPictureToObjectContainer: an imported picture named by its file name; no step.
    std::optional<EntryId> addPictureToObjectContainer(const std::string& name,
                                                       const ObjectEntry& entry,
                                                       std::int32_t period);
    // addShapeToObjectContainer: shape 0 line, 1 ellipse, 2 rectangle, 3 polygon; node
    // "Line" ... "Polygon", step "Add " + that, label + "_SHAPE" (ellipse, rectangle)
    // or "_POLYGONOBJECT" (line, polygon).
    std::optional<EntryId> addShapeToObjectContainer(const ObjectEntry& entry, std::int32_t shape,
                                                     std::int32_t period);
    // addEffectToObjectContainer: an effect node under the item at `position`, step
    // "Add Effect" ("Replace Effect" when `replaced`); the item's entry becomes
    // `entry`.
    Status addEffectToObjectContainer(const std::string& effect, std::int32_t position,
                                      std::int32_t period, const ObjectEntry& entry,
                                      bool replaced = false);

    // ---- Changes -----------------------------------------------------------------------------
    // removeObject: the node at `position` of `period` (an item, or the background's
    // picture), with its records; later entries shift, the items in front are
    // relayered, the duration adjusted. The background node stays (its entry emptied).
    Status removeObject(std::int32_t position, std::int32_t period);
    // checkValidLayer: false when the period's layer counter is 9 or less (no room
    // for another layered item: "Too Many Objects!").
    bool hasFreeLayer(std::int32_t period) const { return getNextLayer(period) > 9; }
    // Moves the records of the item at `position` to the ends of the document's
    // tables (copied out, deleted with the index shift, merged back), so that actions
    // and scripts added after it stay inside its ranges. Gives the item's new entry,
    // or nothing (nothing changed) when there is no such item or the engine refuses.
    std::optional<ObjectEntry> relocateItem(std::int32_t position, std::int32_t period);
    // Sets the entry of the item at `position` (after its records were changed).
    Status setItemEntry(std::int32_t position, std::int32_t period, const ObjectEntry& entry);
    // Removes the document's sound (or music) item with its records (step "Remove
    // Sound" / "Remove Music"); NoSuchNode when there is none.
    Status removeTrack(bool music);
    // Removes effect node `effect` of the item at `position` (its actions labelled
    // with the effect's name).
    Status removeEffect(std::int32_t position, std::int32_t effect, std::int32_t period);
    // Removing a period node: the first period is refused (NotAllowed); a later period
    // is removed only while it holds nothing but its background node (NotAllowed
    // otherwise), and the periods after it move up.
    Status removePeriod(std::int32_t period);

    // swapLayer: moves the item at `from` before the item at `to` (after it when
    // moving down) and relayers the moved range. Step "Layer Change" unless several
    // items are selected.
    Status swapLayer(std::int32_t from, std::int32_t to, std::int32_t period);

    // adjustDuration: recomputes the period's start (the previous period's end) and
    // length (getMaxFrame - start, at least 1) and stretches each item's last-ending
    // script to the period's end (an item of one script keeps its start); a period
    // whose start moves takes its items' scripts along. Then the same for every later
    // period in order; the music is timed over the whole animation. FrameLimit when a
    // period would start past the 16-bit frame range (timings are clamped).
    Status adjustDuration(std::int32_t period);

    // newPeriodImgClick: a new period after the last one, made current (the time moves
    // to its start), with its background node and next free layer 62; returns its
    // number (nothing for a read-only document).
    std::optional<std::int32_t> newPeriodImgClick();

    // getMaxFrame of the document window: the largest start of an item's first script
    // plus its maxFrame over the period's items (not the background) and the sound;
    // at least 1.
    std::int32_t getMaxFrame(std::int32_t period) const;

    // Copies the item at `position` into a fresh document (for undo and copy); the
    // copy's maxFrame is the fresh document's end frame. Null when there is no such
    // item or the engine refuses.
    DocumentHandle copyItem(std::int32_t position, std::int32_t period) const;

    // Records a step on the current history for the item at `position` of `period`,
    // copying it into the backup where the kind asks for a copy (Recording a step).
    void recordStep(UndoKind kind, const std::string& caption, std::int32_t position,
                    std::int32_t period);

    // clearObjectMemory: frees every entry and empties the tree (the document is not
    // touched); the sound and music entries are emptied, the current period is 0.
    void clearObjectMemory();

    // Rebuilds period 0 from merged entries given back-most first (as the layer order
    // on load gives them): each becomes the period's first node, named after its
    // label; sound and music entries become the sound and music items, a background
    // picture goes into the background node.
    void rebuildPeriod(const std::vector<ObjectEntry>& backToFront, std::int32_t period);

    // EfxPos: one line per item of the period ("objectStart: n, objectEnd: n, ...,
    // highestLayer: n"), then the music and the sound entries.
    std::vector<std::string> diagnosticListing(std::int32_t period) const;

    // True while the document is read-only.
    bool isReadOnly() const;

    // ---- History -----------------------------------------------------------------------------
    // The tree, entries and counters, for a history snapshot; restoreState puts them
    // back (the engine document is the caller's to restore).
    ContainerState state() const;
    void restoreState(const ContainerState& state);
    // Called once at the end of every outermost changing operation (after the last
    // record was written): the editor document takes its history snapshot there.
    void setSettleHandler(std::function<void()> handler) { m_settle = std::move(handler); }

    // Runs the settle handler when the outermost of nested operations ends.
    class SettleScope {
    public:
        explicit SettleScope(ObjectContainer& container) : m_container(container) {
            ++m_container.m_depth;
        }
        ~SettleScope() {
            if (--m_container.m_depth == 0 && m_container.m_settle) {
                m_container.m_settle();
            }
        }
        SettleScope(const SettleScope&) = delete;
        SettleScope& operator=(const SettleScope&) = delete;

    private:
        ObjectContainer& m_container;
    };

private:
    ItemNode* mutableNode(std::int32_t position, std::int32_t period);
    std::optional<EntryId> insertItem(std::int32_t period, ItemNode node);
    void shiftEntries(const ObjectEntry& removed);
    void relayerFront(std::int32_t period, std::int32_t fromPosition);
    void touch() { ++m_revision; }

    EngineDocument* m_document;
    History& m_history;
    Selection& m_selection;
    StageHost& m_host;
    std::vector<Period> m_periods;
    ObjectEntry m_sound = emptyEntry(ObjectKind::Sound);
    ObjectEntry m_music = emptyEntry(ObjectKind::Music);
    std::int32_t m_currentPeriod = 0;
    std::int32_t m_currentTime = 0;
    EntryId m_nextId = 1;
    std::uint64_t m_revision = 0;
    std::function<void()> m_settle;
    int m_depth = 0;
};

} // namespace editor::model
