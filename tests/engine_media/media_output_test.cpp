// The media output against SDL's dummy and disk audio drivers, FluidSynth with the
// system soundfont (or none) and FFmpeg on a clip built here.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unistd.h>

#include "../support/scoped_env.h"
#include "../support/wait_until.h"
#include "audio_mixer.h"
#include "host/media_devices.h"
#include "media_output.h"
#include "test_media_files.h"

using namespace engine;
using namespace std::chrono_literals;

namespace {

// One call of the poster, kept as given so a test can compare the window, the message and both
// parameters.
struct Posted {
    void* window;
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

// Collects what the devices post, from any thread.
class Mailbox {
public:
    // The returned callback captures this, so the Mailbox must outlive any device holding it; it
    // may run on any thread, hence the lock around each append.
    media::NotifyPoster poster() {
        return [this](void* window, std::uint32_t message, std::uintptr_t w, std::intptr_t l) {
            std::lock_guard guard(m_lock);
            m_posted.push_back({window, message, w, l});
            // Wakes every waiter, since each waits for its own message kind.
            m_arrived.notify_all();
        };
    }
    // The first message `message` to arrive, taken out of the box. The bound only ends
    // a wait for a message that never comes; a busy machine merely waits longer.
    std::optional<Posted> waitFor(std::uint32_t message,
                                  std::chrono::milliseconds timeout = test_support::kGenerousWait) {
        // The predicate runs under the lock, both before waiting and after each wake-up.
        std::unique_lock guard(m_lock);
        std::optional<Posted> found;
        m_arrived.wait_for(guard, timeout, [&] {
            // Oldest first, so among several messages of one kind the earliest is taken; other
            // kinds stay queued for later waits.
            for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
                if (it->message == message) {
                    found = *it;
                    // Erasing before returning true keeps the iterator use valid and stops one
                    // message from satisfying two waits.
                    m_posted.erase(it);
                    return true;
                }
            }
            return false;
        });
        // Empty if the timeout passes with no matching message.
        return found;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::deque<Posted> m_posted;
};

// Builds a path under TMPDIR, or under /tmp when it is unset or empty, with the process id in the
// name so parallel test runs do not share files.
std::string temporaryPath(const char* name) {
    const char* base = std::getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/zinga-media-" +
           std::to_string(::getpid()) + "-" + name;
}

// Its address is passed as the window handle, and tests compare posted windows against &token.
int token = 0; // stands for a window

// Used throughout as mono 8-bit sound at 11025 Hz, as the convert test's expectations show.
const host::PcmFormat kMono8{1, 11025, 8, 1};

TEST(AudioMixerConvert, ConvertsEachFormatToStereo16) {
    // 8-bit unsigned mono at the output rate: centred and doubled to both channels.
    const std::vector<std::uint8_t> mono8 = {0x80, 0xFF, 0x00};
    // Each unsigned byte becomes (byte - 0x80) << 8 and is copied to both channels: 0x80 gives 0,
    // 0xFF gives 0x7F00 and 0x00 gives -0x8000.
    EXPECT_EQ(media::AudioMixer::convert(kMono8, mono8, 11025),
              (std::vector<std::int16_t>{0, 0, 0x7F00, 0x7F00, -0x8000, -0x8000}));
    // 16-bit stereo keeps its channels.
    const std::vector<std::uint8_t> stereo16 = {0x34, 0x12, 0xCC, 0xED};
    // Bytes are little-endian, so 0x34 0x12 reads as 0x1234.
    EXPECT_EQ(media::AudioMixer::convert({2, 22050, 16, 4}, stereo16, 22050),
              (std::vector<std::int16_t>{0x1234, std::int16_t(0xEDCC)}));
    // Doubling the rate interpolates between samples.
    const std::vector<std::uint8_t> ramp = {0x80, 0x90};
    // Two input samples become four frames: 0, the midpoint 0x0800, 0x1000, and 0x1000 again
    // because the last sample has no successor to interpolate towards.
    EXPECT_EQ(media::AudioMixer::convert(kMono8, ramp, 22050),
              (std::vector<std::int16_t>{0, 0, 0x0800, 0x0800, 0x1000, 0x1000, 0x1000, 0x1000}));
    // Between the lowest and the highest sample, at a third and two thirds of the
    // way (the step spans the whole 16-bit range).
    const std::vector<std::uint8_t> leap = {0x00, 0xFF};
    const auto tripled = media::AudioMixer::convert(kMono8, leap, 33075);
    // Tripling 11025 to 33075 turns 2 samples into 6 frames, 12 values across both channels.
    ASSERT_EQ(tripled.size(), 12u);
    EXPECT_EQ(tripled[0], -32768);
    // 65280 is the step from -32768 to 0x7F00, and 21845 / 65536 is just under a third, so index 2
    // (frame 1, left) lies a third of the way.
    EXPECT_EQ(tripled[2], -32768 + ((65280 * 21845) >> 16));
    EXPECT_EQ(tripled[4], -32768 + (std::int64_t(65280) * 43690 >> 16));
    // Frame 3 lands exactly on the second input sample.
    EXPECT_EQ(tripled[6], 0x7F00);
}

TEST(AudioMixerConvert, RefusesFormatsItCannotPlay) {
    const std::vector<std::uint8_t> bytes(64, 0x80);
    // Three channels, 12-bit samples, a zero rate, zero channels and an excessive rate, each of
    // which must give an empty result.
    const host::PcmFormat bad[] = {
        {3, 11025, 8, 3}, {1, 11025, 12, 2}, {1, 0, 8, 1}, {0, 11025, 8, 0}, {1, 100000000, 8, 1}};
    for (const auto& format : bad) {
        EXPECT_TRUE(media::AudioMixer::convert(format, bytes, 44100).empty());
    }
    // Three bytes are not a whole four-byte frame, so nothing is converted.
    EXPECT_TRUE(
        media::AudioMixer::convert({2, 11025, 16, 4}, std::vector<std::uint8_t>(3), 44100).empty());
}

TEST(MediaOutput, InstallsItsDevicesAndRemovesThem) {
    Mailbox box;
    {
        // Constructing the output installs the sound, music and movie devices globally.
        media::MediaOutput output(box.poster());
        EXPECT_NE(host::soundDevice(), nullptr);
        EXPECT_NE(host::musicDevice(), nullptr);
        EXPECT_NE(host::movieDevice(), nullptr);
    }
    // Leaving the scope destroys the output, which must uninstall the sound device again.
    EXPECT_EQ(host::soundDevice(), nullptr);
}

TEST(MediaOutput, SoundPlaysToItsEndAndResetCutsItShort) {
    Mailbox box;
    media::MediaOutput output(box.poster());
    host::SoundDevice& sound = *host::soundDevice();
    // A non-zero return is the handle of the opened sound; 0 means failure, which the last check
    // of this test relies on.
    const std::uint32_t first = sound.open(kMono8, &token);
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(sound.write(media_test::squareWave(0.2)));
    // Completion is posted to the window given at open, with the handle in wParam.
    const auto done = box.waitFor(host::kWaveDoneMessage);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->window, &token);
    EXPECT_EQ(done->wParam, first);
    EXPECT_FALSE(sound.reset()); // already over: nothing to cut
    sound.close();

