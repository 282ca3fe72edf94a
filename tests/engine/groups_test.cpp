// Groups: local time modes, the nested timeline and the member transforms.

#include <gtest/gtest.h>

#include "playback_fixtures.h"

using namespace playback_test;

namespace {

// Fixture with one group object. groupScript attaches scripts to it, and localFrameAt activates it
// once and reads the local frame its instance computed.
struct GroupTest : ::testing::Test {
    std::unique_ptr<EngineDocument> doc = newDocument();
    EngineObject& group = addObject(*doc, ObjectTypeTag::GRUP);

    // A group script over [start, start + length) with members and actions.
    EngineScript& groupScript(std::uint16_t start, std::uint16_t length,
                              std::vector<std::uint16_t> members,
                              std::vector<std::uint16_t> actions = {}) {
        // The group's length runs to the end of its scripts: start 1 with length 3 gives 4.
        auto script = createScript();
        script->start = start;
        script->length = length;
        script->objectIndices = std::move(members);
        script->actionIndices = std::move(actions);
        group.groupScripts.push_back(std::move(script));
        return *group.groupScripts.back();
    }

    std::uint16_t localFrameAt(std::uint16_t e, std::uint16_t d) {
        // Resetting the counter gives every activation the same script ids. The elapsed frame is e
        // and the duration of the group's own script is d.
        doc->scriptIdCounter = 1;
        group.ops.activate(group, 0, e, d);
        return group.currentInstance->localFrame;
    }
};

// Mode 3 runs 0 up to 3 and back down with period 2 x 4 - 1 = 7, so frame 0 shows at e = 6 and
// again at e = 7.
TEST_F(GroupTest, BackAndForthRunsWithPeriodTwoGMinusOne) {
    group.compression = 3;
    groupScript(0, 4, {});
    std::vector<int> frames;
    for (std::uint16_t e = 0; e < 10; ++e) {
        frames.push_back(localFrameAt(e, 100));
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 2, 1, 0, 0, 1, 2}));
}

TEST_F(GroupTest, TimeModesTable) {
    groupScript(1, 3, {}); // group length 4
    struct Case {
        std::uint16_t mode, e, d, expected;
    } cases[] = {
        {0, 9, 20, 9}, {1, 5, 8, 2},  {1, 7, 8, 3},  {1, 19, 20, 3},
        {2, 9, 20, 1}, {2, 4, 20, 0}, {3, 7, 20, 0}, {7, 6, 20, 6}, // unknown mode acts as 0
    };
    // Mode 1 stretches e over d into the group's length, truncating: 5 x 4 / 8 = 2, 7 x 4 / 8 = 3,
    // 19 x 4 / 20 = 3. Mode 2 wraps, 9 mod 4 = 1. Mode 3 gives 7 mod 7 = 0.
    for (const Case& c : cases) {
        group.compression = c.mode;
        EXPECT_EQ(localFrameAt(c.e, c.d), c.expected) << "mode " << c.mode << " e " << c.e;
    }
}

TEST_F(GroupTest, MembersRunByTheSixteenBitLocalFrame) {
    // Group length 95000: stretching e = 19 of 20 gives 90250, kept as 24714.
    EngineObject& far = addObject(*doc, ObjectTypeTag::SHAP);
    EngineObject& near = addObject(*doc, ObjectTypeTag::SHAP);
    groupScript(65000, 30000, {indexOf(*doc, far)});
    groupScript(24000, 1000, {indexOf(*doc, near)});
    group.compression = 1;
    // 90250 - 65536 = 24714 lies in the near script's [24000, 25000) but not in the far one's
    // [65000, 95000), so only near gets an instance.
    EXPECT_EQ(localFrameAt(19, 20), 24714);
    EXPECT_TRUE(far.instances.empty());
    EXPECT_EQ(near.instances.size(), 1u);
}

TEST_F(GroupTest, GroupWithoutTimeOfItsOwnNeverRuns) {
    groupScript(0, 4, {});
    // With e and d both 0 the group has no time of its own, and no instance is made.
    group.ops.activate(group, 5, 0, 0);
    EXPECT_TRUE(group.instances.empty());
}

TEST_F(GroupTest, ScriptIdsComeFromTheDocumentCounter) {
    EngineObject& member = addObject(*doc, ObjectTypeTag::SHAP);
    groupScript(0, 10, {indexOf(*doc, member)});
    groupScript(0, 10, {indexOf(*doc, member)});
    // Each group script takes one id. The base is the counter's 7, the members get 7 and 8, and
    // the counter ends at 9.
    doc->scriptIdCounter = 7;
    group.ops.activate(group, 0, 3, 10);
    EXPECT_EQ(group.currentInstance->groupIdBase, 7u);
    EXPECT_EQ(doc->scriptIdCounter, 9u);
    ASSERT_EQ(member.instances.size(), 2u);
    EXPECT_EQ(member.instances[0]->scriptId, 7u);
    EXPECT_EQ(member.instances[1]->scriptId, 8u);
}

// The whole tick: a document script shows the group, whose script moves a member.
struct GroupPlaybackTest : GroupTest {
    EngineObject& shape = addObject(*doc, ObjectTypeTag::SHAP);
    // The group's own position, 100, 50, which every member's offset is added to.
    EngineAction& groupPosition = addAction(*doc, ActionKindTag::POSN);
    // The member's offset inside the group, 10, 0, applied by the group script.
    EngineAction& memberPosition = addAction(*doc, ActionKindTag::POSN);
    std::vector<std::uint16_t> groupActions{indexOf(*doc, groupPosition)};

