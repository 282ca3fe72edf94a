/*
 * Keeps the editor's tree of animation periods, each holding item nodes ordered front-most first
 * with a background node kept last, plus separate sound and music entries, and keeps that tree in
 * step with the engine document whose record ranges the nodes point at. Most edits first check the
 * document's read-only flag, record an undo step (with a backup copy when the kind calls for one)
 * and only then change the engine records and the tree together. Deleting records moves every
 * later object, action and script range down through shiftEntries, and removals relayer the items
 * in front so engine layers keep following tree order. adjustDuration chains each period's start
 * to the end of the one before and stretches item, sound and music scripts to fit. state() and
 * restoreState() capture and bring back the whole tree in one value.
 */
#include "object_container.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "cp1252.h"
#include "item_records.h"
#include "ziedit32.h"

namespace editor::model {

namespace {

// Upper bound for frame numbers: period lengths are clamped to 1..kMaxFrame, and shifted script
// starts to 0..kMaxFrame.
constexpr std::int32_t kMaxFrame = 65535;

// Indexed by the shape argument of addShapeToObjectContainer, 0 to 3. Indices 1 and 2 are treated
// as closed shapes, while 0 and 3 become polygon objects.
constexpr std::array<const char*, 4> kShapeNames{"Line", "Ellipse", "Rectangle", "Polygon"};

// The word that follows "Add ", "Replace " or "Remove " in a step's caption.
const char* kindCaption(ObjectKind kind) {
    // Any kind not listed, including sound and music, falls through to "Character".
    switch (kind) {
    case ObjectKind::Background: return "Background";
    case ObjectKind::Border: return "Border";
    case ObjectKind::TextObject: return "Text";
    case ObjectKind::ParaObject: return "Paragraph";
    case ObjectKind::Shape: return "Shape";
    case ObjectKind::PolygonObject: return "Polygon";
    default: return "Character";
    }
}

// Chooses the tree icon for nodes built by rebuildPeriod. Text and paragraph items share one icon,
// as do both shape kinds, and any other kind shows as a character.
NodeImage imageForKind(ObjectKind kind) {
    switch (kind) {
    case ObjectKind::TextObject:
    case ObjectKind::ParaObject: return NodeImage::Text;
    case ObjectKind::Shape:
    case ObjectKind::PolygonObject: return NodeImage::Shape;
    case ObjectKind::Background: return NodeImage::BackgroundColor;
    default: return NodeImage::Character;
    }
}

// The number of UTF-8 characters' bytes that make the first `count` characters.
std::size_t utf8Prefix(std::string_view text, std::size_t count) {
    // Each outer pass steps over one lead byte and then every continuation byte (10xxxxxx) after
    // it. For "héllo" with count 2: 'h' gives at=1, then 'é' (two bytes) gives at=3, so the result
    // is 3. A count of 0 returns 0, and a count past the end returns text.size().
    std::size_t at = 0;
    while (at < text.size() && count > 0) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
            ++at;
        }
        --count;
    }
    return at;
}

// Reads only the first script of the entry and drops the duration. If the engine call leaves the
// outputs unset, the start stays 0.
std::int32_t firstScriptStart(EngineDocument* document, const ObjectEntry& entry) {
    std::int32_t start = 0, duration = 0;
    EfxGetScriptTiming(document, entry.scriptStart, &start, &duration);
    return start;
}

// Moves one inclusive range down by `count` when it lies after the removed range.
void shiftRange(std::int32_t& start, std::int32_t& end, std::int32_t removedStart,
                std::int32_t removedEnd, std::int32_t count) {
    // A range moves only if it is non-empty and starts wholly after a non-empty removed range.
    // Example: with removed 5..7 and count 3, a range 10..12 becomes 7..9, while ranges
    // overlapping or before 5..7 stay put. The removed entry itself never moves, because its start
    // is not past its own end.
    if (count > 0 && end >= start && start > removedEnd && removedEnd >= removedStart) {
        start -= count;
        end -= count;
    }
}

void shiftEntry(ObjectEntry& entry, const ObjectEntry& removed) {
    // Entries without records, such as an empty background placeholder or a missing sound, hold no
    // ranges to move.
    if (!entry.hasRecords()) {
        return;
    }
    shiftRange(entry.objectStart, entry.objectEnd, removed.objectStart, removed.objectEnd,
               removed.objectCount());
    shiftRange(entry.actionStart, entry.actionEnd, removed.actionStart, removed.actionEnd,
               removed.actionCount());
    shiftRange(entry.scriptStart, entry.scriptEnd, removed.scriptStart, removed.scriptEnd,
               removed.scriptCount());
    // An empty action range (end < start) still moves with its item's position.
    if (entry.actionEnd < entry.actionStart && entry.actionStart > removed.actionEnd &&
        removed.actionCount() > 0) {
        entry.actionStart -= removed.actionCount();
        entry.actionEnd -= removed.actionCount();
    }
}

} // namespace

ObjectContainer::ObjectContainer(EngineDocument* document, History& history, Selection& selection,
                                 StageHost& host)
    : m_document(document), m_history(history), m_selection(selection), m_host(host) {}

// The fourth value of the stage query carries a flag word, and bit 256 marks the document
// read-only. If the query fails, the document counts as writable.
bool ObjectContainer::isReadOnly() const {
    std::int32_t fourth = 0;
    if (!EfxGetStage(m_document, nullptr, nullptr, nullptr, &fourth, nullptr, nullptr)) {
        return false;
    }
    return (fourth & 256) != 0;
}

