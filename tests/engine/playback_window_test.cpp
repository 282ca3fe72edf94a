// The playback window's behaviour without a window system: placement and sizes,
// input turned into conditions, links and owner messages, media notifications,
// the desktop capture and the paused frame export.

#include <gtest/gtest.h>

#include "core/media_state.h"
#include "core/playback_window.h"
#include "core/quantizer.h"
#include "host/sound_device.h"
#include "playback_fixtures.h"

using namespace engine;
using namespace playback_test;

namespace {

constexpr WindowSize kScreen{1024, 768};

TEST(PlaybackWindowPlacement, DefaultsCentreTheStageAtGlobalScale) {
    auto d = newDocument();
    const auto placement = planPlaybackWindow(*d, kScreen, std::nullopt, std::nullopt, true);
    EXPECT_EQ(placement.frame, (Rect32{192, 144, 832, 624}));
    EXPECT_FALSE(placement.fullScreen);
    EXPECT_EQ(d->clientWidth, 640);
    EXPECT_EQ(d->clientHeight, 480);
    EXPECT_TRUE(d->columnSteps.empty());
    EXPECT_EQ(d->screenWidth, 1024);

    d->globalScale = 50;
    const auto half = planPlaybackWindow(*d, kScreen, std::nullopt, std::nullopt, true);
    EXPECT_EQ(half.frame, (Rect32{352, 264, 672, 504}));
}

TEST(PlaybackWindowPlacement, HalfSizeGivesStepsOfTwoAndScale50) {
    auto d = newDocument();
    const auto placement =
        planPlaybackWindow(*d, kScreen, Point32{10, 20}, WindowSize{320, 240}, true);
    EXPECT_EQ(placement.frame, (Rect32{10, 20, 330, 260}));
    ASSERT_EQ(d->columnSteps.size(), 320u);
    ASSERT_EQ(d->rowSteps.size(), 240u);
    for (std::size_t i = 0; i + 1 < d->columnSteps.size(); ++i) {
        EXPECT_EQ(d->columnSteps[i], 2) << i;
    }
    EXPECT_EQ(displayScaleFor(*d), 50);
}

TEST(PlaybackWindowPlacement, DesktopModeCoversTheScreenOrFallsBackToOwnBackground) {
    auto d = newDocument();
    d->stage.flags &= std::uint16_t(~stage_flags::kOwnBackground); // desktop, full screen
    const auto full = planPlaybackWindow(*d, kScreen, std::nullopt, std::nullopt, true);
    EXPECT_TRUE(full.fullScreen);
    EXPECT_EQ(full.frame, (Rect32{0, 0, 1024, 768}));
    EXPECT_EQ(d->clientWidth, 1024);

    auto e = newDocument();
    e->stage.flags &= std::uint16_t(~stage_flags::kOwnBackground);
    const auto fallback = planPlaybackWindow(*e, kScreen, Point32{0, 0}, std::nullopt, false);
    EXPECT_FALSE(fallback.fullScreen);
    EXPECT_EQ(fallback.frame, (Rect32{192, 144, 832, 624}));
    EXPECT_NE(e->stage.flags & stage_flags::kOwnBackground, 0);
    EXPECT_EQ(e->screenWidth, 640);
    EXPECT_EQ(e->screenHeight, 480);
}

TEST(PlaybackWindowPlacement, ResizeIsLimitedToStageOrScreen) {
    auto d = newDocument();
    planPlaybackWindow(*d, kScreen, std::nullopt, std::nullopt, true);
    playbackWindowResized(*d, 2000, 100);
    EXPECT_EQ(d->clientWidth, 640);
    EXPECT_EQ(d->clientHeight, 100);
    d->stage.flags &= std::uint16_t(~stage_flags::kOwnBackground);
    playbackWindowResized(*d, 2000, 2000);
    EXPECT_EQ(d->clientWidth, 1024);
    EXPECT_EQ(d->clientHeight, 768);
}

class PlaybackWindowInput : public ::testing::Test {
protected:
    std::unique_ptr<EngineDocument> d = newDocument();
    FakeWindow window{*d};
    EngineAction& link(Rect32 area) {
        EngineAction& a = addAction(*d, ActionKindTag::LINK);
        a.linkLeft = std::int16_t(area.left);
        a.linkTop = std::int16_t(area.top);
        a.linkRight = std::int16_t(area.right);
        a.linkBottom = std::int16_t(area.bottom);
        d->linkList.push_back(&a);
        return a;
    }
};

TEST_F(PlaybackWindowInput, RightClickTellsTheOwnerAsTheEndDoes) {
    playbackRightButtonDown(*d);
    ASSERT_EQ(window.posted.size(), 1u);
    EXPECT_EQ(window.posted[0].message, 0x400u);
    EXPECT_EQ(window.posted[0].wParam, 0u);
    EXPECT_EQ(window.posted[0].lParam, reinterpret_cast<std::intptr_t>(d.get()));
}

TEST_F(PlaybackWindowInput, OnlyEnterSetsItsCondition) {
    for (std::uint32_t c : {10u, 32u, 'a' + 0u, 27u}) {
        playbackCharacterTyped(*d, c);
    }
    EXPECT_EQ(d->conditionFlags, 0u);
    playbackCharacterTyped(*d, 13);
    EXPECT_EQ(d->conditionFlags, 2u);
}

TEST_F(PlaybackWindowInput, PointerOverLinksInStageUnits) {
    link({100, 100, 200, 200});
    d->displayScale = 50; // window (60, 60) is stage (120, 120)
    struct Case {
        int x, y;
        std::uintptr_t over;
    };
    const Case cases[] = {{60, 60, 1}, {50, 50, 1}, {49, 60, 0}, {99, 60, 1}, {100, 60, 0}};
    for (const auto& c : cases) {
        window.posted.clear();
        EXPECT_EQ(playbackPointerMoved(*d, c.x, c.y), c.over == 1);
        ASSERT_EQ(window.posted.size(), 1u);
        EXPECT_EQ(window.posted[0].message, 0x403u);
        EXPECT_EQ(window.posted[0].wParam, c.over) << c.x << "," << c.y;
        EXPECT_EQ(d->pointerX, c.x);
    }
}

TEST_F(PlaybackWindowInput, LeftClickTriggersTheFirstLinkOrSetsCondition4) {
    EngineAction& first = link({0, 0, 50, 50});
    EngineAction& second = link({0, 0, 100, 100});
    playbackLeftButtonDown(*d, 10, 10);
    EXPECT_EQ(first.linkTriggered, 1);
    EXPECT_EQ(second.linkTriggered, 0);
    EXPECT_EQ(d->conditionFlags, 0u);
    playbackLeftButtonDown(*d, 60, 60);
    EXPECT_EQ(second.linkTriggered, 1);
    playbackLeftButtonDown(*d, 300, 300);
    EXPECT_EQ(d->conditionFlags, 4u);
}

TEST_F(PlaybackWindowInput, MediaMessagesReachTheMediaState) {
    resetMediaState();
    EXPECT_TRUE(playbackMediaMessage(*d, host::kWaveDoneMessage, 7, 0));
    EXPECT_EQ(d->conditionFlags, 8u);
    EXPECT_TRUE(playbackMediaMessage(*d, host::kMediaNotifyMessage, 1, 12345));
    EXPECT_EQ(d->conditionFlags, 0x18u);
    EXPECT_FALSE(playbackMediaMessage(*d, 0x401, 0, 0));
}

TEST_F(PlaybackWindowInput, ClosingKillsTheTimerAndDetachesTheWindow) {
    d->timerId = 5;
    d->columnSteps = {2, 2};
    playbackWindowClosed(*d);
    EXPECT_EQ(window.killed, (std::vector<std::uint32_t>{5}));
    EXPECT_EQ(d->timerId, 0u);
    EXPECT_TRUE(d->columnSteps.empty());
    EXPECT_EQ(host::windowHostOf(*d), nullptr);
}

TEST(PlaybackWindowCapture, DesktopRowsBecomeEnginePaletteIndicesBottomUp) {
    auto d = newDocument();
    // Two rows of three pixels: top row black, bottom row white (blue, green, red).
    std::vector<std::uint8_t> rows(2 * 12, 0);
    for (int x = 0; x < 3; ++x) {
        rows[12 + std::size_t(x) * 3] = rows[12 + std::size_t(x) * 3 + 1] =
            rows[12 + std::size_t(x) * 3 + 2] = 255;
    }
    ASSERT_TRUE(setDesktopCapture(*d, rows, 3, 2, 12));
    ASSERT_EQ(d->screenCapture.size(), 8u); // stride 4
    const auto& palette = d->enginePalette;
    const auto bottom = palette[d->screenCapture[0]];
    const auto top = palette[d->screenCapture[4]];
    EXPECT_EQ(bottom.red + bottom.green + bottom.blue, 3 * 255);
    EXPECT_EQ(top.red + top.green + top.blue, 0);
    EXPECT_FALSE(setDesktopCapture(*d, rows, 3, 3, 12)); // too few rows
    EXPECT_FALSE(setDesktopCapture(*d, rows, 5, 2, 12)); // rows too short
}

// The capture is dithered as it is read back, bottom row first: the first row
// converted (left to right, no carried error) is the bottom one.
TEST(PlaybackWindowCapture, DitheringRunsFromTheBottomRowUp) {
    auto d = newDocument();
    constexpr std::int32_t kWidth = 8;
    constexpr std::size_t kRowBytes = kWidth * 3;
    std::vector<std::uint8_t> rows(2 * kRowBytes);
    for (std::size_t x = 0; x < kWidth; ++x) {
        const std::uint8_t top[3] = {201, 140, 37}; // blue, green, red
        const std::uint8_t bottom[3] = {20, 60, 90};
        for (std::size_t c = 0; c < 3; ++c) {
            rows[x * 3 + c] = std::uint8_t(top[c] + 3 * x);
            rows[kRowBytes + x * 3 + c] = std::uint8_t(bottom[c] + 5 * x);
        }
    }
    const auto topRow = std::span<const std::uint8_t>(rows).first(kRowBytes);
    const auto bottomRow = std::span<const std::uint8_t>(rows).subspan(kRowBytes);
    const auto convert = [&](std::span<const std::uint8_t> first,
                             std::span<const std::uint8_t> second) {
        Quantizer quantizer(d->enginePalette, 256, 0);
        std::vector<std::uint8_t> out(2 * kWidth);
        quantizer.convertRow(first, std::span(out).first(kWidth));
        quantizer.convertRow(second, std::span(out).subspan(kWidth));
        return out;
    };
    const auto bottomFirst = convert(bottomRow, topRow);
    ASSERT_NE(bottomFirst, convert(topRow, bottomRow)) << "the rows must tell the orders apart";

    ASSERT_TRUE(setDesktopCapture(*d, rows, kWidth, 2, kRowBytes));
    ASSERT_EQ(d->screenCapture.size(), 2u * kWidth); // stride 8: bottom row, then top row
    EXPECT_EQ(d->screenCapture, bottomFirst);
}

TEST(PlaybackWindowExport, OnlyAPausedPlayingWindowExportsItsFrame) {
    auto d = newDocument();
    d->backgroundImage.assign(640 * 480, 77); // own background, all index 77
    std::vector<std::uint8_t> pixels(640 * 480, 0);
    std::vector<std::uint8_t> palette(1024, 0);
    EXPECT_FALSE(exportPausedFrame(*d, pixels.data(), palette.data())); // no window
    FakeWindow window(*d);
    planPlaybackWindow(*d, kScreen, std::nullopt, std::nullopt, true);
    startPlayback(*d, window.now);
    EXPECT_FALSE(exportPausedFrame(*d, pixels.data(), palette.data())); // not paused
    pausePlayback(*d, window.now);
    ASSERT_TRUE(exportPausedFrame(*d, pixels.data(), palette.data()));
    EXPECT_EQ(pixels[0], 77);
    EXPECT_EQ(pixels[640 * 480 - 1], 77);
    EXPECT_EQ(palette[77 * 4], d->playingPalette[77].red);
    EXPECT_EQ(palette[77 * 4 + 3], d->playingPalette[77].flags);
}

} // namespace
