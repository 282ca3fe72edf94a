// zinga-tool thumbnail on the demo greetings and on damaged files; the build tree's
// data folder as the programs find it.

#include <gtest/gtest.h>

#include <platform/paths.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// The demo greetings the build places under ZINGA_EXAMPLES_DIR; several tests below repeat their
// checks for each of them.
const std::vector<std::string> kDemos = {"birthday", "seasons-greetings", "thank-you"};

// path stays empty when mkdtemp fails, so the destructor then removes nothing; otherwise the whole
// tree under it is deleted, with errors ignored.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "zinga-thumb-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path = pattern;
        else
            ADD_FAILURE() << "cannot make a scratch folder";
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
    fs::path path;
};

// Runs zinga-tool with `arguments` (a shell fragment) and an environment prefix;
// returns the exit status.
int runTool(const std::string& arguments, const std::string& environment = "") {
    // The command runs through the shell, so arguments must already be quoted where they need it;
    // variables in the environment prefix apply to this one command only, and all output is
    // discarded so that only the exit status counts.
    const std::string command =
        environment + " " + ZINGA_TOOL + " " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // A tool ended by a signal reports -1, which matches none of the exit codes 0, 1 and 2 that
    // the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A PNG read back as RGB (palette PNGs expanded).
struct Rgb {
    unsigned width = 0, height = 0;
    int colourType = -1;
    std::vector<unsigned char> pixels;
    const unsigned char* at(unsigned x, unsigned y) const {
        return pixels.data() + (std::size_t(y) * width + x) * 3;
    }
};

// Uses libpng's simplified API, recording the file's own format in colourType before asking for
// 8-bit RGB. That lets a test check what kind of PNG was written while still comparing pixels as
// RGB. On any read failure the result has zero size and no pixels.
Rgb readPng(const fs::path& path) {
    Rgb out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return out;
    out.colourType = (image.format & PNG_FORMAT_FLAG_COLORMAP) ? PNG_COLOR_TYPE_PALETTE
                     : (image.format & PNG_FORMAT_FLAG_COLOR)  ? PNG_COLOR_TYPE_RGB
                                                               : PNG_COLOR_TYPE_GRAY;
    if (image.format & PNG_FORMAT_FLAG_ALPHA)
        out.colourType |= PNG_COLOR_MASK_ALPHA;
    // Asking for PNG_FORMAT_RGB makes libpng expand palette and grey images, so every pixel takes
    // three bytes in the buffer sized by PNG_IMAGE_SIZE, the layout that Rgb::at assumes.
    image.format = PNG_FORMAT_RGB;
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return Rgb{};
    }
    out.width = image.width;
    out.height = image.height;
    return out;
}

std::string demo(const std::string& name) {
    return std::string(ZINGA_EXAMPLES_DIR) + "/" + name + ".zga";
}

// The first picture as `render` writes it (the player's view of frame 0).
Rgb firstRendered(const std::string& file, const fs::path& scratch) {
    const fs::path folder = scratch / "render";
    // --last 0 stops after frame 0, so the folder holds only frame_00000.png, the reference that a
    // full-size thumbnail must equal.
    EXPECT_EQ(runTool("render " + file + " --out " + folder.string() + " --last 0"), 0);
    return readPng(folder / "frame_00000.png");
}

