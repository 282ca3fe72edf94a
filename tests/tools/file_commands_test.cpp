// zinga-tool info, resave, flic and sprite on files built here: the JSON summary read
// back field by field, a resaved file holding the same stream, every frame of a FLIC
// file as a PNG in its own palette, a FLIC file wrapped as a sprite object, and the
// refusals of files that are not what they should be.

#include <gtest/gtest.h>

#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <png.h>

#include "../support/png_read.h"
#include "../support/tool_run.h"
#include "core/animation_file.h"
#include "core/engine_document.h"
#include "core/four_cc.h"
#include "core/picture_conversion.h"
#include "file_test_support.h"

namespace fs = std::filesystem;
using namespace engine;
using namespace engine::testing;

using tool_test::readText;
using tool_test::runTool;
using tool_test::TempFolder;
using tool_test::ToolRun;

namespace {

// ---- a small JSON reader, enough to check the summary's structure -------------------------

struct Json;
using JsonObject = std::vector<std::pair<std::string, Json>>;
using JsonArray = std::vector<Json>;
// Holds one parsed value; only null, whole numbers, strings, arrays and objects can be held, so
// booleans and fractions never reach it. The accessors never throw: a missing key or element adds
// a non-fatal gtest failure and returns a shared null value, so a chain such as j["a"]["b"][0]
// keeps going and reports every step that was missing.
struct Json {
    std::variant<std::nullptr_t, long long, std::string, JsonArray, JsonObject> value;

    // Searches the pairs in the order they were read, so with a duplicate key the first value
    // wins; on a value that is not an object it goes straight to the failure.
    const Json& operator[](std::string_view key) const {
        static const Json missing{};
        if (const auto* object = std::get_if<JsonObject>(&value)) {
            for (const auto& [name, v] : *object) {
                if (name == key)
                    return v;
            }
        }
        ADD_FAILURE() << "no key " << key;
        return missing;
    }
    // Fails in the same way for an index past the end and for a value that is not an array.
    const Json& operator[](std::size_t index) const {
        static const Json missing{};
        const auto* array = std::get_if<JsonArray>(&value);
        if (array && index < array->size())
            return (*array)[index];
        ADD_FAILURE() << "no element " << index;
        return missing;
    }
    // Gives -999999 for anything but a whole number, so an EXPECT_EQ shows a wrong value instead
    // of aborting on a bad variant access.
    long long num() const {
        return std::holds_alternative<long long>(value) ? std::get<long long>(value) : -999999;
    }
    std::string str() const {
        return std::holds_alternative<std::string>(value) ? std::get<std::string>(value)
                                                          : "<not a string>";
    }
    // Is 0 for objects, strings and null as well as empty arrays, so an ASSERT_EQ on the size
    // stops the test before any indexing.
    std::size_t size() const {
        if (const auto* array = std::get_if<JsonArray>(&value))
            return array->size();
        return 0;
    }
    // The shared placeholder from a failed lookup also counts as null, but that lookup has already
    // added a failure of its own.
    bool isNull() const { return std::holds_alternative<std::nullptr_t>(value); }
};

// Recursive descent over a string_view with one cursor, m_at, shared by every helper; each helper
// moves the cursor past what it consumed and returns false on the first thing it cannot read, and
// the whole parse then gives up.
class JsonParser {
public:
    explicit JsonParser(std::string_view text) : m_text(text) {}

