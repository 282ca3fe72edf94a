#pragma once

namespace engine::qt {

// Starts the process's sound, music and movie output on first use: notifications
// are posted as EngineMessageEvents to the playback window that asked for them, and
// movies play in child widgets of that window. Needs a QApplication.
void ensureMediaOutput();

// Playback windows register so that late notifications never reach a deleted one.
class PlaybackWindow;
void registerPlaybackWindow(PlaybackWindow* window);
void unregisterPlaybackWindow(PlaybackWindow* window);

} // namespace engine::qt