    const std::uint32_t second = sound.open(kMono8, &token);
    // Each open hands out a new handle.
    EXPECT_NE(second, first);
    // A five-second wave is still playing when reset is called, so reset reports that it cut
    // something.
    sound.write(media_test::squareWave(5));
    EXPECT_TRUE(sound.reset());
    // A cut sound still posts its completion message.
    const auto cut = box.waitFor(host::kWaveDoneMessage);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->wParam, second);
    sound.close();
    // A 12-bit format is refused at open.
    EXPECT_EQ(sound.open({2, 11025, 12, 3}, &token), 0u);
}

TEST(MediaOutput, MusicPlaysToItsEndAndPauseAbortsTheNotification) {
    Mailbox box;
    media::MediaOutput output(box.poster());
    const std::string path = temporaryPath("tune.mid");
    ASSERT_TRUE(media_test::writeFile(path, media_test::midiFile(2)));
    host::MusicDevice& music = *host::musicDevice();
    // A path that does not exist fails to open.
    EXPECT_EQ(music.open(path + ".missing"), 0u);

    const std::uint32_t id = music.open(path);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(music.play(id, &token));
    // Pausing straight after play posts an aborted notification carrying the music id in lParam.
    music.pause(id);
    auto aborted = box.waitFor(host::kMediaNotifyMessage);
    ASSERT_TRUE(aborted);
    EXPECT_EQ(aborted->wParam, host::notify_code::kAborted);
    EXPECT_EQ(aborted->lParam, std::intptr_t(id));

    // Playing again after the pause must run to the end and post a successful notification.
    ASSERT_TRUE(music.play(id, &token));
    const auto ended = box.waitFor(host::kMediaNotifyMessage);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->wParam, host::notify_code::kSuccessful);
    EXPECT_EQ(ended->lParam, std::intptr_t(id));
    music.close(id);
    std::remove(path.c_str());
}