    // The one value the text holds, or nothing when it is not well-formed JSON.
    std::optional<Json> parse() {
        // Exactly one value with only whitespace after it is accepted: for "{} x" the value ends
        // at 2, space() moves to 3, and 3 differs from the length 4, so the result is empty.
        Json out;
        if (!value(out))
            return std::nullopt;
        space();
        if (m_at != m_text.size())
            return std::nullopt;
        return out;
    }

private:
    // The cast to unsigned char keeps isspace defined for bytes above 127.
    void space() {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at])))
            ++m_at;
    }
    // Skips whitespace before looking, so callers never call space() first; whitespace is consumed
    // even when the character is not there.
    bool eat(char c) {
        space();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    bool string(std::string& out) {
        if (!eat('"'))
            return false;
        // An escaped quote is consumed as the escape's second character, so only an unescaped
        // quote ends this loop.
        while (m_at < m_text.size() && m_text[m_at] != '"') {
            char c = m_text[m_at++];
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c == '\\') {
                if (m_at >= m_text.size())
                    return false;
                const char e = m_text[m_at++];
                if (e == 'u') {
                    if (m_at + 4 > m_text.size())
                        return false;
                    c = char(std::stoi(std::string(m_text.substr(m_at, 4)), nullptr, 16));
                    m_at += 4;
                } else if (e == 'n') {
                    c = '\n';
                } else if (e == '"' || e == '\\' || e == '/') {
                    c = e;
                } else if (e == 't') {
                    c = '\t';
                } else if (e == 'r') {
                    c = '\r';
                } else {
                    return false;
                }
            }
            out += c;
        }
        // Fails when the text ends before the closing quote.
        return eat('"');
    }
    // Chooses by the first non-space character: '{' object, '[' array, '"' string, the word null,
    // and otherwise a whole number.
    bool value(Json& out) {
        space();
        if (m_at >= m_text.size())
            return false;
        const char c = m_text[m_at];
        if (c == '{') {
            ++m_at;
            JsonObject object;
            if (!eat('}')) {
                // Reads key-colon-value pairs while a comma follows; a trailing comma as in
                // {"a":1,} fails because string() then meets '}' instead of a quote.
                do {
                    std::string key;
                    Json v;
                    if (!string(key) || !eat(':') || !value(v))
                        return false;
                    object.emplace_back(std::move(key), std::move(v));
                } while (eat(','));
                if (!eat('}'))
                    return false;
            }
            out.value = std::move(object);
            return true;
        }
        if (c == '[') {
            ++m_at;
            JsonArray array;
            if (!eat(']')) {
                do {
                    Json v;
                    if (!value(v))
                        return false;
                    array.push_back(std::move(v));
                } while (eat(','));
                if (!eat(']'))
                    return false;
            }
            out.value = std::move(array);
            return true;
        }
        if (c == '"') {
            std::string s;
            if (!string(s))
                return false;
            out.value = std::move(s);
            return true;
        }
        // substr stops at the end of the text, so a shorter remainder never matches.
        if (m_text.substr(m_at, 4) == "null") {
            m_at += 4;
            out.value = nullptr;
            return true;
        }
        // An optional minus then digits: for "-7" end stops at m_at + 2 and stoll gives -7; a lone
        // "-" or a character that starts no number fails the check below.
        std::size_t end = m_at + (c == '-' ? 1 : 0);
        while (end < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[end])))
            ++end;
        if (end == m_at || (c == '-' && end == m_at + 1))
            return false;
        out.value = std::stoll(std::string(m_text.substr(m_at, end - m_at)));
        m_at = end;
        return true;
    }

    // Only a view: the text passed to the constructor must outlive the parser.
    std::string_view m_text;
    std::size_t m_at = 0;
};

// ---- files built here -----------------------------------------------------------------------