TEST(Thumbnail, FullSizeIsTheFirstPictureAsPlayed) {
    for (const std::string& name : kDemos) {
        SCOPED_TRACE(name);
        ScratchFolder scratch;
        const Rgb rendered = firstRendered(demo(name), scratch.path);
        ASSERT_EQ(rendered.width, 640u);
        ASSERT_EQ(rendered.height, 480u);
        const fs::path out = scratch.path / "thumb.png";
        ASSERT_EQ(runTool("thumbnail " + demo(name) + " " + out.string() + " --size 640"), 0);
        const Rgb thumb = readPng(out);
        EXPECT_EQ(thumb.colourType, PNG_COLOR_TYPE_RGB);
        ASSERT_EQ(thumb.width, 640u);
        ASSERT_EQ(thumb.height, 480u);
        // Byte-for-byte equality: at its own size the thumbnail must be the first frame with no
        // filtering or colour change.
        EXPECT_TRUE(thumb.pixels == rendered.pixels);
        // A larger size never enlarges it.
        ASSERT_EQ(runTool("thumbnail " + demo(name) + " " + out.string() + " --size 1024"), 0);
        EXPECT_EQ(readPng(out).width, 640u);
    }
}

TEST(Thumbnail, AQuarterSizeAveragesEachBlockOfFourByFour) {
    for (const std::string& name : kDemos) {
        SCOPED_TRACE(name);
        ScratchFolder scratch;
        const Rgb rendered = firstRendered(demo(name), scratch.path);
        ASSERT_EQ(rendered.width, 640u);
        const fs::path out = scratch.path / "thumb.png";
        ASSERT_EQ(runTool("thumbnail " + demo(name) + " " + out.string() + " --size 160"), 0);
        const Rgb thumb = readPng(out);
        ASSERT_EQ(thumb.width, 160u);
        ASSERT_EQ(thumb.height, 120u);
        // At 640 / 160 = 4 each thumbnail pixel covers exactly one 4 x 4 block, so its expected
        // value is that block's integer mean; worst keeps the largest difference over every pixel
        // and channel.
        int worst = 0;
        for (unsigned y = 0; y < 120; ++y) {
            for (unsigned x = 0; x < 160; ++x) {
                for (int c = 0; c < 3; ++c) {
                    int sum = 0;
                    for (unsigned dy = 0; dy < 4; ++dy)
                        for (unsigned dx = 0; dx < 4; ++dx)
                            sum += rendered.at(x * 4 + dx, y * 4 + dy)[c];
                    // The mean of 16 values, rounded half up.
                    const int expected = (sum + 8) / 16;
                    worst = std::max(worst, std::abs(expected - int(thumb.at(x, y)[c])));
                }
            }
        }
        // Only a .5 rounding of the floating-point weights may differ.
        EXPECT_LE(worst, 1);
    }
}

TEST(Thumbnail, UnevenSizesKeepProportionsAndStayWithinTheColoursCovered) {
    ScratchFolder scratch;
    const Rgb rendered = firstRendered(demo("birthday"), scratch.path);
    ASSERT_EQ(rendered.width, 640u);
    struct Case {
        int size;
        unsigned width, height;
    };
    // 640 x 480 fitted into a square keeps 4:3; for size 7, 7 x 480 / 640 = 5.25 gives a height of
    // 5, and size 1 gives 1 x 1 because neither side drops below 1.
    for (const Case& c : {Case{256, 256, 192}, Case{100, 100, 75}, Case{7, 7, 5}, Case{1, 1, 1}}) {
        SCOPED_TRACE(c.size);
        const fs::path out = scratch.path / "thumb.png";
        ASSERT_EQ(runTool("thumbnail " + demo("birthday") + " " + out.string() + " --size " +
                          std::to_string(c.size)),
                  0);
        const Rgb thumb = readPng(out);
        ASSERT_EQ(thumb.width, c.width);
        ASSERT_EQ(thumb.height, c.height);
        // Every output pixel lies between the smallest and largest value of the source
        // pixels its area touches (no ringing, nothing taken from elsewhere).
        for (unsigned y = 0; y < thumb.height; ++y) {
            for (unsigned x = 0; x < thumb.width; ++x) {
                // x0 rounds the start of the covered source range down and x1 rounds its end up,
                // so the range takes in every column the output pixel touches even partly; for
                // width 7 and x = 0, x1 = 646 / 7 = 92, so columns 0 to 91 are checked.
                const unsigned x0 = x * 640 / thumb.width,
                               x1 = ((x + 1) * 640 + thumb.width - 1) / thumb.width;
                const unsigned y0 = y * 480 / thumb.height,
                               y1 = ((y + 1) * 480 + thumb.height - 1) / thumb.height;
                for (int ch = 0; ch < 3; ++ch) {
                    int low = 255, high = 0;
                    for (unsigned sy = y0; sy < y1; ++sy)
                        for (unsigned sx = x0; sx < x1; ++sx) {
                            low = std::min<int>(low, rendered.at(sx, sy)[ch]);
                            high = std::max<int>(high, rendered.at(sx, sy)[ch]);
                        }
                    const int value = thumb.at(x, y)[ch];
                    ASSERT_TRUE(value >= low && value <= high)
                        << x << "," << y << " channel " << ch << ": " << value << " not in " << low
                        << ".." << high;
                }
            }
        }
    }
}

