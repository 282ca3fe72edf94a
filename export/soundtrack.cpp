#include "soundtrack.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "core/media_state.h"
#include "pcm_mixing.h"
#include "sound_settings.h"

namespace video_export {
namespace {

// The live output mixes in blocks of this many frames; the music's end is noticed
// at the end of a block, so the same block keeps that moment alike.
constexpr std::size_t kBlockFrames = 1024;

// The music's level in the sound track: its RMS brought to about -20 dBFS (the sound
// effects of the gallery sit near -13 dBFS), its peak kept under -3 dBFS, never more
// than 4 times louder and never made quieter.
constexpr double kMusicTargetRms = 0.1 * 32768;
constexpr double kMusicPeakLimit = 0.708 * 32768;
constexpr double kMusicMaxGain = 4.0;
// A piece is measured over at most this long.
constexpr std::uint64_t kMusicMeasureSeconds = 600;

} // namespace

Soundtrack::Soundtrack(int rate, std::string soundFont)
    : m_rate(rate), m_soundFont(std::move(soundFont)) {}

Soundtrack::~Soundtrack() {
    if (m_player) {
        fluid_player_stop(m_player);
        delete_fluid_player(m_player);
    }
    if (m_synth) {
        delete_fluid_synth(m_synth);
    }
    if (m_settings) {
        delete_fluid_settings(m_settings);
    }
}

void Soundtrack::warn(const std::string& text) {
    if (m_warned.insert(text).second) {
        m_warnings.push_back(text);
    }
}

// ---- mixing ----------------------------------------------------------------------

void Soundtrack::advanceTo(std::uint64_t frame) {
    while (m_mixedFrames < frame) {
        mixBlock(std::size_t(std::min<std::uint64_t>(kBlockFrames, frame - m_mixedFrames)));
    }
}

void Soundtrack::mixBlock(std::size_t frames) {
    m_sum.assign(frames * 2, 0);
    if (m_voicePlaying && !m_voicePaused) {
        const std::size_t available = (m_voice.size() - m_position) / 2;
        const std::size_t count = std::min(available, frames);
        engine::media::addAtVolume(m_sum.data(), m_voice.data() + m_position, count, m_voiceVolume);
        m_position += count * 2;
        if (m_position >= m_voice.size()) {
            m_voicePlaying = false;
            m_waveEnds.push_back(m_handle);
        }
    }
    if (m_player && m_musicPlaying && m_synth) {
        m_block.assign(frames * 2, 0);
        fluid_synth_write_s16(m_synth, int(frames), m_block.data(), 0, 2, m_block.data(), 1, 2);
        if (m_musicGain != 1 << 12) {
            for (std::int16_t& sample : m_block) {
                sample = std::int16_t(
                    std::clamp((std::int32_t(sample) * m_musicGain) >> 12, -32768, 32767));
            }
        }
        engine::media::addAtVolume(m_sum.data(), m_block.data(), frames, m_musicVolume);
        if (fluid_player_get_status(m_player) == FLUID_PLAYER_DONE) {
            m_musicPlaying = false;
            if (m_notifyPending) {
                m_musicEnds.push_back(m_musicId);
                m_notifyPending = false;
            }
        }
    }
    const std::size_t at = m_out.size();
    m_out.resize(at + frames * 2);
    for (std::size_t i = 0; i < frames * 2; ++i) {
        m_out[at + i] = std::int16_t(std::clamp(m_sum[i], -32768, 32767));
    }
    m_mixedFrames += frames;
}

void Soundtrack::deliverEnds(engine::EngineDocument& document) {
    // The engine answers an end by calling back into the devices: work on copies.
    const std::vector<std::uint32_t> waveEnds = std::exchange(m_waveEnds, {});
    const std::vector<std::uint32_t> musicEnds = std::exchange(m_musicEnds, {});
    for (const std::uint32_t handle : waveEnds) {
        engine::onWaveDone(document, handle);
    }
    for (const std::uint32_t id : musicEnds) {
        engine::onMediaNotify(document, id);
    }
}

std::span<const std::int16_t> Soundtrack::mixed() const {
    return std::span<const std::int16_t>(m_out).subspan(m_taken);
}

void Soundtrack::take(std::size_t frames) {
    m_taken = std::min(m_out.size(), m_taken + frames * 2);
    if (m_taken * 2 >= m_out.size()) {
        m_out.erase(m_out.begin(), m_out.begin() + std::ptrdiff_t(m_taken));
        m_taken = 0;
    }
}

// ---- the sound voice ---------------------------------------------------------------

std::uint32_t Soundtrack::open(const engine::host::PcmFormat& format, void*) {
    const std::uint32_t bits = format.bitsPerSample;
    if ((format.channels != 1 && format.channels != 2) || (bits != 8 && bits != 16) ||
        format.samplesPerSecond == 0 || format.samplesPerSecond > engine::media::kMaxInputRate) {
        warn("a sound in a format that cannot be played (" + std::to_string(format.channels) +
             " channels, " + std::to_string(bits) + " bits) is left out");
        return 0;
    }
    m_handle = m_nextHandle++;
    if (m_nextHandle == 0) {
        m_nextHandle = 1;
    }
    m_format = format;
    m_voice.clear();
    m_position = 0;
    m_voicePlaying = false;
    m_voicePaused = false;
    return m_handle;
}

bool Soundtrack::write(std::span<const std::uint8_t> samples) {
    if (m_handle == 0) {
        return false;
    }
    m_voice = engine::media::convertPcm(m_format, samples, m_rate);
    m_position = 0;
    m_voicePlaying = !m_voice.empty();
    if (m_voice.empty()) {
        m_waveEnds.push_back(m_handle); // nothing to play: done at once
    } else {
        m_played = true;
    }
    return true;
}

void Soundtrack::pause() {
    m_voicePaused = true;
}

void Soundtrack::restart() {
    m_voicePaused = false;
}

bool Soundtrack::reset() {
    const bool wasPlaying = m_voicePlaying;
    m_voicePlaying = false;
    m_voicePaused = false;
    m_voice.clear();
    m_position = 0;
    if (wasPlaying) {
        m_waveEnds.push_back(m_handle);
    }
    return wasPlaying;
}

void Soundtrack::close() {
    m_handle = 0;
    m_voicePlaying = false;
    m_voice.clear();
    m_voice.shrink_to_fit();
}

bool Soundtrack::volume(std::uint32_t& word) {
    word = m_voiceVolume;
    return true;
}

void Soundtrack::setVolume(std::uint32_t word) {
    m_voiceVolume = word;
}

// ---- the music ---------------------------------------------------------------------

bool Soundtrack::loadSynth() {
    if (m_synthTried) {
        return m_synth != nullptr;
    }
    m_synthTried = true;
    // FluidSynth's own warnings (missing presets without a soundfont) are noise here.
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    m_settings = new_fluid_settings();
    if (!m_settings) {
        return false;
    }
    fluid_settings_setnum(m_settings, "synth.sample-rate", m_rate);
    // The player's clock is the samples rendered, not the wall clock: rendering
    // faster than real time keeps the music's timing.
    fluid_settings_setstr(m_settings, "player.timing-source", "sample");
    fluid_settings_setint(m_settings, "synth.lock-memory", 0);
    fluid_settings_setnum(m_settings, "synth.gain", engine::media::kMusicSynthGain);
    m_synth = new_fluid_synth(m_settings);
    if (!m_synth) {
        return false;
    }
    std::error_code error;
    if (!m_soundFont.empty() && std::filesystem::is_regular_file(m_soundFont, error) &&
        fluid_is_soundfont(m_soundFont.c_str()) &&
        fluid_synth_sfload(m_synth, m_soundFont.c_str(), 1) != FLUID_FAILED) {
        m_soundFontLoaded = true;
    } else {
        warn("no General MIDI soundfont at '" + m_soundFont + "'; the music is silent");
    }
    return true;
}

void Soundtrack::closeMusic(bool aborted) {
    if (!m_player) {
        return;
    }
    if (aborted && m_notifyPending) {
        m_musicEnds.push_back(m_musicId);
    }
    m_notifyPending = false;
    fluid_player_stop(m_player);
    delete_fluid_player(m_player);
    m_player = nullptr;
    m_musicId = 0;
    m_musicPlaying = false;
    fluid_synth_system_reset(m_synth);
}

double Soundtrack::measureMusicGain(const std::string& midiFile) {
    fluid_player_t* player = new_fluid_player(m_synth);
    if (!player) {
        return 1.0;
    }
    double sumOfSquares = 0;
    std::uint64_t samples = 0;
    std::int32_t peak = 0;
    if (fluid_player_add(player, midiFile.c_str()) == FLUID_OK &&
        fluid_player_play(player) == FLUID_OK) {
        std::vector<std::int16_t> block(kBlockFrames * 2);
        const std::uint64_t limit = kMusicMeasureSeconds * std::uint64_t(m_rate);
        for (std::uint64_t done = 0;
             done < limit && fluid_player_get_status(player) == FLUID_PLAYER_PLAYING;
             done += kBlockFrames) {
            std::fill(block.begin(), block.end(), 0);
            fluid_synth_write_s16(m_synth, int(kBlockFrames), block.data(), 0, 2, block.data(), 1,
                                  2);
            for (const std::int16_t sample : block) {
                sumOfSquares += double(sample) * sample;
                peak = std::max(peak, std::abs(std::int32_t(sample)));
            }
            samples += block.size();
        }
    }
    fluid_player_stop(player);
    delete_fluid_player(player);
    fluid_synth_system_reset(m_synth);
    if (samples == 0 || peak == 0) {
        return 1.0;
    }
    const double rms = std::sqrt(sumOfSquares / double(samples));
    const double gain =
        std::min({kMusicTargetRms / rms, kMusicPeakLimit / double(peak), kMusicMaxGain});
    return std::max(gain, 1.0);
}

std::uint32_t Soundtrack::Music::open(const std::string& midiFile) {
    Soundtrack& t = m_owner;
    if (!t.loadSynth()) {
        t.warn("the music synthesiser cannot be started; the music is left out");
        return 0;
    }
    if (midiFile.empty() || !fluid_is_midifile(midiFile.c_str())) {
        t.warn("the music is damaged (not a standard MIDI file) and is left out");
        return 0;
    }
    t.closeMusic(true);
    if (t.m_soundFontLoaded) {
        auto known = t.m_musicGains.find(midiFile);
        if (known == t.m_musicGains.end()) {
            known =
                t.m_musicGains.emplace(midiFile, std::int32_t(t.measureMusicGain(midiFile) * 4096))
                    .first;
        }
        t.m_musicGain = known->second;
    }
    t.m_player = new_fluid_player(t.m_synth);
    if (!t.m_player) {
        return 0;
    }
    if (fluid_player_add(t.m_player, midiFile.c_str()) != FLUID_OK) {
        delete_fluid_player(t.m_player);
        t.m_player = nullptr;
        t.warn("the music is damaged and is left out");
        return 0;
    }
    t.m_musicId = t.m_nextMusicId++;
    if (t.m_nextMusicId == 0) {
        t.m_nextMusicId = 1;
    }
    return t.m_musicId;
}

bool Soundtrack::Music::play(std::uint32_t id, void*) {
    Soundtrack& t = m_owner;
    if (!t.m_player || id != t.m_musicId || fluid_player_play(t.m_player) != FLUID_OK) {
        return false;
    }
    t.m_notifyPending = true;
    t.m_musicPlaying = true;
    t.m_played = true;
    return true;
}

void Soundtrack::Music::pause(std::uint32_t id) {
    Soundtrack& t = m_owner;
    if (!t.m_player || id != t.m_musicId) {
        return;
    }
    fluid_player_stop(t.m_player);
    fluid_synth_all_sounds_off(t.m_synth, -1);
    t.m_musicPlaying = false;
    if (t.m_notifyPending) {
        t.m_musicEnds.push_back(t.m_musicId);
        t.m_notifyPending = false;
    }
}

void Soundtrack::Music::close(std::uint32_t id) {
    if (id == m_owner.m_musicId) {
        m_owner.closeMusic(true);
    }
}

} // namespace video_export