std::unique_ptr<EngineDocument> sampleDocument() {
    // Fills the header and info texts, background, scale, recipients and file list, then one
    // picture, one group holding an inner script, two actions and one script, the values the info
    // test reads back.
    auto doc = createDocument();
    doc->headerText = "head";
    doc->infoText = "Say \"hi\"\n";
    doc->stage.frameDuration = 2;
    doc->backgroundKind = background_kind::kSolid;
    doc->backgroundColours = {42, 1, 2, 3};
    doc->globalScale = 80;
    doc->recipientType = 1;
    doc->firstRecipient = "a@example.org";
    doc->recipients = {"b@example.org"};
    doc->fileList = {"one.zga"};

    // A 3 x 2 picture whose data is two rows of strideFor(3) bytes, every byte 7.
    auto picture = createObject(doc.get(), std::uint32_t(ObjectTypeTag::BITM));
    picture->width = 3;
    picture->height = 2;
    picture->hotSpotX = 1;
    // A negative hot spot, read back at -2, shows that the summary keeps the sign.
    picture->hotSpotY = -2;
    picture->data.assign(strideFor(3) * 2, 7);
    picture->label = "Bob";
    picture->labelByte = 5;
    doc->objects.push_back(std::move(picture));
    auto group = createObject(doc.get(), std::uint32_t(ObjectTypeTag::GRUP));
    // Read back by the info test as the group's timeMode.
    group->compression = 1;
    auto inner = createScript();
    inner->start = 2;
    inner->length = 3;
    // Index 0 is the picture pushed just above.
    inner->objectIndices = {0};
    group->groupScripts.push_back(std::move(inner));
    doc->objects.push_back(std::move(group));

    doc->actions.push_back(createAction(std::uint32_t(ActionKindTag::POSN)));
    doc->actions.back()->positionX = -7;
    doc->actions.back()->positionY = 9;
    doc->actions.push_back(createAction(std::uint32_t(ActionKindTag::LINK)));
    doc->actions.back()->linkKind = 1;
    doc->actions.back()->linkText = "next";
    doc->actions.back()->label = "go";

    auto script = createScript();
    script->start = 4;
    script->length = 12;
    script->objectIndices = {0, 1};
    // Action indices in reverse order, so the summary must keep the script's order (1 then 0)
    // rather than sort them.
    script->actionIndices = {1, 0};
    doc->scripts.push_back(std::move(script));
    return doc;
}

void writeBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes readBytes(const fs::path& path) {
    const std::string text = readText(path);
    return Bytes(text.begin(), text.end());
}

// Builds a 16-byte frame header, then the sub-chunks: the total size including the header, the
// frame tag 0xF1FA, the number of sub-chunks, zeros up to byte 16. One 14-byte sub-chunk gives a
// size of 30.
Bytes frameChunk(const std::vector<Bytes>& subChunks) {
    Bytes body;
    for (const Bytes& sub : subChunks)
        append(body, sub);
    Bytes frame;
    put32(frame, std::uint32_t(16 + body.size()));
    put16(frame, 0xF1FA);
    put16(frame, std::uint16_t(subChunks.size()));
    frame.resize(16, 0);
    append(frame, body);
    return frame;
}

// Six header bytes (size including them, then type) before the data: an 8-byte body gives a size
// of 14.
Bytes subChunk(std::uint16_t type, const Bytes& data) {
    Bytes out;
    put32(out, std::uint32_t(6 + data.size()));
    put16(out, type);
    append(out, data);
    return out;
}

// A delta frame that sets pixel (x, top line y) of a 4-wide sprite to `value`.
Bytes setPixelFrame(std::uint8_t x, std::uint16_t line, std::uint8_t value) {
    // The body is 2 + 2 + 4 = 8 bytes, so the sub-chunk is 14 and the frame 30.
    Bytes delta;
    put16(delta, line);
    put16(delta, 1);                 // one line
    append(delta, {1, x, 1, value}); // one packet: skip x, copy 1 byte
    return frameChunk({subChunk(12, delta)});
}

// A 4 x 3 FLC: frame 1 sets entries 1 and 2 and fills everything with 1; frame 2 sets
// the top-left pixel to 2; frame 3 the bottom-right; the ring frame restores both.
// Returns the whole file; `chunks` receives what follows the 128-byte header.
Bytes sampleFlic(Bytes& chunks) {
    Bytes colours;
    put16(colours, 1);
    append(colours, {1, 2, 255, 0, 0, 0, 255, 0}); // skip 1, copy 2: red, green
    Bytes run;
    for (int line = 0; line < 3; ++line)
        append(run, {1, 4, 1}); // a run of four 1s
    // The first frame carries the colours and then the full picture; later frames each change only
    // what their comment says.
    chunks = frameChunk({subChunk(4, colours), subChunk(15, run)});
    append(chunks, setPixelFrame(0, 0, 2));
    append(chunks, setPixelFrame(3, 2, 2));
    Bytes restore;
    put16(restore, 0);
    put16(restore, 3);
    append(restore, {1, 0, 1, 1}); // line 0: pixel 0 back to 1
    append(restore, {0});          // line 1: no packets
    append(restore, {1, 3, 1, 1}); // line 2: pixel 3 back to 1
    append(chunks, frameChunk({subChunk(12, restore)}));

    // The 128-byte header: the file size, the 0xAF12 tag, the frame count at byte 6, width at 8,
    // height at 10, depth at 12, the first frame's offset at byte 80; the refusal test overwrites
    // bytes 8 and 10.
    Bytes file;
    put32(file, std::uint32_t(128 + chunks.size()));
    put16(file, 0xAF12);
    put16(file, 3); // frames, not counting the ring frame
    put16(file, 4);
    put16(file, 3);
    put16(file, 8);
    file.resize(80, 0);
    put32(file, 128); // first frame
    file.resize(128, 0);
    append(file, chunks);
    return file;
}

