#include "audio_mixer.h"

#include "pcm_mixing.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace engine::media {
namespace {

void audioCallback(void* userData, Uint8* stream, int length) {
    static_cast<AudioMixer*>(userData)->mix(reinterpret_cast<std::int16_t*>(stream), length / 4);
}

// On a machine without a sound card the ALSA library prints several lines of its
// own while SDL looks for an output; the one line we print says it all. Its error
// handler is silenced while we open the output and restored afterwards. The
// library is looked up at run time: SDL may reach sound through other means.
class QuietAlsa {
public:
    QuietAlsa() {
        m_library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (m_library) {
            m_setHandler =
                reinterpret_cast<SetHandler>(dlsym(m_library, "snd_lib_error_set_handler"));
        }
        if (m_setHandler) {
            m_setHandler(&ignore);
        }
    }
    ~QuietAlsa() {
        if (m_setHandler) {
            m_setHandler(nullptr); // the library's own handler again
        }
        if (m_library) {
            dlclose(m_library);
        }
    }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

private:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    static void ignore(const char*, int, const char*, int, const char*, ...) {}

    void* m_library = nullptr;
    SetHandler m_setHandler = nullptr;
};

} // namespace

AudioMixer::AudioMixer(NotifyPoster poster, int sampleRate)
    : m_poster(std::move(poster)), m_rate(std::clamp(sampleRate, 8000, 192000)) {
    const QuietAlsa quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        if (openOutput(nullptr)) {
            m_audible = true;
            return;
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    std::fprintf(stderr, "zinga: no sound output (%s); playing silently\n", SDL_GetError());
    // The silent driver keeps the pace of real output, so sounds still end on time.
    if (SDL_AudioInit("dummy") == 0) {
        m_silentDriver = true;
        if (openOutput(nullptr)) {
            return;
        }
        SDL_AudioQuit();
        m_silentDriver = false;
    }
    startClockThread();
}

AudioMixer::~AudioMixer() {
    if (m_sdlDevice != 0) {
        SDL_CloseAudioDevice(m_sdlDevice);
        if (m_silentDriver) {
            SDL_AudioQuit();
        } else {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (m_clock.joinable()) {
        m_clockRunning = false;
        m_clock.join();
    }
}

bool AudioMixer::openOutput(const char*) {
    SDL_AudioSpec want{};
    want.freq = m_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = audioCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    m_sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_sdlDevice == 0) {
        return false;
    }
    SDL_PauseAudioDevice(m_sdlDevice, 0);
    return true;
}

void AudioMixer::startClockThread() {
    m_clockRunning = true;
    m_clock = std::thread([this] {
        std::vector<std::int16_t> scratch;
        auto last = std::chrono::steady_clock::now();
        while (m_clockRunning) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const auto now = std::chrono::steady_clock::now();
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::microseconds>(now - last).count();
            const int frames = int(std::int64_t(elapsed) * m_rate / 1000000);
            if (frames > 0) {
                last += std::chrono::microseconds(std::int64_t(frames) * 1000000 / m_rate);
                scratch.resize(std::size_t(frames) * 2);
                mix(scratch.data(), frames);
            }
        }
    });
}

std::vector<std::int16_t> AudioMixer::convert(const host::PcmFormat& format,
                                              std::span<const std::uint8_t> samples, int rate) {
    return convertPcm(format, samples, rate);
}

void AudioMixer::setMusicSource(MusicSource* source) {
    std::lock_guard guard(m_lock);
    m_music = source;
}

void AudioMixer::setMusicVolume(std::uint32_t word) {
    std::lock_guard guard(m_lock);
    m_musicVolume = word;
}

std::uint32_t AudioMixer::open(const host::PcmFormat& format, void* notifyWindow) {
    const std::uint32_t bits = format.bitsPerSample;
    if ((format.channels != 1 && format.channels != 2) || (bits != 8 && bits != 16) ||
        format.samplesPerSecond == 0 || format.samplesPerSecond > kMaxInputRate) {
        return 0;
    }
    std::lock_guard guard(m_lock);
    m_handle = m_nextHandle++;
    if (m_nextHandle == 0) {
        m_nextHandle = 1;
    }
    m_format = format;
    m_window = notifyWindow;
    m_voice.clear();
    m_position = 0;
    m_voicePlaying = false;
    m_voicePaused = false;
    return m_handle;
}

bool AudioMixer::write(std::span<const std::uint8_t> samples) {
    host::PcmFormat format;
    {
        std::lock_guard guard(m_lock);
        if (m_handle == 0) {
            return false;
        }
        format = m_format;
    }
    std::vector<std::int16_t> voice = convert(format, samples, m_rate);
    std::lock_guard guard(m_lock);
    if (m_handle == 0) {
        return false;
    }
    m_voice = std::move(voice);
    m_position = 0;
    m_voicePlaying = true;
    if (m_voice.empty()) {
        // Nothing to play: done at once, as a device would report it.
        m_voicePlaying = false;
        if (m_poster) {
            m_poster(m_window, host::kWaveDoneMessage, m_handle, 0);
        }
    }
    return true;
}

void AudioMixer::pause() {
    std::lock_guard guard(m_lock);
    m_voicePaused = true;
}

void AudioMixer::restart() {
    std::lock_guard guard(m_lock);
    m_voicePaused = false;
}

bool AudioMixer::reset() {
    std::lock_guard guard(m_lock);
    const bool wasPlaying = m_voicePlaying;
    m_voicePlaying = false;
    m_voicePaused = false;
    m_voice.clear();
    m_position = 0;
    if (wasPlaying && m_poster) {
        m_poster(m_window, host::kWaveDoneMessage, m_handle, 0);
    }
    return wasPlaying;
}

void AudioMixer::close() {
    std::lock_guard guard(m_lock);
    m_handle = 0;
    m_voicePlaying = false;
    m_voice.clear();
    m_voice.shrink_to_fit();
}

bool AudioMixer::volume(std::uint32_t& word) {
    std::lock_guard guard(m_lock);
    word = m_voiceVolume;
    return true;
}

void AudioMixer::setVolume(std::uint32_t word) {
    std::lock_guard guard(m_lock);
    m_voiceVolume = word;
}

void AudioMixer::mix(std::int16_t* out, int frames) {
    std::lock_guard guard(m_lock);
    // Grows to the largest callback once, then is reused.
    std::vector<std::int32_t>& sum = m_sum;
    sum.assign(std::size_t(frames) * 2, 0);
    if (m_voicePlaying && !m_voicePaused) {
        const std::size_t available = (m_voice.size() - m_position) / 2;
        const std::size_t count = std::min<std::size_t>(available, std::size_t(frames));
        addAtVolume(sum.data(), m_voice.data() + m_position, count, m_voiceVolume);
        m_position += count * 2;
        if (m_position >= m_voice.size()) {
            m_voicePlaying = false;
            if (m_poster) {
                m_poster(m_window, host::kWaveDoneMessage, m_handle, 0);
            }
        }
    }
    if (m_music) {
        m_musicBuffer.assign(std::size_t(frames) * 2, 0);
        if (m_music->render(m_musicBuffer.data(), frames)) {
            addAtVolume(sum.data(), m_musicBuffer.data(), std::size_t(frames), m_musicVolume);
        }
    }
    for (std::size_t i = 0; i < sum.size(); ++i) {
        out[i] = std::int16_t(std::clamp(sum[i], -32768, 32767));
    }
}

} // namespace engine::media
