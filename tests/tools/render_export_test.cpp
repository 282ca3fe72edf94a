// zinga-tool render and export on animations built here: frame counts, sizes, the
// frame selection, and the GIF's frames, delays, looping and changed rectangles read
// back with giflib.

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <png.h>
#include <sys/stat.h>

#include "../support/tool_run.h"
#include "core/action_eval.h"
#include "core/animation_file.h"
#include "host/headless_window.h"
#include "playback_fixtures.h"

using namespace playback_test;
namespace fs = std::filesystem;

using tool_test::runTool;
using tool_test::TempFolder;

namespace {

// A 64 x 48 stage at 1/15 s per frame: a picture moving along a path over frames
// 0-9, frames 2-3 looped once more, a tempo of 4/30 s in frames 5-6, a wait for a
// click after frame 4.
std::unique_ptr<EngineDocument> sampleAnimation(bool loops) {
    auto doc = newDocument();
    doc->stage.width = 64;
    doc->stage.height = 48;
    doc->stage.frameDuration = 2;
    // Only the loop flag differs, which the export tests read back as the GIF loop extension or
    // its absence.
    if (loops) {
        doc->stage.flags |= stage_flags::kLoop;
    } else {
        doc->stage.flags &= std::uint16_t(~stage_flags::kLoop);
    }
    // Pixel values 20 + x + y run from 20 to 32 over the 8 x 6 picture, inside the 20-40 range the
    // palette rotation test turns.
    EngineObject& picture = addPicture(*doc, 8, 6, [](int x, int y) { return 20 + x + y; });
    EngineAction& path = addAction(*doc, ActionKindTag::PATH);
    path.path = {{0, 10}, {50, 30}};
    EngineAction& loop = addAction(*doc, ActionKindTag::LOOP);
    loop.loopRepeatCount = 1;
    EngineAction& tempo = addAction(*doc, ActionKindTag::TMPO);
    tempo.tempo = 4;
    EngineAction& wait = addAction(*doc, ActionKindTag::WAIT);
    wait.conditions = condition::kClickOutsideLinks;
    addScript(*doc, 0, 10, {indexOf(*doc, picture)}, {indexOf(*doc, path)});
    // With one repeat, frames 2 and 3 are shown twice, giving the order in the comment below.
    addScript(*doc, 2, 2, {}, {indexOf(*doc, loop)});
    // Frames 5 and 6 last 4 thirtieths; they are the eighth and ninth shown pictures, hence the
    // two 4s in kThirtieths.
    addScript(*doc, 5, 2, {}, {indexOf(*doc, tempo)});
    addScript(*doc, 0, 5, {}, {indexOf(*doc, wait)});
    return doc;
}

// Shown pictures: 0 1 2 3 2 3 4 5 6 7 8 9.
constexpr int kPictures = 12;
// One duration in thirtieths per shown picture, 28 in all (ten 2s and two 4s).
const std::vector<int> kThirtieths{2, 2, 2, 2, 2, 2, 2, 4, 4, 2, 2, 2};

// Uses EXPECT rather than ASSERT because gtest's ASSERT can only be used in functions returning
// void; the path comes back even when saving fails.
std::string saveSample(const TempFolder& folder, bool loops) {
    const std::string file = (folder.path / "sample.zga").string();
    auto doc = sampleAnimation(loops);
    std::string error;
    EXPECT_TRUE(saveAnimationFile(*doc, file, &error)) << error;
    return file;
}

// The defaults, 0 x 0 and colour type -1, are what a file that cannot be opened or read gives.
struct PngSize {
    unsigned width = 0, height = 0;
    int colourType = -1;
};

// A libpng error jumps back to the setjmp, leaving the fields not yet read at their defaults; both
// paths then free the read structures and close the file.
PngSize readPngSize(const fs::path& path) {
    PngSize size;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return size;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        size.width = png_get_image_width(png, info);
        size.height = png_get_image_height(png, info);
        size.colourType = png_get_color_type(png, info);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return size;
}

int countPngs(const fs::path& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        count += entry.path().extension() == ".png";
    }
    return count;
}

