#include "media_output.h"

#include "audio_mixer.h"
#include "core/media_state.h"
#include "ffmpeg_movie.h"
#include "fluid_music.h"
#include "host/media_devices.h"
#include "host/playback_host.h"

namespace engine::media {

struct MediaOutput::Impl {
    Impl(NotifyPoster poster, const MediaOptions& options)
        : mixer(poster, options.sampleRate),
          music(mixer, poster, options.soundFont.empty() ? defaultSoundFont() : options.soundFont),
          movie(poster, options.movieScreen) {}

    AudioMixer mixer;
    FluidMusic music;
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
    return m_impl->music.hasSoundFont();
}

} // namespace engine::media
