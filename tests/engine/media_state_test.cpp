// The sound, music and movie state machines, driven through recording fake devices.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/engine_document.h"
#include "core/engine_object.h"
#include "core/four_cc.h"
#include "core/media_state.h"
#include "core/playback_context.h"
#include "host/media_devices.h"
#include "playback_fixtures.h"

using namespace engine;

namespace {

// Records every call; open() hands out increasing handles.
class FakeSound : public host::SoundDevice {
public:
    // Names of the device calls in order; tests compare whole sequences.
    std::vector<std::string> calls;
    // Makes open return 0, the failed handle, without recording a format or window.
    bool openFails = false;
    bool playing = false; // a buffer is playing (reset then reports a cut)
    std::uint32_t nextHandle = 1;
    std::uint32_t deviceVolume = 0x8000C000; // left 0xC000, right 0x8000
    std::vector<std::uint32_t> volumes;
    // Format and window of the last successful open, checked against the sound's wave format and
    // the playback window.
    host::PcmFormat format;
    void* window = nullptr;
    // The bytes of the last write, so tests can check how much of the data was sent.
    std::vector<std::uint8_t> samples;

    std::uint32_t open(const host::PcmFormat& f, void* w) override {
        calls.push_back("open");
        if (openFails) {
            return 0;
        }
        format = f;
        window = w;
        // Handles start at 1 and grow, so onWaveDone(*document, n) in the tests names the nth
        // buffer opened.
        return nextHandle++;
    }
    bool write(std::span<const std::uint8_t> s) override {
        calls.push_back("write");
        samples.assign(s.begin(), s.end());
        playing = true;
        return true;
    }
    void pause() override { calls.push_back("pause"); }
    void restart() override { calls.push_back("restart"); }
    bool reset() override {
        calls.push_back("reset");
        // Reports whether a buffer was playing, that is cut short, and clears the flag, so a
        // second reset reports nothing cut.
        return std::exchange(playing, false);
    }
    void close() override { calls.push_back("close"); }
    // Always succeeds with deviceVolume; the media state takes its base volume from this word.
    bool volume(std::uint32_t& word) override {
        word = deviceVolume;
        return true;
    }
    void setVolume(std::uint32_t word) override { volumes.push_back(word); }
};

class FakeMusic : public host::MusicDevice {
public:
    std::vector<std::string> calls;
    // Music ids start at 100, so onMediaNotify(*document, 100) names the first player opened.
    std::uint32_t nextId = 100;
    bool playFails = false;
    std::vector<std::uint32_t> volumes;
    std::uint32_t open(const std::string& file) override {
        calls.push_back("open " + file);
        return nextId++;
    }
    bool play(std::uint32_t id, void*) override {
        calls.push_back("play " + std::to_string(id));
        // Failing here drives the close-on-failure path.
        return !playFails;
    }
    void pause(std::uint32_t id) override { calls.push_back("pause " + std::to_string(id)); }
    void close(std::uint32_t id) override { calls.push_back("close " + std::to_string(id)); }
    void setVolume(std::uint32_t word) override { volumes.push_back(word); }
};

class FakeMovie : public host::MovieDevice {
public:
    std::vector<std::string> calls;
    // Movie ids start at 500, apart from music ids, so one onMediaNotify can address either
    // device.
    std::uint32_t nextId = 500;
    // Its address is what window returns, so tests can compare mediaState().movieWindow with it.
    int child = 0;
    bool loadDriver() override {
        calls.push_back("load");
        return true;
    }
    void unloadDriver() override { calls.push_back("unload"); }
    std::uint32_t open(const std::string& file, void*) override {
        calls.push_back("open " + file);
        return nextId++;
    }
    void show(std::uint32_t) override { calls.push_back("show"); }
    void* window(std::uint32_t) override { return &child; }
    // A fixed 160 x 120 source, which the movie copies into its width and height and centres on
    // its position.
    bool sourceSize(std::uint32_t, std::int32_t& w, std::int32_t& h) override {
        w = 160;
        h = 120;
        return true;
    }
    bool play(std::uint32_t id, void*) override {
        calls.push_back("play " + std::to_string(id));
        return true;
    }
    void pause(std::uint32_t id) override { calls.push_back("pause " + std::to_string(id)); }
    void close(std::uint32_t id) override { calls.push_back("close " + std::to_string(id)); }
    void move(std::uint32_t, std::int32_t x, std::int32_t y, std::int32_t w,
              std::int32_t h) override {
        calls.push_back("move " + std::to_string(x) + "," + std::to_string(y) + " " +
                        std::to_string(w) + "x" + std::to_string(h));
    }
};

class MediaStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Media state lives outside the fixture, so it is cleared before the fakes are installed
        // and nothing from an earlier test survives.
        resetMediaState();
        host::setSoundDevice(&sound);
        host::setMusicDevice(&music);
        host::setMovieDevice(&movie);
        document = createDocument();
        // The address of windowToken plays the playback window, which the sound device's open
        // receives.
        document->playbackWindow = &windowToken;
    }
    void TearDown() override {
        // The document is destroyed while the fakes are still installed, so closing, unloading and
        // removing player files reach them.
        document.reset();
        host::setSoundDevice(nullptr);
        host::setMusicDevice(nullptr);
        host::setMovieDevice(nullptr);
        resetMediaState();
    }

    EngineObject& addObject(const char (&tag)[5]) {
        document->objects.push_back(createObject(document.get(), fourCC(tag)));
        EngineObject& object = *document->objects.back();
        installMediaOperations(object.ops, fourCC(tag));
        // A movie is initialised when created; that is where the "load" call the movie tests
        // expect first comes from.
        if (object.type == fourCC("MOVY")) {
            object.ops.init(object);
        }
        return object;
    }
    EngineObject& addSound(std::size_t sampleCount) {
        EngineObject& o = addObject("WAVE");
        o.waveFormat = {1, 1, 11025, 11025, 1, 8};
        o.data.assign(sampleCount, 0x80);
        // Offset 0 and the full length, so the header covers the whole data.
        o.waveHeader = {0, sampleCount};
        return o;
    }
    // One tick as the clock runs it: every object begins the frame, the active ones
    // are activated, then every object updates.
    void tick(std::initializer_list<EngineObject*> active) {
        for (auto& o : document->objects) {
            o->ops.beginFrame(*o);
        }
        for (EngineObject* o : active) {
            // Activation with a one-frame duration; an object left out of active counts as no
            // longer running.
            o->ops.activate(*o, 0, 0, 1);
        }
        UpdateContext context{*document};
        for (auto& o : document->objects) {
            o->ops.update(*o, context);
        }
    }

    int windowToken = 0;
    FakeSound sound;
    FakeMusic music;
    FakeMovie movie;
    std::unique_ptr<EngineDocument> document;
};