TEST(HeadlessPlayback, ShowsEveryPictureWithItsDuration) {
    auto doc = sampleAnimation(true);
    host::HeadlessWindow window(*doc);
    std::vector<int> frames;
    std::vector<int> thirtieths;
    // Returning true each time lets playback run to its end.
    window.run([&](const host::ShownFrame& shown) {
        frames.push_back(shown.frameNumber);
        thirtieths.push_back(shown.durationThirtieths);
        EXPECT_EQ(shown.screen->width, 64);
        return true;
    });
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(thirtieths, kThirtieths);
}

TEST(HeadlessPlayback, ScreenMatchesAFullRecomposition) {
    // Dirty rectangles must cover every change: the screen kept from invalidated
    // areas equals the frame composed from scratch.
    auto doc = sampleAnimation(false);
    host::HeadlessOptions options;
    options.composeFullFrames = true;
    host::HeadlessWindow window(*doc, options);
    int checked = 0;
    window.run([&](const host::ShownFrame& shown) {
        EXPECT_TRUE(shown.screen->pixels == shown.fullFrame->pixels) << "picture " << shown.index;
        ++checked;
        return true;
    });
    EXPECT_EQ(checked, kPictures);
}

// Files are named by number with five digits, starting at frame_00000.png, and are palette PNGs at
// the stage size.
TEST(RenderCommand, WritesOnePngPerPicture) {
    TempFolder folder;
    const std::string file = saveSample(folder, false);
    const fs::path out = folder.path / "all";
    ASSERT_EQ(runTool("render " + file + " --out " + out.string()), 0);
    EXPECT_EQ(countPngs(out), kPictures);
    const PngSize size = readPngSize(out / "frame_00000.png");
    EXPECT_EQ(size.width, 64u);
    EXPECT_EQ(size.height, 48u);
    EXPECT_EQ(size.colourType, PNG_COLOR_TYPE_PALETTE);
}

TEST(RenderCommand, SelectsPicturesAndSizes) {
    TempFolder folder;
    const std::string file = saveSample(folder, false);
    const fs::path out = folder.path / "some";
    ASSERT_EQ(
        runTool("render " + file + " --out " + out.string() + " --first 2 --last 4 --size 32x24"),
        0);
    // --first 2 --last 4 keeps both ends, three files, and --size scales each to 32 x 24.
    EXPECT_EQ(countPngs(out), 3);
    EXPECT_TRUE(fs::exists(out / "frame_00002.png"));
    EXPECT_TRUE(fs::exists(out / "frame_00004.png"));
    const PngSize size = readPngSize(out / "frame_00003.png");
    EXPECT_EQ(size.width, 32u);
    EXPECT_EQ(size.height, 24u);
}

// Status 1 is for input or output that fails, status 2 for bad arguments such as a missing --out
// or a zero size.
TEST(RenderCommand, RefusesBadInput) {
    TempFolder folder;
    const std::string broken = (folder.path / "broken.zga").string();
    FILE* f = std::fopen(broken.c_str(), "wb");
    std::fputs("not an animation", f);
    std::fclose(f);
    EXPECT_EQ(
        runTool("render " + broken + " --out " + (folder.path / "x").string() + " 2>/dev/null"), 1);
    EXPECT_EQ(runTool("render " + broken + " 2>/dev/null"), 2);
    EXPECT_EQ(runTool("render " + broken + " --out a --size 0x3 2>/dev/null"), 2);
    EXPECT_EQ(runTool("export " + broken + " " + (folder.path / "x.gif").string() + " 2>/dev/null"),
              1);
    EXPECT_FALSE(fs::exists(folder.path / "x.gif"));
    const std::string missing = (folder.path / "missing.zga").string();
    EXPECT_EQ(
        runTool("export " + missing + " " + (folder.path / "x.gif").string() + " 2>/dev/null"), 1);
    EXPECT_FALSE(fs::exists(folder.path / "x.gif"));
    // Output that cannot be written: nothing is left behind.
    const std::string sample = saveSample(folder, false);
    // The first output lies in a folder that does not exist, the second is the existing folder
    // itself; both must fail.
    EXPECT_EQ(runTool("export " + sample + " " + (folder.path / "no" / "x.gif").string() +
                      " 2>/dev/null"),
              1);
    EXPECT_EQ(runTool("export " + sample + " " + folder.path.string() + " 2>/dev/null"), 1);
    // Temporary files are hidden files beside the target: ".x.gif.XXXXXX" in the
    // folder, and for the folder given as the output, beside the folder itself.
    for (const auto& entry : fs::directory_iterator(folder.path)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
    }
    // For a folder named "abc", entries in its parent starting with ".abc." would be temporary
    // files left behind.
    const std::string besideFolder = "." + folder.path.filename().string() + ".";
    for (const auto& entry : fs::directory_iterator(folder.path.parent_path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(besideFolder)) << entry.path();
    }
}

