// Opening and saving, the stage record and the background.

#include "edit_test_support.h"

#include "../support/file_size_limit.h"
#include "../support/temp_folder.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/animation_file.h"
#include "core/four_cc.h"

using namespace edit_test;
namespace fs = std::filesystem;

namespace {

// Fixture that gives each test its own scratch folder and a host that records the engine's
// messages.
class EditFile : public ::testing::Test {
protected:
    // Stops the test before any file is written when the scratch folder reports it is not valid.
    void SetUp() override { ASSERT_TRUE(scratch.valid()); }

    std::string path(const char* name) const { return (folder / name).string(); }

    // Reads the whole file as raw bytes; a file that cannot be opened yields an empty vector.
    static std::vector<char> contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Overwrites the file with exactly these bytes, so tests can plant old or malformed contents.
    static void write(const std::string& file, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Counts only the direct entries of the folder; the save tests use it to show that no
    // temporary file is left behind.
    std::size_t filesInFolder() const {
        return std::size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

    // Declared before folder because members are initialised in declaration order and folder is
    // copied from scratch.path.
    test_support::TempFolder scratch{"editlib"};
    fs::path folder = scratch.path;
    // Tests read host.texts to see whether the engine reported anything to the user.
    RecordingHost host;
};

// A document with one of everything the editor makes.
Document richDocument() {
    // The shape item takes objects 0 and 1 and actions 0 to 3, so the text below becomes object 2,
    // its group object 3, the colour action 4 and the rotation action 5; the round-trip test reads
    // them by these indices.
    Document doc = newDocument();
    EfxWriteStage(doc.get(), 640, 480, 3, 31, "Happy birthday!", "Ann");
    EfxEditBackground(doc.get(), 4, 10, 20, 30, 40);
    ShapeItem shape = addShapeItem(doc.get(), 62, 120, 90);
    EfxSetObjectLabel(doc.get(), shape.group, "Rectangle_SHAPE", 0);

    EfxFontDescription font{};
    font.height = -32;
    font.weight = 700;
    std::strcpy(font.faceName, "Arial");
    const int32_t text = EfxCreateObjectText(doc.get(), "Hello there", &font);
    // The width 372 and alignment 12 are checked again after reopening.
    EfxSetObjectTextOptions(EfxGetObject(doc.get(), text), 0, 0, 372, 66, 12);
    const int32_t group = EfxCreateObjectGroup(doc.get(), 1, 80, 20);
    EngineScript* script = EfxCreateScript(doc.get());
    EfxEditScriptTiming(script, 0, 1);
    EfxAddObjectGroupScript(EfxGetObject(doc.get(), group), script);
    const int32_t colour = EfxCreateActionColor(doc.get(), 0x0000FF, 0);
    EfxAddScriptObject(doc.get(), script, text);
    EfxAddScriptAction(doc.get(), script, colour);
    const int32_t rotate = EfxCreateActionRotate(doc.get(), 300, 0, 300);
    // The label is checked at index 5 after reopening, so it must sit on the rotation.
    EfxSetActionLabel(doc.get(), rotate, "Spin_EFFECT", 0);
    // The timeline shows the text group with a position, the labelled rotation and a scale.
    const int32_t timeline = EfxCreateNewScript(doc.get(), 0, 25);
    EfxAddObjectToScript(doc.get(), timeline, group);
    EfxAddActionToScript(doc.get(), timeline, EfxCreateActionPos(doc.get(), 200, 100));
    EfxAddActionToScript(doc.get(), timeline, rotate);
    EfxAddActionToScript(doc.get(), timeline, EfxCreateActionScale(doc.get(), 50, 80));
    EfxSetObjectLabel(doc.get(), group, "Hello th..._TEXTOBJECT", 0);

    // The records from here on are in no script; they are there so that each of these kinds passes
    // through the writer and the reader.
    const int32_t points[] = {0, 0, 30, 5, 12, 40};
    EfxCreateObjectPolygon(doc.get(), 3, points);
    std::vector<uint8_t> pixels(8 * 3, 7);
    EfxCreateObjectBitmap(doc.get(), 5, 3, pixels.data());
    const uint8_t pcm[] = {128, 130, 126, 128};
    EfxCreateObjectWave(doc.get(), 1, 8, 11025, 4, pcm);
    const uint8_t midi[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96};
    EfxCreateObjectMidi(doc.get(), sizeof midi, midi);
    EfxCreateActionWait(doc.get(), 0x10, 0);
    EfxCreateActionVols(doc.get(), 100, 50, 100, 100);
    EfxCreateActionMirror(doc.get(), 3);
    EfxCreateActionLayer(doc.get(), 40);
    return doc;
}

// Compares the written streams first, then reads single values back through the library's getters.
TEST_F(EditFile, SavingThenOpeningGivesTheSameDocument) {
    Document original = richDocument();
    const std::string file = path("card.zga");
    // EfxSaveFile answers 1 on success and 0 on failure.
    ASSERT_EQ(EfxSaveFile(original.get(), file.c_str()), 1);
    EXPECT_EQ(filesInFolder(), 1u); // no temporary file left behind

    Document reopened = newDocument();
    // The extra shape would make the streams differ if opening appended to the document instead of
    // replacing it.
    EfxCreateObjectShape(reopened.get(), 1, 1, 1); // replaced, not appended to
    ASSERT_EQ(EfxOpenFile(reopened.get(), file.c_str()), 1);
    // A file that reads cleanly produces no message.
    EXPECT_TRUE(host.texts.empty());
    // The writer's own stream is the strictest comparison of two documents.
    EXPECT_EQ(engine::writePlainStream(*reopened), engine::writePlainStream(*original));

    int32_t w = 0, h = 0, delay = 0, fourth = 0;
    char title[EFX_STAGE_TEXT_SIZE], comment[EFX_STAGE_TEXT_SIZE];
    ASSERT_EQ(EfxGetStage(reopened.get(), &w, &h, &delay, &fourth, title, comment), 1);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(delay, 3);
    EXPECT_EQ(fourth, 31);
    EXPECT_STREQ(title, "Happy birthday!");
    EXPECT_STREQ(comment, "Ann");
    uint8_t style = 0, c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    ASSERT_EQ(EfxGetBackground(reopened.get(), &style, &c1, &c2, &c3, &c4), 1);
    EXPECT_EQ(style, 4);
    EXPECT_EQ(c1, 10);
    EXPECT_EQ(c4, 40);

    ASSERT_EQ(EfxGetObjectCount(reopened.get()), EfxGetObjectCount(original.get()));
    ASSERT_EQ(EfxGetActionCount(reopened.get()), EfxGetActionCount(original.get()));
    for (int32_t i = 0; i < EfxGetObjectCount(original.get()); ++i) {
        EXPECT_STREQ(EfxGetObjectType(reopened.get(), i), EfxGetObjectType(original.get(), i));
    }
    for (int32_t i = 0; i < EfxGetActionCount(original.get()); ++i) {
        EXPECT_STREQ(EfxGetActionType(reopened.get(), i), EfxGetActionType(original.get(), i));
    }
    char label[EFX_LABEL_SIZE];
    // Index 5 is the rotation created in richDocument.
    EXPECT_EQ(EfxGetActionLabel(reopened.get(), 5, label, nullptr), 1); // the rotation
    EXPECT_STREQ(label, "Spin_EFFECT");
    EfxFontDescription font{};
    char text[32];
    // The return value is the length of the text, 11 characters.
    EXPECT_EQ(EfxGetObjectText(EfxGetObject(reopened.get(), 2), text, sizeof text, &font), 11);
    EXPECT_STREQ(text, "Hello there");
    EXPECT_EQ(font.height, -32);
    EXPECT_EQ(font.weight, 700);
    EXPECT_STREQ(font.faceName, "Arial");
    int32_t ox = 0, oy = 0, cw = 0, ch = 0;
    uint16_t alignment = 0;
    EXPECT_EQ(
        EfxGetObjectTextOptions(EfxGetObject(reopened.get(), 2), &ox, &oy, &cw, &ch, &alignment),
        1);
    EXPECT_EQ(cw, 372);
    EXPECT_EQ(alignment, 12);
    int32_t type = 0, gx = 0, gy = 0;
    // Object 3 is the text's group, made with type 1 at 80, 20.
    EXPECT_EQ(EfxGetObjectGroup(EfxGetObject(reopened.get(), 3), &type, &gx, &gy), 1);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(gx, 80);
    EXPECT_EQ(gy, 20);
}

// The old file is not an animation at all, yet saving replaces it and leaves just one entry in the
// folder.
TEST_F(EditFile, SavingOverAnExistingFileReplacesIt) {
    const std::string file = path("card.zga");
    write(file, {'o', 'l', 'd'});
    Document doc = richDocument();
    ASSERT_EQ(EfxSaveFile(doc.get(), file.c_str()), 1);
    Document reopened = newDocument();
    EXPECT_EQ(EfxOpenFile(reopened.get(), file.c_str()), 1);
    EXPECT_EQ(filesInFolder(), 1u);
}

// The old file's exact bytes must still be there after a save that breaks off part way.
TEST_F(EditFile, AFailedSaveLeavesTheOldFileUntouched) {
    const std::string file = path("card.zga");
    const std::vector<std::uint8_t> old{'k', 'e', 'e', 'p', ' ', 'm', 'e'};
    write(file, old);
    Document doc = richDocument();
    // 640 × 480 = 307200 bytes of pixels, far past the 1024-byte limit set below, so the write
    // cannot finish.
    std::vector<uint8_t> big(640 * 480, 3); // too large for the limit below
    for (auto& b : big) {
        b = uint8_t(std::rand());
    }
    EfxCreateObjectBitmap(doc.get(), 640, 480, big.data());

    // Writing fails part way (files may not grow past 1 KiB), which works even for root.
    int16_t result = -1;
    {
        // Scoped so that the limit is lifted again before the checks below read the file.
        const test_support::FileSizeLimit limit(1024);
        result = EfxSaveFile(doc.get(), file.c_str());
    }

    // A result of 0, the old bytes and the single entry together show that the partial write never
    // took the old file's place.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(contents(file), std::vector<char>(old.begin(), old.end()));
    EXPECT_EQ(filesInFolder(), 1u);
}

TEST_F(EditFile, SavingWhereNothingCanBeWrittenFails) {
    Document doc = richDocument();
    // A parent folder that does not exist cannot receive the file.
    EXPECT_EQ(EfxSaveFile(doc.get(), path("no/such/folder/card.zga").c_str()), 0);
    // A folder in place of the file: the new file is written beside it, in the folder
    // counted here, and must not stay there when the rename fails.
    const fs::path box = folder / "box";
    ASSERT_TRUE(fs::create_directory(box));
    // The save fails, the folder stays, and nothing is left inside it.
    EXPECT_EQ(EfxSaveFile(doc.get(), box.string().c_str()), 0);
    EXPECT_TRUE(fs::is_directory(box));
    EXPECT_TRUE(fs::is_empty(box));
    // An empty path, a null path and a null document each answer 0 without writing anything.
    EXPECT_EQ(EfxSaveFile(doc.get(), ""), 0);
    EXPECT_EQ(EfxSaveFile(doc.get(), nullptr), 0);
    EXPECT_EQ(EfxSaveFile(nullptr, path("x.zga").c_str()), 0);
    EXPECT_EQ(filesInFolder(), 1u) << "only the folder made above";
}

// Each case starts from a full document, so a failed open is seen to empty it rather than leave it
// unchanged.
TEST_F(EditFile, AMalformedFileLeavesTheDocumentCleared) {
    Document good = richDocument();
    const std::string valid = path("valid.zga");
    ASSERT_EQ(EfxSaveFile(good.get(), valid.c_str()), 1);
    const std::vector<char> bytes = contents(valid);
    // The plain stream, with no wrapper, is the base for the unknown-chunk case.
    std::vector<std::uint8_t> plain = engine::writePlainStream(*good);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases{
        {"empty", {}},
        {"not an animation", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
        {"truncated wrapper",
         std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2)},
        {"plain stream with an unknown chunk", plain},
    };
    // An unknown tag after the first chunk.
    const std::uint8_t junk[] = {'J', 'U', 'N', 'K', 8, 0, 0, 0};
    // Appends a tag and four size bytes after the stream's last chunk.
    cases.back().bytes.insert(cases.back().bytes.end(), std::begin(junk), std::end(junk));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path("bad.zga");
        write(file, c.bytes);
        Document doc = richDocument();
        // Opening answers 0, and the tables, the scripts and the stage title are all reset.
        EXPECT_EQ(EfxOpenFile(doc.get(), file.c_str()), 0);
        EXPECT_EQ(EfxGetObjectCount(doc.get()), 0);
        EXPECT_EQ(EfxGetActionCount(doc.get()), 0);
        EXPECT_EQ(EfxGetScriptCount(doc.get()), 0);
        char title[EFX_STAGE_TEXT_SIZE] = "x";
        // Null pointers skip the values that are not wanted; the title starts as "x", so a buffer
        // the call left alone would fail the check.
        EfxGetStage(doc.get(), nullptr, nullptr, nullptr, nullptr, title, nullptr);
        EXPECT_STREQ(title, "");
    }
    // At least one case made the loader report a message.
    EXPECT_FALSE(host.texts.empty()); // the loader told the user
}

TEST_F(EditFile, TheRecipientTypeTravelsWithTheRecipients) {
    Document doc = richDocument();
    // The recipients are set on the struct directly, and the type through the library, which
    // answers 1.
    doc->firstRecipient = "ann@example.org";
    doc->recipients = {"bob@example.org"};
    ASSERT_EQ(EfxSetRecipientType(doc.get(), 1), 1);
    const std::string file = path("card.zga");
    ASSERT_EQ(EfxSaveFile(doc.get(), file.c_str()), 1);
    Document reopened = newDocument();
    ASSERT_EQ(EfxOpenFile(reopened.get(), file.c_str()), 1);
    // The recipient type read back after a save and an open is the one that was set.
    EXPECT_EQ(reopened->recipientType, 1);
}

TEST_F(EditFile, OpeningAMissingFileFailsAndClears) {
    Document doc = richDocument();
    // A missing file answers 0 and still empties the document.
    EXPECT_EQ(EfxOpenFile(doc.get(), path("missing.zga").c_str()), 0);
    EXPECT_EQ(EfxGetObjectCount(doc.get()), 0);
    Document other = richDocument();
    // A null path behaves the same, while a null document just answers 0.
    EXPECT_EQ(EfxOpenFile(other.get(), nullptr), 0);
    EXPECT_EQ(EfxGetObjectCount(other.get()), 0);
    EXPECT_EQ(EfxOpenFile(nullptr, path("missing.zga").c_str()), 0);
}

// A new document's stage is 640 by 480 with a delay of 1 and empty texts.
TEST_F(EditFile, StageRecord) {
    Document doc = newDocument();
    int32_t w = 0, h = 0, delay = 0, fourth = -1;
    char title[EFX_STAGE_TEXT_SIZE] = "x", comment[EFX_STAGE_TEXT_SIZE] = "x";
    ASSERT_EQ(EfxGetStage(doc.get(), &w, &h, &delay, &fourth, title, comment), 1);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(delay, 1);
    EXPECT_EQ(fourth, 0); // a new document is not read-only
    EXPECT_STREQ(title, "");
    EXPECT_STREQ(comment, "");

    // The delay of 3 is stored as frameDuration, and the fourth value lands in the low 16 bits of
    // reserved2 while reserved1 keeps its value.
    ASSERT_EQ(EfxWriteStage(doc.get(), 640, 480, 31 - 28, 31 | 256, "t", nullptr), 1);
    EXPECT_EQ(doc->stage.frameDuration, 3);
    EXPECT_EQ(doc->stage.reserved1, 0xFFFFFFFFu); // untouched
    EXPECT_EQ(doc->stage.reserved2 & 0xFFFF, 31u | 256u);
    // A null comment is stored as an empty text.
    EXPECT_EQ(doc->headerText, "t");
    EXPECT_EQ(doc->infoText, "");
    ASSERT_EQ(EfxGetStage(doc.get(), nullptr, nullptr, nullptr, &fourth, nullptr, nullptr), 1);
    EXPECT_EQ(fourth, 31 | 256);

    // A long text is cut to the 1024-byte buffer.
    const std::string longText(2000, 'c');
    // 2000 characters are cut to 1023 plus the terminating zero.
    ASSERT_EQ(EfxWriteStage(doc.get(), 640, 480, 3, 31, longText.c_str(), "c"), 1);
    ASSERT_EQ(EfxGetStage(doc.get(), nullptr, nullptr, nullptr, nullptr, title, comment), 1);
    EXPECT_EQ(std::strlen(title), 1023u);

    // Rejected in turn: zero width, negative height, delay −1, delay 65536, fourth value 65536, a
    // stage of 16384 by 16384, and one of 16385 by 1.
    for (auto [width, height, d, f] :
         {std::tuple{0, 480, 3, 31}, std::tuple{640, -1, 3, 31}, std::tuple{640, 480, -1, 31},
          std::tuple{640, 480, 65536, 31}, std::tuple{640, 480, 3, 65536},
          std::tuple{16384, 16384, 3, 31}, std::tuple{16385, 1, 3, 31}}) {
        EXPECT_EQ(EfxWriteStage(doc.get(), width, height, d, f, "", ""), 0);
    }
    // 8192 by 8192 is still accepted.
    ASSERT_EQ(EfxWriteStage(doc.get(), 8192, 8192, 3, 31, "", ""), 1); // the largest stage
    // With no document both calls answer 0.
    EXPECT_EQ(EfxGetStage(nullptr, &w, &h, &delay, &fourth, title, comment), 0);
    EXPECT_EQ(EfxWriteStage(nullptr, 640, 480, 3, 31, "", ""), 0);
}

// Opening copies the stage record and the five background values from the document
// the file was read into to the current one, value for value. Whatever a file may
// hold must survive that copy: the texts and the read-only mark with the frame
// duration, the look with the background kind.
TEST_F(EditFile, OpeningCopiesStageAndBackgroundThroughTheLibrary) {
    // frameDuration and kind are written into the document directly; styleRead is the style
    // EfxGetBackground must answer once the file has been opened.
    struct Case {
        std::uint16_t frameDuration;
        std::uint16_t kind;
        std::uint8_t styleRead; // what EfxGetBackground answers
    };
    // Covers durations of 0 and 65535 and a kind of 0x101, for which the expected answer is style
    // 4, the style passed to EfxEditBackground.
    for (const Case& c : {Case{0, 4, 4}, Case{65535, 1, 1}, Case{3, 6, 6}, Case{3, 0x101, 4}}) {
        SCOPED_TRACE(c.kind);
        Document original = newDocument();
        ASSERT_EQ(EfxWriteStage(original.get(), 320, 200, 3, 31 | 256, "Title", "Ann"), 1);
        ASSERT_EQ(EfxEditBackground(original.get(), 4, 10, 20, 30, 40), 1);
        // Set directly, after the library calls, so these values reach the file without passing
        // through the library's checks.
        original->stage.frameDuration = c.frameDuration;
        original->backgroundKind = c.kind;
        ASSERT_EQ(EfxSaveFile(original.get(), path("stage.zga").c_str()), 1);

        Document opened = newDocument();
        ASSERT_EQ(EfxOpenFile(opened.get(), path("stage.zga").c_str()), 1);
        // The image drawn while opening is kept for the final comparison.
        const std::vector<std::uint8_t> drawn = opened->backgroundImage;
        int32_t w = 0, h = 0, delay = -1, fourth = 0;
        char title[EFX_STAGE_TEXT_SIZE] = {}, comment[EFX_STAGE_TEXT_SIZE] = {};
        ASSERT_EQ(EfxGetStage(opened.get(), &w, &h, &delay, &fourth, title, comment), 1);
        uint8_t v[5] = {};
        ASSERT_EQ(EfxGetBackground(opened.get(), &v[0], &v[1], &v[2], &v[3], &v[4]), 1);
        EXPECT_EQ(v[0], c.styleRead);

        Document current = newDocument();
        // Feeding the values read back into the library must succeed, which shows that every value
        // a file may hold passes the writers' checks.
        ASSERT_EQ(EfxWriteStage(current.get(), w, h, delay, fourth, title, comment), 1);
        ASSERT_EQ(EfxEditBackground(current.get(), v[0], v[1], v[2], v[3], v[4]), 1);
        EXPECT_EQ(current->stage.frameDuration, c.frameDuration);
        EXPECT_EQ(current->stage.width, 320);
        EXPECT_EQ(current->stage.reserved2 & 0xFFFF, 31u | 256u);
        EXPECT_EQ(current->headerText, "Title");
        EXPECT_EQ(current->infoText, "Ann");
        // Redrawing from the values read back must give the same image that opening drew.
        EXPECT_EQ(current->backgroundImage, drawn); // drawn as the file showed it
    }
}

TEST_F(EditFile, Background) {
    Document doc = newDocument();
    // Kind 1 with a first value of 200 fills a 640 × 480 image, whose byte 1234 shows that value.
    ASSERT_EQ(EfxEditBackground(doc.get(), 1, 200, 0, 0, 0), 1);
    EXPECT_EQ(doc->backgroundKind, 1);
    ASSERT_EQ(doc->backgroundImage.size(), 640u * 480u);
    EXPECT_EQ(doc->backgroundImage[1234], 200);
    // The five values come back in the order they were given.
    ASSERT_EQ(EfxEditBackground(doc.get(), 2, 1, 2, 3, 4), 1);
    uint8_t v[5] = {};
    ASSERT_EQ(EfxGetBackground(doc.get(), &v[0], &v[1], &v[2], &v[3], &v[4]), 1);
    EXPECT_EQ(std::vector<uint8_t>(v, v + 5), (std::vector<uint8_t>{2, 1, 2, 3, 4}));
    // A kind or value outside 0 to 255 is rejected, as is a null document.
    EXPECT_EQ(EfxEditBackground(doc.get(), 256, 1, 2, 3, 4), 0);
    EXPECT_EQ(EfxEditBackground(doc.get(), -1, 1, 2, 3, 4), 0);
    EXPECT_EQ(EfxEditBackground(doc.get(), 1, 256, 0, 0, 0), 0);
    EXPECT_EQ(EfxEditBackground(nullptr, 1, 0, 0, 0, 0), 0);
    EXPECT_EQ(EfxGetBackground(nullptr, &v[0], &v[1], &v[2], &v[3], &v[4]), 0);
    // Kind 0 leaves no image at all.
    ASSERT_EQ(EfxEditBackground(doc.get(), 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(doc->backgroundImage.empty());
}

} // namespace