using Calls = std::vector<std::string>;

TEST_F(MediaStateTest, SoundStartsWhileActiveAndIsStoppedWhenItsScriptEnds) {
    EngineObject& s = addSound(1000);
    tick({&s});
    // The first active tick opens the device and writes the whole data.
    EXPECT_EQ(sound.calls, (Calls{"open", "write"}));
    EXPECT_EQ(sound.format.samplesPerSecond, 11025u);
    EXPECT_EQ(sound.window, &windowToken);
    EXPECT_EQ(sound.samples.size(), 1000u);
    EXPECT_EQ(s.isPlaying, 1);
    EXPECT_TRUE(soundPlaying());
    EXPECT_EQ(mediaState().baseVolume, 0xC0); // high byte of the left channel

    tick({&s}); // still active: nothing happens
    EXPECT_EQ(sound.calls.size(), 2u);

    tick({}); // the script ended: cut short, base volume restored on both channels
    EXPECT_EQ(sound.calls, (Calls{"open", "write", "reset", "close"}));
    EXPECT_EQ(sound.volumes, (std::vector<std::uint32_t>{0xC000C000}));
    EXPECT_FALSE(soundPlaying());
    EXPECT_EQ(s.isPlaying, 0);

    // The completion the reset caused only sets the condition bit.
    document->conditionFlags = 0;
    // Handle 1 is the buffer already cut and closed, so its completion makes no device call.
    onWaveDone(*document, 1);
    EXPECT_EQ(document->conditionFlags, media_condition::kSoundEnded);
    EXPECT_FALSE(mediaState().ignoreNextWaveEnd);
    EXPECT_EQ(sound.calls.size(), 4u);
}

