#pragma once

#include <cstdint>
#include <string>

#include "audio_mixer.h"
#include "host/music_device.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_player_t;

namespace engine::media {

// The music sequencer: FluidSynth's MIDI file player and synthesiser, rendered into
// the mixer on the audio thread. One piece plays at a time.
class FluidMusic final : public host::MusicDevice, public MusicSource {
public:
    // Loads `soundFont`; when it cannot, says so once on standard error and plays
    // music silently (its timing and end notification stay).
    FluidMusic(AudioMixer& mixer, NotifyPoster poster, const std::string& soundFont);
    ~FluidMusic() override;

    bool hasSoundFont() const { return m_soundFontLoaded; }

    // host::MusicDevice
    std::uint32_t open(const std::string& midiFile) override;
    bool play(std::uint32_t id, void* notifyWindow) override;
    void pause(std::uint32_t id) override;
    void close(std::uint32_t id) override;
    void setVolume(std::uint32_t word) override;

    // MusicSource (audio thread, mixer lock held)
    bool render(std::int16_t* out, int frames) override;

private:
    void closeLocked();
    void postLocked(std::uint32_t code);

    AudioMixer& m_mixer;
    NotifyPoster m_poster;
    _fluid_hashtable_t* m_settings = nullptr;
    _fluid_synth_t* m_synth = nullptr;
    bool m_soundFontLoaded = false;

    // Guarded by the mixer's lock.
    _fluid_player_t* m_player = nullptr;
    std::uint32_t m_id = 0;
    void* m_window = nullptr;
    bool m_playing = false;
    bool m_notifyPending = false;
};

// A new id for a music or movie device: one id space for both, never 0.
std::uint32_t nextMediaDeviceId();

} // namespace engine::media
