// The demo greetings: each loads, holds what a greeting is made of (a background,
// characters and sprites moving along paths, a text, a border, a sound and music), and
// renders and exports to an animated GIF through zinga-tool.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/wait.h>

#include <gif_lib.h>

#include "../support/png_read.h"
#include "../support/tool_run.h"
#include "core/engine_object.h"
#include "core/four_cc.h"
#include "gallery_test_support.h"

using tool_test::runTool;
using tool_test::TempFolder;

namespace {

using namespace gallery_test;
using engine::fourCC;

// Single quotes keep a path with spaces as one argument on the tool's command line.
std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

class Demo : public ::testing::TestWithParam<const char*> {
protected:
    // The parameter is the example's base name; the file is <name>.zga in examplesDir().
    fs::path file() const { return examplesDir() / (std::string(GetParam()) + ".zga"); }
};

TEST_P(Demo, HoldsEveryPartOfAGreeting) {
    const Document d = openDocument(file());
    ASSERT_TRUE(d);
    int pictures = 0, sprites = 0, texts = 0, sounds = 0, music = 0, paths = 0, borders = 0;
    int backgrounds = 0;
    for (int i = 0; i < EfxGetObjectCount(d.get()); ++i) {
        const engine::EngineObject& o = *EfxGetObject(d.get(), i);
        // Each comparison adds 0 or 1, so one object counts toward at most one of these types.
        pictures += o.type == fourCC("BITM");
        sprites += o.type == fourCC("SPRT");
        texts += o.type == fourCC("TEXT");
        sounds += o.type == fourCC("WAVE");
        music += o.type == fourCC("MIDI");
        char label[EFX_LABEL_SIZE];
        // Borders and backgrounds are recognised by label suffix alone. Objects whose label cannot
        // be read count toward neither.
        if (EfxGetObjectLabel(d.get(), i, label, nullptr)) {
            const std::string_view l(label);
            borders += l.ends_with("_BORDER");
            backgrounds += l.ends_with("_BACKGROUND");
        }
    }
    for (int a = 0; a < EfxGetActionCount(d.get()); ++a) {
        // Paths are counted among actions, not objects, by their type name.
        paths += std::string_view(EfxGetActionType(d.get(), a)) == "Path";
    }
    EXPECT_GE(pictures, 4);
    EXPECT_GE(sprites, 2);
    EXPECT_GE(texts, 1);
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(music, 1);
    EXPECT_GE(paths, 2);
    EXPECT_EQ(borders, 1);
    EXPECT_EQ(backgrounds, 1);
    std::int32_t width = 0, height = 0, delay = 0;
    char title[EFX_STAGE_TEXT_SIZE];
    // The stage must be 640 × 480 with a non-empty title.
    ASSERT_TRUE(EfxGetStage(d.get(), &width, &height, &delay, nullptr, title, nullptr));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_NE(std::string(title), "");
}

TEST_P(Demo, RendersItsFramesThroughZingaTool) {
    TempFolder out;
    // --first 0 --last 2 is inclusive: exactly three PNG files are expected, and a fourth must not
    // exist.
    ASSERT_EQ(runTool("render " + quoted(file()) + " --out " + quoted(out.path / "frames") +
                      " --first 0 --last 2"),
              0);
    // Each frame is the whole stage, and a greeting shows more than one colour.
    for (const char* name : {"frame_00000.png", "frame_00001.png", "frame_00002.png"}) {
        SCOPED_TRACE(name);
        const auto frame = test_support::readIndexedPng(out.path / "frames" / name);
        ASSERT_TRUE(frame) << "no 8-bit palette PNG";
        EXPECT_EQ(frame->width, 640u);
        EXPECT_EQ(frame->height, 480u);
        ASSERT_EQ(frame->pixels.size(), 640u * 480u);
        // Compares palette indices, not colours. A frame in which every pixel has the first
        // pixel's index fails.
        const auto first = frame->pixels.front();
        EXPECT_TRUE(std::any_of(frame->pixels.begin(), frame->pixels.end(),
                                [first](std::uint8_t p) { return p != first; }));
    }
    EXPECT_FALSE(fs::exists(out.path / "frames" / "frame_00003.png")) << "only frames 0 to 2";
}

// The duration sums the per-frame DelayTime from the graphics control blocks, in centiseconds;
// frames without a block add nothing. 400 to 2000 means 4 to 20 seconds, over at least 30 frames.
TEST_P(Demo, ExportsToAnAnimatedGifOfSomeSeconds) {
    TempFolder out;
    const fs::path gif = out.path / "demo.gif";
    ASSERT_EQ(runTool("export " + quoted(file()) + " " + quoted(gif)), 0);
    int error = 0;
    GifFileType* file = DGifOpenFileName(gif.string().c_str(), &error);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(DGifSlurp(file), GIF_OK);
    EXPECT_EQ(file->SWidth, 640);
    EXPECT_EQ(file->SHeight, 480);
    int centiseconds = 0;
    for (int i = 0; i < file->ImageCount; ++i) {
        GraphicsControlBlock control;
        if (DGifSavedExtensionToGCB(file, i, &control) == GIF_OK) {
            centiseconds += control.DelayTime;
        }
    }
    EXPECT_GE(file->ImageCount, 30);
    EXPECT_GE(centiseconds, 400) << "shorter than four seconds";
    EXPECT_LE(centiseconds, 2000) << "longer than twenty seconds";
    DGifCloseFile(file, &error);
}

INSTANTIATE_TEST_SUITE_P(Examples, Demo,
                         ::testing::Values("birthday", "seasons-greetings", "thank-you"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             // Test names must be identifiers, so hyphens become underscores:
                             // "seasons-greetings" becomes "seasons_greetings".
                             std::string name = param.param;
                             for (char& c : name) {
                                 c = c == '-' ? '_' : c;
                             }
                             return name;
                         });

} // namespace