// Bounds-checked lookup used by every period-taking method; an index outside 0..periodCount()-1
// gives nullptr.
const Period* ObjectContainer::period(std::int32_t period) const {
    if (period < 0 || period >= periodCount()) {
        return nullptr;
    }
    return &m_periods[static_cast<std::size_t>(period)];
}

// Position 0 is the front-most node, because insertItem puts new items at the start. The
// background node stays at the last position.
const ItemNode* ObjectContainer::getTreeNode(std::int32_t position, std::int32_t period) const {
    const Period* p = this->period(period);
    if (!p || position < 0 || position >= static_cast<std::int32_t>(p->nodes.size())) {
        return nullptr;
    }
    return &p->nodes[static_cast<std::size_t>(position)];
}

// Same null rules as getTreeNode, for callers that must change the node.
ItemNode* ObjectContainer::mutableNode(std::int32_t position, std::int32_t period) {
    return const_cast<ItemNode*>(getTreeNode(position, period));
}

std::int32_t ObjectContainer::getNodeCount(std::int32_t period) const {
    const Period* p = this->period(period);
    return p ? static_cast<std::int32_t>(p->nodes.size()) : 0;
}

// The loop does not stop at a match, so when several nodes' object ranges contain the index, the
// last such node wins. The result is -1 for an unknown period or when no range matches.
std::int32_t ObjectContainer::getIndexFromObj(std::int32_t objectIndex, std::int32_t period) const {
    const Period* p = this->period(period);
    if (!p) {
        return -1;
    }
    std::int32_t found = -1;
    for (std::size_t i = 0; i < p->nodes.size(); ++i) {
        const ObjectEntry& entry = p->nodes[i].entry;
        if (entry.hasRecords() && objectIndex >= entry.objectStart &&
            objectIndex <= entry.objectEnd) {
            found = static_cast<std::int32_t>(i);
        }
    }
    return found;
}

// Searches every period in order and returns the first node with the id. Ids come from m_nextId,
// which only counts up, so a place found here lets callers find a node again after the tables have
// changed.
std::optional<NodePlace> ObjectContainer::find(EntryId id) const {
    for (std::size_t p = 0; p < m_periods.size(); ++p) {
        const auto& nodes = m_periods[p].nodes;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].id == id) {
                return NodePlace{static_cast<std::int32_t>(p), static_cast<std::int32_t>(i)};
            }
        }
    }
    return std::nullopt;
}

const ItemNode* ObjectContainer::node(EntryId id) const {
    const auto place = find(id);
    return place ? getTreeNode(place->position, place->period) : nullptr;
}

// Period 0 is "Start" and later periods are numbered from 1: period 1 shows as "Animation 2".
std::string ObjectContainer::periodNodeText(std::int32_t period) {
    return period == 0 ? "Start" : "Animation " + std::to_string(period + 1);
}

// Text and paragraph items show at most 8 characters plus "..."; "Hello world" becomes "Hello
// wo...", while an 8-character name stays whole. Characters are counted in UTF-8, so a multi-byte
// character is never cut.
std::string ObjectContainer::nodeText(const ItemNode& node) {
    const ObjectKind kind = node.entry.efxType;
    if (!node.background && (kind == ObjectKind::TextObject || kind == ObjectKind::ParaObject)) {
        const std::size_t eight = utf8Prefix(node.name, 8);
        if (eight < node.name.size()) {
            return node.name.substr(0, eight) + "...";
        }
    }
    return node.name;
}

// The background flag overrides whatever image the node stores.
NodeImage ObjectContainer::nodeImage(const ItemNode& node) {
    return node.background ? NodeImage::BackgroundColor : node.image;
}

// The stored copy is forced to the Sound kind whatever kind the caller passed in. The host then
// receives both flags, so its sound and music controls refresh together.
void ObjectContainer::setSoundEntry(const ObjectEntry& entry) {
    const SettleScope settle(*this);
    m_sound = entry;
    m_sound.efxType = ObjectKind::Sound;
    m_host.soundMusicChanged(hasSound(), hasMusic());
    touch();
}

void ObjectContainer::setMusicEntry(const ObjectEntry& entry) {
    const SettleScope settle(*this);
    m_music = entry;
    m_music.efxType = ObjectKind::Music;
    m_host.soundMusicChanged(hasSound(), hasMusic());
    touch();
}

// With no periods, the method returns at once; std::clamp would otherwise get an upper bound of -1
// below its lower bound 0. An out-of-range period is pulled in, so 5 with three periods shows
// period 2, and time jumps to that period's start.
void ObjectContainer::showPeriod(std::int32_t period) {
    if (m_periods.empty()) {
        return;
    }
    m_currentPeriod = std::clamp(period, 0, periodCount() - 1);
    m_currentTime = m_periods[static_cast<std::size_t>(m_currentPeriod)].start;
    m_host.showFrame(m_currentTime);
    touch();
}

// Gives kNewPeriodLayer for an unknown period, the same value newPeriodImgClick seeds new periods
// with.
std::int32_t ObjectContainer::getNextLayer(std::int32_t period) const {
    const Period* p = this->period(period);
    return p ? p->nextLayer : kNewPeriodLayer;
}

// Lengths are kept within 1..kMaxFrame, so 0 becomes 1 and 70000 becomes 65535. An unknown period
// is ignored without reporting.
void ObjectContainer::setPeriodLength(std::int32_t period, std::int32_t length) {
    const SettleScope settle(*this);
    if (period >= 0 && period < periodCount()) {
        m_periods[static_cast<std::size_t>(period)].length = std::clamp(length, 1, kMaxFrame);
        touch();
    }
}

