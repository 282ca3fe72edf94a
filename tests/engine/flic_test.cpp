/*
 * Builds FLIC byte streams in memory and checks the decoder against them. subChunk and frame write
 * the 6-byte sub-chunk header and the 16-byte frame header, sprite wraps a stream in a sprite
 * object, and lines reads a bottom-up image back from the top. EfxDecodeSprite decodes the first
 * frame into firstFrameImage and records where the next frame starts. decodeFlicFrame applies one
 * frame at an offset and returns the following offset, or nothing once the data is used up.
 * advanceSpriteFrame moves an ObjectInstance on one frame per call, and the hostile cases show
 * every path stays inside its buffers.
 */
#include <gtest/gtest.h>

#include "core/engine_document.h"
#include "core/flic_decoder.h"
#include "core/four_cc.h"
#include "core/object_instance.h"
#include "core/picture_conversion.h"
#include "file_test_support.h"
#include "zinga32.h"

namespace engine {
namespace {

using namespace engine::testing;

// The 32-bit size counts the 6-byte header plus the data. A nonzero size argument replaces it, so
// hostile cases can declare sizes that disagree with the bytes that follow.
Bytes subChunk(std::uint16_t type, const Bytes& data, std::uint32_t size = 0) {
    Bytes out;
    put32(out, size ? size : std::uint32_t(6 + data.size()));
    put16(out, type);
    append(out, data);
    return out;
}

// Concatenates the sub-chunks into the body first so the frame size can be computed as 16 plus the
// body length, unless a nonzero size overrides it.
Bytes frame(const std::vector<Bytes>& subChunks, std::uint32_t size = 0) {
    Bytes body;
    for (const Bytes& s : subChunks)
        append(body, s);
    Bytes out;
    put32(out, size ? size : std::uint32_t(16 + body.size()));
    put16(out, kFlicFrameType);
    put16(out, std::uint16_t(subChunks.size()));
    // Zero-pads the 8 header bytes written so far up to the 16-byte frame header.
    out.resize(16, 0);
    append(out, body);
    return out;
}

// Type 16 carries width x height raw pixels with no row padding. Filling it with one value makes
// each decoded frame recognisable by its first pixel.
Bytes copyChunk(std::size_t width, std::size_t height, std::uint8_t value) {
    return subChunk(16, Bytes(width * height, value));
}

// Lines from the top of a decoded image (rows are stored bottom first).
std::vector<Bytes> lines(const Bytes& image, std::size_t width, std::size_t height) {
    const std::size_t stride = strideFor(width);
    std::vector<Bytes> out;
    for (std::size_t line = 0; line < height; ++line) {
        const auto* row = image.data() + (height - 1 - line) * stride;
        out.emplace_back(row, row + width);
    }
    return out;
}

// Fills the sprite fields by hand without decoding. The frames count is the sprite's own claim,
// which the sequence tests set to match or exceed the frames actually in data.
std::unique_ptr<EngineObject> sprite(EngineDocument& doc, std::uint16_t width, std::uint16_t height,
                                     const Bytes& data, std::uint16_t frames) {
    auto s = createObject(&doc, std::uint32_t(ObjectTypeTag::SPRT));
    s->width = width;
    s->height = height;
    s->frameCount = frames;
    s->data = data;
    return s;
}

TEST(Flic, FirstFrameWithPaletteAndByteRun) {
    Bytes colours;
    put16(colours, 2);                               // two packets
    append(colours, {1, 2, 10, 20, 30, 40, 50, 60}); // skip 1, copy entries 1 and 2
    append(colours, {3, 1, 1, 2, 3});                // skip 3 more: entry 6
    Bytes colours64;
    put16(colours64, 1);
    append(colours64, {7, 1, 63, 1, 2}); // entry 7, scaled by 4
    Bytes run;
    // 5 x 3: line 0 = repeat 9 five times; line 1 = literal 1 2 3 4 5;
    // line 2 = 7 7 then literal 8 8 8
    append(run, {1, 5, 9});
    // Each line opens with a packet-count byte. A positive count repeats the next byte; a negative
    // one copies literals, so 0xFB (-5) copies 1 2 3 4 5.
    append(run, {1, 0xFB, 1, 2, 3, 4, 5});
    append(run, {2, 2, 7, 0xFD, 8, 8, 8});
    const Bytes data = frame({subChunk(4, colours), subChunk(11, colours64), subChunk(15, run),
                              copyChunk(5, 3, 1) /* never reached: the frame ended */});
    auto doc = createDocument();
    auto s = sprite(*doc, 5, 3, data, 1);
    ASSERT_EQ(EfxDecodeSprite(s.get()), 1);
    // Width 5 is padded to a row stride of 8.
    EXPECT_EQ(s->rowStride, 8u);
    // nextFrame equal to the data size shows the single frame was consumed up to its declared end,
    // trailing copy chunk included.
    EXPECT_EQ(s->nextFrame, data.size());
    EXPECT_EQ(s->palette[1], (PaletteEntry{10, 20, 30, 0}));
    EXPECT_EQ(s->palette[2], (PaletteEntry{40, 50, 60, 0}));
    EXPECT_EQ(s->palette[6], (PaletteEntry{1, 2, 3, 0}));
    // The type 11 entry 63, 1, 2 is multiplied by 4 to give 252, 4, 8.
    EXPECT_EQ(s->palette[7], (PaletteEntry{252, 4, 8, 0}));
    const auto got = lines(s->firstFrameImage, 5, 3);
    EXPECT_EQ(got[0], (Bytes{9, 9, 9, 9, 9}));
    EXPECT_EQ(got[1], (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(got[2], (Bytes{7, 7, 8, 8, 8}));
}

TEST(Flic, DeltaChunksChangeOnlyWhatTheyName) {
    const Bytes first = frame({copyChunk(6, 4, 1)});
    // Byte delta layout: the first line, the line count, then for each line a packet count and
    // packets of a column skip and a signed count, positive for literals and negative for one
    // repeated byte.
    Bytes byteDelta;
    put16(byteDelta, 1);                         // first line
    put16(byteDelta, 2);                         // two lines
    append(byteDelta, {1, 2, 3, 5, 6, 7});       // line 1: skip 2, copy 3 bytes
    append(byteDelta, {2, 0, 0xFE, 4, 1, 1, 9}); // line 2: repeat 4 twice, skip 1, copy 9
    // Word delta layout: a line count, then for each line a word that is a packet count or, when
    // negative, a number of lines to skip (0xFFFE is -2). Packets copy or repeat two-byte words.
    Bytes wordDelta;
    put16(wordDelta, 2);                // two lines with packets
    put16(wordDelta, 1);                // line 0: one packet
    append(wordDelta, {0, 0xFF, 3, 4}); // repeat word 3 4 once
    put16(wordDelta, 0xFFFE);           // skip 2 lines: to line 3
    put16(wordDelta, 1);
    append(wordDelta, {2, 1, 8, 9}); // skip 2, copy one word 8 9
    Bytes data = first;
    append(data, frame({subChunk(12, byteDelta)}));
    append(data, frame({subChunk(7, wordDelta)}));
    append(data, frame({subChunk(13, {})}));

    // The target has 8-byte rows for width 6; decodeFlicFrame writes into this buffer in place, so
    // each frame builds on the one before.
    Bytes image(strideFor(6) * 4, 0);
    Palette palette{};
    const FlicImage target{image, 6, 4, strideFor(6)};
    // Frame one is a full copy of 1s; the returned offset is where the byte-delta frame starts.
    auto position = decodeFlicFrame(data, 0, target, palette);
    ASSERT_TRUE(position);
    position = decodeFlicFrame(data, *position, target, palette);
    ASSERT_TRUE(position);
    // clang-format off
    EXPECT_EQ(lines(image, 6, 4), (std::vector<Bytes>{{1, 1, 1, 1, 1, 1},
                                                      {1, 1, 5, 6, 7, 1},
                                                      {4, 4, 1, 9, 1, 1},
                                                      {1, 1, 1, 1, 1, 1}}));
    // clang-format on
    position = decodeFlicFrame(data, *position, target, palette);
    // The word delta touches rows 0 and 3 only; rows 1 and 2 keep what the byte delta wrote.
    ASSERT_TRUE(position);
    // clang-format off
    EXPECT_EQ(lines(image, 6, 4), (std::vector<Bytes>{{3, 4, 1, 1, 1, 1},
                                                      {1, 1, 5, 6, 7, 1},
                                                      {4, 4, 1, 9, 1, 1},
                                                      {1, 1, 8, 9, 1, 1}}));
    // clang-format on
    position = decodeFlicFrame(data, *position, target, palette);
    // The type 13 frame with no data zeroes every byte of the image, padding included.
    ASSERT_TRUE(position);
    EXPECT_EQ(*position, data.size());
    EXPECT_TRUE(std::all_of(image.begin(), image.end(), [](std::uint8_t v) { return v == 0; }));
    // At the end of the data no offset is returned.
    EXPECT_FALSE(decodeFlicFrame(data, *position, target, palette));
}

TEST(Flic, SpriteSequenceAppliesTheRingFrameThenRestartsAtFrameTwo) {
    // Frames 1-10 and the ring frame 11, each a copy chunk filled with its number.
    Bytes data;
    // Frame n fills its 3 x 2 copy with n, so frame 11 follows the ten frames the sprite declares.
    for (std::uint8_t n = 1; n <= 11; ++n)
        append(data, frame({copyChunk(3, 2, n)}));
    auto doc = createDocument();
    auto s = sprite(*doc, 3, 2, data, 10);
    ASSERT_EQ(EfxDecodeSprite(s.get()), 1);
    EXPECT_EQ(s->firstFrameImage[0], 1);
    ObjectInstance instance;
    instance.spriteFrameImage = s->firstFrameImage;
    instance.spritePalette = s->palette;
    // The instance starts from the decoded first frame, its palette and the offset just after it.
    instance.spriteFramePosition = s->nextFrame;
    std::vector<int> shown;
    for (int tick = 0; tick < 12; ++tick) {
        advanceSpriteFrame(*s, instance);
        shown.push_back(instance.spriteFrameImage[0]);
    }
    // Ticks 1 to 10 show frames 2 to 11. After the ring frame playback jumps to the offset after
    // frame 1, so frame 2 follows rather than frame 1.
    EXPECT_EQ(shown, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 2, 3}));
}

TEST(Flic, EndOfDataReturnsToTheFirstFrame) {
    Bytes data;
    for (std::uint8_t n = 1; n <= 3; ++n)
        append(data, frame({copyChunk(2, 2, n)}));
    auto doc = createDocument();
    // The ring frame would come after frame 10, which the data never reaches.
    auto s = sprite(*doc, 2, 2, data, 10); // claims more frames than it holds
    ASSERT_EQ(EfxDecodeSprite(s.get()), 1);
    ObjectInstance instance;
    instance.spriteFrameImage = s->firstFrameImage;
    instance.spriteFramePosition = s->nextFrame;
    std::vector<int> shown;
    for (int tick = 0; tick < 5; ++tick) {
        advanceSpriteFrame(*s, instance);
        shown.push_back(instance.spriteFrameImage[0]);
    }
    // Running off the end of the data decodes frame 1 again, then 2 and 3.
    EXPECT_EQ(shown, (std::vector<int>{2, 3, 1, 2, 3}));
}

TEST(Flic, NonFrameChunksAreSkipped) {
    Bytes data;
    // A 10-byte chunk: a 4-byte size, type 0xF100 and four body bytes. It is not a frame, so it is
    // stepped over by its size before the real frame.
    put32(data, 10);
    put16(data, 0xF100); // a prefix chunk
    append(data, {0, 0, 0, 0});
    append(data, frame({copyChunk(2, 1, 5)}));
    auto doc = createDocument();
    auto s = sprite(*doc, 2, 1, data, 1);
    ASSERT_EQ(EfxDecodeSprite(s.get()), 1);
    EXPECT_EQ(s->firstFrameImage[0], 5);
    // nextFrame lies past both chunks.
    EXPECT_EQ(s->nextFrame, data.size());
}

// Hostile frames: every case must decode without reading or writing out of bounds
// (the sanitizer build checks), and the image keeps its size.
TEST(Flic, HostileFramesStayInBounds) {
    std::vector<Bytes> cases;
    // A size of 0x7FFFFFFF claims far more than the frame holds.
    cases.push_back(frame({subChunk(16, Bytes(3, 1), 0x7FFFFFFF)})); // sub-chunk past its frame
    cases.push_back(frame({copyChunk(2, 2, 1)}, 0xFFFFFF00));        // frame past the data
    cases.push_back(frame({subChunk(16, Bytes(1000, 4))}));          // copy larger than the image
    cases.push_back(frame({subChunk(15, Bytes(100, 0x81))}));        // runs longer than a line
    cases.push_back(frame({subChunk(15, {1, 0x80})}));               // literal past the data
    Bytes farLine;
    put16(farLine, 60000);
    put16(farLine, 5);
    cases.push_back(frame({subChunk(12, farLine)}));
    Bytes wide;
    put16(wide, 0);
    put16(wide, 1);
    // Packets with skips and counts that run well past the 3-pixel row.
    append(wide, {3, 250, 0x7F, 1, 0x80, 2, 250, 100});
    cases.push_back(frame({subChunk(12, wide)}));
    Bytes skips;
    put16(skips, 3);
    // 0x8000 as the line word, followed by one packet skipping 200 columns.
    put16(skips, 0x8000);
    put16(skips, 1);
    append(skips, {200, 0x80, 1, 2});
    cases.push_back(frame({subChunk(7, skips)}));
    Bytes wordsPastLine;
    put16(wordsPastLine, 1);
    put16(wordsPastLine, 2);
    // The first packet repeats a word 128 times, the second copies 100 words, both past a 3-pixel
    // row.
    append(wordsPastLine, {0, 0x80, 1, 2, 1, 100});
    cases.push_back(frame({subChunk(7, wordsPastLine)}));
    Bytes colours;
    put16(colours, 3);
    // The first of three packets skips 250 entries and writes 20; the remaining packets have no
    // data left.
    append(colours, {250, 20});
    for (int i = 0; i < 20; ++i)
        append(colours, {1, 2, 3});
    cases.push_back(frame({subChunk(4, colours)}));
    cases.push_back(frame({subChunk(4, {})}, 0));
    cases.push_back(frame({subChunk(13, {}, 2)})); // sub-chunk smaller than its header
    Bytes tiny = {5, 0, 0, 0, 0xFA, 0xF1};         // frame chunk smaller than its header
    cases.push_back(tiny);

    auto doc = createDocument();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // Every case is decoded as a 3 x 2 sprite with 2 frames. The return value is ignored; only
        // the sizes and bounds are checked.
        auto s = sprite(*doc, 3, 2, cases[i], 2);
        EfxDecodeSprite(s.get());
        EXPECT_EQ(s->firstFrameImage.size(), strideFor(3) * 2);
        EXPECT_LE(s->nextFrame, cases[i].size());
        ObjectInstance instance;
        instance.spriteFrameImage = s->firstFrameImage;
        // Starting at offset 0 makes advanceSpriteFrame parse the hostile data from its first
        // chunk on its own, not only from where EfxDecodeSprite stopped.
        instance.spriteFramePosition = 0;
        for (int tick = 0; tick < 3; ++tick)
            advanceSpriteFrame(*s, instance);
        EXPECT_EQ(instance.spriteFrameImage.size(), s->firstFrameImage.size());
    }
}

TEST(Flic, OversizedSpriteIsRefused) {
    auto doc = createDocument();
    // A width of 20000 is refused: the call returns 0 and no image is allocated. A null sprite
    // also returns 0.
    auto s = sprite(*doc, 20000, 2, frame({subChunk(13, {})}), 1);
    EXPECT_EQ(EfxDecodeSprite(s.get()), 0);
    EXPECT_TRUE(s->firstFrameImage.empty());
    EXPECT_EQ(EfxDecodeSprite(nullptr), 0);
}

} // namespace
} // namespace engine