using test_support::IndexedPng;
using test_support::readIndexedPng;

// ---- info -----------------------------------------------------------------------------

TEST(ToolInfo, SummaryHoldsEveryRecordAndField) {
    // The summary comes from the tool's standard output and must parse as one JSON value before
    // any field is read.
    TempFolder folder;
    const fs::path file = folder.path / "card.zga";
    ASSERT_TRUE(saveAnimationFile(*sampleDocument(), file.string()));
    const ToolRun run = runTool(folder, "info " + file.string());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto parsed = JsonParser(run.out).parse();
    ASSERT_TRUE(parsed) << run.out;
    const Json& j = *parsed;

    // sampleDocument leaves width and height as createDocument set them, so 640 x 480 is what the
    // summary must show.
    EXPECT_EQ(j["stage"]["width"].num(), 640);
    EXPECT_EQ(j["stage"]["height"].num(), 480);
    EXPECT_EQ(j["stage"]["frameDuration"].num(), 2);
    // The parser keeps whole numbers as long long, so this 32-bit all-ones value compares as a
    // positive number.
    EXPECT_EQ(j["stage"]["reserved1"].num(), 0xFFFFFFFFll);
    EXPECT_EQ(j["headerText"].str(), "head");
    EXPECT_EQ(j["infoText"].str(), "Say \"hi\"\n");
    EXPECT_EQ(j["background"]["kind"].num(), 1);
    EXPECT_EQ(j["background"]["colours"][0].num(), 42);
    EXPECT_EQ(j["globalScale"].num(), 80);
    EXPECT_EQ(j["recipients"]["type"].num(), 1);
    EXPECT_EQ(j["recipients"]["first"].str(), "a@example.org");
    EXPECT_EQ(j["recipients"]["others"][0].str(), "b@example.org");
    EXPECT_EQ(j["files"][0].str(), "one.zga");

    ASSERT_EQ(j["objects"].size(), 2u);
    const Json& picture = j["objects"][0];
    EXPECT_EQ(picture["tag"].str(), "BITM");
    EXPECT_EQ(picture["label"].str(), "Bob");
    EXPECT_EQ(picture["labelByte"].num(), 5);
    EXPECT_EQ(picture["width"].num(), 3);
    EXPECT_EQ(picture["hotSpotY"].num(), -2);
    const Json& group = j["objects"][1];
    EXPECT_EQ(group["tag"].str(), "GRUP");
    // The group was given no label, and the summary gives null rather than an empty string.
    EXPECT_TRUE(group["label"].isNull());
    EXPECT_EQ(group["timeMode"].num(), 1);
    EXPECT_EQ(group["scripts"][0]["start"].num(), 2);
    EXPECT_EQ(group["scripts"][0]["objects"][0].num(), 0);

    ASSERT_EQ(j["actions"].size(), 2u);
    EXPECT_EQ(j["actions"][0]["kind"].str(), "POSN");
    EXPECT_EQ(j["actions"][0]["x"].num(), -7);
    EXPECT_EQ(j["actions"][0]["y"].num(), 9);
    EXPECT_EQ(j["actions"][1]["kind"].str(), "LINK");
    EXPECT_EQ(j["actions"][1]["label"].str(), "go");
    EXPECT_EQ(j["actions"][1]["linkKind"].num(), 1);
    EXPECT_EQ(j["actions"][1]["text"].str(), "next");

    ASSERT_EQ(j["scripts"].size(), 1u);
    const Json& script = j["scripts"][0];
    EXPECT_EQ(script["start"].num(), 4);
    EXPECT_EQ(script["length"].num(), 12);
    EXPECT_EQ(script["objects"].size(), 2u);
    EXPECT_EQ(script["actions"][0].num(), 1);
    EXPECT_EQ(script["actions"][1].num(), 0);
}