// Reads a whole GIF with DGifSlurp on construction; when opening or reading fails gif stays null,
// so each test checks it before use, and the destructor closes only what was opened.
struct GifReader {
    GifFileType* gif = nullptr;
    explicit GifReader(const std::string& path) {
        int error = 0;
        gif = DGifOpenFileName(path.c_str(), &error);
        if (gif && DGifSlurp(gif) != GIF_OK) {
            DGifCloseFile(gif, &error);
            gif = nullptr;
        }
    }
    ~GifReader() {
        int error = 0;
        if (gif) {
            DGifCloseFile(gif, &error);
        }
    }
    // Looks only at the first image's extension blocks for an 11-byte application block reading
    // NETSCAPE2.0, the identifier of the looping extension; it needs at least one image.
    bool loops() const {
        for (int i = 0; i < gif->SavedImages[0].ExtensionBlockCount; ++i) {
            const ExtensionBlock& block = gif->SavedImages[0].ExtensionBlocks[i];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0") {
                return true;
            }
        }
        return false;
    }
};

TEST(ExportCommand, FramesDelaysLoopingAndChangedRectangles) {
    TempFolder folder;
    const std::string file = saveSample(folder, true);
    const std::string gifPath = (folder.path / "out.gif").string();
    ASSERT_EQ(runTool("export " + file + " " + gifPath), 0);
    GifReader reader(gifPath);
    ASSERT_NE(reader.gif, nullptr);
    GifFileType* gif = reader.gif;
    EXPECT_EQ(gif->SWidth, 64);
    EXPECT_EQ(gif->SHeight, 48);
    ASSERT_NE(gif->SColorMap, nullptr);
    // The global colour table always has 256 entries; later frames add no local colour map of
    // their own.
    EXPECT_EQ(gif->SColorMap->ColorCount, 256);
    ASSERT_EQ(gif->ImageCount, kPictures);
    EXPECT_TRUE(reader.loops());

    // The first frame is the whole stage; later ones only what changed.
    EXPECT_EQ(gif->SavedImages[0].ImageDesc.Width, 64);
    EXPECT_EQ(gif->SavedImages[0].ImageDesc.Height, 48);
    for (int i = 1; i < gif->ImageCount; ++i) {
        const GifImageDesc& desc = gif->SavedImages[i].ImageDesc;
        // Each later frame covers less than the whole 64 x 48 stage.
        EXPECT_LT(desc.Width * desc.Height, 64 * 48) << "frame " << i;
        EXPECT_EQ(desc.ColorMap, nullptr);
    }
    long long total = 0;
    long long thirtieths = 0;
    int withUnchangedPixelsTransparent = 0;
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
        thirtieths += kThirtieths[std::size_t(i)];
        total += control.DelayTime;
        // Each running total of hundredths must equal the running thirtieths rounded: after the
        // first picture 2 gives (200 + 15) / 30 = 7, after the second 4 gives 415 / 30 = 13, so
        // the second delay is 6, and rounding never builds up.
        EXPECT_EQ(total, (thirtieths * 100 + 15) / 30) << "frame " << i;
        // Each frame stays on screen under the next, so the transparent pixels of the next show it
        // through.
        EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
        if (i == 0) {
            EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
        } else if (control.TransparentColor != NO_TRANSPARENT_COLOR) {
            ++withUnchangedPixelsTransparent;
        }
    }
    EXPECT_GT(withUnchangedPixelsTransparent, 0);
}

