// PNG, GIF, WebP and HEIF still pictures: each imported and compared with the pixels
// the test encoded (or, for lossy formats, with a reference decode), dithered by the
// engine's quantizer; transparency kept as index 255; damaged files refused whole.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "core/engine_document.h"
#include "core/engine_object.h"
#include "core/four_cc.h"
#include "modern_fixtures.h"
#include "picture_import.h"
#include "picture_load_fixture.h"
#include "zipict32.h"

// The HEVC encoder that makes the HEIC fixture (x265, through libheif) keeps two
// small blocks until the process ends; they are not the importer's.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer reads the text this hook returns as suppression rules, one per line. The
    // single rule ignores leaks whose stack passes through libx265.so.
    return "leak:libx265.so\n";
}

namespace {

using namespace modern;

// load and m_document come from PictureLoadFixture; this suite adds no state of its own.
class ModernPictures : public PictureLoadFixture {};

// Opacity over the picture: a transparent band, a half-transparent band (still
// transparent below 128), an opaque white patch and the rest opaque.
Bgra withAlpha(Bgra picture) {
    // Alpha is set by column alone: columns 0-2 get 0, columns 3-4 get 127 and columns 5-6 get
    // 128, so the boundary between transparent and opaque lies between 127 and 128. Columns 7 and
    // beyond keep the picture's own alpha.
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            std::uint8_t* p = picture.at(x, y);
            if (x < 3) {
                p[3] = 0;
            } else if (x < 5) {
                p[3] = 127;
            } else if (x < 7) {
                p[3] = 128;
            }
            // Columns 9-11 of rows 0-2 become opaque white after the alpha step. This gives each
            // alpha picture some opaque white to tell apart from transparent pixels.
            if (x >= 9 && x < 12 && y < 3) {
                setPixel(picture, x, y, 255, 255, 255, 255);
            }
        }
    }
    return picture;
}

Bgra greyed(Bgra picture) {
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            std::uint8_t* p = picture.at(x, y);
            // The three colour bytes of each pixel become one grey level, (x × 37 + y × 11) mod
            // 256; for example x = 2, y = 3 gives 107. Alpha is left alone.
            p[0] = p[1] = p[2] = std::uint8_t((x * 37 + y * 11) % 256);
        }
    }
    return picture;
}

// Few colours: blocks of six colours, for palette pictures.
Bgra blocks(int width, int height) {
    static const std::uint8_t kColours[6][3] = {{200, 30, 30},  {30, 200, 30},   {30, 30, 200},
                                                {240, 240, 10}, {255, 255, 255}, {90, 60, 20}};
    Bgra out = makeBgra(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The colour changes every three columns and every two rows. For example (x, y) = (7,
            // 5) picks entry (2 + 2) mod 6 = 4, which is white.
            const auto& c = kColours[(x / 3 + y / 2) % 6];
            setPixel(out, x, y, c[0], c[1], c[2]);
        }
    }
    return out;
}

// One PNG encoding: the pixels written, the libpng options used, and whether the expected indices
// take alpha into account.
struct PngCase {
    const char* name;
    Bgra picture;
    PngOptions options;
    bool alpha; // the import must treat opacity
};

TEST_F(ModernPictures, PngVariantsMatchTheirPixelsDithered) {
    const PngCase cases[] = {
        {"rgb", gradient(17, 9), {.colourType = PNG_COLOR_TYPE_RGB}, false},
        {"rgba", withAlpha(gradient(17, 9)), {.colourType = PNG_COLOR_TYPE_RGB_ALPHA}, true},
        {"rgb16", gradient(13, 6), {.colourType = PNG_COLOR_TYPE_RGB, .bitDepth = 16}, false},
        {"rgba16",
         withAlpha(gradient(13, 6)),
         {.colourType = PNG_COLOR_TYPE_RGB_ALPHA, .bitDepth = 16},
         true},
        {"grey", greyed(gradient(11, 7)), {.colourType = PNG_COLOR_TYPE_GRAY}, false},
        {"grey-alpha",
         withAlpha(greyed(gradient(14, 5))),
         {.colourType = PNG_COLOR_TYPE_GRAY_ALPHA},
         true},
        {"palette", blocks(19, 8), {.colourType = PNG_COLOR_TYPE_PALETTE}, false},
        {"interlaced",
         withAlpha(gradient(33, 21)),
         {.colourType = PNG_COLOR_TYPE_RGB_ALPHA, .interlaced = true},
         true},
    };
    // For every variant, the imported BITM must keep its size and hold exactly the indices that
    // expectedIndices gives for the same pixels.
    for (const PngCase& c : cases) {
        // SCOPED_TRACE adds the case name to every failure reported inside this loop iteration.
        SCOPED_TRACE(c.name);
        const engine::EngineObject* object =
            load(std::string(c.name) + ".png", makePng(c.picture, c.options));
        ASSERT_NE(object, nullptr) << EfxGetImportMessage();
        EXPECT_EQ(object->type, engine::fourCC("BITM"));
        EXPECT_EQ(object->width, c.picture.width);
        EXPECT_EQ(object->height, c.picture.height);
        EXPECT_EQ(object->data, expectedIndices(c.picture, c.alpha));
    }
}