    GroupPlaybackTest() {
        groupPosition.positionX = 100;
        groupPosition.positionY = 50;
        memberPosition.positionX = 10;
        memberPosition.positionY = 0;
        groupScript(0, 10, {indexOf(*doc, shape)}, {indexOf(*doc, memberPosition)});
    }

    void play(int ticks) {
        // A document script over frames [0, 20) shows the group with groupActions, so tests must
        // push their actions before calling play. Each fire is one tick.
        addScript(*doc, 0, 20, {indexOf(*doc, group)}, groupActions);
        FakeWindow window(*doc);
        startPlayback(*doc, window.now);
        for (int i = 0; i < ticks; ++i) {
            window.fire();
        }
    }
    // at throws when the shape has no instance, so a member that never appeared fails the test.
    ObjectInstance& member() { return *shape.instances.at(0); }
};

TEST_F(GroupPlaybackTest, MembersAreOffsetByTheGroupPosition) {
    play(1);
    // 100 + 10, 50 + 0. The group offset goes into position, so pathOffset stays zero.
    EXPECT_EQ(member().position, (Point32{110, 50}));
    EXPECT_EQ(member().pathOffset, (Point32{0, 0}));
}

TEST_F(GroupPlaybackTest, MembersTurnAroundTheGroupAnchor) {
    EngineAction& turn = addAction(*doc, ActionKindTag::ROTR);
    turn.rotateStart = 900;
    turn.rotateEnd = 900;
    groupActions.push_back(indexOf(*doc, turn));
    // A turn of 900 carries the member's offset (10, 0) to (0, 10) about the anchor (100, 50), and
    // the member takes the group's angle.
    play(1);
    EXPECT_EQ(member().position, (Point32{100, 60}));
    EXPECT_EQ(member().angle, 900);
}

TEST_F(GroupPlaybackTest, MemberAngleGrowsOnlyByTheGroupsChangeWhileUnchanged) {
    EngineAction& turn = addAction(*doc, ActionKindTag::ROTR);
    turn.rotateStart = 0;
    turn.rotateEnd = 200; // 0, 10, 20, ... over 20 frames
    groupActions.push_back(indexOf(*doc, turn));
    // After three ticks the group's angle is 20. The member's own angle never changes, so it shows
    // just that 20.
    play(3);
    EXPECT_EQ(member().angle, 20);
}

TEST_F(GroupPlaybackTest, MirroredGroupMirrorsShapesAboutItsAnchor) {
    EngineAction& mirror = addAction(*doc, ActionKindTag::PAMB);
    mirror.mirrorFlags = 1;
    groupActions.push_back(indexOf(*doc, mirror));
    play(2);
    // Mirroring flips the member's x offset about the anchor: 100 - 10 = 90.
    EXPECT_EQ(member().position, (Point32{90, 50}));
    EXPECT_EQ(member().mirrorFlags, 1);
}

TEST_F(GroupPlaybackTest, MirroredGroupKeepsPictureMembersInPlace) {
    EngineObject& picture = addPicture(*doc, 8, 4, [](int, int) { return 1; });
    picture.hotSpotX = 2;
    group.groupScripts[0]->objectIndices = {indexOf(*doc, picture)};
    EngineAction& mirror = addAction(*doc, ActionKindTag::PAMB);
    mirror.mirrorFlags = 1;
    groupActions.push_back(indexOf(*doc, mirror));
    play(1);
    // r.x = 2 x hot spot - width - r.x = 4 - 8 - 10
    EXPECT_EQ(picture.instances.at(0)->position, (Point32{86, 50}));
    EXPECT_EQ(picture.instances.at(0)->mirrorFlags, 1);
}

TEST_F(GroupPlaybackTest, GroupScaleScalesPositionsAndSizes) {
    EngineObject& picture = addPicture(*doc, 8, 4, [](int, int) { return 1; });
    group.groupScripts[0]->objectIndices = {indexOf(*doc, shape), indexOf(*doc, picture)};
    EngineAction& scale = addAction(*doc, ActionKindTag::SCAL);
    scale.scaleStart = 200;
    scale.scaleEnd = 200;
    groupActions.push_back(indexOf(*doc, scale));
    play(1);
    // Scale 200 doubles the offset 10 to 20, giving 120, and draws the 8 x 4 picture at 16 x 8.
    EXPECT_EQ(member().position, (Point32{120, 50}));
    EXPECT_EQ(member().scale, 200);
    EXPECT_EQ(picture.instances.at(0)->drawWidth, 16);
    EXPECT_EQ(picture.instances.at(0)->drawHeight, 8);
}

TEST_F(GroupPlaybackTest, DisplayScaleAppliesOnceToGroupsAndMembers) {
    doc->clientWidth = 320;
    doc->clientHeight = 240;
    group.hotSpotX = 20; // the anchor, scaled to 10 window pixels
    play(1);
    // member: POSN 10 -> 5 window pixels; r = (5 - 10) x 100 / 50 = -10 stage units,
    // placed at the group's 50 window pixels after scaling by the group's scale 50.
    EXPECT_EQ(member().position, (Point32{45, 25}));
    EXPECT_EQ(member().scale, 50);
}

} // namespace
