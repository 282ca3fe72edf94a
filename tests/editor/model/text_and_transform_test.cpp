// Windows-1252 text and the stage transform.

#include <gtest/gtest.h>

#include <string>

#include "cp1252.h"
#include "object_entry.h"
#include "stage_transform.h"

using namespace editor::model;

namespace {

// Each case is checked both ways: utf8ToCp1252 must succeed with exactly the expected bytes, and
// cp1252ToUtf8 must give back the original UTF-8. One table therefore tests the encoder and the
// decoder against each other.
TEST(Cp1252, EncodesEveryCharacterTheCodePageHolds) {
    struct Case {
        std::string utf8;
        std::string cp1252;
    };
    // The last case expects the code page's undefined positions to pass through as code points of
    // the same value. The byte-by-byte round trip in EveryByteDecodesAndEncodesBack relies on
    // this.
    const Case cases[] = {
        {"", ""},
        {"Happy Birthday!", "Happy Birthday!"},
        {"Season\xE2\x80\x99s", "Season\x92s"}, // right single quotation mark
        {"\xE2\x82\xAC"
         "5",
         "\x80"
         "5"}, // euro sign
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         "Gr\xFC\xDF"
         "e"},                                            // u umlaut, sharp s
        {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},                 // no-break space, y diaeresis
        {"\xC5\xB8\xC5\x92\xE2\x84\xA2", "\x9F\x8C\x99"}, // Y diaeresis, OE, trade mark
        {"\xC2\x81\xC2\x9D", "\x81\x9D"},                 // the undefined bytes round-trip
    };
    for (const Case& c : cases) {
        const Cp1252Encoding encoded = utf8ToCp1252(c.utf8);
        ASSERT_TRUE(encoded.ok()) << c.utf8;
        EXPECT_EQ(*encoded.text, c.cp1252);
        EXPECT_EQ(cp1252ToUtf8(c.cp1252), c.utf8);
    }
}

// A refused result is not ok. refusedOffset is the byte offset of the refused character in the
// UTF-8 input; the snowman starts after the three bytes of "Hi ", so it is 3. refusedCharacter
// holds the whole sequence when it is well-formed, but only its first byte when the sequence is
// truncated, overlong, a surrogate or a stray continuation byte.
TEST(Cp1252, RefusesWhatItCannotHoldAndSaysWhere) {
    struct Case {
        std::string utf8;
        std::string refused;
        std::size_t offset;
    };
    const Case cases[] = {
        {"Hi \xE2\x98\x83!", "\xE2\x98\x83", 3},          // snowman
        {"\xF0\x9F\x8E\x82 cake", "\xF0\x9F\x8E\x82", 0}, // emoji outside the BMP
        {"ab\xC4\x80", "\xC4\x80", 2},                    // A macron
        {"bad \xC3", "\xC3", 4},                          // truncated sequence
        {"x\xC0\xAF", "\xC0", 1},                         // overlong form
        {"\xED\xA0\x80", "\xED", 0},                      // a surrogate
        {"\x80", "\x80", 0},                              // a lone continuation byte
    };
    for (const Case& c : cases) {
        const Cp1252Encoding encoded = utf8ToCp1252(c.utf8);
        EXPECT_FALSE(encoded.ok()) << c.utf8;
        EXPECT_EQ(encoded.refusedCharacter, c.refused);
        EXPECT_EQ(encoded.refusedOffset, c.offset);
    }
}

TEST(Cp1252, EveryByteDecodesAndEncodesBack) {
    std::string all;
    // The loop starts at 1, so the zero byte is not in the string. The other 255 bytes must decode
    // to UTF-8 and encode back unchanged.
    for (int b = 1; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    const Cp1252Encoding back = utf8ToCp1252(cp1252ToUtf8(all));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back.text, all);
}

// The stage is 640 by 480 units, and the area is the client height minus the 45-pixel bar. For 500
// by 420 the area is 500 by 375, and 640 / 500 = 480 / 375 = 1.28. Window (499, 374) scales to
// 638.72 and 478.72, which round to 639 and 479.
TEST(StageTransform, ScalesByTheStageAreaAboveThePlaybackBar) {
    // A 500-pixel-wide window with a 4 : 3 stage area: 500 x 375 plus the 45-pixel bar.
    const StageTransform t = StageTransform::forClientSize(500, 420);
    EXPECT_DOUBLE_EQ(t.stageScaleX(), 1.28);
    EXPECT_DOUBLE_EQ(t.stageScaleY(), 1.28);
    EXPECT_EQ(t.toStage(WindowPoint{250, 100}), (StagePoint{320, 128}));
    EXPECT_EQ(t.toStage(WindowPoint{499, 374}), (StagePoint{639, 479}));
    EXPECT_EQ(t.toWindow(StagePoint{320, 128}), (WindowPoint{250, 100}));
    EXPECT_EQ(t.toWindow(StagePoint{640, 480}), (WindowPoint{500, 375}));

    // Full size: one unit per pixel.
    const StageTransform full = StageTransform::forClientSize(640, 525);
    EXPECT_DOUBLE_EQ(full.stageScaleX(), 1.0);
    EXPECT_DOUBLE_EQ(full.stageScaleY(), 1.0);
    // Halves round away from zero: 3 x 0.5 pixels.
    const StageTransform half = StageTransform::forClientSize(1280, 1005);
    EXPECT_EQ(half.toStage(WindowPoint{3, -3}), (StagePoint{2, -2}));
}

// A zero width, a height of 45 that leaves no area below the bar, and a negative width all leave
// the scale at 1 on both axes.
TEST(StageTransform, ADegenerateAreaKeepsTheIdentity) {
    for (const auto& [w, h] : {std::pair{0, 100}, std::pair{100, 45}, std::pair{-5, 10}}) {
        const StageTransform t = StageTransform::forClientSize(w, h);
        EXPECT_DOUBLE_EQ(t.stageScaleX(), 1.0);
        EXPECT_DOUBLE_EQ(t.stageScaleY(), 1.0);
    }
}

// The kind is read from the word after the last underscore and must match in upper case. A label
// with no underscore, or with a lowercase word, gives no kind. labelName keeps what comes before
// that underscore, or the whole label when there is none.
TEST(Labels, TypeWordsAndNames) {
    EXPECT_EQ(kindFromLabel("Balloon_CHARACTER"), ObjectKind::Character);
    EXPECT_EQ(kindFromLabel("My_Card_BORDER"), ObjectKind::Border);
    EXPECT_EQ(kindFromLabel("Sparkle_EFFECT"), ObjectKind::Effect);
    EXPECT_EQ(kindFromLabel("tune.mid_MUSIC"), ObjectKind::Music);
    EXPECT_EQ(kindFromLabel("Polygon_POLYGONOBJECT"), ObjectKind::PolygonObject);
    EXPECT_EQ(kindFromLabel("Hello"), std::nullopt);
    EXPECT_EQ(kindFromLabel("Hello_character"), std::nullopt);
    EXPECT_EQ(labelName("My_Card_BORDER"), "My_Card");
    EXPECT_EQ(labelName("Hello"), "Hello");
    EXPECT_EQ(kindTypeWord(ObjectKind::TextObject), "TEXTOBJECT");
}

} // namespace