TEST_F(ModernPictures, PaletteTransparencyOfPngIsKept) {
    // Entry order follows first appearance: (200,30,30) is entry 0, made transparent.
    const Bgra picture = blocks(12, 4);
    Bgra seen = picture;
    for (int y = 0; y < seen.height; ++y) {
        for (int x = 0; x < seen.width; ++x) {
            const std::uint8_t* p = seen.at(x, y);
            // Pixels are stored blue, green, red, so p[2] is red. Every pixel of colour (200, 30,
            // 30) is marked transparent in the expected picture.
            if (p[2] == 200 && p[1] == 30 && p[0] == 30) {
                seen.at(x, y)[3] = 0;
            }
        }
    }
    int key = 0;
    // paletteOpacity gives the first palette entry an opacity of 0, so every block of that colour
    // must come out keyed.
    const engine::EngineObject* object =
        load("trns.png",
             makePng(picture, {.colourType = PNG_COLOR_TYPE_PALETTE, .paletteOpacity = {0}}), &key);
    ASSERT_NE(object, nullptr) << EfxGetImportMessage();
    // key receives 255, the index that every transparent pixel uses.
    EXPECT_EQ(key, 255);
    EXPECT_EQ(object->data, expectedIndices(seen, true));
}

TEST_F(ModernPictures, TransparentAndOpaqueWhiteWorkedOutByHand) {
    // Colours the palette holds exactly, so nothing is diffused:
    //   red -> 249, black -> 0, transparent -> 255, opaque white -> 246 (cream
    //   255,251,240, the nearest entry to white after 255 itself).
    Bgra picture = makeBgra(2, 2);
    setPixel(picture, 0, 0, 255, 0, 0);
    // Alpha 0 makes this pixel transparent whatever its colour bytes are.
    setPixel(picture, 1, 0, 10, 20, 30, 0);
    setPixel(picture, 0, 1, 255, 255, 255);
    setPixel(picture, 1, 1, 0, 0, 0);
    int key = 0;
    const engine::EngineObject* object = load("hand.png", makePng(picture), &key);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(key, 255);
    // Bottom-up rows of 4 bytes: the bottom row (white, black) first.
    const Bytes expected{246, 0, 0, 0, 249, 255, 0, 0};
    EXPECT_EQ(object->data, expected);

    // Without an alpha channel white stays the palette's white and nothing is keyed.
    Bgra opaque = picture;
    opaque.at(1, 0)[3] = 255;
    const engine::EngineObject* plain =
        load("plain.png", makePng(opaque, {.colourType = PNG_COLOR_TYPE_RGB}), &key);
    ASSERT_NE(plain, nullptr);
    // key -1 means no transparency key was reported.
    EXPECT_EQ(key, -1);
    // data[0] is the bottom-left pixel, the white one. Without alpha it maps to index 255 and not
    // to 246.
    EXPECT_EQ(plain->data[0], 255);
}

TEST_F(ModernPictures, StillGifMatchesItsPixelsAndKeepsTransparency) {
    const std::vector<GifColorType> colours{{0, 0, 0},     {255, 255, 255}, {200, 30, 30},
                                            {30, 200, 30}, {30, 30, 200},   {120, 130, 140}};
    // Palette entry 5 is the GIF's transparent index.
    GifFrame frame{.width = 10, .height = 7, .transparentIndex = 5};
    Bgra expected = makeBgra(10, 7);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 10; ++x) {
            // Indices cycle as (x + 2y) mod 6, so entry 5 falls on diagonals such as (3, 1) and
            // (1, 2).
            const int index = (x + 2 * y) % 6;
            frame.indices.push_back(std::uint8_t(index));
            const GifColorType& c = colours[std::size_t(index)];
            setPixel(expected, x, y, c.Red, c.Green, c.Blue, index == 5 ? 0 : 255);
        }
    }
    // The same frame is encoded plain and then interlaced, and both must decode to the same rows.
    for (const bool interlaced : {false, true}) {
        frame.interlaced = interlaced;
        int key = 0;
        const engine::EngineObject* object =
            load(interlaced ? "i.gif" : "s.gif", makeGif(10, 7, colours, {frame}), &key);
        ASSERT_NE(object, nullptr) << EfxGetImportMessage();
        EXPECT_EQ(object->type, engine::fourCC("BITM"));
        EXPECT_EQ(key, 255);
        EXPECT_EQ(object->data, expectedIndices(expected, true)) << "interlaced " << interlaced;
    }
}

