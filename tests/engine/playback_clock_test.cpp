// The playback clock driven by a fake clock, timer and window.

#include <gtest/gtest.h>

#include "core/action_eval.h"
#include "playback_fixtures.h"
#include "zinga32.h"

using namespace playback_test;

namespace {

constexpr std::uint32_t kEnd = host::owner_message::kEndOfPlayback;

struct ClockTest : ::testing::Test {
    std::unique_ptr<EngineDocument> doc = newDocument();
    FakeMedia media;

    // A shape shown by a script over [start, start + length).
    EngineScript& showShape(std::uint16_t start, std::uint16_t length,
                            std::vector<std::uint16_t> actions = {}) {
        EngineObject& shape = addObject(*doc, ObjectTypeTag::SHAP);
        return addScript(*doc, start, length, {indexOf(*doc, shape)}, std::move(actions));
    }
};

TEST_F(ClockTest, StartArmsTheFrameIntervalAndTheFirstTickShowsFrameZero) {
    showShape(0, 10);
    FakeWindow window(*doc);
    startPlayback(*doc, window.now);
    ASSERT_EQ(window.armedDelays, (std::vector<std::uint32_t>{33}));
    EXPECT_EQ(doc->currentFrame, 0xFFFF);
    EXPECT_EQ(doc->lastFrame, 10);
    EXPECT_EQ(doc->frameInterval, 33u);
    ASSERT_TRUE(window.fire());
    EXPECT_EQ(doc->currentFrame, 0);
    EXPECT_EQ(window.armedDelays.back(), 33u);
    // Frame 0 invalidates the whole window with erase and paints.
    bool whole = false;
    for (const auto& inv : window.invalidations) {
        whole = whole || (inv.rect == Rect32{0, 0, 640, 480} && inv.erase);
    }
    EXPECT_TRUE(whole);
    EXPECT_EQ(window.updateCount, 1);
    EXPECT_GE(window.paletteCount, 1);
}

TEST_F(ClockTest, StartWithoutWindowDoesNothing) {
    showShape(0, 10);
    doc->currentFrame = 7;
    startPlayback(*doc, 0);
    EXPECT_EQ(doc->currentFrame, 7);
}

TEST_F(ClockTest, FrameIntervalsFollowTheFrameDuration) {
    EXPECT_EQ(frameIntervalFor(1), 33u);
    EXPECT_EQ(frameIntervalFor(2), 67u);
    EXPECT_EQ(frameIntervalFor(3), 100u);
}

TEST_F(ClockTest, TempoChangesOnlyTheFramesItCovers) {
    EngineAction& tempo = addAction(*doc, ActionKindTag::TMPO);
    tempo.tempo = 3;
    showShape(0, 10);
    showShape(2, 1, {indexOf(*doc, tempo)});
    FakeWindow window(*doc);
    startPlayback(*doc, window.now);
    std::vector<std::uint32_t> delays;
    for (int i = 0; i < 5; ++i) {
        window.fire();
        delays.push_back(window.armedDelays.back());
    }
    EXPECT_EQ(delays, (std::vector<std::uint32_t>{33, 33, 100, 33, 33}));
}

TEST_F(ClockTest, EarlyTickRetriesAfter33Ms) {
    showShape(0, 10);
    FakeWindow window(*doc);
    startPlayback(*doc, window.now);
    window.fire(); // frame 0 at 1000
    window.now += 10;
    playbackTick(*doc, window.now); // too early
    EXPECT_EQ(doc->currentFrame, 0);
    EXPECT_EQ(window.armedDelays.back(), 33u);
}

TEST_F(ClockTest, TimerKeepsTwoMillisecondsAfterThePaint) {
    showShape(0, 10);
    FakeWindow window(*doc);
    startPlayback(*doc, window.now);
    doc->lastPaintTime = window.now - 1;
    armPlaybackTimer(*doc, 33);
    EXPECT_EQ(window.armedDelays.back(), 34u);
    doc->lastPaintTime = window.now;
    armPlaybackTimer(*doc, 33);
    EXPECT_EQ(window.armedDelays.back(), 35u);
    doc->lastPaintTime = window.now - 2;
    armPlaybackTimer(*doc, 33);
    EXPECT_EQ(window.armedDelays.back(), 33u);

    // A tick's own paint counts: the clock is read after it, not at the tick's start.
    window.recordPaints = true;
    window.paintMs = 1;
    ASSERT_TRUE(window.fire());
    EXPECT_EQ(window.armedDelays.back(), 35u);
}

TEST_F(ClockTest, EndIsPostedOnceWhenNotLooping) {
    showShape(0, 90);
    doc->stage.flags &= std::uint16_t(~stage_flags::kLoop);
    FakeWindow window(*doc);
    startPlayback(*doc, window.now);
    for (int i = 0; i < 90; ++i) {
        window.fire();
    }
    EXPECT_EQ(doc->currentFrame, 89);
    EXPECT_TRUE(window.posted.empty());
    window.fire();
    EXPECT_EQ(doc->currentFrame, 90);
    ASSERT_EQ(window.messagesPosted(), (std::vector<std::uint32_t>{kEnd}));
    EXPECT_EQ(window.posted[0].lParam, reinterpret_cast<std::intptr_t>(doc.get()));
    EXPECT_EQ(doc->lastFrame, 0xFFFF);
    for (int i = 0; i < 10; ++i) {
        window.fire();
    }
    EXPECT_EQ(window.posted.size(), 1u);
}

TEST_F(ClockTest, LoopingStageRestartsAtFrameZero) {
    showShape(0, 90);
    doc->stage.flags |= stage_flags::kLoop;
    FakeWindow window(*doc);
    startPlayback(*doc, window.now);
    for (int i = 0; i < 90; ++i) {
        window.fire();
    }
    window.fire();
    EXPECT_EQ(doc->currentFrame, 0);
    EXPECT_TRUE(window.posted.empty());
    window.fire();
    EXPECT_EQ(doc->currentFrame, 1);
}

TEST_F(ClockTest, WaitForClickHoldsTheFollowingFrame) {
    EngineAction& wait = addAction(*doc, ActionKindTag::WAIT);
    wait.conditions = condition::kClickOutsideLinks;
    showShape(0, 60);
    showShape(0, 30, {indexOf(*doc, wait)});
    FakeWindow window(*doc);
    startPlayback(*doc, window.now);
    for (int i = 0; i < 30; ++i) {
        window.fire();
    }
    EXPECT_EQ(doc->currentFrame, 29);
    const int paints = window.updateCount;
    for (int i = 0; i < 5; ++i) {
        window.fire();
    }
    EXPECT_EQ(doc->currentFrame, 29);
    EXPECT_EQ(window.updateCount, paints);       // nothing redrawn while held
    doc->conditionFlags |= condition::kEnterKey; // not in the mask
    window.fire();
    EXPECT_EQ(doc->currentFrame, 29);
    doc->conditionFlags |= condition::kClickOutsideLinks;
    window.fire();
    EXPECT_EQ(doc->currentFrame, 30);
    EXPECT_EQ(doc->conditionFlags, 0u);
}

TEST_F(ClockTest, WaitForSoundEndIsReleasedWhenNothingPlays) {
    EngineAction& wait = addAction(*doc, ActionKindTag::WAIT);
    wait.conditions = condition::kNoSound;
    showShape(0, 20);
    showShape(0, 5, {indexOf(*doc, wait)});
    media.sound = true;
    FakeWindow window(*doc);
    startPlayback(*doc, window.now);
    for (int i = 0; i < 8; ++i) {
        window.fire();
    }
    EXPECT_EQ(doc->currentFrame, 4);
    media.sound = false;
    window.fire();
    EXPECT_EQ(doc->currentFrame, 5);
}

TEST_F(ClockTest, LoopPlaysItsRangeRepeatCountPlusOneTimes) {
    EngineAction& loop = addAction(*doc, ActionKindTag::LOOP);
    loop.loopRepeatCount = 2;
    showShape(0, 30);
    showShape(10, 10, {indexOf(*doc, loop)});
    FakeWindow window(*doc);
    startPlayback(*doc, window.now);
    std::vector<int> frames;
    for (int i = 0; i < 45; ++i) {
        window.fire();
        frames.push_back(doc->currentFrame);
    }
    std::vector<int> expected;
    for (int f = 0; f < 10; ++f)
        expected.push_back(f);
    for (int r = 0; r < 3; ++r)
        for (int f = 10; f < 20; ++f)
            expected.push_back(f);
    for (int f = 20; f < 25; ++f)
        expected.push_back(f);
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(loop.loopCounter, 0);
}

TEST_F(ClockTest, LoopEndsEarlyOnItsCondition) {
    EngineAction& loop = addAction(*doc, ActionKindTag::LOOP);
    loop.loopRepeatCount = 100;
    loop.conditions = condition::kEnterKey;
    showShape(0, 30);
    showShape(0, 3, {indexOf(*doc, loop)});
    FakeWindow window(*doc);
    startPlayback(*doc, window.now);
    for (int i = 0; i < 7; ++i) {
        window.fire();
    }
    EXPECT_EQ(doc->currentFrame, 0); // 0 1 2 0 1 2 0
    doc->conditionFlags = condition::kEnterKey;
    window.fire();
    window.fire();
    window.fire();
    EXPECT_EQ(doc->currentFrame, 3);
}

TEST_F(ClockTest, ClickedJumpLinkRestartsAndShowsItsTarget) {
    EngineAction& link = addAction(*doc, ActionKindTag::LINK);
    link.linkKind = 0;
    link.linkTarget = 50;
    showShape(0, 100, {indexOf(*doc, link)});
    FakeWindow window(*doc);
    startPlayback(*doc, window.now);
    for (int i = 0; i < 13; ++i) {
        window.fire();
    }
    ASSERT_EQ(doc->currentFrame, 12);
    ASSERT_EQ(doc->linkList.size(), 1u);
    doc->linkList[0]->linkTriggered = 1; // the window's click
    window.fire();
    EXPECT_EQ(doc->currentFrame, 50);
    window.fire();
    EXPECT_EQ(doc->currentFrame, 51);
}

TEST_F(ClockTest, NotifyingLinksPostTheirText) {
    EngineAction& one = addAction(*doc, ActionKindTag::LINK);
    one.linkKind = 1;
    one.linkText = "http://example.org/";
    EngineAction& two = addAction(*doc, ActionKindTag::LINK);
    two.linkKind = 2;
    two.linkText = "second";
    showShape(0, 100, {indexOf(*doc, one), indexOf(*doc, two)});
    FakeWindow window(*doc);
    startPlayback(*doc, window.now);
    window.fire();
    one.linkTriggered = 1;
    two.linkTriggered = 1;
    window.fire();
    ASSERT_EQ(window.messagesPosted(),
              (std::vector<std::uint32_t>{host::owner_message::kLinkKind1,
                                          host::owner_message::kLinkKind2}));
    EXPECT_STREQ(reinterpret_cast<const char*>(window.posted[0].lParam), "http://example.org/");
    EXPECT_STREQ(reinterpret_cast<const char*>(window.posted[1].lParam), "second");
    EXPECT_EQ(doc->currentFrame, 1); // notifying links do not hold the frame

    // A notifying link without a text tells nobody (its flag is still cleared).
    one.linkText.reset();
    one.linkTriggered = 1;
    window.fire();
    EXPECT_EQ(window.posted.size(), 2u);
    EXPECT_EQ(one.linkTriggered, 0);
}

TEST_F(ClockTest, InvertedLinkFiresInTheFirstTickAfterItBecomesActive) {
    EngineAction& link = addAction(*doc, ActionKindTag::LINK);
    link.linkLeft = 10;
    link.linkTop = 10;
    link.linkRight = 0;
    link.linkBottom = 0;
    link.linkTarget = 40;
    showShape(0, 100);
    showShape(5, 10, {indexOf(*doc, link)});
    FakeWindow window(*doc);
    startPlayback(*doc, window.now);
    std::vector<int> frames;
    for (int i = 0; i < 8; ++i) {
        window.fire();
        frames.push_back(doc->currentFrame);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 4, 5, 40, 41}));
}