// The colours of every shown picture, row by row from the top.
using RgbPicture = std::vector<std::uint32_t>;

// Packs each pixel as 0xRRGGBB through the palette, reading rows from the top so the order matches
// the GIF raster.
RgbPicture rgbOf(const FrameBuffer& frame, const Palette& palette) {
    RgbPicture out;
    for (std::int32_t y = 0; y < frame.height; ++y) {
        for (std::int32_t x = 0; x < frame.width; ++x) {
            const PaletteEntry& e = palette[frame.rowFromTop(y)[x]];
            out.push_back(std::uint32_t(e.red) << 16 | std::uint32_t(e.green) << 8 | e.blue);
        }
    }
    return out;
}

// The pictures a viewer shows: each GIF frame drawn over the previous picture, its
// transparent pixels leaving the previous picture's.
std::vector<RgbPicture> gifPictures(GifFileType* gif) {
    // The canvas starts black and is copied after every frame; the GCB defaults to no transparent
    // colour, so a frame without one paints every pixel.
    std::vector<RgbPicture> pictures;
    RgbPicture canvas(std::size_t(gif->SWidth) * std::size_t(gif->SHeight), 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& d = image.ImageDesc;
        // A frame's own colour map, when present, takes the place of the global one.
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        GraphicsControlBlock control{};
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, i, &control);
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const int index =
                    image.RasterBits[std::size_t(y) * std::size_t(d.Width) + std::size_t(x)];
                if (index == control.TransparentColor) {
                    continue;
                }
                const GifColorType& c = map->Colors[index];
                canvas[std::size_t(d.Top + y) * std::size_t(gif->SWidth) +
                       std::size_t(d.Left + x)] =
                    std::uint32_t(c.Red) << 16 | std::uint32_t(c.Green) << 8 | c.Blue;
            }
        }
        pictures.push_back(canvas);
    }
    return pictures;
}