// ---- resave -----------------------------------------------------------------------------

TEST(ToolResave, PlainStreamInWrappedFileOut) {
    // Writes the document's plain stream as the input, resaves it, then checks the output starts
    // with the "CEFX" tag and unwraps to the same stream.
    TempFolder folder;
    const auto doc = sampleDocument();
    const Bytes plain = writePlainStream(*doc);
    const fs::path in = folder.path / "plain.zga";
    const fs::path out = folder.path / "out.zga";
    writeBytes(in, plain);
    const ToolRun run = runTool(folder, "resave " + in.string() + " " + out.string());
    ASSERT_EQ(run.status, 0) << run.err;
    const Bytes saved = readBytes(out);
    // At least nine bytes, so reading the first four and unwrapping the rest can go ahead.
    ASSERT_GT(saved.size(), 8u);
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 4), "CEFX");
    Bytes inner;
    ASSERT_EQ(unwrapCompressed(saved, inner), LoadError::None);
    // Loading prepares the stage (bit 14 set, bit 3 clear); the rest comes back as it was.
    auto expected = sampleDocument();
    // The expected stream is built from a fresh document passed through prepareDocument, since the
    // resaved file was loaded and prepared by the tool.
    prepareDocument(*expected);
    EXPECT_EQ(inner, writePlainStream(*expected));
}

// ---- refusals ---------------------------------------------------------------------------

