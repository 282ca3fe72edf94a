// The export as the editor calls it: cancelling through the progress callback, and
// the pictures' timing when a wait holds a picture until a sound has played out.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

#include "../support/tool_run.h"
#include "../support/video_reader.h"
#include "core/engine_document.h"
#include "playback_fixtures.h"
#include "video_export.h"

using namespace playback_test;
namespace fs = std::filesystem;

namespace {

// A 32 x 24 stage, frames 0-4 at 2/30 s (a third of a second when nothing waits), a
// picture moving; one second of sound from frame 0 and, in frame 4, a wait until no
// sound plays.
std::unique_ptr<EngineDocument> waitForTheSound() {
    auto doc = newDocument();
    doc->stage.width = 32;
    doc->stage.height = 24;
    doc->stage.frameDuration = 2;
    doc->stage.flags &= std::uint16_t(~stage_flags::kLoop);
    EngineObject& picture = addPicture(*doc, 4, 4, [](int, int) { return 249; });
    EngineAction& path = addAction(*doc, ActionKindTag::PATH);
    path.path = {{0, 0}, {28, 20}};
    EngineObject& wave = addObject(*doc, ObjectTypeTag::WAVE);
    wave.waveFormat = {1, 1, 22050, 44100, 2, 16};
    for (int i = 0; i < 22050; ++i) {
        const auto sample =
            std::int16_t(std::lround(8000 * std::sin(2 * std::numbers::pi * 440 * i / 22050)));
        wave.data.push_back(std::uint8_t(std::uint16_t(sample) & 0xFF));
        wave.data.push_back(std::uint8_t(std::uint16_t(sample) >> 8));
    }
    wave.waveHeader = {0, wave.data.size()};
    EngineAction& wait = addAction(*doc, ActionKindTag::WAIT);
    wait.conditions = condition::kNoSound;
    addScript(*doc, 0, 5, {indexOf(*doc, picture)}, {indexOf(*doc, path)});
    addScript(*doc, 0, 5, {indexOf(*doc, wave)});
    addScript(*doc, 4, 1, {}, {indexOf(*doc, wait)});
    return doc;
}

TEST(ExportVideo, AWaitForTheSoundHoldsThePictureAsInThePlayer) {
    tool_test::TempFolder folder;
    for (const auto audio : {video_export::AudioTrack::Auto, video_export::AudioTrack::Never}) {
        auto doc = waitForTheSound();
        const std::string out = (folder.path / "wait.mp4").string();
        video_export::ExportOptions options;
        options.audio = audio;
        const auto result = video_export::exportVideo(*doc, out, options);
        ASSERT_TRUE(result.ok) << result.error;
        // Frame 4 is shown at 8/30 s and held until the sound ends at 30/30 s.
        EXPECT_EQ(result.pictures, 5);
        EXPECT_NEAR(result.seconds, 1.0, 1e-9);
        const video_test::VideoFile video = video_test::readVideo(out);
        EXPECT_NEAR(video.video.duration, 1.0, 1.0 / 30);
        EXPECT_EQ(video.audioStreams, audio == video_export::AudioTrack::Never ? 0 : 1);
    }
}

TEST(ExportVideo, CancellingLeavesNothing) {
    tool_test::TempFolder folder;
    auto doc = waitForTheSound();
    const fs::path out = folder.path / "cancelled.webm";
    int calls = 0;
    video_export::ExportOptions options;
    options.container = video_export::Container::WebM;
    const auto result = video_export::exportVideo(
        *doc, out.string(), options, [&](const video_export::ExportProgress& progress) {
            EXPECT_NEAR(progress.expectedSeconds, 10.0 / 30, 1e-9); // the silent run
            return ++calls < 3;
        });
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(fs::is_empty(folder.path)) << "no file, no temporary file";
}

} // namespace
