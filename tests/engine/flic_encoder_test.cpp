// The FLIC encoder against the engine's decoder: every picture comes back
// exactly, frame for frame, through the ring frame and around the loop again.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/engine_document.h"
#include "core/engine_object.h"
#include "core/flic_decoder.h"
#include "core/flic_encoder.h"
#include "core/four_cc.h"
#include "core/object_instance.h"
#include "core/palette.h"

namespace {

using Picture = std::vector<std::uint8_t>;

// Marsaglia's 32-bit xorshift; the same seed always gives the same pictures, so failures repeat
// exactly. A zero state would stay zero.
std::uint32_t nextRandom(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Kinds of picture sequences that stress different packet choices.
enum class Content {
    Noise,        // every pixel random: literals everywhere, many packets a line
    Flat,         // one colour changing per frame: long runs
    MovingSquare, // a square sliding over a still ground: small deltas
    Still,        // all pictures equal: empty delta frames
    SparseDots,   // scattered single-pixel changes: long skips, many packets a line
};

std::vector<Picture> makePictures(int width, int height, int count, Content content) {
    std::vector<Picture> out;
    // The seed depends on the size, so cases of one kind still differ; `base` is the fixed picture
    // that Still and SparseDots start from.
    std::uint32_t state = 0x9E3779B9u + std::uint32_t(width * 131 + height);
    Picture base(std::size_t(width) * std::size_t(height));
    for (auto& p : base) {
        p = std::uint8_t(nextRandom(state));
    }
    for (int i = 0; i < count; ++i) {
        Picture p(std::size_t(width) * std::size_t(height));
        switch (content) {
        case Content::Noise:
            for (auto& v : p) {
                v = std::uint8_t(nextRandom(state));
            }
            break;
        // The colour wraps as a byte: picture 7 would be 269 - 256 = 13.
        case Content::Flat: std::fill(p.begin(), p.end(), std::uint8_t(10 + 37 * i)); break;
        case Content::MovingSquare:
            std::fill(p.begin(), p.end(), std::uint8_t(255));
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    // A 9 x 9 square moves 3 columns right and 1 row down per picture; in the 40 x
                    // 30 case picture 7 covers columns 21-29 and rows 7-15, and any part past the
                    // edge is simply not drawn.
                    if (x >= i * 3 && x < i * 3 + 9 && y >= i && y < i + 9) {
                        p[std::size_t(y) * std::size_t(width) + std::size_t(x)] = 42;
                    }
                }
            }
            break;
        case Content::Still: p = base; break;
        case Content::SparseDots:
            p = base;
            // Every 13th pixel, starting at 7i mod 13, is raised by 1 + i and wraps as a byte, so
            // each picture differs from the last in scattered single pixels.
            for (std::size_t k = std::size_t(i) * 7 % 13; k < p.size(); k += 13) {
                p[k] = std::uint8_t(p[k] + 1 + i);
            }
            break;
        }
        out.push_back(std::move(p));
    }
    return out;
}

// The decoded image of a sprite instance, rows top first.
Picture topDown(const std::vector<std::uint8_t>& image, int width, int height) {
    // Decoded rows are padded to a multiple of 4 bytes and stored bottom-up: width 13 gives stride
    // 16, and picture row 0 is image row height - 1.
    const std::size_t stride = (std::size_t(width) + 3) & ~std::size_t(3);
    Picture out;
    for (int y = 0; y < height; ++y) {
        const auto row = image.begin() + std::ptrdiff_t(std::size_t(height - 1 - y) * stride);
        out.insert(out.end(), row, row + width);
    }
    return out;
}

struct Case {
    const char* name;
    int width;
    int height;
    int frames;
    Content content;
};

class FlicRoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(FlicRoundTrip, EveryPictureDecodesExactlyThroughTheRingFrameAndAgain) {
    const Case& c = GetParam();
    const auto pictures = makePictures(c.width, c.height, c.frames, c.content);
    const engine::Palette& palette = engine::builtinPalette(0);

    auto document = engine::createDocument();
    auto sprite = engine::createObject(document.get(), engine::fourCC("SPRT"));
    sprite->width = std::uint16_t(c.width);
    sprite->height = std::uint16_t(c.height);
    sprite->frameCount = std::uint16_t(c.frames);
    sprite->data = engine::encodeFlicFrames(c.width, c.height, pictures, palette);
    ASSERT_TRUE(engine::decodeSprite(*sprite));

    // Only the first frame carries the palette.
    EXPECT_EQ(sprite->palette, palette) << "the first frame carries the palette";
    ASSERT_EQ(topDown(sprite->firstFrameImage, c.width, c.height), pictures[0]);

    // An instance as the engine starts it: the first picture, positioned at frame 2.
    engine::ObjectInstance instance;
    instance.spriteFrameImage = sprite->firstFrameImage;
    instance.spritePalette = sprite->palette;
    instance.spriteFramePosition = sprite->nextFrame;
    // Two rounds: pictures 2 ... n, the ring frame back to picture 1, then again.
    for (int round = 0; round < 2; ++round) {
        for (int i = 1; i <= c.frames; ++i) {
            engine::advanceSpriteFrame(*sprite, instance);
            // With 3 frames, steps 1, 2 and 3 show pictures 1, 2 and then 0 through the ring
            // frame.
            const int expected = i % c.frames;
            ASSERT_EQ(topDown(instance.spriteFrameImage, c.width, c.height),
                      pictures[std::size_t(expected)])
                << "round " << round << ", step " << i << " should show picture " << expected;
        }
        // After a full round the counter and the read position must return to where the first
        // round began, or the second round would decode from the wrong place.
        EXPECT_EQ(instance.spriteFrameCounter, 0) << "the counter wraps after the ring frame";
        EXPECT_EQ(instance.spriteFramePosition, sprite->nextFrame);
    }
    EXPECT_EQ(instance.spritePalette, palette);
}

