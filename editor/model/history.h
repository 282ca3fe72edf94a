#pragma once

// The editor's one-step undo record and the recording of a step: every change to the
// document is preceded by a step with a kind and a caption, which also marks the
// document modified. What a change will destroy is kept as a backup document.
//
// A step names its item by an EntryId (see object_container.h), which survives the
// index shifts of later removals, as well as by its position at the time.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "document_handle.h"

namespace editor::model {

// An identifier the object container gives each item node; never reused.
using EntryId = std::uint64_t;
inline constexpr EntryId kNoEntry = 0;

enum class UndoKind : std::uint8_t {
    AddItem = 0,       // text, shape, picture, character or border added
    AddBackground = 1, // "Add Background"
    AddMusic = 2,
    AddSound = 3,
    AddEffect = 4,         // "Add Effect"
    EditItem = 5,          // move, resize, rotate, text, colour, mirror ...: copy of the item
    LayerChange = 6,       // "Layer Change": the two positions
    BackgroundChange = 7,  // the five background values
    RemoveItem = 8,        // "Remove Character" ...: copy of the item
    RemoveMusic = 9,       // copy of the music item
    RemoveSound = 10,      // copy of the sound item
    RemoveEffect = 11,     // copy of the item
    RemoveBackground = 12, // copy of the background item
    ReplaceMusic = 13,     // kinds 13 ... 17 keep the copy already held
    ReplaceSound = 14,
    ReplaceItem = 15,
    ReplaceBackground = 16,
    ReplaceEffect = 17,
};

// True for the kinds whose step keeps the backup recorded before it (13 ... 17).
bool keepsExistingBackup(UndoKind kind);
// True for the kinds whose step copies an item into a new backup (5, 8, 9, 10, 11, 12).
bool copiesItem(UndoKind kind);

// The five values of EfxGetBackground.
struct BackgroundValues {
    std::uint8_t style = 0;
    std::uint8_t colour1 = 0;
    std::uint8_t colour2 = 0;
    std::uint8_t colour3 = 0;
    std::uint8_t colour4 = 0;
    friend bool operator==(const BackgroundValues&, const BackgroundValues&) = default;
};

// What a step concerns: the period and position (0 = front-most) at recording time,
// and the item's id, which later shifts do not change.
struct UndoTarget {
    std::int32_t period = 0;
    std::int32_t position = 0;
    EntryId entry = kNoEntry;
};

struct UndoStep {
    UndoKind kind = UndoKind::AddItem;
    std::string caption;
    UndoTarget target;
    // The two positions of the last layer change (kind 6).
    std::int32_t layerFrom = 0;
    std::int32_t layerTo = 0;
    // Kind 7.
    BackgroundValues background;
};

class History {
public:
    // Records a step. `backup` is the copy the caller made for kinds that copy an item
    // (null otherwise). Sets the modified flag, enables undo with the caption
    // "&Undo " + caption (the plain "&Undo" when several items are selected), disables
    // redo, and replaces the backup document unless the kind keeps the existing one.
    void record(UndoKind kind, std::string caption, UndoTarget target,
                DocumentHandle backup = nullptr, bool severalSelected = false);
    // Kind 7: a background change, keeping the five values.
    void recordBackground(std::string caption, BackgroundValues values);
    // Kind 6: a layer change from one position to another.
    void recordLayerChange(std::string caption, UndoTarget target, std::int32_t from,
                           std::int32_t to, bool severalSelected = false);

    // The last step recorded, if any.
    const std::optional<UndoStep>& step() const { return m_step; }
    // The backup document of the last step, or null. The history keeps it.
    EngineDocument* backupDocument() const { return m_backup.get(); }
    // Hands the backup document over (the history then has none).
    DocumentHandle takeBackupDocument() { return std::move(m_backup); }

    // The document's modified flag: set by every step, cleared by saving, by "No" in
    // the save prompt, and by New and Open.
    bool modified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    // Command states the main window shows.
    bool undoEnabled() const { return m_undoEnabled; }
    bool redoEnabled() const { return m_redoEnabled; }
    // "&Undo" or "&Undo " + caption; "&Redo " + caption once an undo has run.
    const std::string& undoCaption() const { return m_undoCaption; }
    const std::string& redoCaption() const { return m_redoCaption; }

    // After an undo has run: "&Undo" plain and disabled, redo enabled with the step's
    // caption.
    void markUndone();
    // After a redo: undo enabled again, redo disabled.
    void markRedone();
    // Undo and redo both off (several items changed, or a new document); the backup
    // is destroyed.
    void disableUndo();
    // A new or opened document: no step, no backup, not modified.
    void reset();

    // Sets the command states for a position of the multi-step history: undo enabled
    // with `undoCaption` when there is a step to take back, redo with "&Redo " + the
    // caption of the step to make again.
    void showCommands(const std::string* undoCaption, const UndoStep* redoStep);
    // Called at the start of every record(), before the step is kept: the editor
    // document brings its history up to date there for steps recorded before their
    // change is made.
    void setRecordHandler(std::function<void(UndoKind)> handler) {
        m_recordHandler = std::move(handler);
    }
    // Grows by one with every recorded step.
    std::uint64_t stepCount() const { return m_stepCount; }

    // Grows by one with every change of the history's state.
    std::uint64_t revision() const { return m_revision; }

private:
    std::optional<UndoStep> m_step;
    DocumentHandle m_backup;
    bool m_modified = false;
    bool m_undoEnabled = false;
    bool m_redoEnabled = false;
    std::string m_undoCaption = "&Undo";
    std::string m_redoCaption = "Redo";
    std::uint64_t m_revision = 0;
    std::uint64_t m_stepCount = 0;
    std::function<void(UndoKind)> m_recordHandler;
};

} // namespace editor::model
