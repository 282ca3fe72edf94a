// Action evaluation: the integer arithmetic of every kind and the fixed-point helpers.

#include <gtest/gtest.h>

#include <climits>

#include "core/action_eval.h"
#include "core/fixed_trig.h"
#include "core/playback_context.h"
#include "playback_fixtures.h"

using namespace playback_test;

namespace {

// Each test gets a fresh document holding one SHAP object, and targets lists object index 0, so
// every action applied here changes that shape unless a test swaps the targets.
struct ActionTest : ::testing::Test {
    std::unique_ptr<EngineDocument> doc = newDocument();
    EngineObject& target = addObject(*doc, ObjectTypeTag::SHAP);
    std::vector<std::uint16_t> targets{0};

    // Activation gives the shape a current instance, which instance() dereferences, so it must run
    // before any action is applied.
    ActionTest() { target.ops.activate(target, 0, 0, 1); }

    ObjectInstance& instance() { return *target.currentInstance; }

    // e and d are narrowed to 16 bits into the context; every arithmetic example below divides by
    // d with the half of d added first.
    void apply(EngineAction& a, int e, int d) {
        ApplyContext c{*doc, std::uint16_t(e), std::uint16_t(d), targets};
        a.ops.apply(a, c);
    }
};

TEST(ActionArithmetic, LerpRoundsHalfAndTruncatesTowardZero) {
    struct Case {
        int a, b, e, d, expected;
    };
    // The half is added before truncating toward zero: (-10 + 1) / 3 = -3, and
    // (-5 + 1) / 3 = -1 where the nearest value would be -2.
    const Case cases[] = {
        {100, 200, 0, 10, 100}, {100, 200, 1, 10, 110}, {100, 200, 9, 10, 190}, {0, 1, 1, 2, 1},
        {0, -1, 1, 2, 0},       {0, 10, 1, 3, 3},       {0, -10, 1, 3, -3},     {0, -5, 1, 3, -1},
        {5, 5, 3, 7, 5},        {0, 4500, 5, 10, 2250},
    };
    // Worked case: 100 to 200 at 9 of 10 gives 100 + (100·9 + 5) / 10 = 100 + 90 = 190.
    for (const Case& c : cases) {
        EXPECT_EQ(lerpValue(c.a, c.b, std::uint32_t(c.e), std::uint32_t(c.d)), c.expected)
            << c.a << " " << c.b << " " << c.e << "/" << c.d;
    }
    // A d of 0 returns the start value instead of dividing by zero.
    EXPECT_EQ(lerpValue(7, 9, 3, 0), 7);
}

TEST(ActionArithmetic, ScaledAddsFiftyBeforeTruncating) {
    // (-5·50 + 50) / 100 = -200 / 100 = -2, and (7·50 + 50) / 100 = 400 / 100 = 4.
    EXPECT_EQ(scaledValue(-5, 50), -2);
    EXPECT_EQ(scaledValue(7, 50), 4);
    EXPECT_EQ(scaledValue(100, 100), 100);
    EXPECT_EQ(scaledValue(-1, 100), 0); // (-100 + 50) / 100 truncates to 0
    // (3·33 + 50) / 100 = 149 / 100 = 1.
    EXPECT_EQ(scaledValue(3, 33), 1);
}

TEST_F(ActionTest, ScaleInterpolatesAndNeverReachesTheEndValue) {
    EngineAction& scale = addAction(*doc, ActionKindTag::SCAL);
    scale.scaleStart = 100;
    scale.scaleEnd = 200;
    std::vector<int> values;
    // e stops at 9 of d = 10, so the steps are 100 + (100·e + 5) / 10 and 200 itself is never
    // produced.
    for (int e = 0; e < 10; ++e) {
        apply(scale, e, 10);
        values.push_back(instance().scale);
    }
    EXPECT_EQ(values, (std::vector<int>{100, 110, 120, 130, 140, 150, 160, 170, 180, 190}));
}

TEST_F(ActionTest, RotationKeepsTheRemainderWithItsSign) {
    // The value heading toward the end is rotateEnd plus rotateTurns whole turns of 3600: 900 +
    // 3600 = 4500 here, 0 − 7200 below. The stored angle is the remainder by 3600, so 4500 becomes
    // 900 while negative results keep their minus sign.
    EngineAction& turn = addAction(*doc, ActionKindTag::ROTR);
    turn.rotateStart = 0;
    turn.rotateTurns = 1;
    turn.rotateEnd = 900;
    apply(turn, 10, 10); // lerp reaches 4500 at e = d
    EXPECT_EQ(instance().angle, 900);
    apply(turn, 5, 10);
    // (4500·5 + 5) / 10 = 2250, already below 3600, so it stays as it is.
    EXPECT_EQ(instance().angle, 2250);
    turn.rotateStart = -450;
    turn.rotateTurns = 0;
    turn.rotateEnd = -450;
    apply(turn, 3, 10);
    // Start and end are both −450 with no turns, so every frame gives −450, not 3150.
    EXPECT_EQ(instance().angle, -450);
    turn.rotateStart = 0;
    turn.rotateTurns = -2;
    turn.rotateEnd = 0;
    apply(turn, 5, 10); // (-36000 + 5) / 10 = -3599
    EXPECT_EQ(instance().angle, -3599);
}

TEST_F(ActionTest, PositionIsScaledByTheDisplayScale) {
    EngineAction& position = addAction(*doc, ActionKindTag::POSN);
    position.positionX = -5;
    position.positionY = 7;
    doc->displayScale = 50;
    // Each coordinate goes through scaledValue with the document's display scale: −5 at 50 gives
    // −2 and 7 gives 4, as in the arithmetic test above.
    apply(position, 0, 1);
    EXPECT_EQ(instance().position, (Point32{-2, 4}));
}

TEST_F(ActionTest, StretchInterpolatesBothSidesAndKeepsAtLeastOne) {
    EngineObject& picture = addPicture(*doc, 10, 10, [](int, int) { return 1; });
    picture.ops.activate(picture, 0, 0, 1);
    // Index 1 is the picture, added after the fixture's shape, so the stretch reaches only it.
    targets = {1};
    EngineAction& stretch = addAction(*doc, ActionKindTag::BSTR);
    stretch.stretchStartWidth = 0;
    stretch.stretchEndWidth = 100;
    stretch.stretchStartHeight = 40;
    stretch.stretchEndHeight = 20;
    apply(stretch, 0, 4);
    // The width interpolates to 0 at the first frame but is kept at 1.
    EXPECT_EQ(picture.currentInstance->drawWidth, 1);
    EXPECT_EQ(picture.currentInstance->drawHeight, 40);
    apply(stretch, 2, 4);
    // Width at 2 of 4: (100·2 + 2) / 4 = 50.
    EXPECT_EQ(picture.currentInstance->drawWidth, 50);
    EXPECT_EQ(picture.currentInstance->drawHeight, 31); // 40 + (-40 + 2) / 4
}

TEST_F(ActionTest, PictureScaleSetsTheDrawSize) {
    EngineObject& picture = addPicture(*doc, 15, 7, [](int, int) { return 1; });
    picture.ops.activate(picture, 0, 0, 1);
    picture.ops.setScale(picture, 50);
    // Height: (50·7 + 50) / 100 = 4.
    EXPECT_EQ(picture.currentInstance->drawWidth, 8); // (50 * 15 + 50) / 100
    EXPECT_EQ(picture.currentInstance->drawHeight, 4);
    // A zero or negative size is raised to 1 on both sides.
    picture.ops.setSize(picture, 0, -5);
    EXPECT_EQ(picture.currentInstance->drawWidth, 1);
    EXPECT_EQ(picture.currentInstance->drawHeight, 1);
}

TEST_F(ActionTest, ConstantKindsCallTheirSetters) {
    EngineAction& layer = addAction(*doc, ActionKindTag::LAYR);
    layer.layer = 40;
    EngineAction& colours = addAction(*doc, ActionKindTag::COLR);
    colours.penColour = 0x0000FF;
    colours.fillColour = 0x01000005;
    EngineAction& key = addAction(*doc, ActionKindTag::TRAN);
    key.keyColour = 7;
    EngineAction& mirror = addAction(*doc, ActionKindTag::PAMB);
    mirror.mirrorFlags = 3;
    EngineAction& line = addAction(*doc, ActionKindTag::LINE);
    line.lineWidth = 5;
    // Each constant kind writes its fields on any frame, here the only frame 0 of 1.
    for (EngineAction* a : {&layer, &colours, &key, &mirror, &line}) {
        apply(*a, 0, 1);
    }
    EXPECT_EQ(instance().layer, 40);
    EXPECT_EQ(instance().penColour, 0x0000FFu);
    EXPECT_EQ(instance().fillColour, 0x01000005u);
    EXPECT_EQ(instance().keyColour, 7);
    EXPECT_EQ(instance().mirrorFlags, 3);
    EXPECT_EQ(instance().lineWidth, 5);
    // BROP writes the key colour too, so 255 replaces the 7 that TRAN set above.
    EngineAction& blit = addAction(*doc, ActionKindTag::BROP);
    blit.blitMode = 2;
    blit.blitKeyColour = 255;
    apply(blit, 0, 1);
    EXPECT_EQ(instance().blitMode, 2);
    EXPECT_EQ(instance().keyColour, 255);
}

TEST(PathOffset, TwoPointsInterpolate) {
    const std::vector<Point32> path{{10, 10}, {30, -10}};
    // The offset is the move away from the first point rather than a position: on x, (20·5 + 5) /
    // 10 = 10.
    const PathOffset p = pathOffsetAt(path, 5, 10);
    ASSERT_TRUE(p.valid);
    EXPECT_EQ(p.offset, (Point32{10, -9})); // 10 + (-100 + 5) / 10 = 1
}

TEST(PathOffset, FewerThanTwoOrExactlyThreePointsGiveNoCall) {
    EXPECT_FALSE(pathOffsetAt(std::vector<Point32>{}, 0, 10).valid);
    EXPECT_FALSE(pathOffsetAt(std::vector<Point32>{{1, 1}}, 0, 10).valid);
    // With three points no segment can be formed, so even a mid-animation frame gives no call.
    EXPECT_FALSE(pathOffsetAt(std::vector<Point32>{{1, 1}, {2, 2}, {3, 3}}, 4, 10).valid);
}

TEST(PathOffset, SevenPointsMakeTwoSegmentsOfTenFrames) {
    const std::vector<Point32> path{{0, 0},      {0, 100},    {100, 100}, {100, 0},
                                    {100, -100}, {200, -100}, {200, 0}};
    // The 20 frames split evenly over the two segments, 10 each, and within a segment t =
    // 256·frame / 10, so frame 19 is 9 frames into the second segment, 9·256 / 10 = 230 after
    // truncation.
    EXPECT_EQ(pathOffsetAt(path, 0, 20).offset, (Point32{0, 0}));
    EXPECT_EQ(pathOffsetAt(path, 10, 20).offset, (Point32{100, 0})); // p3 starts segment 2
    // Half-way along the first segment: t = 128, weights 32, 96, 96, 32.
    EXPECT_EQ(pathOffsetAt(path, 5, 20).offset, (Point32{50, 75}));
    // Frame 19: t = 230 in the second segment.
    const PathOffset last = pathOffsetAt(path, 19, 20);
    ASSERT_TRUE(last.valid);
    EXPECT_EQ(last.offset.x, 197);
}

TEST(PathOffset, BezierWeightsRoundHalfAwayFromZero) {
    // t = 64 over a straight segment from 0 to -256 on x: weights 108, 108, 36, 4.
    const std::vector<Point32> path{{0, 0}, {0, 0}, {-256, 0}, {-256, 0}};
    // Frame 1 of 4 in the single segment gives t = 256 / 4 = 64.
    const PathOffset p = pathOffsetAt(path, 1, 4);
    EXPECT_EQ(p.offset.x, -40); // (-256 * 36 - 256 * 4 - 128) / 256 = -40.5 -> -40
}

TEST(PaletteRotation, MovesUpOrDownAndWrapsTheLastEntry) {
    Palette p{};
    for (int i = 0; i < 256; ++i) {
        p[std::size_t(i)].red = std::uint8_t(i);
    }
    Palette up = p;
    // Rotating from 10 up to 13 carries entry 13 round to 10 and moves 10 to 12 each up one place;
    // entry 14 is outside the range and stays.
    rotatePaletteEntries(up, 10, 13);
    EXPECT_EQ(up[10].red, 13);
    EXPECT_EQ(up[11].red, 10);
    EXPECT_EQ(up[12].red, 11);
    EXPECT_EQ(up[13].red, 12);
    EXPECT_EQ(up[14].red, 14);
    Palette down = p;
    // With first above last the direction reverses: 10 moves to 13 and 11 to 13 each move down
    // one.
    rotatePaletteEntries(down, 13, 10);
    EXPECT_EQ(down[10].red, 11);
    EXPECT_EQ(down[11].red, 12);
    EXPECT_EQ(down[12].red, 13);
    EXPECT_EQ(down[13].red, 10);
}

TEST_F(ActionTest, PaletteRotationRunsEveryPeriodAndRestoresTheFixedColours) {
    setUpPlayingPalette(*doc);
    doc->paletteChanged = 0;
    const Palette before = doc->playingPalette;
    EngineAction& rotate = addAction(*doc, ActionKindTag::PALA);
    rotate.paletteFirst = 5;
    rotate.paletteLast = 20;
    rotate.palettePeriod = 3;
    // With period 3, e = 1 leaves the palette untouched and no change is flagged.
    apply(rotate, 1, 30);
    EXPECT_EQ(doc->playingPalette, before);
    EXPECT_EQ(doc->paletteChanged, 0u);
    // At e = 3 the range 5 to 20 moves up one place and paletteChanged becomes 1.
    apply(rotate, 3, 30);
    EXPECT_EQ(doc->paletteChanged, 1u);
    EXPECT_EQ(doc->playingPalette[11], before[10]);
    EXPECT_EQ(doc->playingPalette[20], before[19]);
    for (int i = 5; i < 10; ++i) { // entries 0-9 come back from palette 0
        EXPECT_EQ(doc->playingPalette[std::size_t(i)].red, builtinPalette(0)[std::size_t(i)].red);
    }
    rotate.palettePeriod = 0; // never rotates
    doc->paletteChanged = 0;
    apply(rotate, 0, 30);
    EXPECT_EQ(doc->paletteChanged, 0u);
}

TEST_F(ActionTest, VolumeInterpolatesVolumeAndBalance) {
    FakeMedia media;
    EngineAction& volume = addAction(*doc, ActionKindTag::VOLS);
    volume.volumeStart = 0;
    volume.volumeEnd = 200;
    volume.balanceStart = 0;
    volume.balanceEnd = 255;
    // Volume (200·5 + 5) / 10 = 100 and balance (255·5 + 5) / 10 = 128 are handed to the media
    // fake as one pair.
    apply(volume, 5, 10);
    ASSERT_EQ(media.volumes.size(), 1u);
    EXPECT_EQ(media.volumes[0], (std::pair<int, int>{100, 128}));
}

TEST_F(ActionTest, WaitRemembersItsStartAndQueuesInTheLastFrame) {
    EngineAction& wait = addAction(*doc, ActionKindTag::WAIT);
    doc->currentFrame = 12;
    // On the first frame the wait only records the document's current frame.
    apply(wait, 0, 3);
    EXPECT_EQ(wait.waitStartFrame, 12);
    EXPECT_TRUE(doc->waitList.empty());
    // On the last frame, e = 2 of d = 3, the action queues itself on the document's wait list.
    apply(wait, 2, 3);
    ASSERT_EQ(doc->waitList.size(), 1u);
    EXPECT_EQ(doc->waitList[0], &wait);
}

TEST_F(ActionTest, TempoOfZeroIsIgnored) {
    EngineAction& tempo = addAction(*doc, ActionKindTag::TMPO);
    tempo.tempo = 0;
    doc->frameDurationNow = 2;
    // A tempo of 0 leaves the frame duration as it was; 5 then replaces it.
    apply(tempo, 0, 1);
    EXPECT_EQ(doc->frameDurationNow, 2);
    tempo.tempo = 5;
    apply(tempo, 0, 1);
    EXPECT_EQ(doc->frameDurationNow, 5);
}

TEST_F(ActionTest, TransitionStartsOnlyAtTheFirstFrameAndForKnownKinds) {
    EngineAction& wipe = addAction(*doc, ActionKindTag::TRNS);
    wipe.transitionKind = 2;
    wipe.transitionSteps = 12;
    // On a later frame nothing starts, and the document keeps −1, the value meaning no transition.
    apply(wipe, 1, 5);
    EXPECT_EQ(doc->transitionKind, -1);
    // Frame 0 copies kind and step count and resets the step counter to 0.
    apply(wipe, 0, 5);
    EXPECT_EQ(doc->transitionKind, 2);
    EXPECT_EQ(doc->transitionSteps, 12);
    EXPECT_EQ(doc->transitionStep, 0);
    doc->transitionKind = -1;
    // Kind 9 is not a known transition, so the document stays at −1 even on frame 0.
    wipe.transitionKind = 9;
    apply(wipe, 0, 5);
    EXPECT_EQ(doc->transitionKind, -1);
}

TEST(PointerTest, EnabledIsInsideXorInvert) {
    auto test = createAction(std::uint32_t(ActionKindTag::TEST));
    test->testLeft = 10;
    test->testTop = 20;
    test->testRight = 30;
    test->testBottom = 40;
    struct Case {
        std::int16_t invert;
        std::int32_t x, y;
        bool enabled;
    };
    // Any invert other than 0 and 1 keeps bits set either way: always enabled.
    const Case cases[] = {
        {0, 10, 20, true},  {0, 30, 40, true},  {0, 9, 30, false}, {0, 20, 41, false},
        {1, 20, 30, false}, {1, 31, 30, true},  {1, 20, 19, true}, {2, 20, 30, true},
        {2, 0, 0, true},    {-1, 20, 30, true}, {-1, 0, 0, true},
    };
    for (const Case& c : cases) {
        EngineScript script;
        // enabledThisTick starts at 1 in each case, so every case that expects false shows the
        // test clearing it.
        script.enabledThisTick = 1;
        test->testInvert = c.invert;
        test->ops.test(*test, c.x, c.y, script);
        // Edges count as inside: (10, 20) and (30, 40) are enabled with invert 0, and one step
        // outside either edge is not.
        EXPECT_EQ(script.enabledThisTick != 0, c.enabled)
            << "invert " << c.invert << " at " << c.x << "," << c.y;
    }
}

TEST(FixedTrig, QuarterWaveAndNormalisation) {
    EXPECT_EQ(fixedCos(0), 32768);
    // A full turn is 1024 steps and 1.0 is 32768, so 256 steps is a quarter turn and 512 a half
    // turn.
    EXPECT_EQ(fixedCos(256), 0);
    EXPECT_EQ(fixedCos(512), -32768);
    EXPECT_EQ(fixedCos(768), 0);
    EXPECT_EQ(fixedCos(1024), 32768);
    EXPECT_EQ(fixedCos(128), 23170); // trunc(32768 cos 45 degrees)
    // Negative angles and angles beyond a turn wrap back into the same quarter wave: −128 and 1152
    // both give the cosine of 128.
    EXPECT_EQ(fixedCos(-128), 23170);
    EXPECT_EQ(fixedCos(1024 + 128), 23170);
    EXPECT_EQ(fixedSin(256), 32768);
    EXPECT_EQ(fixedSin(0), 0);
    EXPECT_EQ(fixedSin(-256), -32768);
    // Angles in tenths of a degree convert as tenths·1024 / 3600: 900 gives 256 and −450 gives
    // −128.
    EXPECT_EQ(angleToSteps(900), 256);
    EXPECT_EQ(angleToSteps(-450), -128);
}

TEST(FixedTrig, PointTransformScalesRoundsAndRotates) {
    // A quarter turn at 100 % takes (10, 0) to (0, 10).
    EXPECT_EQ(transformPoint({10, 0}, 256, 100), (Point32{0, 10}));
    // Unlike scaledValue, −3 at 50 % gives −2 here and 5 gives 3, so halves go away from zero.
    EXPECT_EQ(transformPoint({-3, 5}, 0, 50), (Point32{-2, 3}));
    // A 45-degree turn of (100, 0) gives 70 on each axis.
    EXPECT_EQ(transformPoint({100, 0}, 128, 100), (Point32{70, 70}));
    EXPECT_EQ(transformPoint({100, 0}, 512, 100), (Point32{-100, 0}));
}

TEST(FixedTrig, WidePointTransformAgreesAndClampsToThirtyTwoBits) {
    EXPECT_EQ(transformPointClamped(10, 0, 256, 100), (Point32{0, 10}));
    EXPECT_EQ(transformPointClamped(-3, 5, 0, 50), (Point32{-2, 3}));
    EXPECT_EQ(transformPointClamped(100, 0, 128, 100), (Point32{70, 70}));
    // 3e9 x 200 % = 6e9, past 32 bits before and after the turn.
    EXPECT_EQ(transformPointClamped(3'000'000'000, 0, 0, 200), (Point32{INT32_MAX, 0}));
    EXPECT_EQ(transformPointClamped(3'000'000'000, 0, 512, 100), (Point32{INT32_MIN, 0}));
    // Half a turn of a value past 32 bits comes back inside.
    EXPECT_EQ(transformPointClamped(-3'000'000'000, 0, 512, 50), (Point32{1'500'000'000, 0}));
    // An angle whose steps overflow 32-bit arithmetic: 10 000 000 tenths = 2777 turns
    // and 280 degrees, 2 844 444 steps.
    EXPECT_EQ(angleToSteps(10'000'000), 2'844'444);
}

TEST(StepTable, NearestNeighbourSteps) {
    // Each table has one entry per destination pixel and ends with 0; going from 640 to 320 steps
    // 2 source pixels between neighbours.
    EXPECT_EQ(buildStepTable(640, 320), std::vector<std::uint16_t>(320, 2).size() == 320
                                            ? [] {
                                                  std::vector<std::uint16_t> v(320, 2);
                                                  v.back() = 0;
                                                  return v;
                                              }()
                                            : std::vector<std::uint16_t>{});
    // Doubling 2 pixels to 4 moves on to the second source pixel once, after the second
    // destination pixel.
    EXPECT_EQ(buildStepTable(2, 4), (std::vector<std::uint16_t>{0, 1, 0, 0}));
    EXPECT_EQ(buildStepTable(3, 2), (std::vector<std::uint16_t>{1, 0}));
    // A destination width of 0 gives an empty table.
    EXPECT_TRUE(buildStepTable(5, 0).empty());
}

} // namespace
