#include "synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gallery::synth {

std::uint64_t Random::next() {
    m_state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Random::uniform() {
    return double(next() >> 11) * (1.0 / 9007199254740992.0);
}

double Random::range(double low, double high) {
    return low + (high - low) * uniform();
}

Filter::Out Filter::step(double input, double frequency, double q) {
    // Two passes at twice the rate keep the filter stable up to a quarter of the sample rate.
    const double f = 2.0 * std::sin(std::numbers::pi * std::min(frequency, kSampleRate * 0.24) /
                                    (2.0 * kSampleRate));
    const double damping = 1.0 / std::max(q, 0.5);
    double high = 0.0;
    for (int pass = 0; pass < 2; ++pass) {
        m_low += f * m_band;
        high = input - m_low - damping * m_band;
        m_band += f * high;
    }
    return {m_low, m_band, high};
}

Buffer silence(double seconds) {
    return Buffer(std::size_t(seconds * kSampleRate + 0.5), 0.0f);
}

void mix(Buffer& buffer, long i, double value) {
    if (i >= 0 && std::size_t(i) < buffer.size()) {
        buffer[std::size_t(i)] += float(value);
    }
}

void addPartial(Buffer& buffer, double start, double frequency, double amp, double decay,
                double attack, double phase) {
    if (frequency <= 0.0 || frequency >= kSampleRate / 2.0) {
        return; // above Nyquist it would fold back as noise
    }
    const long first = long(start * kSampleRate);
    const double length = decay * 9.2; // e^-9.2 is -80 dB
    const long count = long(length * kSampleRate);
    const double step = 2.0 * std::numbers::pi * frequency / kSampleRate;
    for (long n = 0; n < count; ++n) {
        const double t = double(n) / kSampleRate;
        const double rise = attack > 0.0 ? std::min(1.0, t / attack) : 1.0;
        mix(buffer, first + n, amp * rise * std::exp(-t / decay) * std::sin(phase + step * n));
    }
}

void normalise(Buffer& buffer, double peak) {
    float largest = 0.0f;
    for (float s : buffer) {
        largest = std::max(largest, std::fabs(s));
    }
    if (largest <= 0.0f) {
        return;
    }
    const double gain = peak / largest;
    const std::size_t fadeIn = std::min<std::size_t>(buffer.size() / 4, kSampleRate / 500);
    const std::size_t fadeOut = std::min<std::size_t>(buffer.size() / 4, kSampleRate / 50);
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        double g = gain;
        if (i < fadeIn) {
            g *= double(i) / double(fadeIn);
        }
        if (buffer.size() - i <= fadeOut) {
            g *= double(buffer.size() - 1 - i) / double(fadeOut);
        }
        buffer[i] = float(buffer[i] * g);
    }
}

namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(std::uint8_t(v >> (8 * i)));
    }
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(std::uint8_t(tag[i]));
    }
}

} // namespace

std::vector<std::uint8_t> encodeWave(const Buffer& buffer) {
    constexpr std::uint16_t kChannels = 1, kBits = 16;
    constexpr std::uint16_t kBlockAlign = kChannels * kBits / 8;
    const auto dataSize = std::uint32_t(buffer.size() * kBlockAlign);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataSize);
    putTag(out, "RIFF");
    put32(out, 4 + (8 + 16) + (8 + dataSize)); // 16-bit data is never odd-sized
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, kChannels);
    put32(out, kSampleRate);
    put32(out, kSampleRate * kBlockAlign);
    put16(out, kBlockAlign);
    put16(out, kBits);
    putTag(out, "data");
    put32(out, dataSize);
    for (float s : buffer) {
        const long v = std::lround(std::clamp(double(s), -1.0, 1.0) * 32767.0);
        put16(out, std::uint16_t(std::int16_t(v)));
    }
    return out;
}

} // namespace gallery::synth