// An unknown period is ignored. The amount is added as given.
void ObjectContainer::increaseNextLayer(std::int32_t period, std::int32_t amount) {
    const SettleScope settle(*this);
    if (period >= 0 && period < periodCount()) {
        m_periods[static_cast<std::size_t>(period)].nextLayer += amount;
        touch();
    }
}

// Appends without checking the values and without a background node; newPeriodImgClick adds the
// background right after this call. Returns the new period's index.
std::int32_t ObjectContainer::addPeriodToObjectContainer(std::int32_t start, std::int32_t nextLayer,
                                                         std::int32_t length) {
    const SettleScope settle(*this);
    Period period;
    period.start = start;
    period.nextLayer = nextLayer;
    period.length = length;
    m_periods.push_back(std::move(period));
    touch();
    return periodCount() - 1;
}

// Appends the background placeholder with an empty entry. Items are inserted in front of it, so it
// stays last, and a later Background add in addToObjectContainer fills it in.
Status ObjectContainer::addBgColorToObjectContainer(std::int32_t period) {
    const SettleScope settle(*this);
    if (period < 0 || period >= periodCount()) {
        return Status::NoSuchPeriod;
    }
    ItemNode node;
    node.id = m_nextId++;
    node.entry = emptyEntry(ObjectKind::Background);
    node.name = kBackgroundNodeText;
    node.background = true;
    node.image = NodeImage::BackgroundColor;
    m_periods[static_cast<std::size_t>(period)].nodes.push_back(std::move(node));
    touch();
    return Status::Done;
}

// Expects a valid period; the public add methods check it first. The node goes to position 0,
// making it the front-most, and its fresh id is returned, so the optional is never empty here.
std::optional<EntryId> ObjectContainer::insertItem(std::int32_t period, ItemNode node) {
    node.id = m_nextId++;
    const EntryId id = node.id;
    auto& nodes = m_periods[static_cast<std::size_t>(period)].nodes;
    nodes.insert(nodes.begin(), std::move(node));
    touch();
    return id;
}

// Fails when the document is read-only, the period is unknown, the entry has no records, or the
// engine label (caption, "_" and the kind's type word) cannot be encoded in CP1252. A Background
// entry fills the period's last node, which must be the background placeholder. Any other kind
// becomes a new front-most node. The undo step is recorded before the tree changes, and the label
// goes on the engine object at objectEnd.
std::optional<EntryId> ObjectContainer::addToObjectContainer(const std::string& caption,
                                                             const ObjectEntry& entry,
                                                             std::int32_t period, bool replaced) {
    const SettleScope settle(*this);
    if (isReadOnly() || !this->period(period) || !entry.hasRecords()) {
        return std::nullopt;
    }
    const Cp1252Encoding label =
        utf8ToCp1252(caption + "_" + std::string(kindTypeWord(entry.efxType)));
    if (!label.ok()) {
        return std::nullopt;
    }
    std::optional<EntryId> id;
    const std::string word = kindCaption(entry.efxType);
    if (entry.efxType == ObjectKind::Background) {
        // With no trailing background node there is nowhere for the background to go, so nothing
        // is added and no step is recorded.
        auto& nodes = m_periods[static_cast<std::size_t>(period)].nodes;
        if (nodes.empty() || !nodes.back().background) {
            return std::nullopt;
        }
        recordStep(replaced ? UndoKind::ReplaceBackground : UndoKind::AddBackground,
                   replaced ? "Replace Background" : "Add Background",
                   static_cast<std::int32_t>(nodes.size()) - 1, period);
        nodes.back().entry = entry;
        id = nodes.back().id;
        touch();
    } else {
        recordStep(replaced ? UndoKind::ReplaceItem : UndoKind::AddItem,
                   (replaced ? "Replace " : "Add ") + word, 0, period);
        ItemNode node;
        node.entry = entry;
        node.name = caption;
        node.image = NodeImage::Character;
        id = insertItem(period, std::move(node));
    }
    // Set for both paths, after the tree is updated.
    EfxSetObjectLabel(m_document, entry.objectEnd, label.text->c_str(), 0);
    return id;
}

// Same checks as addToObjectContainer except the label encoding. The text becomes the node's name
// and no engine label is written.
std::optional<EntryId> ObjectContainer::addTextToObjectContainer(const std::string& text,
                                                                 const ObjectEntry& entry,
                                                                 std::int32_t period) {
    const SettleScope settle(*this);
    if (isReadOnly() || !this->period(period) || !entry.hasRecords()) {
        return std::nullopt;
    }
    recordStep(UndoKind::AddItem, "Add Text", 0, period);
    ItemNode node;
    node.entry = entry;
    node.name = text;
    node.image = NodeImage::Text;
    return insertItem(period, std::move(node));
}

// Inserts a front-most picture node named by the caller, after the usual read-only, period and
// records checks.
std::optional<EntryId> ObjectContainer::addPictureToObjectContainer(const std::string& name,
                                                                    const ObjectEntry& entry,
                                                                    std::int32_t period) {
    const SettleScope settle(*this);
    if (isReadOnly() || !this->period(period) || !entry.hasRecords()) {
        return std::nullopt;
    }
    ItemNode node;
    node.entry = entry;
    node.name = name;
    node.image = NodeImage::Picture;
    return insertItem(period, std::move(node));
}

