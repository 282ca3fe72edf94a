#pragma once

// What the model asks of the window that shows the document (the document window
// with the engine's playback window). The model never opens windows or plays; it
// calls these at the points where a change needs the stage brought up to date. Every
// function has an empty default, so a test host overrides only what it watches.

#include <cstdint>

namespace editor::model {

class StageHost {
public:
    virtual ~StageHost() = default;

    // Clear the stage's selection (the model's Selection is cleared by the model).
    virtual void clearSelection() {}
    // Return the document window to its default size and reopen the playback window
    // for the current document (queued by the shell, never run inside the window's
    // own event). Also primes the engine (start, pause) and shows frame `frame`.
    virtual void reopenStage(std::int32_t frame) { (void)frame; }
    // Restart and pause playback (after records were added or removed).
    virtual void restartPaused() {}
    // Pause playback if it runs, move the engine to `frame` and redraw the stage.
    virtual void showFrame(std::int32_t frame) { (void)frame; }
    // The playback bar's last frame changed (the document's end frame).
    virtual void endFrameChanged(std::int32_t endFrame) { (void)endFrame; }
    // The sound or music indicator changed.
    virtual void soundMusicChanged(bool hasSound, bool hasMusic) {
        (void)hasSound;
        (void)hasMusic;
    }
};

} // namespace editor::model