TEST_F(MediaStateTest, SoundEndingByItselfSetsItsBitAndClosesTheDevice) {
    EngineObject& s = addSound(10);
    tick({&s});
    // With nothing playing, reset reports no cut, so this completion counts as the sound's own
    // end, which resets and closes the device.
    sound.playing = false;
    onWaveDone(*document, 1);
    EXPECT_EQ(document->conditionFlags, media_condition::kSoundEnded);
    EXPECT_EQ(sound.calls, (Calls{"open", "write", "reset", "close"}));
    EXPECT_FALSE(soundPlaying());
    tick({&s}); // still should play, already played: not started again
    EXPECT_EQ(sound.calls.size(), 4u);
}

TEST_F(MediaStateTest, TheLaterOfTwoSoundsInOneFrameWins) {
    EngineObject& first = addSound(10);
    EngineObject& second = addSound(20);
    tick({&first, &second});
    // Starting the second sound cuts the first with reset and close, then opens the second as
    // handle 2.
    EXPECT_EQ(sound.calls, (Calls{"open", "write", "reset", "close", "open", "write"}));
    EXPECT_EQ(sound.samples.size(), 20u);
    // The first one's cut completion is ignored; the second keeps playing.
    onWaveDone(*document, 1);
    EXPECT_TRUE(soundPlaying());
    onWaveDone(*document, 2);
    EXPECT_FALSE(soundPlaying());
}

TEST_F(MediaStateTest, SoundWithoutDataOrWithoutDeviceIsTriedAgainNextTick) {
    // With no samples nothing reaches the device and the sound stays not playing, so the next tick
    // tries again.
    EngineObject& s = addSound(0);
    tick({&s});
    EXPECT_TRUE(sound.calls.empty());
    EXPECT_EQ(s.isPlaying, 0);

    s.data.assign(8, 1);
    sound.openFails = true;
    tick({&s});
    // Open fails: the sound is not marked playing and the next tick retries open.
    EXPECT_EQ(sound.calls, (Calls{"open"}));
    EXPECT_EQ(s.isPlaying, 0);
    sound.openFails = false;
    tick({&s});
    EXPECT_EQ(s.isPlaying, 1);
    EXPECT_TRUE(soundPlaying());

    // With no device installed nothing plays; resetMediaState first drops the sound that was
    // playing.
    host::setSoundDevice(nullptr);
    resetMediaState();
    EngineObject& silent = addSound(4);
    tick({&silent});
    EXPECT_FALSE(soundPlaying());
}

TEST_F(MediaStateTest, AHeaderOutsideTheDataPlaysTheWholeData) {
    EngineObject& s = addSound(100);
    // Offset 90 with length 50 ends past the 100 bytes, so the whole data is written instead.
    s.waveHeader = {90, 50};
    tick({&s});
    EXPECT_EQ(sound.samples.size(), 100u);
}