// Shape 2, for example, gives the name "Rectangle", the Shape kind and the engine label
// "Rectangle_SHAPE". Shape 3 gives "Polygon", the PolygonObject kind and "Polygon_POLYGONOBJECT".
// Values outside 0..3 are refused before kShapeNames is indexed.
std::optional<EntryId> ObjectContainer::addShapeToObjectContainer(const ObjectEntry& entry,
                                                                  std::int32_t shape,
                                                                  std::int32_t period) {
    const SettleScope settle(*this);
    if (isReadOnly() || !this->period(period) || !entry.hasRecords() || shape < 0 || shape > 3) {
        return std::nullopt;
    }
    const std::string name = kShapeNames[static_cast<std::size_t>(shape)];
    const bool closed = shape == 1 || shape == 2;
    recordStep(UndoKind::AddItem, "Add " + name, 0, period);
    ItemNode node;
    node.entry = entry;
    node.entry.efxType = closed ? ObjectKind::Shape : ObjectKind::PolygonObject;
    node.name = name;
    node.image = NodeImage::Shape;
    const std::string label = name + (closed ? "_SHAPE" : "_POLYGONOBJECT");
    EfxSetObjectLabel(m_document, entry.objectEnd, label.c_str(), 0);
    return insertItem(period, std::move(node));
}

// The status tells an unknown period apart from an unknown position in a known period. The effect
// name is appended to the node's list, and the node takes the caller's record ranges while keeping
// its own kind.
Status ObjectContainer::addEffectToObjectContainer(const std::string& effect, std::int32_t position,
                                                   std::int32_t period, const ObjectEntry& entry,
                                                   bool replaced) {
    const SettleScope settle(*this);
    if (isReadOnly()) {
        return Status::ReadOnly;
    }
    ItemNode* item = mutableNode(position, period);
    if (!item) {
        return this->period(period) ? Status::NoSuchNode : Status::NoSuchPeriod;
    }
    recordStep(replaced ? UndoKind::ReplaceEffect : UndoKind::AddEffect,
               replaced ? "Replace Effect" : "Add Effect", position, period);
    // Looked up again after recordStep instead of reusing the pointer from the check above.
    item = mutableNode(position, period);
    item->effects.push_back(effect);
    const ObjectKind kind = item->entry.efxType;
    item->entry = entry;
    item->entry.efxType = kind;
    touch();
    return Status::Done;
}

// The target names the period and position, plus the id of the node at that position, or kNoEntry
// when none is there. Music and sound removals back up the track entry. Other kinds get a backup
// only when copiesItem says so, otherwise an empty handle is passed. Callers run this before
// changing anything, so the backup holds the state before the change.
void ObjectContainer::recordStep(UndoKind kind, const std::string& caption, std::int32_t position,
                                 std::int32_t period) {
    const SettleScope settle(*this);
    UndoTarget target{period, position, kNoEntry};
    if (const ItemNode* n = getTreeNode(position, period)) {
        target.entry = n->id;
    }
    DocumentHandle backup;
    if (kind == UndoKind::RemoveMusic) {
        backup = copyItemToFreshDocument(m_document, m_music);
    } else if (kind == UndoKind::RemoveSound) {
        backup = copyItemToFreshDocument(m_document, m_sound);
    } else if (copiesItem(kind)) {
        backup = copyItem(position, period);
    }
    m_history.record(kind, caption, target, std::move(backup), m_selection.several());
}

// Gives nullptr for a missing node or an entry without records, such as the empty background.
DocumentHandle ObjectContainer::copyItem(std::int32_t position, std::int32_t period) const {
    const ItemNode* n = getTreeNode(position, period);
    if (!n || !n->entry.hasRecords()) {
        return nullptr;
    }
    return copyItemToFreshDocument(m_document, n->entry);
}

// Must get the removed entry's old ranges, and must run after its records are deleted, so every
// item in every period and the sound and music tracks move down over the gap.
void ObjectContainer::shiftEntries(const ObjectEntry& removed) {
    for (Period& period : m_periods) {
        for (ItemNode& node : period.nodes) {
            shiftEntry(node.entry, removed);
        }
    }
    shiftEntry(m_sound, removed);
    shiftEntry(m_music, removed);
}

// Relayers the items in front of `position` (from the nearest to the front-most),
// below the item at `position` itself (the background counts as layer 63).
void ObjectContainer::relayerFront(std::int32_t period, std::int32_t position) {
    const auto& nodes = m_periods[static_cast<std::size_t>(period)].nodes;
    // Starts from the nearest item at or behind the position that has a layer. Reaching the
    // background, or running off the end, keeps kBackgroundLayer.
    std::int32_t behind = kBackgroundLayer;
    for (std::size_t i = static_cast<std::size_t>(position); i < nodes.size(); ++i) {
        if (nodes[i].background) {
            break;
        }
        if (const auto lowest = lowestLayer(m_document, nodes[i].entry)) {
            behind = *lowest;
            break;
        }
    }
    // Items in front are laid one below another; relayerItem returns the layer for the next one.
    // Example: if the item behind sits at layer 40, the nearest front item starts at 39.
    std::int32_t layer = behind - 1;
    for (std::int32_t p = position - 1; p >= 0; --p) {
        if (const auto next =
                relayerItem(m_document, nodes[static_cast<std::size_t>(p)].entry, layer)) {
            layer = *next;
        }
    }
}