TEST(MediaOutput, WithoutSoundFontMusicStillKeepsItsTime) {
    Mailbox box;
    media::MediaOptions options;
    // A soundfont path that does not exist, so no synthesis is available.
    options.soundFont = temporaryPath("missing.sf2");
    media::MediaOutput output(box.poster(), options);
    EXPECT_FALSE(output.hasSoundFont());
    const std::string path = temporaryPath("quiet.mid");
    ASSERT_TRUE(media_test::writeFile(path, media_test::midiFile(1)));
    host::MusicDevice& music = *host::musicDevice();
    const std::uint32_t id = music.open(path);
    ASSERT_NE(id, 0u);
    // Playback must still end and post its notification, timed without sound.
    ASSERT_TRUE(music.play(id, &token));
    const auto ended = box.waitFor(host::kMediaNotifyMessage);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->wParam, host::notify_code::kSuccessful);
    music.close(id);
    std::remove(path.c_str());
}

TEST(MediaOutput, DiskDriverReceivesTheMixedSound) {
    const std::string raw = temporaryPath("out.raw");
    {
        // The disk driver writes the mixed output to the file named by SDL_DISKAUDIOFILE; both
        // variables are restored when the scope ends, after the output is destroyed.
        const test_support::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        const test_support::ScopedEnv file("SDL_DISKAUDIOFILE", raw);
        Mailbox box;
        media::MediaOutput output(box.poster());
        EXPECT_TRUE(output.audible());
        host::SoundDevice& sound = *host::soundDevice();
        ASSERT_NE(sound.open(kMono8, &token), 0u);
        sound.write(media_test::squareWave(0.3));
        ASSERT_TRUE(box.waitFor(host::kWaveDoneMessage));
        sound.close();
    }
    // Read only after the output is gone, so the file is complete.
    std::ifstream in(raw, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    int peak = 0;
    // Reads little-endian 16-bit samples; the peak shows the square wave reached the output rather
    // than silence.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const std::int16_t sample =
            std::int16_t(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8);
        peak = std::max(peak, std::abs(int(sample)));
    }
    EXPECT_GT(bytes.size(), 44100u); // at least a quarter of a second of stereo frames
    EXPECT_GT(peak, 10000);
    std::remove(raw.c_str());
}

TEST(MediaOutput, WithoutAudioOutputSoundsStillEndOnTime) {
    // An unknown driver leaves no audio output.
    const test_support::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    Mailbox box;
    {
        media::MediaOutput output(box.poster());
        EXPECT_FALSE(output.audible());
        host::SoundDevice& sound = *host::soundDevice();
        ASSERT_NE(sound.open(kMono8, &token), 0u);
        sound.write(media_test::squareWave(0.2));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(box.waitFor(host::kWaveDoneMessage));
        // A 0.2-second wave must still take at least 150 ms to complete, so the device keeps time
        // without a driver.
        EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
        sound.close();
    }
}