TEST(Thumbnail, ALargeStageIsReducedToo) {
    // A new document's first two chunks (the header text, then the stage header)
    // with an 8192 x 4096 stage and nothing on it: the first picture is one colour.
    const unsigned char plain[] = {
        0x45, 0x46, 0x58, 0x1A, 0x09, 0x00, 0x00, 0x00, 0x00,                   // header
        0x53, 0x54, 0x41, 0x47, 0x1B, 0x00, 0x00, 0x00, 0x01, 0x00, 0x03, 0x40, // "STAG"
        0x00, 0x20, 0x00, 0x10,                                                 // 8192 x 4096
        0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00};
    ScratchFolder scratch;
    const fs::path file = scratch.path / "large.zga";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(plain), sizeof plain);
    const fs::path out = scratch.path / "t.png";
    ASSERT_EQ(runTool("thumbnail " + file.string() + " " + out.string() + " --size 256"), 0);
    const Rgb thumb = readPng(out);
    // The 8192 x 4096 stage keeps its 2:1 proportion when fitted into 256, giving 256 x 128.
    EXPECT_EQ(thumb.width, 256u);
    EXPECT_EQ(thumb.height, 128u);
    ASSERT_FALSE(thumb.pixels.empty());
    // Each byte is compared with the same channel of the first pixel, so the whole picture must be
    // one colour.
    for (std::size_t i = 3; i < thumb.pixels.size(); ++i)
        ASSERT_EQ(thumb.pixels[i], thumb.pixels[i % 3]) << "byte " << i;
}

TEST(Thumbnail, WritesOnlyTheOutputFile) {
    ScratchFolder scratch;
    const fs::path outFolder = scratch.path / "out";
    const fs::path home = scratch.path / "home";
    const fs::path tmp = scratch.path / "tmp";
    for (const fs::path& folder : {outFolder, home, tmp})
        fs::create_directories(folder);
    // HOME, TMPDIR and the XDG data and config folders all point into the scratch folder, and SDL
    // gets a dummy audio driver, so any file the tool writes besides its output shows up in the
    // listing below.
    const std::string environment =
        "HOME=" + home.string() + " TMPDIR=" + tmp.string() + " XDG_DATA_HOME=" + home.string() +
        "/data" + " XDG_CONFIG_HOME=" + home.string() + "/config" + " SDL_AUDIODRIVER=dummy";
    ASSERT_EQ(runTool("thumbnail " + demo("thank-you") + " " + (outFolder / "t.png").string() +
                          " --size 128",
                      environment),
              0);
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(scratch.path))
        names.push_back(fs::relative(entry.path(), scratch.path).string());
    std::sort(names.begin(), names.end());
    // Only the three folders made above and the thumbnail itself may exist after the run.
    EXPECT_EQ(names, (std::vector<std::string>{"home", "out", "out/t.png", "tmp"}));
}

