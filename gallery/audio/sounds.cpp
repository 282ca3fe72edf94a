#include "sounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "synth.h"

namespace gallery {

namespace {

using namespace synth;

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Three rising notes and a high octave, each a struck metal bar: a fundamental with the
// bar's inharmonic overtones (2.76 and 5.40 times), the higher ones dying away first.
Buffer chime() {
    Buffer b = silence(1.9);
    const double notes[] = {1046.50, 1318.51, 1567.98, 2093.00}; // C6 E6 G6 C7
    for (int i = 0; i < 4; ++i) {
        const double start = 0.09 * i;
        const double f = notes[i];
        const double level = i == 3 ? 0.9 : 0.75;
        addPartial(b, start, f, level, 0.55);
        addPartial(b, start, f * 1.003, level * 0.25, 0.45); // slow beating for shimmer
        addPartial(b, start, f * 2.756, level * 0.22, 0.12);
        addPartial(b, start, f * 5.404, level * 0.08, 0.05);
    }
    normalise(b);
    return b;
}

// A soft mouth pop: a sine whose pitch jumps upwards as it dies, behind a tiny click.
Buffer pop() {
    Buffer b = silence(0.32);
    Random random(0x706f70);
    double phase = 0.0;
    for (std::size_t n = 0; n < b.size(); ++n) {
        const double t = double(n) / kSampleRate;
        const double f = 260.0 + 900.0 * (1.0 - std::exp(-t / 0.018));
        phase += kTwoPi * f / kSampleRate;
        const double env = std::min(1.0, t / 0.002) * std::exp(-t / 0.04);
        b[n] += float(env * (std::sin(phase) + 0.15 * std::sin(2.0 * phase)));
    }
    Filter click;
    for (std::size_t n = 0; n < 120; ++n) {
        const double t = double(n) / kSampleRate;
        b[n] += float(0.35 * std::exp(-t / 0.0015) * click.step(random.bipolar(), 2500, 1).low);
    }
    normalise(b);
    return b;
}

// Air rushing past: noise through a band-pass filter whose centre sweeps up and back down,
// swelling and fading.
Buffer whoosh() {
    Buffer b = silence(1.2);
    Random random(0x77686f);
    Filter body, air;
    const double length = double(b.size());
    for (std::size_t n = 0; n < b.size(); ++n) {
        const double x = double(n) / length; // 0..1 through the sound
        const double sweep = x < 0.55 ? x / 0.55 : 1.0 - (x - 0.55) / 0.45;
        const double centre = 250.0 * std::pow(14.0, sweep); // 250 Hz to 3.5 kHz
        const double env = std::pow(std::sin(std::numbers::pi * std::pow(x, 0.8)), 2.0);
        const double noise = random.bipolar();
        const double v =
            body.step(noise, centre, 2.2).band + 0.35 * air.step(noise, centre * 2.2, 1.2).band;
        b[n] = float(env * v);
    }
    normalise(b, 0.85);
    return b;
}

// A hand bell: the partials of a tuned bell (hum, prime, minor-third tierce, quint,
// nominal and higher), each with its own decay, and a short strike.
Buffer bell() {
    Buffer b = silence(2.6);
    const double f = 659.26; // E5
    struct P {
        double ratio, amp, decay;
    };
    const P partials[] = {{0.5, 0.22, 1.6},   {1.0, 1.0, 1.2},   {1.002, 0.35, 1.1},
                          {1.19, 0.40, 0.8},  {1.5, 0.25, 0.7},  {2.0, 0.45, 0.6},
                          {2.51, 0.18, 0.35}, {3.0, 0.12, 0.25}, {4.2, 0.07, 0.12}};
    for (const P& p : partials) {
        addPartial(b, 0.0, f * p.ratio, p.amp, p.decay, 0.001, p.ratio);
    }
    Random random(0x62656c);
    Filter strike;
    for (long n = 0; n < kSampleRate / 100; ++n) {
        const double t = double(n) / kSampleRate;
        mix(b, n, 0.3 * std::exp(-t / 0.002) * strike.step(random.bipolar(), 4000, 2).band);
    }
    normalise(b);
    return b;
}

// A small audience clapping: many short claps (noise bursts through a band-pass filter at a
// random pitch) scattered at a rate that swells and dies away, over a soft wash.
Buffer applause() {
    Buffer b = silence(3.0);
    Random random(0x636c6170);
    const double seconds = double(b.size()) / kSampleRate;
    constexpr double kPeakRate = 110.0;
    auto rate = [&](double t) { // claps per second
        const double rise = std::min(1.0, t / 0.35);
        const double fall = t > seconds - 1.3 ? std::max(0.0, (seconds - t) / 1.3) : 1.0;
        return kPeakRate * rise * fall * fall;
    };
    // Claps as a Poisson process thinned from the peak rate.
    for (double t = 0.0; t < seconds - 0.08;) {
        t += -std::log(1.0 - random.uniform()) / kPeakRate;
        if (random.uniform() * kPeakRate > rate(t)) {
            continue;
        }
        const double centre = random.range(700.0, 2400.0);
        const double decay = random.range(0.006, 0.016);
        const double amp = random.range(0.3, 1.0);
        Filter f;
        const long first = long(t * kSampleRate);
        for (long n = 0; n < long(0.07 * kSampleRate); ++n) {
            const double u = double(n) / kSampleRate;
            const double env = std::min(1.0, u / 0.0008) * std::exp(-u / decay);
            mix(b, first + n, amp * env * f.step(random.bipolar(), centre, 1.8).band);
        }
    }
    Filter wash;
    for (std::size_t n = 0; n < b.size(); ++n) {
        const double t = double(n) / kSampleRate;
        b[n] += float(0.04 * rate(t) / kPeakRate * wash.step(random.bipolar(), 1600, 0.8).band);
    }
    normalise(b, 0.85);
    return b;
}

// One brass note: harmonics falling off as 1/n whose upper partials grow with loudness,
// with a gentle vibrato once the note has settled.
void brass(Buffer& b, double start, double length, double f, double level) {
    const long first = long(start * kSampleRate);
    const double release = 0.08;
    const long count = long((length + release) * kSampleRate);
    double phase = 0.0;
    for (long n = 0; n < count; ++n) {
        const double t = double(n) / kSampleRate;
        double env = std::min(1.0, t / 0.035) * (0.85 + 0.15 * std::exp(-t / 0.08));
        if (t > length) {
            env *= std::max(0.0, 1.0 - (t - length) / release);
        }
        const double vibrato =
            t > 0.25 ? 0.004 * std::sin(kTwoPi * 5.5 * t) * std::min(1.0, (t - 0.25) / 0.2) : 0.0;
        phase += kTwoPi * f * (1.0 + vibrato) / kSampleRate;
        double v = 0.0;
        for (int h = 1; h <= 12 && f * h < 7000.0; ++h) {
            v += std::pow(env, 1.0 + 0.3 * (h - 1)) / h * std::sin(h * phase);
        }
        mix(b, first + n, level * v);
    }
}

// A short royal call: G C E rising quickly to a held G, then the full C major chord.
Buffer fanfare() {
    Buffer b = silence(2.5);
    const double G4 = 392.00, C5 = 523.25, E5 = 659.26, G5 = 783.99;
    brass(b, 0.00, 0.11, G4, 0.8);
    brass(b, 0.14, 0.11, C5, 0.8);
    brass(b, 0.28, 0.11, E5, 0.8);
    brass(b, 0.42, 0.42, G5, 0.9);
    brass(b, 0.90, 0.14, E5, 0.8);
    brass(b, 1.08, 1.25, G5, 0.9);
    brass(b, 1.08, 1.25, E5, 0.55);
    brass(b, 1.08, 1.25, C5, 0.55);
    brass(b, 1.08, 1.25, C5 / 2.0, 0.45);
    normalise(b);
    return b;
}

// A cartoon kiss: a quick upward squeak and a smack.
Buffer kiss() {
    Buffer b = silence(0.45);
    double phase = 0.0;
    const double squeak = 0.13;
    for (long n = 0; n < long(squeak * kSampleRate); ++n) {
        const double t = double(n) / kSampleRate;
        const double x = t / squeak;
        const double f = 900.0 * std::pow(2.6, x);
        phase += kTwoPi * f / kSampleRate;
        const double env = std::sin(std::numbers::pi * x) * (0.6 + 0.4 * x);
        mix(b, n, 0.6 * env * (std::sin(phase) + 0.2 * std::sin(2.0 * phase)));
    }
    Random random(0x6b6973);
    Filter smack;
    const long at = long(0.135 * kSampleRate);
    for (long n = 0; n < long(0.08 * kSampleRate); ++n) {
        const double t = double(n) / kSampleRate;
        const double env = std::min(1.0, t / 0.0005) * std::exp(-t / 0.007);
        mix(b, at + n, 0.9 * env * smack.step(random.bipolar(), 1800, 1.5).band);
        mix(b, at + n, 0.5 * std::exp(-t / 0.025) * std::sin(kTwoPi * 480.0 * t));
    }
    normalise(b);
    return b;
}

// Magic dust: tiny high pings on a pentatonic scale, thick at first and thinning out.
Buffer sparkle() {
    Buffer b = silence(1.7);
    Random random(0x737061726b);
    const double scale[] = {1046.50, 1174.66, 1318.51, 1567.98, 1760.00,
                            2093.00, 2349.32, 2637.02, 3135.96, 3520.00};
    for (int i = 0; i < 34; ++i) {
        const double x = random.uniform();
        const double start = 1.25 * x * x; // denser near the start
        const double f = scale[random.next() % 10] * random.range(0.997, 1.003);
        const double amp = random.range(0.35, 0.8) * (1.0 - 0.5 * x);
        const double decay = random.range(0.06, 0.18);
        addPartial(b, start, f, amp, decay, 0.001);
        addPartial(b, start, f * 2.756, amp * 0.15, decay * 0.4, 0.001);
    }
    normalise(b, 0.8);
    return b;
}

// A snare roll that grows louder, ending on a bass drum and cymbal crash.
Buffer drumRoll() {
    Buffer b = silence(2.9);
    Random random(0x64727574);
    const double rollEnd = 1.9;
    const double strokeGap = 1.0 / 26.0;
    int stroke = 0;
    for (double t = 0.0; t < rollEnd; t += strokeGap, ++stroke) {
        const double level = (0.45 + 0.55 * t / rollEnd) * (stroke % 2 ? 0.85 : 1.0);
        Filter snare;
        const long first = long(t * kSampleRate);
        for (long n = 0; n < long(0.12 * kSampleRate); ++n) {
            const double u = double(n) / kSampleRate;
            const double noise = snare.step(random.bipolar(), 3500, 0.7).band;
            const double body = std::sin(kTwoPi * 185.0 * u) * std::exp(-u / 0.02);
            mix(b, first + n, level * (0.8 * noise * std::exp(-u / 0.035) + 0.35 * body));
        }
    }
    const long hit = long(rollEnd * kSampleRate);
    Filter crash;
    double kickPhase = 0.0;
    for (long n = 0; hit + n < long(b.size()); ++n) {
        const double u = double(n) / kSampleRate;
        const double noise = crash.step(random.bipolar(), 6000, 0.6).high;
        mix(b, hit + n, 0.5 * std::min(1.0, u / 0.002) * std::exp(-u / 0.35) * noise);
        kickPhase += kTwoPi * (45.0 + 40.0 * std::exp(-u / 0.03)) / kSampleRate;
        mix(b, hit + n, 0.5 * std::exp(-u / 0.18) * std::sin(kickPhase));
    }
    normalise(b);
    return b;
}

// A spring: a low tone whose pitch wobbles widely and settles.
Buffer boing() {
    Buffer b = silence(0.9);
    double phase = 0.0;
    for (std::size_t n = 0; n < b.size(); ++n) {
        const double t = double(n) / kSampleRate;
        const double wobble = 0.45 * std::exp(-t / 0.3) * std::sin(kTwoPi * 11.0 * t);
        const double f = 170.0 * (1.0 + 0.25 * (1.0 - std::exp(-t / 0.15))) * (1.0 + wobble);
        phase += kTwoPi * f / kSampleRate;
        const double env = std::min(1.0, t / 0.004) * std::exp(-t / 0.3);
        b[n] = float(
            env * (std::sin(phase) + 0.35 * std::sin(2.0 * phase) + 0.12 * std::sin(3.0 * phase)));
    }
    normalise(b);
    return b;
}

} // namespace

std::vector<AudioClip> makeSounds() {
    struct Recipe {
        const char* name;
        const char* title;
        Buffer (*make)();
    };
    const Recipe recipes[] = {
        {"chime", "Chime", chime},
        {"pop", "Pop", pop},
        {"whoosh", "Whoosh", whoosh},
        {"bell", "Bell", bell},
        {"applause", "Applause", applause},
        {"fanfare", "Fanfare", fanfare},
        {"kiss", "Kiss", kiss},
        {"sparkle", "Sparkle", sparkle},
        {"drumroll", "Drum Roll", drumRoll},
        {"boing", "Boing", boing},
    };
    std::vector<AudioClip> clips;
    for (const Recipe& r : recipes) {
        clips.push_back({r.name, r.title, encodeWave(r.make())});
    }
    return clips;
}

} // namespace gallery
