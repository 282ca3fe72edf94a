#include "editor_document.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>

#include "cp1252.h"
#include "item_records.h"
#include "ziedit32.h"

namespace editor::model {

namespace {

std::string fileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

std::string folderOf(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

// The palette index the engine's quantizer gives an RGB colour (red in the low byte).
std::int32_t paletteIndex(EngineDocument* document, std::uint32_t rgb) {
    EfxQuantizer* quantizer = EfxOpenMedian(document, 256, 0);
    if (!quantizer) {
        return 255;
    }
    const std::uint8_t bgr[3] = {static_cast<std::uint8_t>(rgb >> 16),
                                 static_cast<std::uint8_t>(rgb >> 8),
                                 static_cast<std::uint8_t>(rgb)};
    std::uint8_t index = 255;
    EfxQuantize(quantizer, &index, 1, bgr);
    EfxCloseMedian(quantizer);
    return index;
}

struct LayerOrder {
    std::vector<ObjectEntry> backToFront;
    std::int32_t nextLayer = ObjectContainer::kNewPeriodLayer;
};

// The layer order on load: every item's key (100 a sound, 101 music, otherwise its
// smallest "Layer" value) must be non-zero and its own; items are taken by key from
// the largest down. The period's next free layer is one below the smallest key of the
// items the stage shows (sound and music keys are no layers).
std::optional<LayerOrder> layerOrder(EngineDocument* document,
                                     const std::vector<ObjectEntry>& entries) {
    std::multimap<std::int32_t, ObjectEntry, std::greater<>> byKey;
    std::optional<std::int32_t> smallestLayerKey;
    std::optional<std::int32_t> smallestOtherThanOne;
    for (const ObjectEntry& entry : entries) {
        const std::string_view type = EfxGetObjectType(document, entry.objectStart);
        std::int32_t key = 0;
        if (type == "Sound") {
            key = 100;
        } else if (type == "Music") {
            key = 101;
        } else {
            key = lowestLayer(document, entry).value_or(0);
            if (!smallestLayerKey || key < *smallestLayerKey) {
                smallestLayerKey = key;
            }
        }
        if (key == 0 || byKey.count(key) != 0) {
            return std::nullopt;
        }
        for (const LayerAction& layer : itemLayerActions(document, entry)) {
            if (layer.layer != 1 &&
                (!smallestOtherThanOne || layer.layer < *smallestOtherThanOne)) {
                smallestOtherThanOne = layer.layer;
            }
        }
        byKey.emplace(key, entry);
    }
    LayerOrder order;
    for (const auto& [key, entry] : byKey) {
        order.backToFront.push_back(entry);
    }
    if (smallestLayerKey) {
        std::int32_t last = *smallestLayerKey;
        if (last == 1) {
            last = smallestOtherThanOne.value_or(ObjectContainer::kNewPeriodLayer);
        }
        order.nextLayer = last - 1;
    }
    return order;
}

struct PeriodLayout {
    std::int32_t start = 0;
    std::int32_t length = 0; // 0: measured from its items once they are in place
    LayerOrder order;
};

// The items' periods. A file does not record its periods: one period whose items pass
// the layer-order check is the rule. When they do not, the file may still be one the
// editor wrote with several periods, each counting its layers from 62: the items are
// then split at the frames where items end (every item of a period runs to the
// period's end) and each period must pass the check on its own.
std::optional<std::vector<PeriodLayout>> periodLayout(EngineDocument* document,
                                                      const std::vector<ObjectEntry>& entries) {
    if (auto single = layerOrder(document, entries)) {
        return std::vector<PeriodLayout>{PeriodLayout{0, 0, std::move(*single)}};
    }
    struct Timed {
        ObjectEntry entry;
        std::int32_t start = 0;
        std::int32_t end = 0;
    };
    std::vector<Timed> items;
    std::vector<ObjectEntry> global; // sound and music belong to no period
    std::vector<std::int32_t> ends;
    for (const ObjectEntry& entry : entries) {
        const std::string_view type = EfxGetObjectType(document, entry.objectStart);
        if (type == "Sound" || type == "Music") {
            global.push_back(entry);
            continue;
        }
        Timed timed{entry, 0, 0};
        std::int32_t duration = 0;
        EfxGetScriptTiming(document, entry.scriptStart, &timed.start, &duration);
        for (std::int32_t s = entry.scriptStart; s <= entry.scriptEnd; ++s) {
            std::int32_t st = 0, du = 0;
            EfxGetScriptTiming(document, s, &st, &du);
            timed.end = std::max(timed.end, st + du);
        }
        items.push_back(timed);
        ends.push_back(timed.end);
    }
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    // Periods [0, e1), [e1, e2), ...; a range no item starts in joins the one before.
    std::vector<std::pair<std::int32_t, std::vector<ObjectEntry>>> ranges;
    std::int32_t start = 0;
    for (std::int32_t end : ends) {
        std::vector<ObjectEntry> inside;
        for (const Timed& item : items) {
            const bool last = end == ends.back();
            if (item.start >= start && (item.start < end || last)) {
                inside.push_back(item.entry);
            }
        }
        if (inside.empty() && !ranges.empty()) {
            start = end;
            continue;
        }
        if (!inside.empty() || ranges.empty()) {
            ranges.emplace_back(start, std::move(inside));
        }
        start = end;
    }
    if (ranges.size() < 2) {
        return std::nullopt;
    }
    std::vector<PeriodLayout> layout;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        std::vector<ObjectEntry> members = ranges[i].second;
        if (i == 0) {
            members.insert(members.begin(), global.begin(), global.end());
        }
        auto order = layerOrder(document, members);
        if (!order || members.empty()) {
            return std::nullopt;
        }
        const std::int32_t periodStart = ranges[i].first;
        const std::int32_t periodEnd = i + 1 < ranges.size() ? ranges[i + 1].first : ends.back();
        layout.push_back(
            PeriodLayout{periodStart, std::max(1, periodEnd - periodStart), std::move(*order)});
    }
    return layout;
}

} // namespace

EditorDocument::EditorDocument(Folders folders, StageHost& host)
    : m_folders(std::move(folders)), m_host(host), m_document(createDocument()),
      m_container(m_document.get(), m_history, m_selection, host) {
    m_path = defaultPath();
    m_dialogFolder = m_folders.program;
    m_container.setSettleHandler([this] { settle(); });
    // A step that keeps a copy of its item is recorded before its change is made (the
    // shell records "Move" and then moves): the document as it stands then, with any
    // change made since the last step, is that step's starting position. Only the
    // first step of an operation counts, before anything of it has changed.
    m_history.setRecordHandler([this](UndoKind kind) {
        if (!m_settling && m_document && copiesItem(kind) && m_history.stepCount() == m_seenSteps) {
            m_undo.replaceCurrent(snapshot());
        }
    });
    if (m_document) {
        resetState();
    }
}

EditorDocument::~EditorDocument() = default;

std::string EditorDocument::defaultPath() const {
    return (std::filesystem::path(m_folders.data) / text::kDefaultFileName).string();
}

std::string EditorDocument::caption() const {
    return fileNameOf(m_path);
}

std::string EditorDocument::pathWithoutExtension() const {
    return std::filesystem::path(m_path).replace_extension().string();
}

void EditorDocument::writeStage() {
    const Cp1252Encoding title = utf8ToCp1252(m_stage.title);
    const Cp1252Encoding comment = utf8ToCp1252(m_stage.comment);
    EfxWriteStage(m_document.get(), m_stage.width, m_stage.height, 31 - m_stage.speed,
                  m_stage.fourth, title.ok() ? title.text->c_str() : "",
                  comment.ok() ? comment.text->c_str() : "");
}

bool EditorDocument::setSpeed(std::int32_t speed) {
    const std::int32_t delay = 31 - speed;
    if (!m_document || delay < 0 || delay > 65535) {
        return false;
    }
    m_stage.speed = speed;
    writeStage();
    return true;
}

BackgroundValues EditorDocument::background() const {
    BackgroundValues values;
    EfxGetBackground(m_document.get(), &values.style, &values.colour1, &values.colour2,
                     &values.colour3, &values.colour4);
    return values;
}

std::int32_t EditorDocument::endFrame() const {
    return documentEndFrame(m_document.get());
}

// The document as Clear All leaves it: empty, the default stage record, period 0
// with the plain background in the background colour, the stage reopened at time 0.
void EditorDocument::resetState() {
    m_settling = true;
    m_host.clearSelection();
    m_container.clearObjectMemory();
    EfxClear(m_document.get());
    m_stage = StageRecord{};
    writeStage();
    m_container.addPeriodToObjectContainer(0, ObjectContainer::kNewPeriodLayer, 1);
    EfxEditBackground(m_document.get(), 1, paletteIndex(m_document.get(), m_backgroundColour), 0, 0,
                      0);
    m_container.addBgColorToObjectContainer(0);
    m_playing = false;
    m_host.reopenStage(0);
    m_host.endFrameChanged(endFrame());
    m_settling = false;
    restartHistory();
}

Status EditorDocument::clearAll() {
    if (!m_document) {
        return Status::EngineRefused;
    }
    if (isReadOnly()) {
        return Status::ReadOnly;
    }
    resetState();
    return Status::Done;
}

void EditorDocument::newDocument() {
    if (!m_document) {
        return;
    }
    m_path = defaultPath();
    resetState();
    m_history.reset();
    restartHistory();
}

bool EditorDocument::hasAnimationExtension(const std::string& path) {
    return std::filesystem::path(path).extension().string() == text::kAnimationExtension;
}

LoadResult EditorDocument::load(const std::string& path) {
    LoadResult result;
    if (!m_document) {
        return result;
    }
    if (!hasAnimationExtension(path)) {
        result.status = LoadStatus::InvalidFileType;
        return result;
    }
    // Everything is read and checked aside; the current document changes only once
    // the file is known to load.
    DocumentHandle file = createDocument();
    if (!file || !EfxOpenFile(file.get(), path.c_str())) {
        result.status = LoadStatus::ReadFailed;
        return result;
    }
    {
        DocumentHandle staging = createDocument();
        if (!staging) {
            return result;
        }
        const MergeResult trial = mergeItems(staging.get(), file.get());
        if (!trial.ok()) {
            result.status = LoadStatus::ReadFailed;
            return result;
        }
        if (!periodLayout(staging.get(), trial.entries)) {
            result.status = LoadStatus::Corrupted;
            return result;
        }
    }

    m_settling = true;
    m_host.clearSelection();
    m_container.clearObjectMemory();
    EfxClear(m_document.get());
    const MergeResult merged = mergeItems(m_document.get(), file.get());
    const std::optional<std::vector<PeriodLayout>> layout =
        merged.ok() ? periodLayout(m_document.get(), merged.entries) : std::nullopt;
    if (!layout) {
        // The same file merged cleanly a moment ago; only want of memory gets here.
        newDocument();
        result.status = LoadStatus::ReadFailed;
        return result;
    }

    std::int32_t width = 640, height = 480, delay = 3, fourth = 0;
    std::vector<char> title(EFX_STAGE_TEXT_SIZE, '\0'), comment(EFX_STAGE_TEXT_SIZE, '\0');
    EfxGetStage(file.get(), &width, &height, &delay, &fourth, title.data(), comment.data());
    EfxWriteStage(m_document.get(), width, height, delay, fourth, title.data(), comment.data());
    m_stage.width = width;
    m_stage.height = height;
    m_stage.speed = 31 - delay;
    m_stage.fourth = fourth;
    m_stage.title = cp1252ToUtf8(title.data());
    m_stage.comment = cp1252ToUtf8(comment.data());
    std::uint8_t style = 0, c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    EfxGetBackground(file.get(), &style, &c1, &c2, &c3, &c4);
    EfxEditBackground(m_document.get(), style, c1, c2, c3, c4);

    for (const PeriodLayout& period : *layout) {
        const std::int32_t p = m_container.addPeriodToObjectContainer(
            period.start, ObjectContainer::kNewPeriodLayer, std::max(period.length, 1));
        m_container.addBgColorToObjectContainer(p);
        m_container.rebuildPeriod(period.order.backToFront, p);
        m_container.increaseNextLayer(p, period.order.nextLayer - ObjectContainer::kNewPeriodLayer);
        if (period.length == 0) {
            // The period covers what the file shows, so that a new period starts after it.
            m_container.setPeriodLength(p, m_container.getMaxFrame(p));
        }
    }
    m_container.setCurrentTime(0);
    m_playing = false;
    m_host.reopenStage(0);
    m_host.endFrameChanged(endFrame());

    m_dialogFolder = folderOf(path);
    m_path = path;
    m_settling = false;
    m_history.reset();
    restartHistory();
    result.status = LoadStatus::Loaded;
    result.readOnly = isReadOnly();
    result.itemCount = static_cast<std::int32_t>(merged.entries.size());
    return result;
}

SaveStatus EditorDocument::save() {
    if (isUntitled()) {
        return SaveStatus::NeedsName;
    }
    if (!m_document || !EfxSaveFile(m_document.get(), m_path.c_str())) {
        return SaveStatus::Failed;
    }
    m_history.setModified(false);
    return SaveStatus::Saved;
}

SaveStatus EditorDocument::saveAnimationAs(const std::string& path) {
    if (fileNameOf(path) == text::kProgramFileName) {
        return SaveStatus::ProgramFileName;
    }
    if (path.empty() || !m_document || !EfxSaveFile(m_document.get(), path.c_str())) {
        return SaveStatus::Failed;
    }
    m_history.setModified(false);
    m_path = path;
    m_dialogFolder = folderOf(path);
    return SaveStatus::Saved;
}

SaveStatus EditorDocument::saveProgramAs(const std::string& path, BundleProblemHandler& problems,
                                         std::string* programPath) {
    if (fileNameOf(path) == text::kProgramFileName) {
        return SaveStatus::ProgramFileName;
    }
    const std::string program = std::filesystem::path(path).replace_extension(".exe").string();
    if (programPath) {
        *programPath = program;
    }
    if (path.empty() || !m_document) {
        return SaveStatus::Failed;
    }
    std::error_code error;
    std::filesystem::create_directories(m_folders.data, error);
    const std::string animation =
        (std::filesystem::path(m_folders.data) / fileNameOf(m_path)).string();
    if (!buildSelfPlayingProgram(m_document.get(), animation, program, m_folders.program,
                                 problems)) {
        return SaveStatus::Failed;
    }
    return SaveStatus::Saved;
}

// ---- History ------------------------------------------------------------------------------

DocumentSnapshot EditorDocument::snapshot() const {
    DocumentSnapshot state;
    if (std::optional<std::vector<std::uint8_t>> bytes = serializeDocument(m_document.get())) {
        state.document = std::move(*bytes);
    }
    state.container = m_container.state();
    return state;
}

void EditorDocument::restartHistory() {
    m_undo.reset(snapshot());
    m_seenSteps = m_history.stepCount();
    m_seenRevision = m_container.revision();
    m_history.showCommands(nullptr, nullptr);
}

// The end of an outermost change: a change marks the document modified, and a change
// that recorded a step becomes a new position of the history.
void EditorDocument::settle() {
    if (m_settling || !m_document) {
        return;
    }
    if (m_container.revision() != m_seenRevision) {
        m_seenRevision = m_container.revision();
        m_history.setModified(true);
    }
    if (m_history.stepCount() == m_seenSteps) {
        return;
    }
    m_seenSteps = m_history.stepCount();
    DocumentSnapshot state = snapshot();
    state.step = m_history.step();
    state.undoCaption = m_history.undoCaption();
    m_undo.push(std::move(state));
    m_history.showCommands(m_undo.undoCaption(), m_undo.redoStep());
}

void EditorDocument::restore(const DocumentSnapshot& state) {
    m_settling = true;
    m_host.clearSelection();
    if (!deserializeDocument(m_document.get(), state.document)) {
        // Only want of memory gets here: the document must not stay half restored.
        m_settling = false;
        newDocument();
        return;
    }
    m_container.restoreState(state.container);
    std::int32_t width = 640, height = 480, delay = 3, fourth = 0;
    std::vector<char> title(EFX_STAGE_TEXT_SIZE, '\0'), comment(EFX_STAGE_TEXT_SIZE, '\0');
    EfxGetStage(m_document.get(), &width, &height, &delay, &fourth, title.data(), comment.data());
    m_stage.width = width;
    m_stage.height = height;
    m_stage.speed = 31 - delay;
    m_stage.fourth = fourth;
    m_stage.title = cp1252ToUtf8(title.data());
    m_stage.comment = cp1252ToUtf8(comment.data());
    m_playing = false;
    m_host.soundMusicChanged(m_container.hasSound(), m_container.hasMusic());
    m_host.reopenStage(m_container.currentTime());
    m_host.endFrameChanged(endFrame());
    m_settling = false;
    m_seenRevision = m_container.revision();
    m_history.setModified(true);
    m_history.showCommands(m_undo.undoCaption(), m_undo.redoStep());
}

bool EditorDocument::undo() {
    if (!m_document || isReadOnly() || !m_undo.canUndo()) {
        return false;
    }
    // What changed since the last step without a step of its own stays with it, so
    // that Redo brings it back.
    m_undo.replaceCurrent(snapshot());
    const DocumentSnapshot* previous = m_undo.back();
    if (!previous) {
        return false;
    }
    restore(*previous);
    return true;
}

bool EditorDocument::redo() {
    if (!m_document || isReadOnly() || !m_undo.canRedo()) {
        return false;
    }
    const DocumentSnapshot* next = m_undo.forward();
    if (!next) {
        return false;
    }
    restore(*next);
    return true;
}

// ---- Item commands --------------------------------------------------------------------------

Status EditorDocument::copyItem(std::int32_t position, std::int32_t period) {
    const ItemNode* node = m_container.getTreeNode(position, period);
    if (!node || node->background || !node->entry.hasRecords()) {
        return Status::NoSuchNode;
    }
    DocumentHandle copy = m_container.copyItem(position, period);
    if (!copy) {
        return Status::EngineRefused;
    }
    m_clipboard = std::move(copy);
    m_clipboardName = node->name;
    m_pasteCount = 1;
    return Status::Done;
}

Status EditorDocument::cutItem(std::int32_t position, std::int32_t period) {
    if (isReadOnly()) {
        return Status::ReadOnly;
    }
    const Status copied = copyItem(position, period);
    if (copied != Status::Done) {
        return copied;
    }
    return m_container.removeObject(position, period);
}

std::optional<EntryId> EditorDocument::paste(Status* status) {
    Status ignored = Status::Done;
    Status& result = status ? *status : ignored;
    if (!m_document || !m_clipboard) {
        result = Status::NotAllowed;
        return std::nullopt;
    }
    if (isReadOnly()) {
        result = Status::ReadOnly;
        return std::nullopt;
    }
    const ObjectContainer::SettleScope scope(m_container);
    const std::int32_t period = m_container.currentPeriod();
    const MergeResult merged = mergeItems(m_document.get(), m_clipboard.get());
    if (!merged.ok() || merged.entries.size() != 1) {
        for (auto it = merged.entries.rbegin(); it != merged.entries.rend(); ++it) {
            deleteItemRecords(m_document.get(), *it);
        }
        result = Status::EngineRefused;
        return std::nullopt;
    }
    ObjectEntry entry = merged.entries.front();
    const std::int32_t layer = m_container.getNextLayer(period);
    const std::optional<std::int32_t> next = relayerItem(m_document.get(), entry, layer);
    if (!next) {
        deleteItemRecords(m_document.get(), entry);
        result = Status::NoFreeLayer;
        return std::nullopt;
    }
    if (!m_container.hasFreeLayer(period) || *next < 1) {
        deleteItemRecords(m_document.get(), entry);
        result = Status::NoFreeLayer;
        return std::nullopt;
    }
    m_container.increaseNextLayer(period, *next - layer);
    const std::int32_t offset = kPasteOffset * m_pasteCount;
    for (std::int32_t a = entry.actionStart; a >= 0 && a <= entry.actionEnd; ++a) {
        if (std::string_view(EfxGetActionType(m_document.get(), a)) == "Position") {
            std::int32_t x = 0, y = 0;
            EngineAction* action = EfxGetAction(m_document.get(), a);
            EfxGetActionPos(action, &x, &y);
            EfxEditActionPos(action, x + offset, y + offset);
        }
    }
    std::int32_t start = 0, duration = 1;
    if (EfxGetScriptTiming(m_document.get(), entry.scriptStart, &start, &duration)) {
        EfxSetScriptTiming(m_document.get(), entry.scriptStart, m_container.currentTime(),
                           duration);
    }
    ++m_pasteCount;
    const std::optional<EntryId> id =
        m_container.addPictureToObjectContainer(m_clipboardName, entry, period);
    if (!id) {
        deleteItemRecords(m_document.get(), entry);
        m_container.increaseNextLayer(period, layer - *next);
        result = Status::EngineRefused;
        return std::nullopt;
    }
    m_container.recordStep(UndoKind::AddItem, "Paste", 0, period);
    m_container.adjustDuration(period);
    m_host.restartPaused();
    m_host.endFrameChanged(endFrame());
    result = Status::Done;
    return id;
}

Status EditorDocument::mirrorItem(std::int32_t position, std::int32_t period, bool flip) {
    if (isReadOnly()) {
        return Status::ReadOnly;
    }
    const ItemNode* node = m_container.getTreeNode(position, period);
    if (!node || node->background || !node->entry.hasRecords()) {
        return Status::NoSuchNode;
    }
    const ObjectContainer::SettleScope scope(m_container);
    m_container.recordStep(UndoKind::EditItem, flip ? "Flip" : "Mirror", position, period);
    std::optional<ObjectEntry> entry = m_container.relocateItem(position, period);
    if (!entry) {
        return Status::EngineRefused;
    }
    EngineDocument* doc = m_document.get();
    const std::int32_t value = flip ? 2 : 1;
    std::vector<std::int32_t> mirrors;
    for (std::int32_t a = entry->actionStart; a >= 0 && a <= entry->actionEnd; ++a) {
        if (std::string_view(EfxGetActionType(doc, a)) == "Mirror") {
            mirrors.push_back(a);
        }
    }
    if (mirrors.empty()) {
        const std::int32_t action = EfxCreateActionMirror(doc, value);
        if (action < 0) {
            return Status::EngineRefused;
        }
        EngineObject* group = EfxGetObject(doc, entry->labelObject());
        const std::int32_t scripts = group ? EfxGetObjectGroupScriptCount(group) : 0;
        for (std::int32_t s = 0; s < scripts; ++s) {
            EfxAddScriptAction(doc, EfxGetObjectGroupScript(group, s), action);
        }
        if (entry->actionCount() == 0) {
            entry->actionStart = action;
        }
        entry->actionEnd = action;
    } else {
        const std::int32_t index = mirrors.front();
        std::int32_t mode = 0;
        EfxGetActionMirror(EfxGetAction(doc, index), &mode);
        if (mode == value) {
            EfxDeleteAction(doc, index);
            if (entry->actionEnd == entry->actionStart) {
                entry->actionStart = kNoIndex;
                entry->actionEnd = kNoIndex;
            } else {
                --entry->actionEnd;
            }
        } else {
            const std::int32_t next =
                (mode != 3 && value != 3) ? mode + value : std::abs(mode - value);
            EfxEditActionMirror(EfxGetAction(doc, index), next);
        }
    }
    m_container.setItemEntry(position, period, *entry);
    m_host.clearSelection();
    m_host.showFrame(m_container.currentTime());
    return Status::Done;
}

Status EditorDocument::moveLayer(std::int32_t position, std::int32_t period, LayerMove move) {
    const std::int32_t items = m_container.getNodeCount(period) - 1; // the background last
    if (position < 0 || position >= items) {
        return Status::NoSuchNode;
    }
    std::int32_t to = position;
    switch (move) {
    case LayerMove::ToFront: to = 0; break;
    case LayerMove::Forward: to = position - 1; break;
    case LayerMove::Back: to = position + 1; break;
    case LayerMove::ToBack: to = items - 1; break;
    }
    if (to < 0 || to >= items || to == position) {
        return Status::NotAllowed;
    }
    const Status status = m_container.swapLayer(position, to, period);
    m_host.clearSelection();
    return status;
}

Status EditorDocument::moveLayers(const std::vector<EntryId>& items, LayerMove move) {
    if (isReadOnly()) {
        return Status::ReadOnly;
    }
    const std::int32_t period = m_container.currentPeriod();
    std::vector<std::pair<std::int32_t, EntryId>> byPosition;
    for (EntryId id : items) {
        const std::optional<NodePlace> place = m_container.find(id);
        if (place && place->period == period) {
            byPosition.emplace_back(place->position, id);
        }
    }
    if (byPosition.empty()) {
        return Status::NoSuchNode;
    }
    std::sort(byPosition.begin(), byPosition.end());
    if (move == LayerMove::ToFront || move == LayerMove::Back) {
        std::reverse(byPosition.begin(), byPosition.end());
    }
    const ObjectContainer::SettleScope scope(m_container);
    Status result = Status::NotAllowed;
    for (const auto& [position, id] : byPosition) {
        const std::optional<NodePlace> place = m_container.find(id);
        if (place && moveLayer(place->position, period, move) == Status::Done) {
            result = Status::Done;
        }
    }
    return result;
}

Status EditorDocument::deleteItems(const std::vector<EntryId>& items) {
    if (isReadOnly()) {
        return Status::ReadOnly;
    }
    std::vector<NodePlace> places;
    for (EntryId id : items) {
        if (const std::optional<NodePlace> place = m_container.find(id)) {
            places.push_back(*place);
        }
    }
    if (places.empty()) {
        return Status::NoSuchNode;
    }
    // The back-most first (largest position as a number), so that the positions of
    // the items still to go do not move.
    std::sort(places.begin(), places.end(), [](const NodePlace& a, const NodePlace& b) {
        return a.period != b.period ? a.period > b.period : a.position > b.position;
    });
    const ObjectContainer::SettleScope scope(m_container);
    Status result = Status::Done;
    for (const NodePlace& place : places) {
        const Status status = m_container.removeObject(place.position, place.period);
        if (status != Status::Done) {
            result = status;
        }
    }
    if (places.size() > 1) {
        m_container.recordStep(UndoKind::RemoveItem, "Delete", 0, places.back().period);
    }
    m_selection.clear();
    m_host.clearSelection();
    return result;
}

Status EditorDocument::removeSound() {
    return m_container.removeTrack(false);
}

Status EditorDocument::removeMusic() {
    return m_container.removeTrack(true);
}

} // namespace editor::model
