#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "host/sound_device.h"
#include "media_output.h"

namespace engine::media {

// Something the mixer pulls music from, on the audio thread, under the mixer's lock.
class MusicSource {
public:
    virtual ~MusicSource() = default;
    // Adds `frames` stereo frames (left, right interleaved) to `out`, already scaled
    // by nothing; returns false when it had nothing to play.
    virtual bool render(std::int16_t* out, int frames) = 0;
};

// One SDL2 audio stream (signed 16-bit stereo) mixing one sound voice and one music
// source, each with its own left and right gains. It is also the engine's wave
// output device.
class AudioMixer final : public host::SoundDevice {
public:
    AudioMixer(NotifyPoster poster, int sampleRate);
    ~AudioMixer() override;

    bool audible() const { return m_audible; }
    int sampleRate() const { return m_rate; }
    std::mutex& lock() { return m_lock; }

    void setMusicSource(MusicSource* source);
    void setMusicVolume(std::uint32_t word);

    // host::SoundDevice
    std::uint32_t open(const host::PcmFormat& format, void* notifyWindow) override;
    bool write(std::span<const std::uint8_t> samples) override;
    void pause() override;
    void restart() override;
    bool reset() override;
    void close() override;
    bool volume(std::uint32_t& word) override;
    void setVolume(std::uint32_t word) override;

    // The audio callback: fills `out` with `frames` mixed stereo frames.
    void mix(std::int16_t* out, int frames);

    // Converts PCM of `format` to stereo 16-bit at `rate` (linear interpolation).
    // Empty for a format it cannot play.
    static std::vector<std::int16_t> convert(const host::PcmFormat& format,
                                             std::span<const std::uint8_t> samples, int rate);

private:
    bool openOutput(const char* driver);
    void startClockThread();

    NotifyPoster m_poster;
    int m_rate;
    bool m_audible = false;
    bool m_silentDriver = false; // the dummy driver started by us, without the subsystem
    std::uint32_t m_sdlDevice = 0;
    std::thread m_clock; // stands in for the audio thread when no output opens at all
    std::atomic<bool> m_clockRunning{false};

    std::mutex m_lock; // guards everything below; held by mix()
    // The sound voice.
    std::uint32_t m_handle = 0;
    std::uint32_t m_nextHandle = 1;
    host::PcmFormat m_format;
    void* m_window = nullptr;
    std::vector<std::int16_t> m_voice; // stereo frames
    std::size_t m_position = 0;        // in samples (2 per frame)
    bool m_voicePlaying = false;
    bool m_voicePaused = false;
    std::uint32_t m_voiceVolume = 0xFFFFFFFF;
    // The music.
    MusicSource* m_music = nullptr;
    std::uint32_t m_musicVolume = 0xFFFFFFFF;
    std::vector<std::int16_t> m_musicBuffer;
    std::vector<std::int32_t> m_sum;
};

} // namespace engine::media