// Records the child windows and frames the movie player asks for.
class RecordingScreen : public media::MovieScreen {
public:
    // Records the requested size and hands back the address of child as the window.
    void* createChild(void*, std::int32_t w, std::int32_t h) override {
        width = w;
        height = h;
        return &child;
    }
    void showChild(void*) override { shown = true; }
    void moveChild(void*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t) override {
        movedX = x;
        movedY = y;
    }
    void presentFrame(void*, const std::uint32_t* pixels, std::int32_t, std::int32_t) override {
        // Frames may arrive on another thread, so the lock guards the vector the test reads after
        // the movie ends.
        std::lock_guard guard(lock);
        // Only the first pixel of each frame is kept, enough to tell frames apart.
        firstPixels.push_back(pixels[0]);
    }
    void destroyChild(void*) override { destroyed = true; }

    int child = 0;
    std::int32_t width = 0, height = 0, movedX = 0, movedY = 0;
    bool shown = false, destroyed = false;
    std::mutex lock;
    std::vector<std::uint32_t> firstPixels;
};

TEST(MediaOutput, MoviePlaysEveryFrameIntoItsChildWindow) {
    Mailbox box;
    RecordingScreen screen;
    media::MediaOptions options;
    options.movieScreen = &screen;
    media::MediaOutput output(box.poster(), options);
    const std::string path = temporaryPath("clip.avi");
    // A 16 by 8 clip of 3 frames, written to disk for the movie reader.
    ASSERT_TRUE(media_test::writeFile(path, media_test::aviFile(16, 8, 3, 10)));
    host::MovieDevice& movie = *host::movieDevice();
    const std::uint32_t id = movie.open(path, &token);
    ASSERT_NE(id, 0u);
    std::int32_t w = 0, h = 0;
    ASSERT_TRUE(movie.sourceSize(id, w, h));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
    // The window reported for the movie is whatever createChild returned.
    EXPECT_EQ(movie.window(id), &screen.child);
    movie.show(id);
    movie.move(id, 5, 6, 16, 8);
    ASSERT_TRUE(movie.play(id, &token));
    const auto ended = box.waitFor(host::kMediaNotifyMessage);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->wParam, host::notify_code::kSuccessful);
    // The movie id comes back in lParam.
    EXPECT_EQ(ended->lParam, std::intptr_t(id));
    movie.close(id);
    EXPECT_TRUE(screen.shown);
    EXPECT_TRUE(screen.destroyed);
    EXPECT_EQ(screen.movedX, 5);
    // One entry per frame, in order, showing every frame was presented.
    EXPECT_EQ(screen.firstPixels, (std::vector<std::uint32_t>{0xFF00FF80, 0xFF28D780, 0xFF50AF80}));
    std::remove(path.c_str());
}

// What is not a whole AVI clip does not open, nor does a file that would have the
// movie reader fetch another file (a good clip beside it) or an address.
TEST(MediaOutput, OnlyWholeAviClipsOpen) {
    Mailbox box;
    RecordingScreen screen;
    media::MediaOptions options;
    options.movieScreen = &screen;
    media::MediaOutput output(box.poster(), options);
    const std::string good = temporaryPath("good.avi");
    ASSERT_TRUE(media_test::writeFile(good, media_test::aviFile(16, 8, 3, 10)));
    // Opening the good clip first shows the device works, so the failures below come from the
    // files themselves.
    ASSERT_NE(host::movieDevice()->open(good, &token), 0u) << "the clip itself must open";

    auto truncated = media_test::aviFile(16, 8, 3, 10);
    // Cut down to its first 40 bytes.
    truncated.resize(40);
    const auto text = [](const std::string& content) {
        return std::vector<std::uint8_t>(content.begin(), content.end());
    };
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"truncated clip", truncated},
        {"concatenation list", text("ffconcat version 1.0\nfile '" + good + "'\n")},
        {"playlist", text("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nfile://" + good +
                          "\n#EXT-X-ENDLIST\n")},
        {"empty file", {}},
    };
    // One path, overwritten for each case.
    const std::string path = temporaryPath("movie.avi");
    for (const auto& c : cases) {
        ASSERT_TRUE(media_test::writeFile(path, c.bytes)) << c.what;
        // Each case must fail to open, including the two that only refer to the good clip.
        EXPECT_EQ(host::movieDevice()->open(path, &token), 0u) << c.what;
    }
    std::remove(path.c_str());
    std::remove(good.c_str());
}

} // namespace
