#include "fluid_music.h"

#include <fluidsynth.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "sound_settings.h"

namespace engine::media {

std::uint32_t nextMediaDeviceId() {
    static std::atomic<std::uint32_t> next{1};
    std::uint32_t id = next++;
    if (id == 0) {
        id = next++;
    }
    return id;
}

FluidMusic::FluidMusic(AudioMixer& mixer, NotifyPoster poster, const std::string& soundFont)
    : m_mixer(mixer), m_poster(std::move(poster)) {
    // FluidSynth's own warnings (missing presets without a soundfont) are noise here.
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    m_settings = new_fluid_settings();
    if (m_settings) {
        fluid_settings_setnum(m_settings, "synth.sample-rate", mixer.sampleRate());
        fluid_settings_setstr(m_settings, "player.timing-source", "sample");
        fluid_settings_setint(m_settings, "synth.lock-memory", 0);
        fluid_settings_setnum(m_settings, "synth.gain", kMusicSynthGain);
        m_synth = new_fluid_synth(m_settings);
    }
    std::error_code error;
    if (m_synth && !soundFont.empty() && std::filesystem::is_regular_file(soundFont, error) &&
        fluid_is_soundfont(soundFont.c_str()) &&
        fluid_synth_sfload(m_synth, soundFont.c_str(), 1) != FLUID_FAILED) {
        m_soundFontLoaded = true;
    } else {
        std::fprintf(stderr, "zinga: no General MIDI soundfont at '%s'; music plays silently\n",
                     soundFont.c_str());
    }
    m_mixer.setMusicSource(this);
}

FluidMusic::~FluidMusic() {
    m_mixer.setMusicSource(nullptr);
    {
        std::lock_guard guard(m_mixer.lock());
        closeLocked();
    }
    if (m_synth) {
        delete_fluid_synth(m_synth);
    }
    if (m_settings) {
        delete_fluid_settings(m_settings);
    }
}

void FluidMusic::postLocked(std::uint32_t code) {
    if (m_notifyPending && m_poster) {
        m_poster(m_window, host::kMediaNotifyMessage, code, std::intptr_t(m_id));
    }
    m_notifyPending = false;
}

void FluidMusic::closeLocked() {
    if (!m_player) {
        return;
    }
    postLocked(host::notify_code::kAborted);
    fluid_player_stop(m_player);
    delete_fluid_player(m_player);
    m_player = nullptr;
    m_id = 0;
    m_playing = false;
    if (m_synth) {
        fluid_synth_system_reset(m_synth);
    }
}

std::uint32_t FluidMusic::open(const std::string& midiFile) {
    if (!m_synth || midiFile.empty() || !fluid_is_midifile(midiFile.c_str())) {
        return 0;
    }
    std::lock_guard guard(m_mixer.lock());
    closeLocked();
    m_player = new_fluid_player(m_synth);
    if (!m_player) {
        return 0;
    }
    if (fluid_player_add(m_player, midiFile.c_str()) != FLUID_OK) {
        delete_fluid_player(m_player);
        m_player = nullptr;
        return 0;
    }
    m_id = nextMediaDeviceId();
    return m_id;
}

bool FluidMusic::play(std::uint32_t id, void* notifyWindow) {
    std::lock_guard guard(m_mixer.lock());
    if (!m_player || id != m_id) {
        return false;
    }
    if (fluid_player_play(m_player) != FLUID_OK) {
        return false;
    }
    m_window = notifyWindow;
    m_notifyPending = true;
    m_playing = true;
    return true;
}

void FluidMusic::pause(std::uint32_t id) {
    std::lock_guard guard(m_mixer.lock());
    if (!m_player || id != m_id) {
        return;
    }
    fluid_player_stop(m_player);
    fluid_synth_all_sounds_off(m_synth, -1);
    m_playing = false;
    postLocked(host::notify_code::kAborted);
}

void FluidMusic::close(std::uint32_t id) {
    std::lock_guard guard(m_mixer.lock());
    if (id == m_id) {
        closeLocked();
    }
}

void FluidMusic::setVolume(std::uint32_t word) {
    m_mixer.setMusicVolume(word);
}

bool FluidMusic::render(std::int16_t* out, int frames) {
    if (!m_player || !m_playing || !m_synth) {
        return false;
    }
    fluid_synth_write_s16(m_synth, frames, out, 0, 2, out, 1, 2);
    if (fluid_player_get_status(m_player) == FLUID_PLAYER_DONE) {
        m_playing = false;
        postLocked(host::notify_code::kSuccessful);
    }
    return true;
}

} // namespace engine::media
