#pragma once

// The open document and its life cycle: New, Open (Load), Save, Save As an animation
// or a self-playing program, and the state the main window shows (path, modified
// flag, read-only mark, speed, periods). Questions and messages are the shell's: the
// operations return a result whose status the shell turns into the message texts
// below, and take a small handler where a step needs an answer in the middle.

#include <cstdint>
#include <string>
#include <vector>

#include "document_handle.h"
#include "history.h"
#include "object_container.h"
#include "selection.h"
#include "self_playing.h"
#include "stage_host.h"
#include "undo_stack.h"

namespace editor::model {

// The messages of the life cycle, as the shell shows them.
namespace text {
inline constexpr const char* kDefaultBaseName = "Zinga01";
inline constexpr const char* kDefaultFileName = "Zinga01.zga";
inline constexpr const char* kAnimationExtension = ".zga";
inline constexpr const char* kProgramFileName = "Zinga.exe";
inline constexpr const char* kSaveBeforeClearing = "Save animation before clearing?";
inline constexpr const char* kSaveBeforeOpening = "Save current work before opening file?";
inline constexpr const char* kSaveBeforeExiting = "Save before exiting?";
inline constexpr const char* kInvalidFileType = "Invalid File Type";
inline constexpr const char* kErrorLoading = "Error loading EFX file.";
inline constexpr const char* kCorrupted =
    "Error: Corrupted animation file\nAttempt to autofix failed!";
inline constexpr const char* kReadOnlyNotice = "Please note that this is a READ ONLY animation.";
inline constexpr const char* kErrorSavingTo = "Error saving to: "; // + path
inline constexpr const char* kCannotSaveTo = "Cannot save to: ";   // + path
inline constexpr const char* kCannotOverwriteProgram = "Cannot overwrite Zinga program file!";
inline constexpr const char* kErrorSavingProgram = "Error saving self playing animation file: ";
inline constexpr const char* kFileMissingPrefix = "File: "; // + name + suffix
inline constexpr const char* kFileMissingSuffix = " is missing";
inline constexpr const char* kFileSaveError = "File save error: "; // + name
} // namespace text

// The stage record: written to the document as width, height, 31 - speed, fourth,
// title, comment. Speed 31 - delay on load, so any delay survives open and save.
struct StageRecord {
    std::int32_t width = 640;
    std::int32_t height = 480;
    std::int32_t speed = 28;
    std::int32_t fourth = 31;
    std::string title;
    std::string comment;
    friend bool operator==(const StageRecord&, const StageRecord&) = default;
};
inline constexpr std::int32_t kReadOnlyBit = 256;

enum class LoadStatus {
    Loaded,
    InvalidFileType, // the extension is not exactly ".zga": kInvalidFileType
    ReadFailed,      // the engine could not read it: kErrorLoading
    Corrupted,       // the layer order check failed: kCorrupted
};

struct LoadResult {
    LoadStatus status = LoadStatus::ReadFailed;
    // Loaded: the document is read-only (the shell says kReadOnlyNotice).
    bool readOnly = false;
    std::int32_t itemCount = 0;
};

enum class SaveStatus {
    Saved,
    NeedsName,       // untitled: the shell asks for a name (Save As)
    Failed,          // kErrorSavingTo / kCannotSaveTo / kErrorSavingProgram + path
    ProgramFileName, // the name is "Zinga.exe": kCannotOverwriteProgram
};

// Where the program's files live.
struct Folders {
    // Read-only resources: the runner, player and support files of self-playing
    // programs. Also the initial dialog folder.
    std::string program;
    // The user's data folder: where the default "Zinga01.zga" and a self-playing
    // program's animation copy are written.
    std::string data;
};

class EditorDocument {
public:
    // Makes the current engine document with its first period and background (the
    // document window's creation). The host stays with the caller.
    EditorDocument(Folders folders, StageHost& host);
    ~EditorDocument();
    EditorDocument(const EditorDocument&) = delete;
    EditorDocument& operator=(const EditorDocument&) = delete;

    // True when the engine could make the document.
    bool valid() const { return m_document != nullptr; }
    EngineDocument* engineDocument() const { return m_document.get(); }
    ObjectContainer& container() { return m_container; }
    const ObjectContainer& container() const { return m_container; }
    History& history() { return m_history; }
    const History& history() const { return m_history; }
    Selection& selection() { return m_selection; }
    StageHost& host() { return m_host; }

    // ---- State -------------------------------------------------------------------------------
    const std::string& path() const { return m_path; }
    const std::string& dialogFolder() const { return m_dialogFolder; }
    // The data folder + "Zinga01.zga".
    std::string defaultPath() const;
    // Untitled while the path is the default path.
    bool isUntitled() const { return m_path == defaultPath(); }
    // The document window's caption: the path's file name.
    std::string caption() const;
    // The path without its extension (the name the save dialog proposes).
    std::string pathWithoutExtension() const;
    bool modified() const { return m_history.modified(); }
    // "No" in the save prompt.
    void discardChanges() { m_history.setModified(false); }
    // The read-only mark as the document holds it (bit 8 of the stage's fourth value).
    bool isReadOnly() const { return m_container.isReadOnly(); }
    const StageRecord& stage() const { return m_stage; }
    // Sets the speed (1 ... 31 on the speed bar) and writes the stage record.
    bool setSpeed(std::int32_t speed);
    // The document's end frame (largest script start + duration, at least 1).
    std::int32_t endFrame() const;
    // The playing flag the document window keeps.
    bool playing() const { return m_playing; }
    void setPlaying(bool playing) { m_playing = playing; }
    // The document's background: the five values of EfxGetBackground (style and four
    // palette indexes), for the stage-properties controls.
    BackgroundValues background() const;
    // The RGB colour of a new document's plain background (white at first).
    std::uint32_t backgroundColour() const { return m_backgroundColour; }
    void setBackgroundColour(std::uint32_t rgb) { m_backgroundColour = rgb; }