INSTANTIATE_TEST_SUITE_P(Sequences, FlicRoundTrip,
                         ::testing::Values(Case{"OnePixel", 1, 1, 3, Content::Noise},
                                           Case{"SinglePicture", 7, 5, 1, Content::Noise},
                                           Case{"OddWidthNoise", 13, 9, 5, Content::Noise},
                                           Case{"WideNoise", 300, 4, 3, Content::Noise},
                                           Case{"WideSparse", 600, 6, 4, Content::SparseDots},
                                           Case{"FlatColours", 64, 40, 6, Content::Flat},
                                           Case{"MovingSquare", 40, 30, 8, Content::MovingSquare},
                                           Case{"StillPictures", 33, 17, 4, Content::Still},
                                           Case{"TallThin", 2, 300, 4, Content::Noise},
                                           Case{"LongRuns", 1000, 3, 3, Content::Flat}),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             // Each case's name becomes its test name, so names must be unique and
                             // valid as identifiers.
                             return std::string(param.param.name);
                         });

TEST(FlicEncoder, WritesOneFrameChunkPerPicturePlusTheRingFrame) {
    const auto pictures = makePictures(20, 10, 4, Content::MovingSquare);
    const auto data = engine::encodeFlicFrames(20, 10, pictures, engine::builtinPalette(0));
    std::size_t position = 0;
    int frames = 0;
    // Six bytes are needed to read a chunk's 32-bit size and 16-bit type, both little-endian.
    while (position + 6 <= data.size()) {
        const std::uint32_t size = std::uint32_t(data[position]) | data[position + 1] << 8 |
                                   data[position + 2] << 16 |
                                   std::uint32_t(data[position + 3]) << 24;
        const std::uint16_t type = std::uint16_t(data[position + 4] | data[position + 5] << 8);
        EXPECT_EQ(type, engine::kFlicFrameType);
        // A size below the 16-byte header would stall or break the walk.
        ASSERT_GE(size, 16u);
        position += size;
        ++frames;
    }
    EXPECT_EQ(position, data.size()) << "chunks fill the data exactly";
    // Four pictures plus the ring frame.
    EXPECT_EQ(frames, 5);
}

TEST(FlicEncoder, RefusesPicturesItCannotEncode) {
    const engine::Palette& palette = engine::builtinPalette(0);
    const std::vector<Picture> none;
    // Refused: no pictures, a 4 x 4 size with 15 pixels, a zero size, and a width of 4097.
    EXPECT_THROW(engine::encodeFlicFrames(4, 4, none, palette), std::invalid_argument);
    const std::vector<Picture> wrongSize{Picture(15)};
    EXPECT_THROW(engine::encodeFlicFrames(4, 4, wrongSize, palette), std::invalid_argument);
    const std::vector<Picture> empty{Picture()};
    EXPECT_THROW(engine::encodeFlicFrames(0, 0, empty, palette), std::invalid_argument);
    const std::vector<Picture> huge{Picture(4097)};
    EXPECT_THROW(engine::encodeFlicFrames(4097, 1, huge, palette), std::invalid_argument);
}

} // namespace

TEST(FlicEncoder, HeldPicturesRepeatForTheirFrameCountsThenRingBack) {
    const auto pictures = makePictures(12, 7, 3, Content::MovingSquare);
    const std::uint32_t repeats[] = {2, 1, 3};
    // Picture shown after each step, starting from picture 0 (shown for 2 frames).
    const int expectedSequence[] = {0, 1, 2, 2, 2, 0, 0, 1};
    auto document = engine::createDocument();
    auto sprite = engine::createObject(document.get(), engine::fourCC("SPRT"));
    sprite->width = 12;
    sprite->height = 7;
    // frameCount is set to the sum of the repeats.
    sprite->frameCount = 6; // 2 + 1 + 3
    sprite->data = engine::encodeFlicFrames(12, 7, pictures, repeats, engine::builtinPalette(0));
    ASSERT_TRUE(engine::decodeSprite(*sprite));
    ASSERT_EQ(topDown(sprite->firstFrameImage, 12, 7), pictures[0]);
    engine::ObjectInstance instance;
    instance.spriteFrameImage = sprite->firstFrameImage;
    instance.spritePalette = sprite->palette;
    instance.spriteFramePosition = sprite->nextFrame;
    for (std::size_t step = 0; step < std::size(expectedSequence); ++step) {
        engine::advanceSpriteFrame(*sprite, instance);
        ASSERT_EQ(topDown(instance.spriteFrameImage, 12, 7),
                  pictures[std::size_t(expectedSequence[step])])
            << "after step " << step + 1;
    }

    // A repeat of zero is refused, and so is a list with fewer repeats than pictures.
    const std::uint32_t zero[] = {1, 0, 1};
    EXPECT_THROW(engine::encodeFlicFrames(12, 7, pictures, zero, engine::builtinPalette(0)),
                 std::invalid_argument);
    const std::uint32_t tooFew[] = {1, 1};
    EXPECT_THROW(engine::encodeFlicFrames(12, 7, pictures, tooFew, engine::builtinPalette(0)),
                 std::invalid_argument);
}