TEST_F(ModernPictures, GifFrameSmallerThanItsScreenLeavesTheRestTransparent) {
    const std::vector<GifColorType> colours{{255, 0, 0}, {0, 0, 255}};
    // The 2 × 1 frame sits at (1, 1) on a 4 × 2 screen and covers only the middle of the bottom
    // row.
    const GifFrame frame{.left = 1, .top = 1, .width = 2, .height = 1, .indices = {0, 1}};
    int key = 0;
    const engine::EngineObject* object = load("small.gif", makeGif(4, 2, colours, {frame}), &key);
    ASSERT_NE(object, nullptr) << EfxGetImportMessage();
    EXPECT_EQ(key, 255);
    // Bottom row first: (clear, red 249, blue 252, clear), then the clear top row.
    const Bytes expected{255, 249, 252, 255, 255, 255, 255, 255};
    EXPECT_EQ(object->data, expected);
}

TEST_F(ModernPictures, WebpLosslessAndLossyMatchTheirDecodes) {
    const Bgra transparent = withAlpha(gradient(21, 13, 2));
    int key = 0;
    // Lossless WebP keeps the exact pixels, so the expected indices come straight from the picture
    // the test made.
    const engine::EngineObject* lossless =
        load("lossless.webp", makeWebpLossless(transparent), &key);
    ASSERT_NE(lossless, nullptr) << EfxGetImportMessage();
    EXPECT_EQ(key, 255);
    EXPECT_EQ(lossless->data, expectedIndices(transparent, true));

    // Lossy: the reference is libwebp's plain decoder, dithered the same way.
    const Bgra photo = gradient(40, 24, 3);
    const Bytes file = makeWebpLossy(photo);
    int width = 0;
    int height = 0;
    // WebPDecodeBGRA returns a buffer that must be released with WebPFree, so its pixels are
    // copied into a Bgra first.
    std::uint8_t* decoded = WebPDecodeBGRA(file.data(), file.size(), &width, &height);
    ASSERT_NE(decoded, nullptr);
    Bgra reference{width, height, Bytes(decoded, decoded + std::size_t(width) * height * 4)};
    WebPFree(decoded);
    const engine::EngineObject* lossy = load("lossy.webp", file, &key);
    ASSERT_NE(lossy, nullptr) << EfxGetImportMessage();
    // The lossy picture carries no transparency, so no key is reported.
    EXPECT_EQ(key, -1);
    EXPECT_EQ(lossy->data, expectedIndices(reference, false));
}

TEST_F(ModernPictures, HeicPhotoMatchesTheLibraryDecode) {
    const Bgra photo = gradient(64, 48, 1);
    const Bytes file = makeHeic(photo);
    // makeHeic returns no bytes when libheif cannot encode HEVC; the test is then skipped, not
    // failed.
    if (file.empty()) {
        GTEST_SKIP() << "this libheif has no HEVC encoder to make the fixture";
    }
    // HEIC is lossy too, so the comparison is made against libheif's own decode.
    const Bgra reference = decodeHeic(file);
    ASSERT_EQ(reference.width, 64);
    int key = 0;
    // The upper-case ending checks that the format is chosen regardless of letter case.
    const engine::EngineObject* object = load("photo.HEIC", file, &key);
    ASSERT_NE(object, nullptr) << EfxGetImportMessage();
    EXPECT_EQ(key, -1);
    EXPECT_EQ(object->width, 64);
    EXPECT_EQ(object->height, 48);
    EXPECT_EQ(object->data, expectedIndices(reference, false));
}

TEST_F(ModernPictures, EndingsOfTodaysFormatsInAnyCase) {
    const struct {
        const char* ending;
        std::optional<zipict::PictureFormat> format;
    } cases[] = {
        {"a.png", zipict::PictureFormat::Png},
        {"a.PNG", zipict::PictureFormat::Png},
        {"a.Gif", zipict::PictureFormat::Gif},
        {"a.webp", zipict::PictureFormat::WebP},
        {"a.HEIC", zipict::PictureFormat::Heif},
        {"a.heif", zipict::PictureFormat::Heif},
        {"a.apng", std::nullopt},
        {"a.jpeg", std::nullopt},
        {"a.webm", std::nullopt},
    };
    // Only the ending decides the format, and apng, jpeg and webm are not among the endings this
    // lookup knows.
    for (const auto& c : cases) {
        EXPECT_EQ(zipict::pictureFormatForPath(c.ending), c.format) << c.ending;
    }
}

Bytes cut(const Bytes& file, std::size_t keep) {
    // keep is clamped to the file size, so asking for more bytes than the file has returns the
    // whole file.
    return Bytes(file.begin(), file.begin() + std::ptrdiff_t(std::min(keep, file.size())));
}

