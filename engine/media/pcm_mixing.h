#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/sound_device.h"

// The arithmetic of the sound mixer, shared by the live output (AudioMixer) and the
// offline sound track of a video export, so that both play a sound alike. Free of
// SDL and of any thread.
namespace engine::media {

// Longest sound a voice holds once converted: beyond it a sound is cut.
constexpr std::uint64_t kMaxVoiceSeconds = 600;
// Highest input sample rate a voice accepts.
constexpr std::uint32_t kMaxInputRate = 768000;

// Converts PCM of `format` (8-bit unsigned or 16-bit signed, mono or stereo) to
// interleaved stereo 16-bit at `rate`, by linear interpolation. Empty for a format
// it cannot play or for no samples.
std::vector<std::int16_t> convertPcm(const host::PcmFormat& format,
                                     std::span<const std::uint8_t> samples, int rate);

// `sample` at one channel's volume of a volume word (0 silent ... 0xFFFF full; full
// leaves the sample as it is).
inline std::int32_t applyChannelVolume(std::int32_t sample, std::uint32_t channelVolume) {
    const std::uint32_t gain = channelVolume + (channelVolume >> 15); // 0xFFFF -> 0x10000
    return std::int32_t((std::int64_t(sample) * gain) >> 16);
}

// Adds `frames` stereo frames of `source` to `sum` at the volume word `volume` (left
// in the low 16 bits, right in the high 16 bits).
inline void addAtVolume(std::int32_t* sum, const std::int16_t* source, std::size_t frames,
                        std::uint32_t volume) {
    const std::uint32_t left = volume & 0xFFFF;
    const std::uint32_t right = volume >> 16;
    for (std::size_t i = 0; i < frames; ++i) {
        sum[i * 2] += applyChannelVolume(source[i * 2], left);
        sum[i * 2 + 1] += applyChannelVolume(source[i * 2 + 1], right);
    }
}

} // namespace engine::media