TEST_F(MediaStateTest, MusicPlaysStopsAndEnds) {
    EngineObject& m = addObject("MIDI");
    // Without a temporary file or data there is nothing to open.
    tick({&m}); // no temporary file: nothing
    EXPECT_TRUE(music.calls.empty());
    m.temporaryFile = "/tmp/midiA";
    tick({&m});
    EXPECT_EQ(music.calls, (Calls{"open /tmp/midiA", "play 100"}));
    EXPECT_TRUE(musicPlaying());
    tick({});
    EXPECT_EQ(music.calls.back(), "close 100");
    EXPECT_FALSE(musicPlaying());
    // The aborted notification of the closed device only sets the bit.
    tick({&m});
    onMediaNotify(*document, 100);
    EXPECT_EQ(document->conditionFlags, media_condition::kMusicEnded);
    EXPECT_TRUE(musicPlaying());
    // Its own end closes it.
    onMediaNotify(*document, 101);
    EXPECT_FALSE(musicPlaying());
    EXPECT_EQ(music.calls.back(), "close 101");
}

// A loaded music or movie holds its data in memory; the file the player opens is
// written when it first plays, holds the data, and goes with the object.
TEST_F(MediaStateTest, TheFirstPlayWritesThePlayersFile) {
    EngineObject& m = addObject("MIDI");
    m.data = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    EngineObject& v = addObject("MOVY");
    v.data = {'R', 'I', 'F', 'F'};
    // Both files are written at first play. movie.calls[0] is "load" from creation, so the open is
    // at index 1.
    tick({&m, &v});
    ASSERT_FALSE(m.temporaryFile.empty());
    ASSERT_FALSE(v.temporaryFile.empty());
    const std::string midi = m.temporaryFile;
    const std::string avi = v.temporaryFile;
    EXPECT_EQ(music.calls, (Calls{"open " + midi, "play 100"}));
    EXPECT_EQ(movie.calls.at(1), "open " + avi);
    std::ifstream in(midi, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("MThd\0\0\0\6", 8));
    tick({});
    // After stopping, playing again reopens the same path rather than writing a new file.
    tick({&m}); // played again: the same file
    EXPECT_EQ(music.calls.back(), "play 101");
    EXPECT_EQ(music.calls.at(music.calls.size() - 2), "open " + midi);
    // Destroying the document removes both files.
    document.reset();
    EXPECT_FALSE(std::filesystem::exists(midi));
    EXPECT_FALSE(std::filesystem::exists(avi));
}

TEST_F(MediaStateTest, MusicThatCannotPlayIsClosed) {
    EngineObject& m = addObject("MIDI");
    m.temporaryFile = "/tmp/midiB";
    music.playFails = true;
    tick({&m});
    // play failing closes the player at once.
    EXPECT_EQ(music.calls, (Calls{"open /tmp/midiB", "play 100", "close 100"}));
    EXPECT_FALSE(musicPlaying());
}

TEST_F(MediaStateTest, PauseAndResumeReachEveryDevice) {
    EngineObject& s = addSound(10);
    EngineObject& m = addObject("MIDI");
    m.temporaryFile = "/tmp/m";
    EngineObject& v = addObject("MOVY");
    v.temporaryFile = "/tmp/v.avi";
    tick({&s, &m, &v});
    // Pause reaches every device; each player is paused by its id.
    pauseMedia();
    EXPECT_EQ(sound.calls.back(), "pause");
    EXPECT_EQ(music.calls.back(), "pause 100");
    EXPECT_EQ(movie.calls.back(), "pause 500");
    // The aborted notifications the pauses cause change nothing but the bits.
    onMediaNotify(*document, 100);
    onMediaNotify(*document, 500);
    EXPECT_TRUE(musicPlaying());
    EXPECT_TRUE(moviePlaying());
    resumeMedia();
    EXPECT_EQ(sound.calls.back(), "restart");
    EXPECT_EQ(music.calls.back(), "play 100");
    EXPECT_EQ(movie.calls.back(), "play 500");
    // After resuming, the sound's own end closes the device as usual.
    sound.playing = false;
    onWaveDone(*document, 1);
    EXPECT_FALSE(soundPlaying());
}