// Moves the item's records to new ranges: copy them out, delete them from the document, then merge
// the copy back. The node keeps its id, kind and maxFrame. The trial merge into an empty document
// proves the copy merges as exactly one entry before anything is deleted. After that point a
// failure leaves the node with an empty entry.
std::optional<ObjectEntry> ObjectContainer::relocateItem(std::int32_t position,
                                                         std::int32_t period) {
    const SettleScope settle(*this);
    const ItemNode* n = getTreeNode(position, period);
    if (isReadOnly() || !n || !n->entry.hasRecords() || !entryInTables(m_document, n->entry)) {
        return std::nullopt;
    }
    DocumentHandle copy = copyItemToFreshDocument(m_document, n->entry);
    if (!copy) {
        return std::nullopt;
    }
    {
        // The copy must merge before the item's records are touched.
        DocumentHandle trial = createDocument();
        const MergeResult merged = trial ? mergeItems(trial.get(), copy.get()) : MergeResult{};
        if (!trial || !merged.ok() || merged.entries.size() != 1) {
            return std::nullopt;
        }
    }
    // Copied out of the node before the tables change, because shiftEntries and the merge need the
    // old ranges.
    const ObjectEntry removed = n->entry;
    const EntryId id = n->id;
    deleteItemRecords(m_document, removed);
    shiftEntries(removed);
    const MergeResult merged = mergeItems(m_document, copy.get());
    // Found again by id once the tables have changed.
    const std::optional<NodePlace> place = find(id);
    ItemNode* node = mutableNode(place->position, place->period);
    if (!merged.ok() || merged.entries.size() != 1) {
        // Only want of memory gets here: the item is gone from the tables.
        node->entry = emptyEntry(removed.efxType);
        touch();
        return std::nullopt;
    }
    ObjectEntry entry = merged.entries.front();
    // The merge result does not keep these two fields, so they are carried over from the old
    // entry.
    entry.efxType = removed.efxType;
    entry.maxFrame = removed.maxFrame;
    node->entry = entry;
    touch();
    return entry;
}

// Replaces the whole entry, kind included, without an undo step. A bad period or position both
// give NoSuchNode.
Status ObjectContainer::setItemEntry(std::int32_t position, std::int32_t period,
                                     const ObjectEntry& entry) {
    const SettleScope settle(*this);
    ItemNode* n = mutableNode(position, period);
    if (!n) {
        return Status::NoSuchNode;
    }
    n->entry = entry;
    touch();
    return Status::Done;
}

// The track must have records that the engine tables still hold. The undo backup is copied before
// the records are deleted, and the emptied track is set before shiftEntries, so only other entries
// move.
Status ObjectContainer::removeTrack(bool music) {
    const SettleScope settle(*this);
    if (isReadOnly()) {
        return Status::ReadOnly;
    }
    // Copied out by value, because the member is emptied before shiftEntries needs the old ranges.
    const ObjectEntry removed = music ? m_music : m_sound;
    if (!removed.hasRecords()) {
        return Status::NoSuchNode;
    }
    if (!entryInTables(m_document, removed)) {
        return Status::EngineRefused;
    }
    recordStep(music ? UndoKind::RemoveMusic : UndoKind::RemoveSound,
               music ? "Remove Music" : "Remove Sound", 0, m_currentPeriod);
    deleteItemRecords(m_document, removed);
    (music ? m_music : m_sound) = emptyEntry(music ? ObjectKind::Music : ObjectKind::Sound);
    shiftEntries(removed);
    touch();
    m_host.soundMusicChanged(hasSound(), hasMusic());
    m_host.restartPaused();
    m_host.endFrameChanged(documentEndFrame(m_document));
    return Status::Done;
}

// An item node is erased and dropped from the selection, while the background node stays as an
// empty placeholder so it remains last. The layer count is taken before deletion, when the item's
// layer actions still exist, and the same number is added back to the period's nextLayer.
Status ObjectContainer::removeObject(std::int32_t position, std::int32_t period) {
    const SettleScope settle(*this);
    if (isReadOnly()) {
        return Status::ReadOnly;
    }
    const ItemNode* n = getTreeNode(position, period);
    if (!n) {
        return this->period(period) ? Status::NoSuchNode : Status::NoSuchPeriod;
    }
    if (!n->entry.hasRecords()) {
        return Status::NotAllowed; // the empty background: nothing to delete
    }
    if (!entryInTables(m_document, n->entry)) {
        return Status::EngineRefused;
    }
    const bool background = n->background;
    const ObjectEntry removed = n->entry;
    if (background) {
        recordStep(UndoKind::RemoveBackground, "Remove Background", position, period);
    } else {
        recordStep(UndoKind::RemoveItem, std::string("Remove ") + kindCaption(removed.efxType),
                   position, period);
    }
    const auto layersRemoved =
        static_cast<std::int32_t>(itemLayerActions(m_document, removed).size());
    deleteItemRecords(m_document, removed);
    auto& nodes = m_periods[static_cast<std::size_t>(period)].nodes;
    const EntryId id = nodes[static_cast<std::size_t>(position)].id;
    if (background) {
        nodes[static_cast<std::size_t>(position)].entry = emptyEntry(ObjectKind::Background);
    } else {
        nodes.erase(nodes.begin() + position);
        m_selection.remove(id);
    }
    shiftEntries(removed);
    // Position now holds the item that was behind the removed one, so relayerFront relayers
    // everything in front of that gap.
    if (!background) {
        relayerFront(period, position);
        m_periods[static_cast<std::size_t>(period)].nextLayer += layersRemoved;
    }
    touch();
    // A count of 1 means only the background is left, and then the period's durations are not
    // recomputed.
    if (getNodeCount(period) > 1) {
        adjustDuration(period);
    }
    m_host.restartPaused();
    m_host.endFrameChanged(documentEndFrame(m_document));
    m_host.showFrame(m_currentTime);
    return Status::Done;
}

