/*
 * Keeps the history as whole-document snapshots with a current index and a running total of
 * document bytes, and turns an engine document into bytes and back through an anonymous in-memory
 * file. push cuts the positions after the current one before appending, and trim then drops the
 * oldest until both bounds hold. back and forward only move the index and return the snapshot to
 * restore.
 */
#include "undo_stack.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "zinga32.h"

namespace editor::model {

namespace {

// An anonymous in-memory file, closed with the object.
class MemoryFile {
public:
    // A failed create leaves -1, which both callers check.
    MemoryFile() : m_fd(memfd_create("zinga-history", MFD_CLOEXEC)) {}
    ~MemoryFile() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::optional<std::vector<std::uint8_t>> serializeDocument(EngineDocument* document) {
    MemoryFile file;
    // The engine's third argument is 0 to write here and 1 to read below.
    if (!document || file.fd() < 0 || EfxSerialize(document, file.fd(), 0) != 1) {
        return std::nullopt;
    }
    struct stat info {};
    if (fstat(file.fd(), &info) != 0 || info.st_size < 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Reads at explicit offsets, so the position the engine left does not matter; a zero or
        // failed read gives nothing.
        const ssize_t got =
            pread(file.fd(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got <= 0) {
            return std::nullopt;
        }
        done += static_cast<std::size_t>(got);
    }
    return bytes;
}

bool deserializeDocument(EngineDocument* document, const std::vector<std::uint8_t>& bytes) {
    if (!document) {
        return false;
    }
    MemoryFile file;
    if (file.fd() < 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put =
            pwrite(file.fd(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (put <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    // pwrite does not move the file position, so it is set to the start for the engine's read.
    if (lseek(file.fd(), 0, SEEK_SET) != 0) {
        return false;
    }
    EfxClear(document);
    return EfxSerialize(document, file.fd(), 1) == 1;
}

void UndoStack::reset(DocumentSnapshot state) {
    m_states.clear();
    m_bytes = state.document.size();
    m_states.push_back(std::move(state));
    m_current = 0;
}

void UndoStack::push(DocumentSnapshot state) {
    if (m_states.empty()) {
        reset(std::move(state));
        return;
    }
    // A step after Undo drops the redo positions and their bytes.
    while (m_states.size() > m_current + 1) {
        m_bytes -= m_states.back().document.size();
        m_states.pop_back();
    }
    m_bytes += state.document.size();
    m_states.push_back(std::move(state));
    m_current = m_states.size() - 1;
    trim();
}

void UndoStack::replaceCurrent(DocumentSnapshot state) {
    if (m_states.empty()) {
        reset(std::move(state));
        return;
    }
    DocumentSnapshot& current = m_states[m_current];
    m_bytes -= current.document.size();
    m_bytes += state.document.size();
    current.document = std::move(state.document);
    // The step and caption that led here stay.
    current.container = std::move(state.container);
}

// The oldest positions go first; the current one always stays.
void UndoStack::trim() {
    // m_current > 0 keeps the current position, and size > 2 keeps one undoable step even over the
    // byte bound. A push that reaches 52 positions drops the oldest, leaving 50 steps.
    while (m_current > 0 &&
           (m_states.size() > kMaxSteps + 1 || (m_bytes > kMaxBytes && m_states.size() > 2))) {
        m_bytes -= m_states.front().document.size();
        m_states.erase(m_states.begin());
        --m_current;
        // The new first position has nothing before it, so it loses its step and caption.
        m_states.front().step.reset();
        m_states.front().undoCaption.clear();
    }
}

const DocumentSnapshot* UndoStack::back() {
    if (!canUndo()) {
        return nullptr;
    }
    --m_current;
    return &m_states[m_current];
}

const DocumentSnapshot* UndoStack::forward() {
    if (!canRedo()) {
        return nullptr;
    }
    ++m_current;
    return &m_states[m_current];
}

const UndoStep* UndoStack::undoStep() const {
    // The step that led to the current position is the one Undo takes back.
    if (!canUndo() || !m_states[m_current].step) {
        return nullptr;
    }
    return &*m_states[m_current].step;
}

const UndoStep* UndoStack::redoStep() const {
    if (!canRedo() || !m_states[m_current + 1].step) {
        return nullptr;
    }
    return &*m_states[m_current + 1].step;
}

const std::string* UndoStack::undoCaption() const {
    return canUndo() ? &m_states[m_current].undoCaption : nullptr;
}

} // namespace editor::model
