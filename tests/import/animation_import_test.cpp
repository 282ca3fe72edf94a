// Animated GIF and WebP files become sprites: every frame dithered into the document
// palette, held for as many stage frames as its delay covers, played by the engine's
// own sprite decoder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/engine_document.h"
#include "core/engine_object.h"
#include "core/flic_decoder.h"
#include "core/four_cc.h"
#include "core/object_instance.h"
#include "modern_fixtures.h"
#include "picture_import.h"
#include "picture_load_fixture.h"
#include "zipict32.h"

namespace {

using namespace modern;

class Animations : public PictureLoadFixture {};

// The images a sprite shows, one per stage frame of a round, first frame included
// (bottom-up rows, as the engine keeps them).
std::vector<Bytes> playedImages(const engine::EngineObject& sprite) {
    std::vector<Bytes> shown{sprite.firstFrameImage};
    engine::ObjectInstance instance;
    instance.spriteFrameImage = sprite.firstFrameImage;
    instance.spritePalette = sprite.palette;
    instance.spriteFramePosition = sprite.nextFrame;
    for (int i = 1; i < sprite.frameCount; ++i) {
        engine::advanceSpriteFrame(sprite, instance);
        shown.push_back(instance.spriteFrameImage);
    }
    return shown;
}

// The expected sequence: picture i repeated holds[i] times.
std::vector<Bytes> held(const std::vector<Bytes>& pictures, const std::vector<int>& holds) {
    std::vector<Bytes> out;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        out.insert(out.end(), std::size_t(holds[i]), pictures[i]);
    }
    return out;
}

const std::vector<GifColorType> kColours{{0, 0, 0},     {255, 255, 255}, {200, 30, 30},
                                         {30, 200, 30}, {30, 30, 200},   {120, 130, 140},
                                         {250, 200, 0}, {0, 90, 90}};

// A full-screen frame of pattern `seed`, and the same picture as the test sees it.
// The screen is cleared after each frame, so its transparent pixels stay transparent
// (a frame kept under the next would show through them).
GifFrame patternFrame(int width, int height, int seed, int delay, Bgra& picture,
                      int transparent = -1) {
    GifFrame frame{.width = width,
                   .height = height,
                   .delayCentiseconds = delay,
                   .transparentIndex = transparent,
                   .disposal = DISPOSE_BACKGROUND};
    picture = makeBgra(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int index = (x / 2 + y + seed * 3) % 8;
            frame.indices.push_back(std::uint8_t(index));
            const GifColorType& c = kColours[std::size_t(index)];
            setPixel(picture, x, y, c.Red, c.Green, c.Blue, index == transparent ? 0 : 255);
        }
    }
    return frame;
}

TEST_F(Animations, GifFramesBecomeSpriteFramesHeldForTheirDelays) {
    // Delays 100, 200 and 50 ms end at 3, 9 and round(10.5) = 11 ticks of 1/30 s.
    Bgra a, b, c;
    const std::vector<GifFrame> frames{patternFrame(12, 9, 0, 10, a, 7),
                                       patternFrame(12, 9, 1, 20, b, 7),
                                       patternFrame(12, 9, 2, 5, c, 7)};
    int key = 0;
    const engine::EngineObject* sprite = load("dance.gif", makeGif(12, 9, kColours, frames), &key);
    ASSERT_NE(sprite, nullptr) << EfxGetImportMessage();
    EXPECT_EQ(sprite->type, engine::fourCC("SPRT"));
    EXPECT_EQ(key, 255);
    EXPECT_EQ(sprite->width, 12);
    EXPECT_EQ(sprite->height, 9);
    ASSERT_EQ(sprite->frameCount, 11);
    EXPECT_EQ(sprite->palette, engine::builtinPalette(0));
    const std::vector<Bytes> pictures{expectedIndices(a, true), expectedIndices(b, true),
                                      expectedIndices(c, true)};
    EXPECT_EQ(playedImages(*sprite), held(pictures, {3, 6, 2}));
}