// Deletes every action of the item whose label names the chosen effect, then drops that name from
// the node's effect list.
Status ObjectContainer::removeEffect(std::int32_t position, std::int32_t effect,
                                     std::int32_t period) {
    const SettleScope settle(*this);
    if (isReadOnly()) {
        return Status::ReadOnly;
    }
    const ItemNode* n = getTreeNode(position, period);
    if (!n) {
        return this->period(period) ? Status::NoSuchNode : Status::NoSuchPeriod;
    }
    if (effect < 0 || effect >= static_cast<std::int32_t>(n->effects.size())) {
        return Status::NoSuchNode;
    }
    recordStep(UndoKind::RemoveEffect, "Remove Effect", position, period);
    ItemNode* item = mutableNode(position, period);
    const std::string name = item->effects[static_cast<std::size_t>(effect)];
    ObjectEntry removed; // the deleted actions, as a range for the shift below
    std::int32_t deleted = 0;
    // Runs from the last action to the first, so deleting one action does not move the indices
    // still to be visited.
    for (std::int32_t a = item->entry.actionEnd; a >= item->entry.actionStart; --a) {
        char label[EFX_LABEL_SIZE] = {};
        EfxGetActionLabel(m_document, a, label, nullptr);
        if (labelName(cp1252ToUtf8(label)) == name && EfxDeleteAction(m_document, a)) {
            ++deleted;
        }
    }
    item->entry.actionEnd -= deleted;
    // Reset to a fixed value after the effect goes; adjustDuration reads maxFrame when it measures
    // the period.
    item->entry.maxFrame = 40;
    item->effects.erase(item->effects.begin() + effect);
    if (deleted > 0) {
        // Later items' actions moved down by the number deleted.
        removed.objectStart = item->entry.objectStart;
        removed.objectEnd = item->entry.objectStart - 1;
        removed.actionStart = item->entry.actionEnd + 1;
        removed.actionEnd = item->entry.actionEnd + deleted;
        removed.scriptStart = item->entry.scriptStart;
        removed.scriptEnd = item->entry.scriptStart - 1;
        const EntryId self = item->id;
        for (Period& p : m_periods) {
            for (ItemNode& other : p.nodes) {
                if (other.id != self) {
                    shiftEntry(other.entry, removed);
                }
            }
        }
        shiftEntry(m_sound, removed);
        shiftEntry(m_music, removed);
    }
    touch();
    m_host.endFrameChanged(documentEndFrame(m_document));
    m_host.showFrame(m_currentTime);
    return Status::Done;
}

// Only a period with nothing but its background can go, and never period 0. If the current period
// was the last one, it moves down one.
Status ObjectContainer::removePeriod(std::int32_t period) {
    const SettleScope settle(*this);
    if (isReadOnly()) {
        return Status::ReadOnly;
    }
    if (!this->period(period)) {
        return Status::NoSuchPeriod;
    }
    // The first period holds the animation's start; a period with items would take
    // them (and their records) along, which one undo step cannot give back.
    if (period == 0 || getNodeCount(period) > 1) {
        return Status::NotAllowed;
    }
    m_periods.erase(m_periods.begin() + period);
    if (m_currentPeriod >= periodCount()) {
        m_currentPeriod = periodCount() - 1;
    }
    touch();
    // The period that now holds the removed index gets a new start chained from the one before;
    // the same happens to every period after it.
    if (period < periodCount()) {
        adjustDuration(period);
    }
    showPeriod(m_currentPeriod);
    return Status::Done;
}

// Positions count items only, so the background at index items can neither move nor be a target.
// With one item selected, the step is recorded as a layer change from one position to the other.
Status ObjectContainer::swapLayer(std::int32_t from, std::int32_t to, std::int32_t period) {
    const SettleScope settle(*this);
    if (isReadOnly()) {
        return Status::ReadOnly;
    }
    if (!this->period(period)) {
        return Status::NoSuchPeriod;
    }
    const std::int32_t items = getNodeCount(period) - 1; // the background stays last
    if (from < 0 || from >= items || to < 0 || to >= items) {
        return Status::NoSuchNode;
    }
    if (from == to) {
        return Status::Done;
    }
    if (!m_selection.several()) {
        UndoTarget target{period, from, getTreeNode(from, period)->id};
        m_history.recordLayerChange("Layer Change", target, from, to);
    }
    auto& nodes = m_periods[static_cast<std::size_t>(period)].nodes;
    ItemNode moved = std::move(nodes[static_cast<std::size_t>(from)]);
    nodes.erase(nodes.begin() + from);
    // Erasing and inserting shifts every node between from and to by one place. Example: from 0 to
    // 2 puts the old nodes 1 and 2 at 0 and 1.
    nodes.insert(nodes.begin() + to, std::move(moved));
    // Relayer the moved range from its back to its front, below what is behind it.
    const std::int32_t back = std::max(from, to);
    const std::int32_t front = std::min(from, to);
    std::int32_t layer = kBackgroundLayer;
    // back is at most items-1, so back+1 is always a valid index and may be the background.
    const ItemNode& behind = nodes[static_cast<std::size_t>(back + 1)];
    if (!behind.background) {
        layer = lowestLayer(m_document, behind.entry).value_or(kBackgroundLayer);
    }
    --layer;
    // Relayers the whole moved range from back to front, starting one below the node behind. Nodes
    // outside the range keep their layers.
    for (std::int32_t p = back; p >= front; --p) {
        if (const auto next =
                relayerItem(m_document, nodes[static_cast<std::size_t>(p)].entry, layer)) {
            layer = *next;
        }
    }
    touch();
    m_host.showFrame(m_currentTime);
    return Status::Done;
}

