#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "host/music_device.h"
#include "host/sound_device.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_player_t;

namespace engine {
struct EngineDocument;
}

namespace video_export {

// The engine's wave output and music sequencer for a playback that runs faster than
// real time: sounds and music are mixed as the live output mixes them (one voice and
// the FluidSynth music, each at its own volume word; engine/media/audio_mixer.cpp),
// but the clock is the playback's and the music is rendered offline.
//
// The music alone is brought to a common level (see measureMusicGain): the player's
// synthesiser leaves General MIDI pieces far quieter than the sounds beside them.
//
// The owner moves the clock with advanceTo() before every tick; what ended on the
// way (a sound played out, the music's last note) is handed to the engine's media
// state by deliverEnds(), as a window delivers the devices' posted messages.
class Soundtrack final : public engine::host::SoundDevice {
public:
    // `rate`: stereo frames a second. `soundFont`: the General MIDI soundfont (loaded
    // when the first music opens).
    Soundtrack(int rate, std::string soundFont);
    ~Soundtrack() override;
    Soundtrack(const Soundtrack&) = delete;
    Soundtrack& operator=(const Soundtrack&) = delete;

    int rate() const { return m_rate; }

    // Mixes up to stereo frame `frame` from the start (no step back).
    void advanceTo(std::uint64_t frame);
    // Hands the ends found by advanceTo() to the engine's media state.
    void deliverEnds(engine::EngineDocument& document);

    // Mixed frames not yet taken (interleaved left, right).
    std::span<const std::int16_t> mixed() const;
    std::uint64_t mixedFrames() const { return m_mixedFrames; }
    // Forgets the first `frames` of mixed().
    void take(std::size_t frames);

    // What a user should know about the sound track (music that cannot be played,
    // a missing soundfont), each once.
    const std::vector<std::string>& warnings() const { return m_warnings; }
    // True once a sound or music has played.
    bool played() const { return m_played; }

    // engine::host::SoundDevice
    std::uint32_t open(const engine::host::PcmFormat& format, void* notifyWindow) override;
    bool write(std::span<const std::uint8_t> samples) override;
    void pause() override;
    void restart() override;
    bool reset() override;
    void close() override;
    bool volume(std::uint32_t& word) override;
    void setVolume(std::uint32_t word) override;

    // The music sequencer (a separate interface: its volume is not the voice's). Its
    // ids live in their own space, as no movie plays here.
    engine::host::MusicDevice& music() { return m_music; }

private:
    class Music final : public engine::host::MusicDevice {
    public:
        explicit Music(Soundtrack& owner) : m_owner(owner) {}
        std::uint32_t open(const std::string& midiFile) override;
        bool play(std::uint32_t id, void* notifyWindow) override;
        void pause(std::uint32_t id) override;
        void close(std::uint32_t id) override;
        void setVolume(std::uint32_t word) override { m_owner.m_musicVolume = word; }

    private:
        Soundtrack& m_owner;
    };

    void mixBlock(std::size_t frames);
    bool loadSynth();
    double measureMusicGain(const std::string& midiFile);
    void closeMusic(bool aborted);
    void warn(const std::string& text);

    int m_rate;
    std::string m_soundFont;
    std::uint64_t m_mixedFrames = 0; // frames mixed since the start
    std::vector<std::int16_t> m_out; // mixed, not yet taken
    std::size_t m_taken = 0;         // samples of m_out already taken
    std::vector<std::int32_t> m_sum;
    std::vector<std::int16_t> m_block;

    // The sound voice, as the live mixer holds it.
    std::uint32_t m_handle = 0;
    std::uint32_t m_nextHandle = 1;
    engine::host::PcmFormat m_format;
    std::vector<std::int16_t> m_voice;
    std::size_t m_position = 0;
    bool m_voicePlaying = false;
    bool m_voicePaused = false;
    std::uint32_t m_voiceVolume = 0xFFFFFFFF;
    std::vector<std::uint32_t> m_waveEnds; // handles whose buffer played out

    // The music.
    _fluid_hashtable_t* m_settings = nullptr;
    _fluid_synth_t* m_synth = nullptr;
    bool m_synthTried = false;
    bool m_soundFontLoaded = false;
    _fluid_player_t* m_player = nullptr;
    std::uint32_t m_musicId = 0;
    std::uint32_t m_nextMusicId = 1;
    bool m_musicPlaying = false;
    bool m_notifyPending = false;
    std::uint32_t m_musicVolume = 0xFFFFFFFF;
    std::int32_t m_musicGain = 1 << 12;               // the playing music's level, 4.12 fixed point
    std::map<std::string, std::int32_t> m_musicGains; // by file
    std::vector<std::uint32_t> m_musicEnds;           // ids whose end is to be notified
    Music m_music{*this};

    bool m_played = false;
    std::set<std::string> m_warned;
    std::vector<std::string> m_warnings;
};

} // namespace video_export
