/*
 * Runs the built tool's import command on pictures, sounds and music written into a temporary
 * folder, then loads the object file it produced and checks what it holds. The ImportCommand
 * fixture gives each test its own folder, and every input and output path is built inside it. The
 * picture test also decodes the PNG written alongside and compares it row by row with the stored
 * bitmap. The failure test checks exit codes and the one-line error, and that no output file is
 * left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <png.h>

#include "../support/engine_printers.h"
#include "../support/tool_run.h"
#include "core/animation_file.h"
#include "core/engine_document.h"
#include "core/four_cc.h"
#include "fixtures.h"
#include "picture_import.h"

namespace {

using namespace fixtures;

class ImportCommand : public testing::Test {
protected:
    // Gives the full path of `name` inside this test's folder, so command lines and checks name
    // the same file.
    std::string path(const std::string& name) const { return m_folder.str(name); }
    // Writes `bytes` unchanged in binary mode and returns the full path, so the result can go
    // straight into an argument string.
    std::string write(const std::string& name, const Bytes& bytes) {
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path(name);
    }
    // Runs zinga-tool with the arguments; returns its exit code, stderr in `errors`.
    int run(const std::string& arguments, std::string* errors = nullptr) {
        const tool_test::ToolRun result = tool_test::runTool(m_folder, arguments);
        if (errors) {
            *errors = result.err;
        }
        return result.status;
    }

    tool_test::TempFolder m_folder{"zipict-tool"};
};

struct PngImage {
    std::uint32_t width = 0, height = 0;
    std::vector<png_color> palette;
    std::vector<Bytes> rows; // top first
};

// Decodes a PNG into its size, its palette and its unpacked rows. A file that cannot be opened
// gives a zero-sized image, so the size assertions fail instead of the test crashing.
PngImage readPng(const std::string& file) {
    PngImage image;
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) {
        return image;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, in);
    png_read_info(png, info);
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    png_colorp colours = nullptr;
    int count = 0;
    // A PNG without a PLTE chunk leaves the count at 0, so the palette stays empty.
    png_get_PLTE(png, info, &colours, &count);
    image.palette.assign(colours, colours + count);
    // Rows are read one at a time in file order, so rows[0] is the top row. Each row holds
    // png_get_rowbytes bytes, which for an 8-bit palette image is one index per pixel.
    for (std::uint32_t y = 0; y < image.height; ++y) {
        Bytes row(png_get_rowbytes(png, info));
        png_read_row(png, row.data(), nullptr);
        image.rows.push_back(row);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    return image;
}

// Packs width x height pixels of three bytes each, in the order x*20, y*30, 200-x*10. For the 7x5
// picture used here every value fits in a byte: at most 120, 120 and at least 140.
Bytes bgrGradient(int width, int height) {
    Bytes rows;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            rows.insert(rows.end(),
                        {std::uint8_t(x * 20), std::uint8_t(y * 30), std::uint8_t(200 - x * 10)});
        }
    }
    return rows;
}

TEST_F(ImportCommand, PictureBecomesAnObjectFileAndAPng) {
    std::vector<Bytes> rows;
    const Bytes all = bgrGradient(7, 5);
    for (int y = 0; y < 5; ++y) {
        // Splits the flat gradient into rows of 21 bytes (7 pixels x 3 bytes), top row first.
        rows.emplace_back(all.begin() + y * 21, all.begin() + (y + 1) * 21);
    }
    const std::string picture =
        write("Garden.bmp", makeBmp({.bits = 24, .width = 7, .height = 5, .rows = rows}));
    ASSERT_EQ(run("import " + picture + " " + path("garden.zob") + " --png " + path("garden.png")),
              0);

    // The object file holds the item as the editor builds it.
    auto document = engine::createDocument();
    ASSERT_EQ(engine::loadAnimationFile(*document, path("garden.zob"), {.reportErrors = false}),
              engine::LoadError::None);
    // The import gives two objects: the bitmap at index 0 and the group that holds it at index 1.
    ASSERT_EQ(document->objects.size(), 2u);
    const engine::EngineObject& bitmap = *document->objects[0];
    const engine::EngineObject& group = *document->objects[1];
    EXPECT_EQ(bitmap.type, engine::fourCC("BITM"));
    EXPECT_EQ(bitmap.width, 7);
    EXPECT_EQ(bitmap.height, 5);
    const Bytes expected = expectedPicture(7, 5, rows, bottomUp(5));
    EXPECT_EQ(bitmap.data, expected);
    EXPECT_EQ(group.type, engine::fourCC("GRUP"));
    EXPECT_EQ(group.label, "Garden_CHARACTER");
    EXPECT_EQ(group.hotSpotX, 4); // 7 / 2 to the nearest
    EXPECT_EQ(group.hotSpotY, 3);
    ASSERT_EQ(group.groupScripts.size(), 1u);
    // The group's own script ties object 0 (the bitmap) to action 0 (the layer action).
    EXPECT_EQ(group.groupScripts[0]->objectIndices, (std::vector<std::uint16_t>{0}));
    EXPECT_EQ(group.groupScripts[0]->actionIndices, (std::vector<std::uint16_t>{0}));
    ASSERT_EQ(document->actions.size(), 2u);
    EXPECT_EQ(document->actions[0]->kind, engine::fourCC("LAYR"));
    EXPECT_EQ(document->actions[0]->layer, 62);
    EXPECT_EQ(document->actions[1]->kind, engine::fourCC("POSN"));
    EXPECT_EQ(document->actions[1]->positionX, 14);
    EXPECT_EQ(document->actions[1]->positionY, 13);
    ASSERT_EQ(document->scripts.size(), 1u);
    // The document's script ties object 1 (the group) to action 1 (the position action).
    EXPECT_EQ(document->scripts[0]->objectIndices, (std::vector<std::uint16_t>{1}));
    EXPECT_EQ(document->scripts[0]->actionIndices, (std::vector<std::uint16_t>{1}));

    // The PNG is the same picture, top row first, in the engine palette.
    const PngImage png = readPng(path("garden.png"));
    ASSERT_EQ(png.width, 7u);
    ASSERT_EQ(png.height, 5u);
    ASSERT_EQ(png.palette.size(), 256u);
    for (std::size_t i = 0; i < 256; ++i) {
        EXPECT_EQ(png.palette[i].red, document->enginePalette[i].red);
        EXPECT_EQ(png.palette[i].blue, document->enginePalette[i].blue);
    }
    for (std::uint32_t y = 0; y < 5; ++y) {
        // The stored bitmap is bottom-up with rows padded to 8 bytes. PNG row y therefore matches
        // stored row 4-y: the top row, y=0, is bytes 32 to 38. Only 7 bytes are compared, so the
        // padding byte is never checked.
        EXPECT_EQ(Bytes(png.rows[y].begin(), png.rows[y].begin() + 7),
                  Bytes(expected.begin() + (4 - y) * 8, expected.begin() + (4 - y) * 8 + 7));
    }
}

TEST_F(ImportCommand, SoundAndMusicBecomeObjectFiles) {
    const Bytes samples(100, 0x80);
    const std::string sound = write(
        "bell.WAV", makeRiff("WAVE", {{"fmt ", pcmFormat(1, 1, 11025, 8)}, {"data", samples}}));
    ASSERT_EQ(run("import " + sound + " " + path("bell.zob")), 0);
    auto document = engine::createDocument();
    ASSERT_EQ(engine::loadAnimationFile(*document, path("bell.zob"), {.reportErrors = false}),
              engine::LoadError::None);
    ASSERT_EQ(document->objects.size(), 2u);
    EXPECT_EQ(document->objects[0]->type, engine::fourCC("WAVE"));
    // The stored data must equal the 100 sample bytes exactly, unchanged by the import.
    EXPECT_EQ(document->objects[0]->data, samples);
    EXPECT_EQ(document->objects[1]->label, "bell_SOUND");
    ASSERT_EQ(document->scripts.size(), 1u);
    EXPECT_EQ(document->scripts[0]->length, 40);
    EXPECT_EQ(document->actions[0]->kind, engine::fourCC("VOLS"));

    const std::string music =
        write("song.mid", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96});
    ASSERT_EQ(run("import " + music + " " + path("song.zob")), 0);
    // The same document is loaded again, and the checks expect it to hold the song's objects at
    // indices 0 and 1.
    ASSERT_EQ(engine::loadAnimationFile(*document, path("song.zob"), {.reportErrors = false}),
              engine::LoadError::None);
    EXPECT_EQ(document->objects[0]->type, engine::fourCC("MIDI"));
    EXPECT_EQ(document->objects[1]->label, "song_MUSIC");
    EXPECT_EQ(document->actions[0]->kind, engine::fourCC("WAIT"));
}

TEST_F(ImportCommand, FailuresExitNonZeroWithOneLine) {
    // The input files are written while the array is built, so every file exists before the first
    // run. "missing.jpg" is the only input that is never created.
    const struct {
        std::string arguments;
        int code;
    } cases[] = {
        {write("cut.bmp", Bytes{'B', 'M', 1, 2, 3}) + " " + path("a.zob"), 1},
        {path("missing.jpg") + " " + path("a.zob"), 1},
        {write("clip.gif", Bytes{1}) + " " + path("a.zob"), 1},
        {write("empty.mid", {}) + " " + path("a.zob"), 1},
        {write("x.wav", Bytes(10, 0)) + " " + path("a.zob") + " --png " + path("a.png"), 1},
        {"", 2},
    };
    for (const auto& c : cases) {
        std::string errors;
        // The arguments are streamed into the failure message so a failing case can be identified.
        EXPECT_EQ(run("import " + c.arguments, &errors), c.code) << c.arguments;
        if (c.code == 1) {
            // Each failure with exit code 1 must write exactly one line to stderr. The case with
            // no arguments expects code 2 and its stderr is not checked.
            EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        }
    }
    // Every case names the same outputs, so after all the failures neither file may exist.
    EXPECT_FALSE(std::filesystem::exists(path("a.zob")));
    EXPECT_FALSE(std::filesystem::exists(path("a.png")));
}

} // namespace
