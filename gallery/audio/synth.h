#ifndef GALLERY_AUDIO_SYNTH_H
#define GALLERY_AUDIO_SYNTH_H

// Small building blocks for the gallery's sound effects: a seeded random source, a
// resonant filter, tones with envelopes, and the RIFF WAVE encoder. Times are in seconds,
// frequencies in hertz, samples are floats around zero before normalisation.

#include <cstdint>
#include <vector>

namespace gallery::synth {

constexpr int kSampleRate = 22050;

// Deterministic pseudo-random numbers (SplitMix64), so that every build writes the same
// files.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next();
    double uniform();                             // [0, 1)
    double range(double low, double high);        // [low, high)
    double bipolar() { return range(-1.0, 1.0); } // white noise sample

private:
    std::uint64_t m_state;
};

// State-variable filter (Chamberlin form, run twice per sample for stability at high
// frequencies); its frequency and resonance may change from sample to sample.
class Filter {
public:
    struct Out {
        double low, band, high;
    };
    Out step(double input, double frequency, double q);

private:
    double m_low = 0.0, m_band = 0.0;
};

using Buffer = std::vector<float>;

// A buffer of the given length in seconds, silent.
Buffer silence(double seconds);

// Adds `value` at sample index `i` when it lies inside the buffer.
void mix(Buffer& buffer, long i, double value);

// One sine partial added from `start`: amplitude `amp`, exponential decay with time constant
// `decay`, a linear attack of `attack` seconds, cut off when it has decayed below -80 dB.
void addPartial(Buffer& buffer, double start, double frequency, double amp, double decay,
                double attack = 0.002, double phase = 0.0);

// Scales the buffer so that its peak reaches `peak` of full scale and fades its first and
// last few milliseconds so that it starts and ends without a click.
void normalise(Buffer& buffer, double peak = 0.89);

// The buffer as a PCM RIFF WAVE file: mono, 16-bit little-endian, kSampleRate samples per
// second. Samples are rounded and clamped to the 16-bit range.
std::vector<std::uint8_t> encodeWave(const Buffer& buffer);

} // namespace gallery::synth

#endif // GALLERY_AUDIO_SYNTH_H