TEST(ToolFiles, BadInputIsReportedWithoutOutput) {
    // Every case must end with status 1, the given words on standard error, nothing on standard
    // output and no output file.
    TempFolder folder;
    const fs::path junk = folder.path / "junk.zga";
    // A short byte sequence that info and resave must refuse as a corrupted file.
    writeBytes(junk, Bytes{'E', 'F', 'X', 0x1A, 9, 0, 0, 0, 0, 'J', 'U', 'N', 'K', 8, 0, 0, 0});
    const fs::path notFlic = folder.path / "not.flc";
    // 200 identical bytes with no FLIC header.
    writeBytes(notFlic, Bytes(200, 0x41));
    Bytes chunks;
    Bytes huge = sampleFlic(chunks);
    // Only the width and height at bytes 8 and 10 change; the rest stays a valid FLIC, so only the
    // size check can refuse it.
    storeLE16(&huge[8], 60000); // width beyond the engine's limits
    storeLE16(&huge[10], 60000);
    const fs::path hugeFlic = folder.path / "huge.flc";
    writeBytes(hugeFlic, huge);
    const fs::path out = folder.path / "out";

    struct Case {
        std::string arguments;
        std::string message; // part of what standard error says
    };
    const std::vector<Case> cases = {
        {"info " + junk.string(), "Bad or Corrupted Zinga File"},
        {"info " + (folder.path / "missing.zga").string(), "Invalid Zinga File"},
        {"resave " + junk.string() + " " + out.string(), "Bad or Corrupted Zinga File"},
        {"flic " + notFlic.string() + " --out " + out.string(), "not a FLIC file"},
        {"flic " + hugeFlic.string() + " --out " + out.string(), "limits"},
        {"sprite " + notFlic.string() + " " + out.string(), "not a FLIC file"},
        {"sprite " + hugeFlic.string() + " " + out.string(), "limits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = runTool(folder, c.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        // A plain file at out fails the case; a folder at out is accepted only when it is empty.
        EXPECT_FALSE(fs::exists(out) && !fs::is_directory(out));
        if (fs::is_directory(out)) {
            EXPECT_TRUE(fs::is_empty(out));
        }
    }
    // A missing argument is a usage error, status 2, kept apart from status 1 for bad input.
    const ToolRun usage = runTool(folder, "resave " + junk.string());
    EXPECT_EQ(usage.status, 2);
}

// ---- flic -------------------------------------------------------------------------------

TEST(ToolFlic, WritesEveryShownFrameInItsOwnPalette) {
    TempFolder folder;
    Bytes chunks;
    const fs::path flic = folder.path / "walk.flc";
    writeBytes(flic, sampleFlic(chunks));
    const fs::path dir = folder.path / "frames";
    const ToolRun run = runTool(folder, "flic " + flic.string() + " --out " + dir.string());
    ASSERT_EQ(run.status, 0) << run.err;

    // The first frame, frames 2 and 3, then the ring frame that restores the first.
    const std::vector<std::vector<std::uint8_t>> expected = {
        {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
        {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
        {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2},
        {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    };
    // Four files: the three counted frames plus the ring frame.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), std::ptrdiff_t(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        char name[32];
        // Names count from 1 with three digits: frame-001.png to frame-004.png.
        std::snprintf(name, sizeof name, "frame-%03zu.png", i + 1);
        SCOPED_TRACE(name);
        const auto png = readIndexedPng(dir / name);
        ASSERT_TRUE(png);
        EXPECT_EQ(png->width, 4u);
        EXPECT_EQ(png->height, 3u);
        EXPECT_EQ(png->pixels, expected[i]);
        // Every frame carries a 256-entry palette holding the red and green entries set by the
        // first frame.
        ASSERT_EQ(png->palette.size(), 256u);
        EXPECT_EQ(png->palette[1].red, 255);
        EXPECT_EQ(png->palette[1].green, 0);
        EXPECT_EQ(png->palette[2].green, 255);
        EXPECT_EQ(png->palette[2].red, 0);
    }
}

// ---- sprite -----------------------------------------------------------------------------

TEST(ToolSprite, WrapsTheFramesAsASpriteObject) {
    TempFolder folder;
    Bytes chunks;
    const fs::path flic = folder.path / "walk.flc";
    writeBytes(flic, sampleFlic(chunks));
    const fs::path object = folder.path / "walk.zob";
    const ToolRun run = runTool(folder, "sprite " + flic.string() + " " + object.string());
    ASSERT_EQ(run.status, 0) << run.err;

    auto doc = createDocument();
    ASSERT_EQ(loadAnimationFile(*doc, object.string()), LoadError::None);
    ASSERT_EQ(doc->objects.size(), 1u);
    const EngineObject& sprite = *doc->objects[0];
    EXPECT_EQ(sprite.type, std::uint32_t(ObjectTypeTag::SPRT));
    EXPECT_EQ(sprite.width, 4);
    EXPECT_EQ(sprite.height, 3);
    // The count from the header, three, which leaves out the ring frame.
    EXPECT_EQ(sprite.frameCount, 3);
    // Both match half the size rounded down: 4 / 2 = 2 and 3 / 2 = 1.
    EXPECT_EQ(sprite.hotSpotX, 2);
    EXPECT_EQ(sprite.hotSpotY, 1);
    // The sprite keeps the FLIC's chunks unchanged: the file minus its 128-byte header.
    EXPECT_EQ(sprite.data, chunks); // the chunk stream after the FLIC header
    // The first frame decoded into three rows of strideFor(4) bytes; byte 0 is the 1 from the
    // first frame's run.
    ASSERT_EQ(sprite.firstFrameImage.size(), strideFor(4) * 3);
    EXPECT_EQ(sprite.firstFrameImage[0], 1);
    EXPECT_EQ(sprite.palette[1].red, 255);
    // The object file also holds one script showing the sprite, index 0.
    ASSERT_EQ(doc->scripts.size(), 1u);
    EXPECT_EQ(doc->scripts[0]->objectIndices, std::vector<std::uint16_t>{0});
}

} // namespace