TEST_F(ClockTest, PauseKillsTheTimerAndResumeArmsIt) {
    showShape(0, 100);
    FakeWindow window(*doc);
    startPlayback(*doc, window.now);
    window.fire();
    pausePlayback(*doc, window.now);
    EXPECT_EQ(doc->paused, 1u);
    EXPECT_EQ(window.killed.size(), 1u);
    EXPECT_EQ(media.pauses, 1);
    const auto armed = window.armedDelays.size();
    playbackTick(*doc, window.now + 1000); // a stray event while paused
    EXPECT_EQ(window.armedDelays.size(), armed);
    EXPECT_EQ(doc->currentFrame, 0);
    pausePlayback(*doc, window.now);
    EXPECT_EQ(doc->paused, 0u);
    EXPECT_EQ(window.armedDelays.size(), armed + 1);
    EXPECT_EQ(media.resumes, 1);
}

TEST_F(ClockTest, ShowFrameOnlyWhilePaused) {
    EngineAction& position = addAction(*doc, ActionKindTag::POSN);
    position.positionX = 30;
    showShape(0, 100, {indexOf(*doc, position)});
    FakeWindow window(*doc);
    startPlayback(*doc, window.now);
    window.fire();
    showFrame(*doc, 40);
    EXPECT_EQ(doc->currentFrame, 0); // playing: nothing changes
    pausePlayback(*doc, window.now);
    window.invalidations.clear();
    showFrame(*doc, 40);
    EXPECT_EQ(doc->currentFrame, 40);
    ASSERT_EQ(doc->objects[0]->instances.size(), 1u);
    EXPECT_EQ(doc->objects[0]->instances[0]->position.x, 30);
    ASSERT_FALSE(window.invalidations.empty());
    EXPECT_EQ(window.invalidations.back().rect, (Rect32{0, 0, 640, 480}));
    EXPECT_FALSE(window.invalidations.back().erase);
}

