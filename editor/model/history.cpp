/*
 * Keeps the editor's single undo step, its backup document and the Undo/Redo command states the
 * main window shows. record() and its two typed variants store a new step; markUndone(),
 * markRedone() and showCommands() only change the command states; disableUndo() and reset() clear
 * the step and the backup. Every change of state raises m_revision, so a viewer can compare
 * revisions to see whether anything changed.
 */
#include "history.h"

namespace editor::model {

// Compares the enum's numbers, so it holds only while the five Replace kinds stay contiguous from
// ReplaceMusic to ReplaceEffect.
bool keepsExistingBackup(UndoKind kind) {
    const auto value = static_cast<int>(kind);
    return value >= static_cast<int>(UndoKind::ReplaceMusic) &&
           value <= static_cast<int>(UndoKind::ReplaceEffect);
}

bool copiesItem(UndoKind kind) {
    switch (kind) {
    case UndoKind::EditItem:
    case UndoKind::RemoveItem:
    case UndoKind::RemoveMusic:
    case UndoKind::RemoveSound:
    case UndoKind::RemoveEffect:
    case UndoKind::RemoveBackground: return true;
    default: return false;
    }
}

void History::record(UndoKind kind, std::string caption, UndoTarget target, DocumentHandle backup,
                     bool severalSelected) {
    // The handler runs before any state changes, so it still sees the previous step and backup.
    if (m_recordHandler) {
        m_recordHandler(kind);
    }
    m_modified = true;
    m_undoEnabled = true;
    m_undoCaption = severalSelected ? "&Undo" : "&Undo " + caption;
    m_redoEnabled = false;
    m_redoCaption = "Redo";
    // For kinds 13 ... 17 the `backup` argument is not kept and the earlier backup stays. Every
    // other kind replaces it, so a kind recorded with the default null backup drops the previous
    // one.
    if (!keepsExistingBackup(kind)) {
        m_backup = std::move(backup);
    }
    UndoStep step;
    step.kind = kind;
    step.caption = std::move(caption);
    step.target = target;
    m_step = std::move(step);
    ++m_stepCount;
    ++m_revision;
}

void History::recordBackground(std::string caption, BackgroundValues values) {
    // record() has just set m_step, so the dereference below always finds a step.
    record(UndoKind::BackgroundChange, std::move(caption), UndoTarget{});
    m_step->background = values;
}

void History::recordLayerChange(std::string caption, UndoTarget target, std::int32_t from,
                                std::int32_t to, bool severalSelected) {
    record(UndoKind::LayerChange, std::move(caption), target, nullptr, severalSelected);
    m_step->layerFrom = from;
    m_step->layerTo = to;
}

void History::markUndone() {
    m_undoEnabled = false;
    m_undoCaption = "&Undo";
    m_redoEnabled = true;
    // Without a step, redo is enabled with the plain caption.
    m_redoCaption = m_step ? "&Redo " + m_step->caption : "&Redo";
    ++m_revision;
}

void History::markRedone() {
    m_undoEnabled = true;
    m_undoCaption = m_step ? "&Undo " + m_step->caption : "&Undo";
    m_redoEnabled = false;
    m_redoCaption = "Redo";
    ++m_revision;
}

void History::showCommands(const std::string* undoCaption, const UndoStep* redoStep) {
    m_undoEnabled = undoCaption != nullptr;
    m_undoCaption = undoCaption ? *undoCaption : "&Undo";
    m_redoEnabled = redoStep != nullptr;
    m_redoCaption = redoStep ? "&Redo " + redoStep->caption : "Redo";
    ++m_revision;
}

void History::disableUndo() {
    m_undoEnabled = false;
    m_redoEnabled = false;
    m_undoCaption = "&Undo";
    m_redoCaption = "Redo";
    m_backup.reset();
    m_step.reset();
    ++m_revision;
}

void History::reset() {
    // disableUndo() already raises the revision; only the modified flag is added here.
    disableUndo();
    m_modified = false;
}

} // namespace editor::model
