// The export's offline mixer: volumes and lengths worked out by hand, the same sound
// against what the engine's live mixer played (recorded by SDL's disk driver), and
// music rendered and refused.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "audio_mixer.h"
#include "sound_settings.h"
#include "soundtrack.h"
#include "test_media_files.h"

namespace {

using engine::host::PcmFormat;
using video_export::Soundtrack;

constexpr PcmFormat kMono16{1, 44100, 16, 2};
constexpr PcmFormat kMono8At11025{1, 11025, 8, 1};

std::vector<std::uint8_t> constant16(std::int16_t value, int frames) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < frames; ++i) {
        bytes.push_back(std::uint8_t(std::uint16_t(value) & 0xFF));
        bytes.push_back(std::uint8_t(std::uint16_t(value) >> 8));
    }
    return bytes;
}

std::string scratchPath(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string("zinga-soundtrack-") + std::to_string(::getpid()) + "-" + name))
        .string();
}

TEST(Soundtrack, PlaysASoundAtItsVolumeWordForItsLength) {
    struct Case {
        std::uint32_t word;
        std::int16_t left, right; // 8000 at each channel's volume, worked out by hand
    };
    // A channel volume v scales by (v + (v >> 15)) / 65536: 0xFFFF -> 1, 0x8000 ->
    // 32769 / 65536 (8000 -> 4000.1 -> 4000), 0x4000 -> 16384 / 65536 (2000).
    const Case cases[] = {
        {0xFFFFFFFF, 8000, 8000},
        {0x8000FFFF, 8000, 4000},
        {0xFFFF4000, 2000, 8000},
        {0x00000000, 0, 0},
    };
    for (const Case& c : cases) {
        Soundtrack track(44100, "");
        ASSERT_NE(track.open(kMono16, nullptr), 0u);
        track.setVolume(c.word);
        ASSERT_TRUE(track.write(constant16(8000, 441)));
        track.advanceTo(1000);
        const auto mixed = track.mixed();
        ASSERT_EQ(mixed.size(), 2000u);
        EXPECT_EQ(mixed[0], c.left) << std::hex << c.word;
        EXPECT_EQ(mixed[1], c.right) << std::hex << c.word;
        EXPECT_EQ(mixed[440 * 2], c.left);
        EXPECT_EQ(mixed[441 * 2], 0) << "the sound lasts 441 frames";
        EXPECT_EQ(mixed[999 * 2 + 1], 0);
    }
}

TEST(Soundtrack, ResetCutsTheSoundAndTakeForgetsWhatWasEncoded) {
    Soundtrack track(44100, "");
    ASSERT_NE(track.open(kMono8At11025, nullptr), 0u);
    // 8-bit 0xC0 is (0xC0 - 128) << 8 = 16384; 100 frames at 11025 Hz are 400 at 44100.
    ASSERT_TRUE(track.write(std::vector<std::uint8_t>(100, 0xC0)));
    track.advanceTo(200);
    EXPECT_TRUE(track.reset());
    track.advanceTo(300);
    const auto mixed = track.mixed();
    ASSERT_EQ(mixed.size(), 600u);
    EXPECT_EQ(mixed[199 * 2], 16384);
    EXPECT_EQ(mixed[200 * 2], 0);
    track.take(250);
    EXPECT_EQ(track.mixed().size(), 100u);
    EXPECT_EQ(track.mixedFrames(), 300u);
    EXPECT_FALSE(track.reset()); // nothing plays any more
}