TEST(Thumbnail, DamagedFilesGiveExitOneAndNoOutput) {
    ScratchFolder scratch;
    std::ifstream in(demo("birthday"), std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(bytes.size(), 1000u);
    struct Damage {
        const char* name;
        std::vector<char> content;
    };
    std::vector<char> flipped = bytes;
    // Inverting bytes 200 to 399 keeps the file's length and its first bytes but damages the
    // content after them.
    for (std::size_t i = 200; i < 400; ++i)
        flipped[i] = char(~flipped[i]);
    std::vector<char> badLength = bytes;
    badLength[4] = char(0xFF); // the wrapper claims more than the stream expands to
    const std::vector<Damage> damages = {
        {"truncated.zga", std::vector<char>(bytes.begin(), bytes.begin() + bytes.size() / 2)},
        {"flipped.zga", flipped},
        {"badlength.zga", badLength},
        {"header-only.zga", std::vector<char>(bytes.begin(), bytes.begin() + 8)},
        {"empty.zga", {}},
        {"text.zga", {'h', 'e', 'l', 'l', 'o'}},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        const fs::path file = scratch.path / damage.name;
        std::ofstream(file, std::ios::binary)
            .write(damage.content.data(), std::streamsize(damage.content.size()));
        const fs::path out = scratch.path / "out.png";
        EXPECT_EQ(runTool("thumbnail " + file.string() + " " + out.string() + " --size 128"), 1);
        // The same output path serves every case, so each failed run must neither create it nor
        // leave a partial file there.
        EXPECT_FALSE(fs::exists(out));
    }
    // A missing file, and an existing thumbnail left as it was by a failed run.
    const fs::path out = scratch.path / "kept.png";
    std::ofstream(out) << "old";
    EXPECT_EQ(runTool("thumbnail " + (scratch.path / "missing.zga").string() + " " + out.string() +
                      " --size 128"),
              1);
    // truncated.zga was written by the loop above, so this run fails on damaged content rather
    // than a missing input and must still leave "old" in the existing output.
    EXPECT_EQ(runTool("thumbnail " + (scratch.path / "truncated.zga").string() + " " +
                      out.string() + " --size 128"),
              1);
    std::ifstream kept(out);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
    // Nothing else was left in the folder (no temporary files).
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(scratch.path))
        ++entries;
    // The six damaged files plus kept.png; a leftover out.png or temporary file would raise the
    // count.
    EXPECT_EQ(entries, damages.size() + 1);
}

TEST(Thumbnail, UsageErrorsGiveExitTwo) {
    ScratchFolder scratch;
    const std::string out = (scratch.path / "t.png").string();
    // In turn: no --size, no output path, size zero, a size that is not a number, and an extra
    // argument at the end; each must exit with 2 without writing the output.
    for (const std::string& arguments :
         {"thumbnail " + demo("birthday") + " " + out,
          "thumbnail " + demo("birthday") + " --size 64",
          "thumbnail " + demo("birthday") + " " + out + " --size 0",
          "thumbnail " + demo("birthday") + " " + out + " --size x",
          "thumbnail " + demo("birthday") + " " + out + " --size 64 extra"}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(runTool(arguments), 2);
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST(BuildTreeData, ProgramsBuiltHereFindTheGalleryAndDemos) {
    const fs::path build(ZINGA_BUILD_DIR);
    ::unsetenv("ZINGA_DATA_DIR");
    // ZINGA_DATA_DIR was cleared just before, and the data folder must come out as share/zinga
    // under the build directory, found from the tools folder there and compared with the
    // normalised expected path.
    const fs::path data = platform::findDataDir(build / "tools");
    EXPECT_EQ(data, (build / "share" / "zinga").lexically_normal());
    for (const std::string& name : kDemos)
        EXPECT_TRUE(fs::is_regular_file(data / "examples" / (name + ".zga"))) << name;
    EXPECT_TRUE(fs::is_directory(data / "Icons"));
    EXPECT_TRUE(fs::is_directory(data / "char"));
}

} // namespace
