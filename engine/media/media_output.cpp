#include "media_output.h"

#include "audio_mixer.h"
#include "core/media_state.h"
#include "ffmpeg_movie.h"
#include "fluid_music.h"
#include "host/media_devices.h"
#include "host/playback_host.h"

#include <memory>
#include <optional>

namespace engine::media {

namespace {

// The synthesiser and its soundfont cost more than everything else a player starts
// with: they are made when a file first opens a piece of music (or asks whether a
// soundfont is there), so a greeting without music never waits for them.
class LazyMusic final : public host::MusicDevice {
public:
    LazyMusic(AudioMixer& mixer, NotifyPoster poster, std::string soundFont)
        : m_mixer(mixer), m_poster(std::move(poster)), m_soundFont(std::move(soundFont)) {}

    FluidMusic& music() {
        if (!m_music) {
            m_music = std::make_unique<FluidMusic>(m_mixer, m_poster, m_soundFont);
            if (m_volume) {
                m_music->setVolume(*m_volume);
            }
        }
        return *m_music;
    }

    std::uint32_t open(const std::string& midiFile) override { return music().open(midiFile); }
    bool play(std::uint32_t id, void* notifyWindow) override {
        return m_music && m_music->play(id, notifyWindow); // nothing was opened before
    }
    void pause(std::uint32_t id) override {
        if (m_music) {
            m_music->pause(id);
        }
    }
    void close(std::uint32_t id) override {
        if (m_music) {
            m_music->close(id);
        }
    }
    void setVolume(std::uint32_t word) override {
        if (m_music) {
            m_music->setVolume(word);
        } else {
            m_volume = word; // given to the synthesiser when it is made
        }
    }

private:
    AudioMixer& m_mixer;
    NotifyPoster m_poster;
    std::string m_soundFont;
    std::optional<std::uint32_t> m_volume;
    std::unique_ptr<FluidMusic> m_music;
};

} // namespace

struct MediaOutput::Impl {
    Impl(NotifyPoster poster, const MediaOptions& options)
        : mixer(poster, options.sampleRate),
          music(mixer, poster, options.soundFont.empty() ? defaultSoundFont() : options.soundFont),
          movie(poster, options.movieScreen) {}

    AudioMixer mixer;
    LazyMusic music;
    FfmpegMovie movie;
    host::SoundDevice* previousSound = nullptr;
    host::MusicDevice* previousMusic = nullptr;
    host::MovieDevice* previousMovie = nullptr;
    host::MediaHost* previousHost = nullptr;
};

MediaOutput::MediaOutput(NotifyPoster poster, MediaOptions options)
    : m_impl(std::make_unique<Impl>(std::move(poster), options)) {
    m_impl->previousSound = host::setSoundDevice(&m_impl->mixer);
    m_impl->previousMusic = host::setMusicDevice(&m_impl->music);
    m_impl->previousMovie = host::setMovieDevice(&m_impl->movie);
    m_impl->previousHost = host::setMediaHost(&mediaStateHost());
}

MediaOutput::~MediaOutput() {
    host::setMediaHost(m_impl->previousHost);
    host::setMovieDevice(m_impl->previousMovie);
    host::setMusicDevice(m_impl->previousMusic);
    host::setSoundDevice(m_impl->previousSound);
}

bool MediaOutput::audible() const {
    return m_impl->mixer.audible();
}
bool MediaOutput::hasSoundFont() const {
    return m_impl->music.music().hasSoundFont();
}

} // namespace engine::media
