// zinga-tool export to MP4 and WebM on animations built here, read back with
// libavformat and libavcodec: codecs and profile, frames and timing, the pictures
// against the headless player's, the sound track's level, length and balance.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "../support/tool_run.h"
#include "../support/video_reader.h"
#include "core/animation_file.h"
#include "host/headless_window.h"
#include "playback_fixtures.h"

using namespace playback_test;
namespace fs = std::filesystem;

using tool_test::runTool;
using tool_test::TempFolder;

namespace {

// A 64 x 48 stage at 2/30 s per frame: a picture crossing it over frames 0-9, a tempo
// of 4/30 s in frames 5-6. Shown for 2+2+2+2+2+4+4+2+2+2 = 24 thirtieths = 0.8 s.
constexpr int kPictures = 10;
constexpr double kRunningSeconds = 24.0 / 30;

std::unique_ptr<EngineDocument> movingPicture() {
    auto doc = newDocument();
    doc->stage.width = 64;
    doc->stage.height = 48;
    doc->stage.frameDuration = 2;
    doc->stage.flags &= std::uint16_t(~stage_flags::kLoop);
    EngineObject& picture =
        addPicture(*doc, 16, 12, [](int x, int y) { return x < 8 ? 249 : (y < 6 ? 250 : 252); });
    EngineAction& path = addAction(*doc, ActionKindTag::PATH);
    path.path = {{4, 10}, {50, 30}};
    EngineAction& tempo = addAction(*doc, ActionKindTag::TMPO);
    tempo.tempo = 4;
    addScript(*doc, 0, 10, {indexOf(*doc, picture)}, {indexOf(*doc, path)});
    addScript(*doc, 5, 2, {}, {indexOf(*doc, tempo)});
    return doc;
}

// One second of a 440 Hz sine of amplitude 16000: 16-bit mono at 22050 Hz.
EngineObject& addSine(EngineDocument& doc) {
    EngineObject& wave = addObject(doc, ObjectTypeTag::WAVE);
    wave.waveFormat = {1, 1, 22050, 44100, 2, 16};
    for (int i = 0; i < 22050; ++i) {
        const auto sample =
            std::int16_t(std::lround(16000 * std::sin(2 * std::numbers::pi * 440 * i / 22050)));
        wave.data.push_back(std::uint8_t(std::uint16_t(sample) & 0xFF));
        wave.data.push_back(std::uint8_t(std::uint16_t(sample) >> 8));
    }
    wave.waveHeader = {0, wave.data.size()};
    return wave;
}

// Two seconds (30 frames of 2/30 s) of a still stage: the sine from frame 0, and from
// frame 1 a VOLS at full volume with the balance at 64 (towards the left).
std::unique_ptr<EngineDocument> sineWithBalance() {
    auto doc = newDocument();
    doc->stage.width = 32;
    doc->stage.height = 24;
    doc->stage.frameDuration = 2;
    doc->stage.flags &= std::uint16_t(~stage_flags::kLoop);
    EngineObject& wave = addSine(*doc);
    EngineAction& volume = addAction(*doc, ActionKindTag::VOLS);
    volume.volumeStart = volume.volumeEnd = 255;
    volume.balanceStart = volume.balanceEnd = 64;
    addScript(*doc, 0, 30, {indexOf(*doc, wave)});
    addScript(*doc, 1, 29, {}, {indexOf(*doc, volume)});
    return doc;
}

std::string save(const TempFolder& folder, const std::string& name, const EngineDocument& doc) {
    const std::string file = (folder.path / name).string();
    std::string error;
    EXPECT_TRUE(saveAnimationFile(doc, file, &error)) << error;
    return file;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The pictures the headless player shows, as RGB, each with its start in seconds.
std::vector<video_test::Picture> playerPictures(EngineDocument& doc) {
    std::vector<video_test::Picture> pictures;
    host::HeadlessWindow window(doc);
    int thirtieths = 0;
    window.run([&](const host::ShownFrame& shown) {
        video_test::Picture p;
        p.time = thirtieths / 30.0;
        p.width = shown.screen->width;
        p.height = shown.screen->height;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                const auto& c = (*shown.palette)[shown.screen->rowFromTop(y)[x]];
                p.rgb.insert(p.rgb.end(), {c.red, c.green, c.blue});
            }
        }
        pictures.push_back(std::move(p));
        thirtieths += shown.durationThirtieths;
        return true;
    });
    return pictures;
}