TEST_F(Animations, GifDisposalAndOffsetsComposeLikeAViewer) {
    // Screen 4 x 2. Colours the palette holds exactly: 0 black, 1 white, 2 red (249),
    // 3 green (250), 4 blue (252).
    const std::vector<GifColorType> colours{
        {0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    const std::vector<GifFrame> frames{
        // Whole screen red, kept.
        {.width = 4, .height = 2, .indices = Bytes(8, 2), .disposal = DISPOSE_DO_NOT},
        // Green at (1, 0) over it, its index 4 transparent; then its area is cleared.
        {.left = 1,
         .top = 0,
         .width = 2,
         .height = 1,
         .indices = {3, 4},
         .transparentIndex = 4,
         .disposal = DISPOSE_BACKGROUND},
        // Blue at (3, 1), shown once and then undone.
        {.left = 3,
         .top = 1,
         .width = 1,
         .height = 1,
         .indices = {4},
         .disposal = DISPOSE_PREVIOUS},
        // Black at (0, 0) over whatever remained.
        {.left = 0, .top = 0, .width = 1, .height = 1, .indices = {0}},
    };
    const engine::EngineObject* sprite = load("compose.gif", makeGif(4, 2, colours, frames));
    ASSERT_NE(sprite, nullptr) << EfxGetImportMessage();
    ASSERT_EQ(sprite->frameCount, 12); // four frames of 100 ms: 3 ticks each
    // Bottom-up rows (bottom row first), 255 = transparent:
    // clang-format off
    const std::vector<Bytes> expected{
        {249, 249, 249, 249,   249, 249, 249, 249},
        {249, 249, 249, 249,   249, 250, 249, 249},
        {249, 249, 249, 252,   249, 255, 255, 249},
        {249, 249, 249, 249,     0, 255, 255, 249},
    };
    // clang-format on
    EXPECT_EQ(playedImages(*sprite), held(expected, {3, 3, 3, 3}));
}

TEST_F(Animations, WebpAnimationBecomesASprite) {
    std::vector<Bgra> frames;
    for (int i = 0; i < 3; ++i) {
        Bgra frame = gradient(16, 10, i);
        for (int y = 0; y < 10; ++y) {
            frame.at(i * 4, y)[3] = 0; // a transparent column that moves
        }
        frames.push_back(frame);
    }
    int key = 0;
    const engine::EngineObject* sprite =
        load("wave.webp", makeWebpAnimation(frames, {100, 100, 200}), &key);
    ASSERT_NE(sprite, nullptr) << EfxGetImportMessage();
    EXPECT_EQ(sprite->type, engine::fourCC("SPRT"));
    EXPECT_EQ(key, 255);
    ASSERT_EQ(sprite->frameCount, 12);
    const std::vector<Bytes> pictures{expectedIndices(frames[0], true),
                                      expectedIndices(frames[1], true),
                                      expectedIndices(frames[2], true)};
    EXPECT_EQ(playedImages(*sprite), held(pictures, {3, 3, 6}));
}

TEST_F(Animations, TimingFollowsTheStageFrameDuration) {
    m_document->stage.frameDuration = 3; // 100 ms a stage frame
    Bgra a, b;
    const std::vector<GifFrame> frames{patternFrame(6, 4, 0, 50, a), patternFrame(6, 4, 1, 0, b)};
    const engine::EngineObject* sprite = load("slow.gif", makeGif(6, 4, kColours, frames));
    ASSERT_NE(sprite, nullptr);
    // 500 ms -> 5 frames; a delay of 0 is shown for 100 ms -> 1 frame.
    ASSERT_EQ(sprite->frameCount, 6);
    EXPECT_EQ(playedImages(*sprite),
              held({expectedIndices(a, true), expectedIndices(b, true)}, {5, 1}));
}

TEST(AnimationTiming, TicksFollowTheRunningTotal) {
    const struct {
        std::vector<std::uint32_t> delays;
        std::uint16_t frameDuration;
        std::vector<std::uint32_t> ticks;
    } cases[] = {
        {{100, 200, 50}, 1, {3, 6, 2}},                    // ends at 3, 9, 11 (10.5 rounds up)
        {{40, 40, 40, 40}, 1, {1, 1, 2, 1}},               // 1.2, 2.4, 3.6, 4.8 -> 1, 2, 4, 5
        {{10, 10, 10, 10, 10, 10}, 1, {1, 0, 0, 0, 1, 0}}, // 0.3 ... 1.8: first gets 1
        {{100, 100}, 3, {1, 1}},
        {{20, 20}, 10, {1, 0}}, // far below a tick: the first still shows
        {{1000}, 0, {30}},      // duration 0 is taken as 1
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zipict::ticksForDelays(c.delays, c.frameDuration), c.ticks)
            << "first delay " << c.delays.front() << ", duration " << c.frameDuration;
    }
}

TEST_F(Animations, DamagedAnimationsAddNothing) {
    Bgra a, b;
    const Bytes gif =
        makeGif(20, 10, kColours, {patternFrame(20, 10, 0, 10, a), patternFrame(20, 10, 1, 10, b)});
    std::vector<Bgra> frames{gradient(16, 10, 0), gradient(16, 10, 1)};
    const Bytes webp = makeWebpAnimation(frames, {100, 100});
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"cut-in-frame-two.gif", Bytes(gif.begin(), gif.end() - 12)},
        {"cut-in-frame-one.gif", Bytes(gif.begin(), gif.begin() + 40)},
        {"cut.webp", Bytes(webp.begin(), webp.end() - 20)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EfxLoadBitmap(m_document.get(), write(c.name, c.bytes).c_str()), -1) << c.name;
    }
    EXPECT_TRUE(m_document->objects.empty());
}

} // namespace