TEST_F(ClockTest, ShowFrameNeverStartsSoundsAndPostsEndPastTheLastFrame) {
    EngineObject& sound = addObject(*doc, ObjectTypeTag::WAVE);
    addScript(*doc, 0, 10, {indexOf(*doc, sound)});
    doc->stage.flags &= std::uint16_t(~stage_flags::kLoop);
    FakeWindow window(*doc);
    startPlayback(*doc, window.now);
    pausePlayback(*doc, window.now);
    showFrame(*doc, 3);
    EXPECT_EQ(sound.shouldPlay, 0);
    showFrame(*doc, 10);
    EXPECT_EQ(window.messagesPosted(), (std::vector<std::uint32_t>{kEnd}));
}

TEST_F(ClockTest, ShowFrameLeavesATransitionUnderWayRunning) {
    EngineObject& sprite = addObject(*doc, ObjectTypeTag::SPRT);
    sprite.data = {0}; // never decoded: each advance rewinds, but is still counted
    addScript(*doc, 0, 20, {indexOf(*doc, sprite)});
    EngineAction& wipe = addAction(*doc, ActionKindTag::TRNS);
    wipe.transitionKind = 4;
    wipe.transitionSteps = 16;
    addScript(*doc, 5, 1, {}, {indexOf(*doc, wipe)});
    doc->stage.flags |= stage_flags::kLoop;
    FakeWindow window(*doc);
    startPlayback(*doc, window.now);
    for (int i = 0; i < 6; ++i) {
        window.fire();
    }
    ASSERT_EQ(doc->currentFrame, 5);
    ASSERT_EQ(doc->transitionKind, 4);
    pausePlayback(*doc, window.now);

    // Sprites do not advance while the wipe runs, in a shown frame as in a tick.
    showFrame(*doc, 5);
    ASSERT_EQ(sprite.instances.size(), 1u);
    EXPECT_EQ(sprite.instances[0]->localFrame, 0);
    // Showing a frame past the end of a looping stage rewinds without ending the wipe.
    showFrame(*doc, 20);
    EXPECT_EQ(doc->currentFrame, 0);
    EXPECT_EQ(doc->transitionKind, 4);
    EXPECT_EQ(doc->transitionStep, 1);
    pausePlayback(*doc, window.now);
    window.fire();
    EXPECT_EQ(doc->currentFrame, 0);
    EXPECT_EQ(doc->transitionStep, 2);
}

