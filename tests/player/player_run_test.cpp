// zinga-play run as a program: it plays a file with a picture, a text, a shape, a
// sprite, a movie, a sound and music to its end, and its sound really reaches the (disk) audio
// output.

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/animation_file.h"
#include "core/engine_action.h"
#include "core/engine_object.h"
#include "core/engine_script.h"
#include "core/four_cc.h"
#include "core/palette.h"
#include "demo_animation.h"
#include "run_program.h"

namespace {

using player_test::RunResult;
using player_test::temporaryPath;

RunResult runPlayer(const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment) {
    return player_test::runProgram(ZINGA_PLAYER, arguments, environment);
}

std::vector<char> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PlayerRun, PlaysToTheEndWithAudibleSoundAndShowsTheFrame) {
    const std::string animation = temporaryPath("demo.zga");
    const std::string raw = temporaryPath("audio.raw");
    const std::string screenshot = temporaryPath("frame.ppm");
    ASSERT_TRUE(player_test::saveDemoAnimation(animation));

    const RunResult run =
        runPlayer({animation, "--screenshot", screenshot, "--frame", "20", "--seconds", "30"},
                  {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw});
    EXPECT_EQ(run.exitCode, 0) << run.errors;

    // The sound was mixed into the output: a loud stretch among the samples.
    const auto audio = readAll(raw);
    int peak = 0;
    for (std::size_t i = 0; i + 1 < audio.size(); i += 2) {
        const auto sample = std::int16_t(std::uint8_t(audio[i]) | std::uint8_t(audio[i + 1]) << 8);
        peak = std::max(peak, std::abs(int(sample)));
    }
    EXPECT_GT(audio.size(), 44100u * 4 / 2) << "less than half a second was played";
    EXPECT_GT(peak, 10000);

    // Frame 20: 640 x 480, the background and the picture, text and shape on it.
    const auto picture = readAll(screenshot);
    const std::string header = "P6\n640 480\n255\n";
    ASSERT_GT(picture.size(), header.size());
    EXPECT_EQ(std::string(picture.begin(), picture.begin() + std::ptrdiff_t(header.size())),
              header);
    EXPECT_EQ(picture.size(), header.size() + 640u * 480u * 3u);
    std::size_t differing = 0;
    const auto* pixels = picture.data() + header.size();
    for (std::size_t i = 0; i + 2 < picture.size() - header.size(); i += 3) {
        differing +=
            pixels[i] != pixels[0] || pixels[i + 1] != pixels[1] || pixels[i + 2] != pixels[2];
    }
    EXPECT_GT(differing, 500u);
    // The movie shows one of its frames in its place.
    const auto* centre = reinterpret_cast<const unsigned char*>(pixels + (100u * 640u + 560u) * 3u);
    EXPECT_EQ(centre[2], 128);
    EXPECT_EQ(std::uint8_t(centre[0] + centre[1]), 255) << int(centre[0]) << "," << int(centre[1]);

    std::remove(animation.c_str());
    std::remove(raw.c_str());
    std::remove(screenshot.c_str());
}

// A wipe reveals the new frame strip by strip: at the first of four steps of a
// left-to-right wipe only the left quarter shows the new frame (the background once a
// stage-filling rectangle has gone); the rest still shows the old one.
TEST(PlayerRun, AWipeRevealsTheNewFrameStripByStrip) {
    using namespace engine;
    auto d = createDocument();
    d->backgroundKind = background_kind::kSolid;
    d->backgroundColours = {200, 200, 200, 200};
    const auto addScript = [&](int start, int length, int object, int action) {
        auto script = createScript();
        script->start = std::uint16_t(start);
        script->length = std::uint16_t(length);
        if (object >= 0) {
            script->objectIndices.push_back(std::uint16_t(object));
        }
        script->actionIndices.push_back(std::uint16_t(action));
        d->scripts.push_back(std::move(script));
    };
    auto shape = createObject(d.get(), fourCC("SHAP"));
    shape->shapeKind = shape_kind::kRectangle;
    shape->shapeWidth = 640;
    shape->shapeHeight = 480;
    d->objects.push_back(std::move(shape));
    auto colour = createAction(fourCC("COLR"));
    colour->penColour = 0x01000000 + 60;
    colour->fillColour = 0x01000000 + 60;
    d->actions.push_back(std::move(colour));
    auto position = createAction(fourCC("POSN"));
    position->positionX = 320;
    position->positionY = 240;
    d->actions.push_back(std::move(position));
    addScript(0, 5, 0, 0);
    d->scripts.back()->actionIndices.push_back(1);
    auto wipe = createAction(fourCC("TRNS"));
    wipe->transitionKind = 0;
    wipe->transitionSteps = 4;
    d->actions.push_back(std::move(wipe));
    addScript(5, 5, -1, 2);

    const std::string animation = temporaryPath("wipe.zga");
    const std::string screenshot = temporaryPath("wipe.ppm");
    ASSERT_TRUE(saveAnimationFile(*d, animation));
    const RunResult run =
        runPlayer({animation, "--screenshot", screenshot, "--frame", "5", "--seconds", "30"},
                  {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;

    const auto picture = readAll(screenshot);
    const std::string header = "P6\n640 480\n255\n";
    ASSERT_EQ(picture.size(), header.size() + 640u * 480u * 3u);
    const auto pixel = [&](int x, int y) {
        const auto* p = reinterpret_cast<const unsigned char*>(picture.data() + header.size() +
                                                               (std::size_t(y) * 640 + x) * 3);
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const PaletteEntry shapeColour = builtinPalette(0)[60];
    const std::array<int, 3> old{shapeColour.red, shapeColour.green, shapeColour.blue};
    for (const int x : {160, 320, 639}) {
        EXPECT_EQ(pixel(x, 240), old) << "x " << x << " still shows the old frame";
    }
    for (const int x : {0, 80, 159}) {
        EXPECT_NE(pixel(x, 240), old) << "x " << x << " shows the new frame";
    }
    std::remove(animation.c_str());
    std::remove(screenshot.c_str());
}

TEST(PlayerRun, UnreadableFileGivesTheEngineMessageAndExitCode1) {
    const std::string bogus = temporaryPath("bogus.zga");
    {
        std::ofstream out(bogus);
        out << "not an animation";
    }
    const RunResult run = runPlayer({bogus}, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("Invalid Zinga File"), std::string::npos) << run.errors;
    const RunResult missing =
        runPlayer({bogus + ".missing"}, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(missing.exitCode, 1);
    const RunResult usage = runPlayer({}, {"SDL_VIDEODRIVER=dummy"});
    EXPECT_EQ(usage.exitCode, 2);
    std::remove(bogus.c_str());
}

} // namespace
