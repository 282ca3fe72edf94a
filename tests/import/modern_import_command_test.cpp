// zinga-tool import with today's formats: a transparent PNG keeps its transparency
// (a Transparency action, and a transparent entry in the PNG it writes), an animated
// GIF becomes an animated character, an MP3 a 16-bit sound.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "core/animation_file.h"
#include "core/engine_action.h"
#include "core/engine_document.h"
#include "core/engine_object.h"
#include "core/engine_script.h"
#include "core/four_cc.h"
#include "modern_fixtures.h"

namespace {

using namespace modern;

// Each test gets its own folder from mkdtemp under /tmp. It runs the ZINGA_TOOL executable as a
// separate process through the shell, then reads the written document back with the engine loader.
class ModernImportCommand : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/zipict-modern-tool-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    // remove_all deletes the folder with everything the tool wrote into it, including the captured
    // stderr.txt.
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string path(const std::string& name) const { return m_folder + "/" + name; }
    std::string write(const std::string& name, const Bytes& bytes) {
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path(name);
    }
    // Standard error is redirected to stderr.txt in the test folder and is read back only when
    // errors is given. A process that did not exit normally, for example one killed by a signal,
    // yields -1 in place of an exit code.
    int run(const std::string& arguments, std::string* errors = nullptr) {
        const std::string log = path("stderr.txt");
        const int status =
            std::system((std::string(ZINGA_TOOL) + " " + arguments + " 2>" + log).c_str());
        if (errors) {
            std::ifstream in(log);
            errors->assign(std::istreambuf_iterator<char>(in), {});
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The document is loaded with reportErrors off. A load error is recorded as a non-fatal
    // failure and the document is still returned, so the assertions that follow report what was
    // actually read.
    std::unique_ptr<engine::EngineDocument> open(const std::string& file) {
        auto document = engine::createDocument();
        EXPECT_EQ(engine::loadAnimationFile(*document, file, {.reportErrors = false}),
                  engine::LoadError::None);
        return document;
    }

    std::string m_folder;
};

// The kinds of the actions of the item's group script.
std::vector<std::uint32_t> groupActionKinds(const engine::EngineDocument& document) {
    std::vector<std::uint32_t> kinds;
    // Only GRUP objects with at least one group script count. The action indices of their first
    // script select entries of document.actions, and kinds from several groups are joined in
    // object order.
    for (const auto& object : document.objects) {
        if (object->type == engine::fourCC("GRUP") && !object->groupScripts.empty()) {
            for (const std::uint16_t a : object->groupScripts[0]->actionIndices) {
                kinds.push_back(document.actions[a]->kind);
            }
        }
    }
    return kinds;
}

TEST_F(ModernImportCommand, TransparentPngGetsKeyColourAndATransparentPng) {
    // Column 0 becomes fully transparent in every row, while the other columns keep the gradient's
    // alpha.
    Bgra picture = gradient(8, 6);
    for (int y = 0; y < 6; ++y) {
        picture.at(0, y)[3] = 0;
    }
    const std::string input = write("sticker.png", makePng(picture));
    // --png asks the tool to also write a PNG of the imported picture, which the second half of
    // this test reads back with libpng.
    ASSERT_EQ(run("import " + input + " " + path("sticker.zob") + " --png " + path("out.png")), 0);
    const auto document = open(path("sticker.zob"));
    ASSERT_FALSE(document->objects.empty());
    EXPECT_EQ(document->objects[0]->type, engine::fourCC("BITM"));
    const auto kinds = groupActionKinds(*document);
    // A transparent picture gets exactly two group actions, LAYR followed by TRAN; the opaque test
    // below expects LAYR alone.
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[0], engine::fourCC("LAYR"));
    EXPECT_EQ(kinds[1], engine::fourCC("TRAN"));
    for (const auto& action : document->actions) {
        if (action->kind == engine::fourCC("TRAN")) {
            // Every TRAN action keys on palette index 255.
            EXPECT_EQ(action->keyColour, 255);
        }
    }

    // The written PNG shows the transparent column as transparent.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path("out.png").c_str()));
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE gives width × 4 × height bytes for RGBA with no row padding, so row y starts
    // at y × 32 for this 8-pixel width.
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
    for (int y = 0; y < 6; ++y) {
        // Byte 3 is the alpha of pixel 0, the cleared column, and byte 7 is the alpha of pixel 1,
        // which must come back fully opaque.
        EXPECT_EQ(rgba[std::size_t(y) * 8 * 4 + 3], 0) << "row " << y;
        EXPECT_EQ(rgba[std::size_t(y) * 8 * 4 + 4 + 3], 255) << "row " << y;
    }
}

TEST_F(ModernImportCommand, OpaquePictureGetsNoTransparency) {
    const std::string input =
        write("photo.png", makePng(gradient(8, 6), {.colourType = PNG_COLOR_TYPE_RGB}));
    ASSERT_EQ(run("import " + input + " " + path("photo.zob")), 0);
    const auto kinds = groupActionKinds(*open(path("photo.zob")));
    ASSERT_EQ(kinds.size(), 1u);
    EXPECT_EQ(kinds[0], engine::fourCC("LAYR"));
}

TEST_F(ModernImportCommand, AnimatedGifBecomesAnAnimatedCharacter) {
    const std::vector<GifColorType> colours{{0, 0, 0}, {255, 255, 255}, {255, 0, 0}};
    std::vector<GifFrame> frames;
    for (int i = 0; i < 3; ++i) {
        // Each frame starts as 20 pixels of index 1, white. Frame i then sets pixel 2i of the
        // first row to index 2, red, so the dot sits at x = 0, 2 and 4 in turn.
        GifFrame frame{.width = 5, .height = 4, .indices = Bytes(20, 1)};
        frame.indices[std::size_t(i * 2)] = 2; // a red dot that moves
        frames.push_back(frame);
    }
    const std::string input = write("dot.gif", makeGif(5, 4, colours, frames));
    ASSERT_EQ(run("import " + input + " " + path("dot.zob")), 0);
    const auto document = open(path("dot.zob"));
    ASSERT_FALSE(document->objects.empty());
    const engine::EngineObject& sprite = *document->objects[0];
    EXPECT_EQ(sprite.type, engine::fourCC("SPRT"));
    // Nine sprite frames for three GIF frames means each GIF frame is held for three sprite
    // frames.
    EXPECT_EQ(sprite.frameCount, 9); // three frames of 100 ms
    ASSERT_EQ(document->scripts.size(), 1u);
    EXPECT_EQ(document->scripts[0]->length, 9) << "the item plays one round";
}

TEST_F(ModernImportCommand, Mp3BecomesASixteenBitSound) {
    Tone tone;
    // Two channels are asked for so the channel count can be checked after import; the other tone
    // settings keep their defaults.
    tone.channels = 2;
    ASSERT_TRUE(writeTone(path("song.mp3"), SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, tone));
    std::string errors;
    ASSERT_EQ(run("import " + path("song.mp3") + " " + path("song.zob"), &errors), 0) << errors;
    // A successful MP3 import must print nothing at all on standard error.
    EXPECT_EQ(errors, "");
    const auto document = open(path("song.zob"));
    ASSERT_FALSE(document->objects.empty());
    const engine::EngineObject& sound = *document->objects[0];
    EXPECT_EQ(sound.type, engine::fourCC("WAVE"));
    EXPECT_EQ(sound.waveFormat.channels, 2);
    EXPECT_EQ(sound.waveFormat.bitsPerSample, 16);
    EXPECT_EQ(sound.waveFormat.samplesPerSecond, 22050u);
}

TEST_F(ModernImportCommand, ShortenedSoundIsSaidOnStandardError) {
    Tone tone;
    tone.rate = 8000;
    // 181 seconds is one second longer than the three minutes the message names, so the tool must
    // cut the sound and still exit with status 0.
    tone.seconds = 181;
    ASSERT_TRUE(writeTone(path("speech.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, tone));
    std::string errors;
    ASSERT_EQ(run("import " + path("speech.flac") + " " + path("speech.zob"), &errors), 0);
    EXPECT_NE(errors.find("shortened to its first 3:00"), std::string::npos) << errors;
    // Exactly one newline means the shortening is reported on a single line and nothing else is
    // printed.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

} // namespace