TEST_F(ClockTest, StopEndsMediaAndClearsTheInterval) {
    showShape(0, 100);
    FakeWindow window(*doc);
    startPlayback(*doc, window.now);
    stopPlayback(*doc);
    EXPECT_EQ(doc->frameInterval, 0u);
    EXPECT_EQ(media.stops, 1);
    pausePlayback(*doc, window.now); // needs a running interval
    EXPECT_EQ(doc->paused, 0u);
}

TEST_F(ClockTest, TransitionFreezesTheFrameWhileItsStripsAreRevealed) {
    EngineAction& wipe = addAction(*doc, ActionKindTag::TRNS);
    wipe.transitionKind = 4;
    wipe.transitionSteps = 16;
    showShape(0, 100);
    showShape(3, 10, {indexOf(*doc, wipe)});
    FakeWindow window(*doc);
    startPlayback(*doc, window.now);
    for (int i = 0; i < 4; ++i) {
        window.fire();
    }
    ASSERT_EQ(doc->currentFrame, 3);
    EXPECT_EQ(doc->transitionKind, 4);
    EXPECT_EQ(doc->transitionStep, 1);
    // Step 1: eight blinds of 80 pixels, 5 pixels each.
    ASSERT_EQ(window.invalidations.size(), 8u);
    EXPECT_EQ(window.invalidations[0].rect, (Rect32{0, 0, 5, 480}));
    EXPECT_EQ(window.invalidations[7].rect, (Rect32{560, 0, 565, 480}));
    for (int i = 0; i < 14; ++i) {
        window.fire();
    }
    EXPECT_EQ(doc->currentFrame, 3);
    EXPECT_EQ(doc->transitionStep, 15);
    window.fire(); // step 16: the wipe ends
    EXPECT_EQ(doc->transitionKind, -1);
    EXPECT_EQ(window.invalidations.back().rect, (Rect32{635, 0, 640, 480}));
    EXPECT_EQ(doc->currentFrame, 3);
    window.fire();
    EXPECT_EQ(doc->currentFrame, 4);
    EXPECT_EQ(doc->transitionKind, -1); // TRNS only starts when e = 0
}

