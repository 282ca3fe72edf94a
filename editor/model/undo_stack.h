#pragma once

// The editor's history of steps: Edit > Undo and Redo walk it back and forth. Each
// position of the history is the whole document as it stood after a step: the engine
// document written as a compressed animation stream, with the object container's tree
// and entries beside it. A step is one user action (one drag, one command), however
// many records it touched; the history holds at most kMaxSteps steps and at most
// kMaxBytes of compressed documents, dropping the oldest first.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history.h"
#include "object_container.h"

namespace editor::model {

// The whole document at one position of the history.
struct DocumentSnapshot {
    // The engine document as the engine writes it to a file (compressed).
    std::vector<std::uint8_t> document;
    ContainerState container;
    // The step that led here (none for the history's first position) and the Undo
    // caption it showed.
    std::optional<UndoStep> step;
    std::string undoCaption;
};

// Writes the document to memory as the engine writes a file; nothing on failure.
std::optional<std::vector<std::uint8_t>> serializeDocument(EngineDocument* document);
// Clears `document` and reads it back from `bytes`. False when the engine refuses
// (the document is then cleared).
bool deserializeDocument(EngineDocument* document, const std::vector<std::uint8_t>& bytes);

class UndoStack {
public:
    static constexpr std::size_t kMaxSteps = 50;
    static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;

    // Starts afresh with `state` as the only position (a new or opened document).
    void reset(DocumentSnapshot state);
    // A step happened: the positions after the current one are dropped and `state`
    // becomes the current position. The oldest positions go beyond the bounds.
    void push(DocumentSnapshot state);
    // A change without a step: the current position is brought up to date, so that
    // walking back and forth over it never loses the change.
    void replaceCurrent(DocumentSnapshot state);

    bool canUndo() const { return m_current > 0; }
    bool canRedo() const { return m_current + 1 < m_states.size(); }
    // Moves one position back or forward and gives the snapshot to restore (null when
    // there is none).
    const DocumentSnapshot* back();
    const DocumentSnapshot* forward();
    // The step the next Undo takes back and the step the next Redo makes again.
    const UndoStep* undoStep() const;
    const UndoStep* redoStep() const;
    // The Undo caption of the current position (null at the first position).
    const std::string* undoCaption() const;

    // How many steps can be undone from the newest position, and the bytes held.
    std::size_t steps() const { return m_states.empty() ? 0 : m_states.size() - 1; }
    std::size_t position() const { return m_current; }
    std::size_t bytes() const { return m_bytes; }

private:
    void trim();
    std::vector<DocumentSnapshot> m_states;
    std::size_t m_current = 0;
    std::size_t m_bytes = 0;
};

} // namespace editor::model