TEST_F(MediaStateTest, StopClosesEverythingAndSetsAllEndBits) {
    EngineObject& s = addSound(10);
    EngineObject& m = addObject("MIDI");
    m.temporaryFile = "/tmp/m";
    tick({&s, &m});
    pauseMedia();
    // Stopping after a pause closes both devices and sets all the end bits, which this test checks
    // as 0x38.
    stopMedia(*document);
    EXPECT_EQ(document->conditionFlags, 0x38u);
    EXPECT_FALSE(soundPlaying());
    EXPECT_FALSE(musicPlaying());
    EXPECT_EQ(sound.calls.back(), "close");
    EXPECT_EQ(music.calls.back(), "close 100");
}

TEST_F(MediaStateTest, MovieFollowsItsPositionAndEnds) {
    EngineObject& v = addObject("MOVY");
    EXPECT_EQ(movie.calls, (Calls{"load"}));
    ASSERT_NE(v.currentInstance, nullptr);
    v.temporaryFile = "/tmp/v.avi";
    // Position 320, 240 with the 160 x 120 source places the window at 320 - 80, 240 - 60 = 240,
    // 180, centred on the position.
    v.ops.setPosition(v, 320, 240);
    tick({&v});
    EXPECT_EQ(v.width, 160);
    EXPECT_EQ(v.height, 120);
    EXPECT_EQ(movie.calls,
              (Calls{"load", "open /tmp/v.avi", "show", "play 500", "move 240,180 160x120"}));
    EXPECT_EQ(mediaState().movieWindow, &movie.child);
    tick({&v}); // not moved: no move
    EXPECT_EQ(movie.calls.size(), 5u);
    // The path offset adds to x: 240 + 10 = 250.
    v.ops.setPathOffset(v, 10, 0);
    tick({&v});
    EXPECT_EQ(movie.calls.back(), "move 250,180 160x120");

    // The movie's own notification sets its bit, stops it and closes the player.
    onMediaNotify(*document, 500);
    EXPECT_EQ(document->conditionFlags, media_condition::kMovieEnded);
    EXPECT_FALSE(moviePlaying());
    EXPECT_EQ(movie.calls.back(), "close 500");
    // Clearing the objects destroys the movie, which unloads the driver.
    document->objects.clear();
    EXPECT_EQ(movie.calls.back(), "unload");
}

TEST_F(MediaStateTest, AfterCloseMidiNotificationsAreIgnored) {
    EngineObject& m = addObject("MIDI");
    m.temporaryFile = "/tmp/m";
    EngineObject& v = addObject("MOVY");
    v.temporaryFile = "/tmp/v.avi";
    tick({&m, &v});
    // closeMidi closes the music and from then on notifications are ignored, the movie's included.
    closeMidi();
    EXPECT_TRUE(mediaNotificationsIgnored());
    EXPECT_FALSE(musicPlaying());
    EXPECT_EQ(music.calls.back(), "close 100");
    onMediaNotify(*document, 500);
    EXPECT_EQ(document->conditionFlags, 0u);
    EXPECT_TRUE(moviePlaying());
    // Waits for the movie's end still see it end through the playing flag.
    tick({});
    EXPECT_FALSE(moviePlaying());
}