    // ---- Life cycle --------------------------------------------------------------------------
    // "Clear All": clears the selection, the tree and the document; writes the stage
    // record 640, 480, 28, 31; period 0 "Start" with the plain background in the
    // background colour; the stage reopened at time 0; not playing. Refused
    // (ReadOnly) for a read-only document, as every change is.
    Status clearAll();
    // New: the default path, Clear All (even for a read-only document), a fresh
    // history (not modified).
    void newDocument();
    // Exactly ".zga" (letter case counts).
    static bool hasAnimationExtension(const std::string& path);
    // Load (Open after the dialog): reads the file into a scratch document first; on
    // any failure the current document, its tree and state stay as they were. On
    // success the tree is rebuilt in layer order, the stage record (speed =
    // 31 - delay, the fourth value with its read-only mark) and background are
    // copied, the path and dialog folder follow the file, the history is fresh.
    LoadResult load(const std::string& path);
    // Save in place: NeedsName when untitled; Saved clears the modified flag.
    SaveStatus save();
    // Save As an animation: refuses the name "Zinga.exe" (exact); on success the path
    // and dialog folder follow the file and the modified flag is cleared.
    SaveStatus saveAnimationAs(const std::string& path);
    // Save As a self-playing program: the path's extension becomes ".exe" (returned
    // in `programPath`); the animation is saved under the current path's file name in
    // the data folder and bundled. The current path stays the animation's.
    SaveStatus saveProgramAs(const std::string& path, BundleProblemHandler& problems,
                             std::string* programPath = nullptr);

    // ---- History -----------------------------------------------------------------------------
    // Edit > Undo and Redo: the document goes back to the position before the last
    // step, or forward to the next one, tables, tree and stage alike. False (nothing
    // changed) when there is none or the document is read-only. The history holds
    // UndoStack::kMaxSteps steps; a new step drops what could be redone.
    bool undo();
    bool redo();
    const UndoStack& undoStack() const { return m_undo; }

    // ---- Item commands -----------------------------------------------------------------------
    // Edit > Copy: the item at `position` of `period` into the editor's own clipboard
    // document (not the system clipboard). NoSuchNode for the background node or no
    // item.
    Status copyItem(std::int32_t position, std::int32_t period);
    // Edit > Cut: Copy, then the item removed (its "Remove ..." step).
    Status cutItem(std::int32_t position, std::int32_t period);
    bool canPaste() const { return m_clipboard != nullptr; }
    // Edit > Paste: the clipboard's item merged into the current period as its
    // front-most item with a fresh layer, step "Paste": its "Position" actions moved
    // by kPasteOffset x the paste count (1 after Copy or Cut, then 2, 3 ...) in x and
    // y, its first script starting at the current time. NoFreeLayer (nothing
    // changed) when the period has no layer left ("Too Many Objects!").
    static constexpr std::int32_t kPasteOffset = 15;
    std::optional<EntryId> paste(Status* status = nullptr);
    std::int32_t pasteCount() const { return m_pasteCount; }

    // "Mirror Left To Right" (flip false) and "Flip Top To Bottom" (flip true) of the
    // item at `position`: steps "Mirror" / "Flip". The item's mirror mode (1 left-right,
    // 2 top-bottom, 3 both) is toggled; mirroring twice leaves no "Mirror" action.
    Status mirrorItem(std::int32_t position, std::int32_t period, bool flip);

    // Layer commands on the item at `position` of `period` (the background excluded):
    // "Bring To Front", "Forward One Layer", "Back One Layer", "Send To Back". A move
    // that would change nothing is refused with NotAllowed (no step).
    enum class LayerMove { ToFront, Forward, Back, ToBack };
    Status moveLayer(std::int32_t position, std::int32_t period, LayerMove move);
    // The same for several selected items of the current period, as one step: taken by
    // their positions as numbers in the order that keeps their order among themselves
    // (the back-most first to the front and one back, the front-most first to the back
    // and one forward). NoSuchNode when none of them is there.
    Status moveLayers(const std::vector<EntryId>& items, LayerMove move);

    // Delete with the stage selection: each selected item is removed, as one step
    // "Delete" that Undo takes back whole. Items are taken in the order of their
    // positions (as numbers), the back-most first, so earlier removals never move the
    // later ones. Ids that are gone are skipped.
    Status deleteItems(const std::vector<EntryId>& items);
    // Edit > Remove Sound / Remove Music (steps "Remove Sound" / "Remove Music").
    Status removeSound();
    Status removeMusic();

private:
    void settle();
    void restartHistory();
    void restore(const DocumentSnapshot& snapshot);
    DocumentSnapshot snapshot() const;
    void writeStage();
    void resetState();

    Folders m_folders;
    StageHost& m_host;
    DocumentHandle m_document;
    History m_history;
    Selection m_selection;
    ObjectContainer m_container;
    StageRecord m_stage;
    std::string m_path;
    std::string m_dialogFolder;
    bool m_playing = false;
    std::uint32_t m_backgroundColour = 0xFFFFFF;
    UndoStack m_undo;
    std::uint64_t m_seenSteps = 0;
    std::uint64_t m_seenRevision = 0;
    bool m_settling = false;
    DocumentHandle m_clipboard;
    std::string m_clipboardName;
    std::int32_t m_pasteCount = 0;
};

} // namespace editor::model