// What the engine's live mixer plays, recorded by SDL's disk driver at its real pace.
std::vector<std::int16_t> playedByTheEngine(const PcmFormat& format,
                                            const std::vector<std::uint8_t>& samples,
                                            std::uint32_t word) {
    const std::string raw = scratchPath("out.raw");
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    {
        engine::media::AudioMixer mixer(
            [&](void*, std::uint32_t message, std::uintptr_t, std::intptr_t) {
                if (message == engine::host::kWaveDoneMessage) {
                    const std::lock_guard guard(lock);
                    done = true;
                    changed.notify_all();
                }
            },
            44100);
        EXPECT_TRUE(mixer.audible());
        EXPECT_NE(mixer.open(format, nullptr), 0u);
        mixer.setVolume(word);
        mixer.write(samples);
        std::unique_lock guard(lock);
        EXPECT_TRUE(changed.wait_for(guard, std::chrono::seconds(20), [&] { return done; }));
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::unsetenv("SDL_DISKAUDIOFILE");
    std::ifstream in(raw, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::remove(raw.c_str());
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        out.push_back(std::int16_t(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8));
    }
    return out;
}

TEST(Soundtrack, MixesASoundAsTheEnginesLiveMixerPlaysIt) {
    // A square wave (8-bit at 11025 Hz, resampled to 44100) at an uneven balance.
    const std::vector<std::uint8_t> wave = media_test::squareWave(0.3);
    const std::uint32_t word = 0x5000E000;
    const std::vector<std::int16_t> played = playedByTheEngine(kMono8At11025, wave, word);

    Soundtrack track(44100, "");
    ASSERT_NE(track.open(kMono8At11025, nullptr), 0u);
    track.setVolume(word);
    ASSERT_TRUE(track.write(wave));
    track.advanceTo(44100);
    const auto mixed = track.mixed();

    // The live output starts with silence until the sound is written: align on the
    // first sound frame of each (the square wave's first sample is not 0).
    const auto firstSound = [](std::span<const std::int16_t> samples) {
        std::size_t at = 0;
        while (at + 1 < samples.size() && samples[at] == 0 && samples[at + 1] == 0) {
            at += 2;
        }
        return at;
    };
    const std::size_t start = firstSound(played);
    ASSERT_EQ(firstSound(mixed), 0u);
    // 11025 Hz to 44100: four frames for every input sample.
    const std::size_t length = wave.size() * 4 * 2;
    ASSERT_GE(played.size(), start + length);
    ASSERT_GE(mixed.size(), length + 2);
    int differing = 0;
    for (std::size_t i = 0; i < length; ++i) {
        differing += played[start + i] != mixed[i];
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(mixed[length], 0) << "the sound has ended";
    EXPECT_EQ(mixed[length + 1], 0);
    // Balance: left at 0xE000, right at 0x5000 of full.
    EXPECT_GT(std::abs(int(mixed[0])), std::abs(int(mixed[1])));
}

TEST(Soundtrack, RendersMusicAndRefusesADamagedFile) {
    const std::string midi = scratchPath("two.mid");
    ASSERT_TRUE(media_test::writeFile(midi, media_test::midiFile(2)));
    const std::string soundFont = engine::media::defaultSoundFont();
    Soundtrack track(44100, soundFont);
    engine::host::MusicDevice& music = track.music();
    const std::uint32_t id = music.open(midi);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(music.play(id, nullptr));
    // Two quarter notes at 120 beats a minute: a second of music, its last note dying
    // away; the synthesiser's player reports its end some seconds later, and from then
    // on nothing is mixed, as in the live output.
    track.advanceTo(44100 * 8);
    const auto mixed = track.mixed();
    const auto peak = [&](double from, double to) {
        int value = 0;
        for (std::size_t i = std::size_t(from * 44100) * 2; i < std::size_t(to * 44100) * 2; ++i) {
            value = std::max(value, std::abs(int(mixed[i])));
        }
        return value;
    };
    if (std::filesystem::exists(soundFont)) {
        EXPECT_GT(peak(0, 1), 1000);
        EXPECT_LT(peak(1.5, 3), peak(0, 1) / 20);
    }
    EXPECT_EQ(peak(7, 8), 0) << "the music has ended";

    const std::string damaged = scratchPath("damaged.mid");
    ASSERT_TRUE(media_test::writeFile(damaged, {'R', 'I', 'F', 'F', 0, 0, 0, 0}));
    EXPECT_EQ(music.open(damaged), 0u);
    ASSERT_FALSE(track.warnings().empty());
    EXPECT_NE(track.warnings().back().find("damaged"), std::string::npos);
    std::remove(midi.c_str());
    std::remove(damaged.c_str());
}

} // namespace