TEST(ExportCommand, FramesShowEveryPictureInItsColoursWhileThePaletteRotates) {
    // The sample plus a palette rotation over the entries the picture uses: the
    // global colour table is the first picture's palette, and the rotated colours
    // must still come out exactly.
    TempFolder folder;
    auto doc = sampleAnimation(false);
    EngineAction& rotation = addAction(*doc, ActionKindTag::PALA);
    // The range 20 to 40 covers every pixel value of the sample picture, 20 to 32.
    rotation.paletteFirst = 20;
    rotation.paletteLast = 40;
    rotation.palettePeriod = 2;
    addScript(*doc, 0, 10, {}, {indexOf(*doc, rotation)});
    const std::string file = (folder.path / "rotating.zga").string();
    ASSERT_TRUE(saveAnimationFile(*doc, file));
    const std::string gifPath = (folder.path / "rotating.gif").string();
    ASSERT_EQ(runTool("export " + file + " " + gifPath), 0);

    // The expected pictures come from playing the saved file, the same input the export read.
    auto played = newDocument();
    ASSERT_EQ(loadAnimationFile(*played, file), LoadError::None);
    std::vector<RgbPicture> expected;
    host::HeadlessWindow window(*played);
    window.run([&](const host::ShownFrame& shown) {
        expected.push_back(rgbOf(*shown.screen, *shown.palette));
        return true;
    });
    ASSERT_EQ(expected.size(), std::size_t(kPictures));
    // Pictures 1 and 3 differ only through the rotation.
    EXPECT_NE(expected[1], expected[3]); // the rotation shows

    GifReader reader(gifPath);
    ASSERT_NE(reader.gif, nullptr);
    const std::vector<RgbPicture> pictures = gifPictures(reader.gif);
    ASSERT_EQ(pictures.size(), expected.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_TRUE(pictures[i] == expected[i]) << "picture " << i;
    }

    // A new file gets the usual permissions, not those of the temporary file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(gifPath.c_str(), &info), 0);
    // With a mask of 022 the new GIF must be 0644.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(ExportCommand, TransitionAtTheFirstFrameGetsAStillOfTheWholeFrameFirst) {
    // A wipe over frames 0 ...: the first picture shows one strip only, so a still of
    // the whole frame 0 (delay 0) comes first, then every shown picture as usual.
    TempFolder folder;
    auto doc = sampleAnimation(false);
    EngineAction& wipe = addAction(*doc, ActionKindTag::TRNS);
    wipe.transitionKind = 1; // right to left: the picture at the left comes last
    wipe.transitionSteps = 4;
    addScript(*doc, 0, 1, {}, {indexOf(*doc, wipe)});
    const std::string file = (folder.path / "wipe.zga").string();
    ASSERT_TRUE(saveAnimationFile(*doc, file));
    const std::string gifPath = (folder.path / "wipe.gif").string();
    ASSERT_EQ(runTool("export " + file + " " + gifPath), 0);

    auto played = newDocument();
    ASSERT_EQ(loadAnimationFile(*played, file), LoadError::None);
    host::HeadlessOptions options;
    options.composeFullFrames = true;
    std::vector<RgbPicture> shown;
    RgbPicture still;
    host::HeadlessWindow window(*played, options);
    window.run([&](const host::ShownFrame& picture) {
        if (shown.empty()) {
            still = rgbOf(*picture.fullFrame, *picture.palette);
        }
        shown.push_back(rgbOf(*picture.screen, *picture.palette));
        return true;
    });
    // Three more wipe steps give 12 + 3 = 15 shown pictures.
    ASSERT_EQ(shown.size(), std::size_t(kPictures + 3)); // three more wipe steps
    ASSERT_NE(shown[0], still);

    GifReader reader(gifPath);
    ASSERT_NE(reader.gif, nullptr);
    const std::vector<RgbPicture> pictures = gifPictures(reader.gif);
    // The GIF holds one more, the still of the whole frame 0, 16 in all.
    ASSERT_EQ(pictures.size(), shown.size() + 1);
    EXPECT_TRUE(pictures[0] == still);
    GraphicsControlBlock control{};
    ASSERT_EQ(DGifSavedExtensionToGCB(reader.gif, 0, &control), GIF_OK);
    EXPECT_EQ(control.DelayTime, 0);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(pictures[i + 1] == shown[i]) << "picture " << i;
    }

    // Without a transition at the start there is no extra still.
    const std::string plainGif = (folder.path / "plain.gif").string();
    // The sample without the wipe gives exactly one GIF frame per shown picture.
    ASSERT_EQ(runTool("export " + saveSample(folder, false) + " " + plainGif), 0);
    GifReader plain(plainGif);
    ASSERT_NE(plain.gif, nullptr);
    EXPECT_EQ(plain.gif->ImageCount, kPictures);
}

TEST(ExportCommand, NonLoopingStageHasNoLoopExtension) {
    TempFolder folder;
    const std::string file = saveSample(folder, false);
    const std::string gifPath = (folder.path / "once.gif").string();
    ASSERT_EQ(runTool("export " + file + " " + gifPath + " --size 32x24"), 0);
    GifReader reader(gifPath);
    ASSERT_NE(reader.gif, nullptr);
    EXPECT_EQ(reader.gif->SWidth, 32);
    EXPECT_EQ(reader.gif->ImageCount, kPictures);
    EXPECT_FALSE(reader.loops());
}

// A new document with no scripts exports as one picture at the 640-pixel default stage width.
TEST(ExportCommand, AnimationWithoutScriptsIsOneStill) {
    TempFolder folder;
    auto doc = newDocument();
    const std::string file = (folder.path / "empty.zga").string();
    ASSERT_TRUE(saveAnimationFile(*doc, file));
    const std::string gifPath = (folder.path / "still.gif").string();
    ASSERT_EQ(runTool("export " + file + " " + gifPath), 0);
    GifReader reader(gifPath);
    ASSERT_NE(reader.gif, nullptr);
    EXPECT_EQ(reader.gif->ImageCount, 1);
    EXPECT_EQ(reader.gif->SWidth, 640);
}

} // namespace
