#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sound_settings.h" // defaultSoundFont(): the soundfont for an empty setting

namespace engine::media {

// Delivers a device notification (kWaveDoneMessage, kMediaNotifyMessage of
// engine/host/sound_device.h) to `window` on that window's thread. Called from the
// audio and movie threads, so it must only queue the message (a posted Qt event, an
// SDL user event).
using NotifyPoster = std::function<void(void* window, std::uint32_t message, std::uintptr_t wParam,
                                        std::intptr_t lParam)>;

// The host's child windows for movies. Every call but presentFrame comes on the
// user-interface thread; presentFrame comes from the movie's decoding thread and
// must only hand the frame over (copy it and schedule a repaint).
class MovieScreen {
public:
    virtual ~MovieScreen() = default;
    // A hidden child window of `parentWindow` (the value in a document's
    // playbackWindow field), or null.
    virtual void* createChild(void* parentWindow, std::int32_t width, std::int32_t height) = 0;
    virtual void showChild(void* child) = 0;
    virtual void moveChild(void* child, std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height) = 0;
    // One frame: width x height pixels, 0xAARRGGBB, rows top to bottom.
    virtual void presentFrame(void* child, const std::uint32_t* pixels, std::int32_t width,
                              std::int32_t height) = 0;
    virtual void destroyChild(void* child) = 0;
};

struct MediaOptions {
    // The General MIDI soundfont. Empty: $ZINGA_SOUNDFONT, else Debian's
    // timgm6mb-soundfont (/usr/share/sounds/sf2/TimGM6mb.sf2), else the system's
    // default-GM.sf2.
    std::string soundFont;
    // Output sample rate in Hz (stereo, 16-bit).
    int sampleRate = 44100;
    // Null: movies open nowhere and so never play.
    MovieScreen* movieScreen = nullptr;
};

// The process's sound, music and movie output: one SDL2 audio stream with our mixer
// (one sound voice and the FluidSynth music synthesiser, made with its soundfont when
// music first opens) and the FFmpeg movie player. Making one installs its devices and the engine's
// media state as the playback clock's media host; destroying it uninstalls them. One at a time.
//
// Without audio hardware (or without a soundfont) playback goes on silently at the
// right pace: one line on standard error says so, nothing fails.
class MediaOutput {
public:
    MediaOutput(NotifyPoster poster, MediaOptions options = {});
    ~MediaOutput();
    MediaOutput(const MediaOutput&) = delete;
    MediaOutput& operator=(const MediaOutput&) = delete;

    // True when sound reaches real (or test-chosen) audio output rather than a
    // silent stand-in.
    bool audible() const;
    // True when a soundfont was loaded (music is then audible).
    bool hasSoundFont() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace engine::media