TEST_F(ClockTest, TestActionEnablesItsScriptOnlyWhileThePointerIsInside) {
    EngineAction& test = addAction(*doc, ActionKindTag::TEST);
    test.testLeft = 0;
    test.testTop = 0;
    test.testRight = 100;
    test.testBottom = 100;
    EngineAction& inverted = addAction(*doc, ActionKindTag::TEST);
    inverted.testLeft = 0;
    inverted.testTop = 0;
    inverted.testRight = 100;
    inverted.testBottom = 100;
    inverted.testInvert = 1;
    EngineScript& inside = showShape(0, 100, {indexOf(*doc, test)});
    EngineScript& outside = showShape(0, 100, {indexOf(*doc, inverted)});
    FakeWindow window(*doc);
    startPlayback(*doc, window.now);
    doc->pointerX = 50;
    doc->pointerY = 100;
    window.fire();
    EXPECT_EQ(inside.enabledThisTick, 1);
    EXPECT_EQ(outside.enabledThisTick, 0);
    EXPECT_EQ(doc->objects[0]->instances.size(), 1u);
    EXPECT_EQ(doc->objects[1]->instances.size(), 0u);
    doc->pointerX = 101;
    window.fire();
    EXPECT_EQ(doc->objects[0]->instances.size(), 0u);
    EXPECT_EQ(doc->objects[1]->instances.size(), 1u);
}

TEST_F(ClockTest, DisplayScaleFollowsTheWindowSize) {
    doc->clientWidth = 320;
    doc->clientHeight = 240;
    EXPECT_EQ(displayScaleFor(*doc), 50);
    doc->clientWidth = 640;
    doc->clientHeight = 240;
    EXPECT_EQ(displayScaleFor(*doc), 50);
    doc->clientWidth = 640;
    doc->clientHeight = 480;
    EXPECT_EQ(displayScaleFor(*doc), 100);
    doc->clientWidth = 1280;
    doc->clientHeight = 960;
    EXPECT_EQ(displayScaleFor(*doc), 200);
}

TEST_F(ClockTest, ObjectsOfEndedScriptsInvalidateTheirAreaAndAreDestroyed) {
    showShape(0, 2);
    showShape(0, 10);
    FakeWindow window(*doc);
    startPlayback(*doc, window.now);
    window.fire();
    window.fire();
    ASSERT_EQ(doc->objects[0]->instances.size(), 1u);
    const Rect32 drawn = doc->objects[0]->instances[0]->dirtyRect;
    window.invalidations.clear();
    window.fire(); // frame 2: the first script has ended
    EXPECT_TRUE(doc->objects[0]->instances.empty());
    ASSERT_EQ(window.invalidations.size(), 1u);
    EXPECT_EQ(window.invalidations[0].rect, drawn);
}

// ---- the exports the editor's playback bar uses ------------------------------------------