// The end is the largest first-script start plus maxFrame over the period's nodes, leaving out the
// last node, which is the background slot. The sound track counts in every period. The result is
// at least 1, so an empty period has length 1.
std::int32_t ObjectContainer::getMaxFrame(std::int32_t period) const {
    std::int32_t end = 1;
    const Period* p = this->period(period);
    if (p) {
        for (std::size_t i = 0; i + 1 < p->nodes.size(); ++i) {
            const ObjectEntry& entry = p->nodes[i].entry;
            if (entry.hasRecords()) {
                end = std::max(end, firstScriptStart(m_document, entry) + entry.maxFrame);
            }
        }
    }
    if (hasSound()) {
        end = std::max(end, firstScriptStart(m_document, m_sound) + m_sound.maxFrame);
    }
    return end;
}

// Runs from the given period to the last. Each period starts where the previous one ends, and
// period 0 starts at 0. A start past kMaxFrame-1 is capped and the status becomes FrameLimit,
// which is returned once everything is done.
Status ObjectContainer::adjustDuration(std::int32_t period) {
    const SettleScope settle(*this);
    if (isReadOnly()) {
        return Status::ReadOnly;
    }
    if (!this->period(period)) {
        return Status::NoSuchPeriod;
    }
    Status status = Status::Done;
    for (std::int32_t p = period; p < periodCount(); ++p) {
        Period& current = m_periods[static_cast<std::size_t>(p)];
        std::int32_t start = 0;
        if (p > 0) {
            const Period& previous = m_periods[static_cast<std::size_t>(p - 1)];
            start = previous.start + previous.length;
        }
        // Example: a previous start of 0 with length 100 gives start 100; items ending at 250 then
        // give length 150 and end 250.
        if (start > kMaxFrame - 1) {
            start = kMaxFrame - 1;
            status = Status::FrameLimit;
        }
        // A period that moves takes its items along, so they keep their place in it
        // instead of showing in the period before.
        const std::int32_t delta = start - current.start;
        current.start = start;
        if (delta != 0 && p > 0) {
            for (const ItemNode& node : current.nodes) {
                if (!node.entry.hasRecords()) {
                    continue;
                }
                for (std::int32_t s = node.entry.scriptStart; s <= node.entry.scriptEnd; ++s) {
                    std::int32_t st = 0, du = 0;
                    EfxGetScriptTiming(m_document, s, &st, &du);
                    EfxSetScriptTiming(m_document, s, std::clamp(st + delta, 0, kMaxFrame), du);
                }
            }
        }
        std::int32_t end = std::min(getMaxFrame(p), kMaxFrame);
        // An end at or before the start still gives a length of 1.
        current.length = std::max(1, end - start);
        end = start + current.length;
        if (end > kMaxFrame) {
            status = Status::FrameLimit;
            end = kMaxFrame;
        }
        // Every item runs to the period's end: its last-ending script is stretched (an
        // item of one script, as the editor makes them, keeps its start and ends there).
        for (const ItemNode& node : current.nodes) {
            const ObjectEntry& entry = node.entry;
            if (!entry.hasRecords()) {
                continue;
            }
            std::int32_t lastEnd = -1;
            std::int32_t last = entry.scriptStart;
            for (std::int32_t s = entry.scriptStart; s <= entry.scriptEnd; ++s) {
                std::int32_t st = 0, du = 0;
                EfxGetScriptTiming(m_document, s, &st, &du);
                // Ties go to the later script, because the test is >=.
                if (st + du >= lastEnd) {
                    lastEnd = st + du;
                    last = s;
                }
            }
            for (std::int32_t s = entry.scriptStart; s <= entry.scriptEnd; ++s) {
                std::int32_t st = 0, du = 0;
                EfxGetScriptTiming(m_document, s, &st, &du);
                if (s == last || entry.scriptStart == entry.scriptEnd) {
                    // Only the chosen last-ending script changes: its start stays and its duration
                    // runs to end, or 0 when it starts after end.
                    EfxSetScriptTiming(m_document, s, st, std::max(0, end - st));
                }
            }
        }
        if (hasSound()) {
            std::int32_t st = 0, du = 0;
            EfxGetScriptTiming(m_document, m_sound.scriptStart, &st, &du);
            // The sound is stretched only in the period where its script starts, and always keeps
            // at least one frame.
            if (st >= start && st < end) {
                EfxSetScriptTiming(m_document, m_sound.scriptStart, st, std::max(1, end - st));
            }
        }
    }
    // The music runs over the whole animation (from the first period's start to the
    // last one's end), its group's first script as well.
    if (hasMusic() && !m_periods.empty()) {
        const std::int32_t start = m_periods.front().start;
        const Period& lastPeriod = m_periods.back();
        const std::int32_t length =
            std::min(lastPeriod.start + lastPeriod.length, kMaxFrame) - start;
        // Both the document's script timing and the music object's group script are set to the
        // same start and length.
        EfxSetScriptTiming(m_document, m_music.scriptStart, start, length);
        if (EngineScript* script =
                EfxGetObjectGroupScript(EfxGetObject(m_document, m_music.objectEnd), 0)) {
            EfxEditScriptTiming(script, start, length);
        }
    }
    touch();
    return status;
}