TEST_F(MediaStateTest, WithTheClockASoundPlaysItsRangeAndAWaitHoldsUntilItEnds) {
    // A 60-frame sound and, in frame 0 only, a WAIT for the end of the sound.
    document->objects.push_back(createObject(document.get(), fourCC("WAVE")));
    EngineObject& s = *document->objects.back();
    s.waveFormat = {1, 1, 11025, 11025, 1, 8};
    s.data.assign(100000, 0x80);
    installMediaOperations(*document); // the table lacked them: now it has them
    EXPECT_EQ(s.ops.update, &soundUpdate);
    auto soundScript = createScript();
    // The sound script shows object 0 for 60 frames; the wait script holds WAIT action 0, waiting
    // on kSoundEnded, in frame 0 only.
    soundScript->length = 60;
    soundScript->objectIndices = {0};
    document->scripts.push_back(std::move(soundScript));
    document->actions.push_back(createAction(fourCC("WAIT")));
    document->actions.back()->conditions = media_condition::kSoundEnded;
    auto waitScript = createScript();
    waitScript->length = 1;
    waitScript->actionIndices = {0};
    document->scripts.push_back(std::move(waitScript));

    playback_test::FakeWindow window(*document);
    // The fake window replaces windowToken as playback window, and the sound's open receives it.
    document->playbackWindow = &window;
    startPlayback(*document, window.now);
    ASSERT_TRUE(window.fire());
    EXPECT_EQ(document->currentFrame, 0);
    EXPECT_EQ(sound.calls, (Calls{"open", "write"}));
    EXPECT_EQ(sound.window, &window);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(window.fire());
    }
    EXPECT_EQ(document->currentFrame, 0) << "the wait holds while the sound plays";
    sound.playing = false;
    // The sound's own end sets its bit, which releases the wait on the next tick.
    onWaveDone(*document, 1);
    ASSERT_TRUE(window.fire());
    EXPECT_EQ(document->currentFrame, 1);
    EXPECT_FALSE(soundPlaying());
}

TEST_F(MediaStateTest, CloseMidiWithoutMusicChangesNothing) {
    // With no music open closeMidi leaves notifications handled.
    closeMidi();
    EXPECT_FALSE(mediaNotificationsIgnored());
}

struct VolumeCase {
    int volume, balance, base;
    std::uint32_t word;
};

// The low half of the word is the left channel and the high half the right. In the volume 100 case
// the left is 100 x 255 = 0x639C and the right 100 x 129 = 0x3264.
TEST(MediaVolume, VolumeWordFollowsVolumeBalanceAndBase) {
    const VolumeCase cases[] = {
        {255, 128, 255, 0xFE01FE01},  // centre: both g x 255
        {255, 0, 255, 0x0000FE01},    // right silent
        {255, 255, 255, 0xFE010000},  // left silent
        {255, 129, 255, 0xFE01FC03},  // L = (65599 - 257*129) >> 7 = 253
        {255, 127, 255, 0xFE01FE01},  // R = (257*127 + 64) >> 7 = 255
        {100, 64, 255, 0x3264639C},   // g = 100, R = (257*64 + 64) >> 7 = 129
        {255, 128, 0xC0, 0xBF40BF40}, // g = 192
        {0, 128, 255, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(volumeWord(std::uint8_t(c.volume), std::uint8_t(c.balance), std::uint8_t(c.base)),
                  c.word)
            << c.volume << "/" << c.balance << "/" << c.base;
    }
}

TEST_F(MediaStateTest, VolumeIsSentOnlyWhenItChanges) {
    EngineObject& s = addSound(10);
    EngineObject& m = addObject("MIDI");
    m.temporaryFile = "/tmp/m";
    tick({&s, &m});
    setMediaVolume(255, 128);
    // An identical setting sends nothing; each change goes to both devices, built with the base
    // 0xC0 read from the sound device.
    setMediaVolume(255, 128);
    setMediaVolume(255, 0);
    const std::uint32_t centre = volumeWord(255, 128, 0xC0);
    const std::uint32_t left = volumeWord(255, 0, 0xC0);
    EXPECT_EQ(sound.volumes, (std::vector<std::uint32_t>{centre, left}));
    EXPECT_EQ(music.volumes, (std::vector<std::uint32_t>{centre, left}));
}

TEST_F(MediaStateTest, MediaHostReportsWhatPlays) {
    // mediaStateHost exposes the same state through the MediaHost interface, so stopping through
    // it stops the sound started by tick.
    host::MediaHost& media = mediaStateHost();
    EngineObject& s = addSound(10);
    EXPECT_FALSE(media.soundPlaying());
    tick({&s});
    EXPECT_TRUE(media.soundPlaying());
    media.stopMedia(*document);
    EXPECT_FALSE(media.soundPlaying());
}

} // namespace
