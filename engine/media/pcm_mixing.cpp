#include "pcm_mixing.h"

#include <algorithm>

namespace engine::media {

std::vector<std::int16_t> convertPcm(const host::PcmFormat& format,
                                     std::span<const std::uint8_t> samples, int rate) {
    const unsigned channels = format.channels;
    const unsigned bits = format.bitsPerSample;
    if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) ||
        format.samplesPerSecond == 0 || format.samplesPerSecond > kMaxInputRate || rate <= 0) {
        return {};
    }
    const std::size_t frameBytes = channels * bits / 8;
    std::uint64_t inFrames = samples.size() / frameBytes;
    if (inFrames == 0) {
        return {};
    }
    inFrames = std::min<std::uint64_t>(inFrames, kMaxVoiceSeconds * format.samplesPerSecond);
    const std::uint64_t outFrames = inFrames * std::uint64_t(rate) / format.samplesPerSecond;

    const auto sampleAt = [&](std::uint64_t frame, unsigned channel) -> std::int32_t {
        const std::size_t at =
            std::size_t(frame) * frameBytes + (channels == 2 ? channel : 0) * (bits / 8);
        if (bits == 8) {
            return (std::int32_t(samples[at]) - 128) << 8;
        }
        return std::int16_t(std::uint16_t(samples[at] | samples[at + 1] << 8));
    };

    std::vector<std::int16_t> out(std::size_t(outFrames) * 2);
    for (std::uint64_t i = 0; i < outFrames; ++i) {
        // Position in input frames as 32.16 fixed point.
        const std::uint64_t position = (i * format.samplesPerSecond << 16) / std::uint64_t(rate);
        const std::uint64_t frame = position >> 16;
        const std::int32_t fraction = std::int32_t(position & 0xFFFF);
        const std::uint64_t next = std::min(frame + 1, inFrames - 1);
        for (unsigned c = 0; c < 2; ++c) {
            const std::int32_t a = sampleAt(frame, c);
            const std::int32_t b = sampleAt(next, c);
            out[std::size_t(i) * 2 + c] =
                std::int16_t(a + ((std::int64_t(b - a) * fraction) >> 16));
        }
    }
    return out;
}

} // namespace engine::media