// Appends a period of length 1 right after the last one, adds its background placeholder, makes it
// current and recomputes durations from it. Fails when read-only or when no period exists yet.
// Returns the new index.
std::optional<std::int32_t> ObjectContainer::newPeriodImgClick() {
    const SettleScope settle(*this);
    if (isReadOnly() || m_periods.empty()) {
        return std::nullopt;
    }
    const Period& last = m_periods.back();
    const std::int32_t period =
        addPeriodToObjectContainer(last.start + last.length, kNewPeriodLayer, 1);
    addBgColorToObjectContainer(period);
    m_currentPeriod = period;
    adjustDuration(period);
    m_currentTime = m_periods.back().start;
    m_host.restartPaused();
    m_host.showFrame(m_currentTime);
    return period;
}

// Copies the periods, tracks, current position and id counter, everything restoreState puts back.
ContainerState ObjectContainer::state() const {
    ContainerState state;
    state.periods = m_periods;
    state.sound = m_sound;
    state.music = m_music;
    state.currentPeriod = m_currentPeriod;
    state.currentTime = m_currentTime;
    state.nextId = m_nextId;
    return state;
}

void ObjectContainer::restoreState(const ContainerState& state) {
    m_periods = state.periods;
    m_sound = state.sound;
    m_music = state.music;
    m_currentPeriod = state.currentPeriod;
    m_currentTime = state.currentTime;
    // Putting back m_nextId keeps ids issued after the restore distinct from those in the restored
    // tree.
    m_nextId = state.nextId;
    m_selection.clear();
    touch();
}

// Leaves no periods, so showPeriod and newPeriodImgClick do nothing until a period is added again.
// m_nextId keeps counting.
void ObjectContainer::clearObjectMemory() {
    m_periods.clear();
    m_sound = emptyEntry(ObjectKind::Sound);
    m_music = emptyEntry(ObjectKind::Music);
    m_currentPeriod = 0;
    m_currentTime = 0;
    m_selection.clear();
    m_host.soundMusicChanged(false, false);
    touch();
}

void ObjectContainer::rebuildPeriod(const std::vector<ObjectEntry>& backToFront,
                                    std::int32_t period) {
    if (!this->period(period)) {
        return;
    }
    // Each node goes in at the front, so the last entry in backToFront ends front-most and tree
    // order matches the given order.
    for (const ObjectEntry& entry : backToFront) {
        // The first sound, music and background picture take their places; a second
        // one of a kind becomes an ordinary node, so that its records stay in the tree.
        if (entry.efxType == ObjectKind::Sound && !hasSound()) {
            m_sound = entry;
            continue;
        }
        if (entry.efxType == ObjectKind::Music && !hasMusic()) {
            m_music = entry;
            continue;
        }
        const std::string label = objectLabel(m_document, entry.objectEnd);
        auto& nodes = m_periods[static_cast<std::size_t>(period)].nodes;
        // Only an empty background placeholder can take the entry; otherwise the background
        // becomes an ordinary node.
        if (entry.efxType == ObjectKind::Background && !nodes.empty() && nodes.back().background &&
            !nodes.back().entry.hasRecords()) {
            nodes.back().entry = entry;
            continue;
        }
        ItemNode node;
        node.entry = entry;
        // The name comes from the engine label's name part, or from the kind's caption when the
        // object has no label.
        node.name = label.empty() ? kindCaption(entry.efxType) : std::string(labelName(label));
        node.image = imageForKind(entry.efxType);
        // Effects show as child nodes, one per effect name its actions carry.
        for (std::int32_t a = std::max(entry.actionStart, 0); a <= entry.actionEnd; ++a) {
            char text[EFX_LABEL_SIZE] = {};
            if (EfxGetActionLabel(m_document, a, text, nullptr)) {
                const std::string actionLabel = cp1252ToUtf8(text);
                if (kindFromLabel(actionLabel) == ObjectKind::Effect) {
                    const std::string name(labelName(actionLabel));
                    if (std::find(node.effects.begin(), node.effects.end(), name) ==
                        node.effects.end()) {
                        node.effects.push_back(name);
                    }
                }
            }
        }
        insertItem(period, std::move(node));
    }
    m_host.soundMusicChanged(hasSound(), hasMusic());
    touch();
}

std::vector<std::string> ObjectContainer::diagnosticListing(std::int32_t period) const {
    std::vector<std::string> lines;
    // The "highestLayer" field shows lowestLayer's value, or 0 when it has none.
    auto describe = [this](const ObjectEntry& entry, const char* before) {
        return "objectStart: " + std::to_string(entry.objectStart) +
               ", objectEnd: " + std::to_string(entry.objectEnd) +
               ", actionStart: " + std::to_string(entry.actionStart) +
               ", actionEnd: " + std::to_string(entry.actionEnd) +
               ", scriptStart: " + std::to_string(entry.scriptStart) +
               ", scriptEnd: " + std::to_string(entry.scriptEnd) +
               ", efxType: " + std::to_string(static_cast<int>(entry.efxType)) + ", " + before +
               "maxFrame: " + std::to_string(entry.maxFrame) +
               ", highestLayer: " + std::to_string(lowestLayer(m_document, entry).value_or(0));
    };
    // One line per node in tree order, then music, then sound. An unknown period lists only the
    // two tracks.
    if (const Period* p = this->period(period)) {
        for (const ItemNode& node : p->nodes) {
            lines.push_back(describe(node.entry, ""));
        }
    }
    lines.push_back(describe(m_music, "Music, "));
    lines.push_back(describe(m_sound, "Sound, "));
    return lines;
}

} // namespace editor::model
