// An animation that never ends (two scripts sharing one LOOP action restart each
// other's loop for ever) is valid; render and export stop after a bounded playing
// time, say how to choose one, and write no half-made file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../support/tool_run.h"
#include "core/animation_file.h"
#include "host/headless_window.h"
#include "playback_fixtures.h"

using namespace playback_test;
namespace fs = std::filesystem;

using tool_test::runTool;
using tool_test::TempFolder;

namespace {

// An 8 x 8 stage at one second per frame (so that five minutes of playing are only
// 300 pictures), frames 0-5, a picture moving; one LOOP (one
// repeat) in two scripts ending together, over frames 0-3 and 2-3: at frame 3 one
// of them uses up the shared counter and resets it, the other then jumps back.
std::unique_ptr<EngineDocument> endlessAnimation() {
    auto doc = newDocument();
    doc->stage.width = 8;
    doc->stage.height = 8;
    doc->stage.frameDuration = 30;
    doc->stage.flags &= std::uint16_t(~stage_flags::kLoop);
    EngineObject& picture = addPicture(*doc, 2, 2, [](int, int) { return 249; });
    EngineAction& path = addAction(*doc, ActionKindTag::PATH);
    path.path = {{0, 0}, {6, 6}};
    EngineAction& loop = addAction(*doc, ActionKindTag::LOOP);
    loop.loopRepeatCount = 1;
    addScript(*doc, 0, 6, {indexOf(*doc, picture)}, {indexOf(*doc, path)});
    addScript(*doc, 0, 4, {}, {indexOf(*doc, loop)});
    addScript(*doc, 2, 2, {}, {indexOf(*doc, loop)});
    return doc;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(EndlessAnimation, HeadlessPlaybackStopsAtItsTimeLimit) {
    auto doc = endlessAnimation();
    host::HeadlessOptions options;
    options.maxThirtieths = 20 * 30; // twenty seconds
    host::HeadlessWindow window(*doc, options);
    int pictures = 0;
    window.run([&](const host::ShownFrame&) { return ++pictures < 100000; });
    EXPECT_EQ(window.end(), host::HeadlessEnd::TimeLimit);
    EXPECT_EQ(window.playedThirtieths(), 600u);
    EXPECT_EQ(pictures, 20); // one picture a second, none past the limit
}

TEST(EndlessAnimation, ToolsStopWithAMessageThatNamesTheDurationOption) {
    TempFolder folder;
    const std::string file = (folder.path / "endless.zga").string();
    auto doc = endlessAnimation();
    std::string error;
    ASSERT_TRUE(saveAnimationFile(*doc, file, &error)) << error;
    const fs::path messages = folder.path / "messages.txt";
    const std::string toMessages = " 2>" + messages.string();

    // Without a duration: five minutes of playing, then an error.
    const fs::path frames = folder.path / "frames";
    EXPECT_EQ(runTool("render " + file + " --out " + frames.string() + toMessages), 1);
    EXPECT_NE(readText(messages).find("has not ended after 5 minutes"), std::string::npos)
        << readText(messages);
    EXPECT_NE(readText(messages).find("--duration SECONDS"), std::string::npos);

    for (const char* name : {"endless.gif", "endless.mp4"}) {
        const fs::path out = folder.path / name;
        {
            std::ofstream old(out);
            old << "old";
        }
        EXPECT_EQ(runTool("export " + file + " " + out.string() + toMessages), 1) << name;
        EXPECT_NE(readText(messages).find("--duration SECONDS"), std::string::npos)
            << readText(messages);
        EXPECT_EQ(readText(out), "old") << "the old file stays as it was";
    }
    for (const auto& entry : fs::directory_iterator(folder.path)) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.starts_with(".")) << "temporary file left: " << name;
    }

    // With a duration: that much is written, and it is no error.
    const fs::path some = folder.path / "some";
    ASSERT_EQ(runTool("render " + file + " --out " + some.string() + " --duration 14.5"), 0);
    int count = 0;
    for (const auto& entry : fs::directory_iterator(some)) {
        count += entry.path().extension() == ".png";
    }
    EXPECT_EQ(count, 15); // pictures start at 0, 1 ... 14 s
    EXPECT_EQ(runTool("export " + file + " " + (folder.path / "some.mp4").string() +
                      " --duration 2 --no-progress"),
              0);
    EXPECT_TRUE(fs::exists(folder.path / "some.mp4"));
    EXPECT_EQ(runTool("render " + file + " --out " + some.string() + " --duration 0 2>/dev/null"),
              2);
    EXPECT_EQ(runTool("export " + file + " x.gif --duration 1801 2>/dev/null"), 2);
}

} // namespace