Bytes flipped(Bytes file, std::size_t at) {
    // XOR with 0xFF inverts all eight bits of one byte; at must lie inside the file.
    file[at] ^= 0xFF;
    return file;
}

TEST_F(ModernPictures, DamagedAndTruncatedFilesAddNothing) {
    const Bgra picture = withAlpha(gradient(40, 30));
    const Bytes png = makePng(picture);
    const std::vector<GifColorType> colours{{0, 0, 0}, {255, 255, 255}};
    GifFrame frame{.width = 40, .height = 30};
    for (int i = 0; i < 40 * 30; ++i) {
        // Indices follow (i × 7 / 3) mod 2 in integer arithmetic, giving a black and white pattern
        // on the two-colour palette.
        frame.indices.push_back(std::uint8_t((i * 7 / 3) % 2));
    }
    const Bytes gif = makeGif(40, 30, colours, {frame});
    const Bytes webp = makeWebpLossless(picture);
    // This HEIC is empty when no HEVC encoder is present, and the half.heic case is then left out.
    const Bytes heic = makeHeic(gradient(64, 48));
    struct Case {
        std::string name;
        Bytes bytes;
    };
    // Byte 1 lies in the PNG signature and byte 0 in the RIFF tag. Eight GIF bytes hold the
    // signature and only part of the screen descriptor. A PNG under a heic ending is refused
    // because the ending picks the decoder.
    std::vector<Case> cases{
        {"empty.png", {}},
        {"half.png", cut(png, png.size() / 2)},
        {"header-only.png", cut(png, 40)},
        {"bad-signature.png", flipped(png, 1)},
        {"bad-crc.png", flipped(png, 20)}, // inside the IHDR chunk
        {"empty.gif", {}},
        {"half.gif", cut(gif, gif.size() / 2)},
        {"no-screen.gif", cut(gif, 8)},
        {"not-a.gif", Bytes{'G', 'I', 'F', '8', '7', 'b'}},
        {"empty.webp", {}},
        {"half.webp", cut(webp, webp.size() / 2)},
        {"bad-riff.webp", flipped(webp, 0)},
        {"empty.heic", {}},
        {"png-named.heic", png},
    };
    if (!heic.empty()) {
        cases.push_back({"half.heic", cut(heic, heic.size() / 2)});
    }
    // Every case must return -1 and leave a non-empty import message, and no case may add an
    // object.
    const std::size_t count = m_document->objects.size();
    for (const Case& c : cases) {
        EXPECT_EQ(EfxLoadBitmap(m_document.get(), write(c.name, c.bytes).c_str()), -1) << c.name;
        EXPECT_STRNE(EfxGetImportMessage(), "") << c.name;
    }
    EXPECT_EQ(m_document->objects.size(), count);
}

TEST_F(ModernPictures, OversizedHeadersAreRefusedBeforeDecoding) {
    // A PNG header claiming 20000 x 1: beyond the side limit.
    Bgra tiny = makeBgra(1, 1);
    Bytes png = makePng(tiny, {.colourType = PNG_COLOR_TYPE_RGB});
    // IHDR: length 8-11, type 12-15, width 16-19 (big-endian), CRC of 12-28 at 29-32.
    png[18] = 0x4E;
    // With byte 18 set just before, bytes 16-19 now read 00 00 4E 20, a width of 20000; the first
    // two bytes were already zero for a width of 1.
    png[19] = 0x20;
    // The CRC is recomputed over the 17 bytes of chunk type and data, so the chunk stays valid and
    // only the size can cause the refusal.
    const std::uint32_t crc = std::uint32_t(crc32(0, png.data() + 12, 17));
    for (int i = 0; i < 4; ++i) {
        // The CRC is stored big-endian, most significant byte first.
        png[std::size_t(29 + i)] = std::uint8_t(crc >> (24 - 8 * i));
    }
    EXPECT_EQ(EfxLoadBitmap(m_document.get(), write("wide.png", png).c_str()), -1);
    // A GIF screen of 65535 x 65535 with a 1 x 1 frame.
    Bytes gif =
        makeGif(1, 1, {{0, 0, 0}, {1, 1, 1}}, {GifFrame{.width = 1, .height = 1, .indices = {0}}});
    // Bytes 6-9 of a GIF are the logical screen width and height, little-endian, here both set to
    // 65535; the 1 × 1 frame itself stays small.
    gif[6] = gif[7] = gif[8] = gif[9] = 0xFF;
    EXPECT_EQ(EfxLoadBitmap(m_document.get(), write("huge.gif", gif).c_str()), -1);
    // The fixture's document starts with no objects, and neither refused file adds one.
    EXPECT_TRUE(m_document->objects.empty());
}

} // namespace