TEST_F(ClockTest, CurTimeExportsReadAndShowTheCurrentFrame) {
    EXPECT_EQ(EfxGetCurTime(nullptr), 0u);
    EngineAction& position = addAction(*doc, ActionKindTag::POSN);
    position.positionX = 30;
    showShape(0, 100, {indexOf(*doc, position)});
    doc->stage.flags &= std::uint16_t(~stage_flags::kLoop);
    FakeWindow window(*doc);
    EfxStartPlayback(doc.get());
    EXPECT_EQ(EfxGetCurTime(doc.get()), 0xFFFFu) << "before the first tick";
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(window.fire());
    }
    EXPECT_EQ(EfxGetCurTime(doc.get()), 2u);
    EfxSetCurTime(doc.get(), 40); // playing: nothing changes
    EXPECT_EQ(EfxGetCurTime(doc.get()), 2u);

    EfxPausePlayback(doc.get());
    window.invalidations.clear();
    EfxSetCurTime(doc.get(), 40);
    EXPECT_EQ(EfxGetCurTime(doc.get()), 40u);
    ASSERT_EQ(doc->objects[0]->instances.size(), 1u);
    EXPECT_EQ(doc->objects[0]->instances[0]->position.x, 30); // the frame's actions ran
    ASSERT_FALSE(window.invalidations.empty());
    EXPECT_EQ(window.invalidations.back().rect, (Rect32{0, 0, 640, 480}));
    EXPECT_FALSE(window.invalidations.back().erase);
    EXPECT_FALSE(window.timerPending) << "showing a frame does not resume playing";
    // Stepping frame by frame, as the scan buttons do.
    EfxSetCurTime(doc.get(), 41);
    EXPECT_EQ(EfxGetCurTime(doc.get()), 41u);
    EfxSetCurTime(doc.get(), 0);
    EXPECT_EQ(EfxGetCurTime(doc.get()), 0u);
    EXPECT_TRUE(window.posted.empty());

    // The last frame (99) is still inside; frame 100 is past the end: the owner is told
    // once, and later frames past it tell nothing more.
    EfxSetCurTime(doc.get(), 99);
    EXPECT_TRUE(window.posted.empty());
    EfxSetCurTime(doc.get(), 100);
    EfxSetCurTime(doc.get(), 101);
    ASSERT_EQ(window.messagesPosted(), (std::vector<std::uint32_t>{kEnd}));
    EXPECT_EQ(window.posted[0].lParam, reinterpret_cast<std::intptr_t>(doc.get()));
    EXPECT_EQ(EfxGetCurTime(doc.get()), 101u);
}

TEST_F(ClockTest, SetCurTimePastTheEndOfALoopingStageShowsFrameZero) {
    showShape(0, 10);
    doc->stage.flags |= stage_flags::kLoop;
    FakeWindow window(*doc);
    EfxStartPlayback(doc.get());
    ASSERT_TRUE(window.fire());
    EfxPausePlayback(doc.get());
    EfxSetCurTime(doc.get(), 25);
    EXPECT_EQ(EfxGetCurTime(doc.get()), 0u);
    EXPECT_TRUE(window.posted.empty());
}

TEST_F(ClockTest, SetCurTimeNeedsAWindowAPausedClockAndAnInterval) {
    showShape(0, 100);
    EfxSetCurTime(nullptr, 3);
    doc->currentFrame = 7;
    EfxSetCurTime(doc.get(), 3); // no window
    EXPECT_EQ(EfxGetCurTime(doc.get()), 7u);
    {
        FakeWindow window(*doc);
        EfxSetCurTime(doc.get(), 3); // never started: no interval
        EXPECT_EQ(EfxGetCurTime(doc.get()), 7u);
        EfxStartPlayback(doc.get());
        ASSERT_TRUE(window.fire());
        EfxStopPlayback(doc.get());
        EfxPausePlayback(doc.get()); // stopped: there is no interval to pause
        EXPECT_EQ(doc->paused, 0u);
        EfxSetCurTime(doc.get(), 3);
        EXPECT_EQ(EfxGetCurTime(doc.get()), 0u);
    }
}

TEST_F(ClockTest, StopExportEndsMediaAndClearsTheIntervalButLeavesTheTimer) {
    EfxStopPlayback(nullptr);
    showShape(0, 100);
    FakeWindow window(*doc);
    EfxStartPlayback(doc.get());
    ASSERT_TRUE(window.fire());
    ASSERT_TRUE(window.timerPending);
    EfxStopPlayback(doc.get());
    EXPECT_EQ(doc->frameInterval, 0u);
    EXPECT_EQ(media.stops, 1);
    EXPECT_TRUE(window.timerPending) << "the caller closes the window or pauses first";
    EXPECT_TRUE(window.killed.empty());
    EXPECT_EQ(EfxGetCurTime(doc.get()), 0u) << "the frame shown stays";
}

} // namespace