double rms(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    double sum = 0;
    to = std::min(to, samples.size());
    for (std::size_t i = from; i < to; ++i) {
        sum += double(samples[i]) * samples[i];
    }
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

TEST(VideoExport, Mp4IsH264MainWithoutBFramesAndItsIndexFirst) {
    TempFolder folder;
    auto doc = movingPicture();
    const std::string file = save(folder, "moving.zga", *doc);
    const std::string out = (folder.path / "moving.mp4").string();
    ASSERT_EQ(runTool("export " + file + " " + out), 0);

    const video_test::VideoFile video = video_test::readVideo(out);
    ASSERT_TRUE(video.opened) << video.error;
    EXPECT_EQ(video.video.codec, "h264");
    EXPECT_EQ(video.video.profile, FF_PROFILE_H264_MAIN);
    EXPECT_EQ(video.video.videoDelay, 0); // no B-frames
    EXPECT_EQ(video.video.pixelFormat, "yuv420p");
    EXPECT_EQ(video.video.width, 64);
    EXPECT_EQ(video.video.height, 48);
    EXPECT_EQ(video.video.packets, kPictures);
    EXPECT_NEAR(video.video.duration, kRunningSeconds, 1.0 / 30);
    // No sound and no music: no sound track.
    EXPECT_EQ(video.audioStreams, 0);

    const std::vector<std::string> boxes = video_test::mp4Boxes(out);
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    ASSERT_NE(moov, boxes.end());
    ASSERT_NE(mdat, boxes.end());
    EXPECT_LT(moov, mdat) << "the index must come before the media data";
}

TEST(VideoExport, PicturesMatchThePlayersWithinLossyCoding) {
    // H.264 at the default quality. What costs most is not the coding but yuv420p:
    // colour is kept once per 2 x 2 pixels, so the edges of a block of saturated red,
    // green and blue that lies at an odd column or row blur into their neighbours;
    // on this small stage, whose edges are a large share of its pixels, that gives
    // 25.5 dB (31-33 dB at even positions). A wrong picture (the neighbour of the
    // right one, the block moved a few pixels) gives 13-14 dB. 24 dB lies between.
    constexpr double kMinimumPsnr = 24;
    TempFolder folder;
    auto doc = movingPicture();
    const std::string file = save(folder, "moving.zga", *doc);
    const std::string out = (folder.path / "moving.mp4").string();
    ASSERT_EQ(runTool("export " + file + " " + out), 0);
    const video_test::VideoFile video = video_test::readVideo(out);
    ASSERT_TRUE(video.opened) << video.error;

    auto played = movingPicture();
    const auto expected = playerPictures(*played);
    ASSERT_EQ(expected.size(), std::size_t(kPictures));
    ASSERT_EQ(video.pictures.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(video.pictures[i].time, expected[i].time, 0.001) << "picture " << i;
        EXPECT_GE(video_test::psnr(video.pictures[i].rgb, expected[i].rgb), kMinimumPsnr)
            << "picture " << i;
    }
    // The check can tell pictures apart: a neighbour is far off.
    EXPECT_LT(video_test::psnr(video.pictures[3].rgb, expected[4].rgb), 18);
}

TEST(VideoExport, SoundTrackHasTheLevelsLengthAndBalanceThePlayerMixes) {
    TempFolder folder;
    auto doc = sineWithBalance();
    const std::string file = save(folder, "sine.zga", *doc);
    const std::string out = (folder.path / "sine.mp4").string();
    ASSERT_EQ(runTool("export " + file + " " + out), 0);
    const video_test::VideoFile video = video_test::readVideo(out);
    ASSERT_TRUE(video.opened) << video.error;
    ASSERT_EQ(video.audioStreams, 1);
    EXPECT_EQ(video.audio.codec, "aac");
    EXPECT_EQ(video.audio.profile, FF_PROFILE_AAC_LOW);
    EXPECT_EQ(video.audio.sampleRate, 44100);
    EXPECT_EQ(video.audio.channels, 2);
    EXPECT_NEAR(video.video.duration, 2.0, 1.0 / 30);
    EXPECT_NEAR(video.audio.duration, 2.0, 1.0 / 30);
    // The decoded length, priming removed: two seconds within one AAC frame.
    EXPECT_NEAR(double(video.left.size()), 88200, 1024);

    // Worked out by hand: the sine's RMS is 16000 / sqrt 2 of 32768. VOLS volume 255
    // at base volume 255, balance 64: left factor 255, right (257 * 64 + 64) >> 7 =
    // 129; the words 255 * 255 = 65025 and 255 * 129 = 32895 scale by
    // (w + (w >> 15)) / 65536: 0.99222 and 0.50195.
    const double sine = 16000 / std::sqrt(2.0) / 32768;
    const double left = rms(video.left, 44100 / 5, 44100 * 9 / 10);
    const double right = rms(video.right, 44100 / 5, 44100 * 9 / 10);
    EXPECT_NEAR(20 * std::log10(left / (sine * 65026 / 65536)), 0, 0.3);
    EXPECT_NEAR(20 * std::log10(right / (sine * 32896 / 65536)), 0, 0.3);
    // Frame 0 plays before the VOLS of frame 1: both channels whole.
    EXPECT_NEAR(rms(video.right, 200, 2800) / sine, 1.0, 0.05);
    // The sound lasts one second; then silence.
    EXPECT_LT(rms(video.left, 44100 * 11 / 10, 44100 * 19 / 10), 0.001);
}

TEST(VideoExport, WebMIsVp9WithOpus) {
    TempFolder folder;
    auto doc = sineWithBalance();
    const std::string file = save(folder, "sine.zga", *doc);
    const std::string out = (folder.path / "sine.webm").string();
    ASSERT_EQ(runTool("export " + file + " " + out + " --size 20x14"), 0);
    const video_test::VideoFile video = video_test::readVideo(out);
    ASSERT_TRUE(video.opened) << video.error;
    EXPECT_EQ(video.video.codec, "vp9");
    EXPECT_EQ(video.video.pixelFormat, "yuv420p");
    EXPECT_EQ(video.video.width, 20);
    EXPECT_EQ(video.audio.codec, "opus");
    EXPECT_EQ(video.audio.sampleRate, 48000);
    EXPECT_NEAR(video.formatDuration, 2.0, 1.0 / 30 + 0.01);
    const double sine = 16000 / std::sqrt(2.0) / 32768;
    EXPECT_NEAR(20 * std::log10(rms(video.left, 48000 / 5, 48000 * 9 / 10) / sine), 0, 0.5);
}

TEST(VideoExport, OptionsChooseSizeSoundAndQuality) {
    TempFolder folder;
    auto doc = movingPicture();
    const std::string file = save(folder, "moving.zga", *doc);
    const fs::path odd = folder.path / "odd.mp4";
    // An odd size is made even by repeating the last column and row.
    ASSERT_EQ(runTool("export " + file + " " + odd.string() + " --size 33x25 --audio"), 0);
    const video_test::VideoFile video = video_test::readVideo(odd.string());
    EXPECT_EQ(video.video.width, 34);
    EXPECT_EQ(video.video.height, 26);
    // Asked for: a (silent) sound track although nothing sounds.
    ASSERT_EQ(video.audioStreams, 1);
    EXPECT_LT(rms(video.left, 0, video.left.size()), 1e-4);

    auto sound = sineWithBalance();
    const std::string sine = save(folder, "sine.zga", *sound);
    const fs::path silent = folder.path / "silent.mp4";
    ASSERT_EQ(runTool("export " + sine + " " + silent.string() + " --no-audio"), 0);
    EXPECT_EQ(video_test::readVideo(silent.string()).audioStreams, 0);

    // A lower constant quality makes a smaller file.
    const fs::path best = folder.path / "best.mp4";
    const fs::path worst = folder.path / "worst.mp4";
    ASSERT_EQ(runTool("export " + file + " " + best.string() + " --quality 5"), 0);
    ASSERT_EQ(runTool("export " + file + " " + worst.string() + " --quality 45"), 0);
    EXPECT_GT(fs::file_size(best), fs::file_size(worst));

    EXPECT_EQ(runTool("export " + file + " " + best.string() + " --quality 52 2>/dev/null"), 2);
    EXPECT_EQ(runTool("export " + file + " " + (folder.path / "x.gif").string() +
                      " --no-audio 2>/dev/null"),
              2);
}

TEST(VideoExport, DamagedMusicLeavesThePicturesWithAMessage) {
    TempFolder folder;
    auto doc = movingPicture();
    EngineObject& music = addObject(*doc, ObjectTypeTag::MIDI);
    music.data = {'n', 'o', 't', ' ', 'M', 'I', 'D', 'I', 0, 1, 2, 3};
    addScript(*doc, 0, 10, {indexOf(*doc, music)});
    const std::string file = save(folder, "damaged.zga", *doc);
    const fs::path out = folder.path / "damaged.mp4";
    const fs::path messages = folder.path / "messages.txt";
    ASSERT_EQ(runTool("export " + file + " " + out.string() + " 2>" + messages.string()), 0);
    EXPECT_NE(readText(messages).find("music is damaged"), std::string::npos) << readText(messages);
    const video_test::VideoFile video = video_test::readVideo(out.string());
    EXPECT_EQ(video.video.packets, kPictures);
    EXPECT_NEAR(video.video.duration, kRunningSeconds, 1.0 / 30);
}

TEST(VideoExport, FailureLeavesNothingBehind) {
    TempFolder folder;
    auto doc = movingPicture();
    const std::string file = save(folder, "moving.zga", *doc);
    EXPECT_EQ(
        runTool("export " + file + " " + (folder.path / "no" / "x.mp4").string() + " 2>/dev/null"),
        1);
    const std::string missing = (folder.path / "missing.zga").string();
    EXPECT_EQ(
        runTool("export " + missing + " " + (folder.path / "x.mp4").string() + " 2>/dev/null"), 1);
    EXPECT_FALSE(fs::exists(folder.path / "x.mp4"));
    for (const auto& entry : fs::directory_iterator(folder.path)) {
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    }
}

} // namespace
