// The document life cycle: New, Open (with its scratch document, the layer-order
// check and read-only documents), Save, Save As an animation and as a self-playing
// program, on the demo greetings and on small documents made through the exports.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "cp1252.h"
#include "editor_document.h"
#include "item_records.h"
#include "model_test_support.h"

using namespace editor::model;
using namespace model_test;

namespace {

class RecordingHost : public StageHost {
public:
    void reopenStage(std::int32_t frame) override { reopened.push_back(frame); }
    void endFrameChanged(std::int32_t endFrame) override { lastEndFrame = endFrame; }
    std::vector<std::int32_t> reopened;
    std::int32_t lastEndFrame = 0;
};

struct StageValues {
    int32_t width = 0, height = 0, delay = 0, fourth = 0;
    std::string title;
};

StageValues stageOf(EngineDocument* doc) {
    StageValues v;
    std::vector<char> title(EFX_STAGE_TEXT_SIZE), comment(EFX_STAGE_TEXT_SIZE);
    EfxGetStage(doc, &v.width, &v.height, &v.delay, &v.fourth, title.data(), comment.data());
    v.title = title.data();
    return v;
}

// A document of the given items (each one "Layer" value or a sound), saved to `path`
// with the stage's delay and fourth value.
void writeDocument(const std::string& path, const std::vector<int>& layers, int delay = 3,
                   int fourth = 31, bool withSound = false) {
    DocumentHandle doc = createDocument();
    int n = 0;
    for (int layer : layers) {
        DocumentHandle item = makeItem("I" + std::to_string(n++), {layer});
        ASSERT_TRUE(mergeItems(doc.get(), item.get()).ok());
    }
    if (withSound) {
        DocumentHandle sound = makeSound("tada");
        ASSERT_TRUE(mergeItems(doc.get(), sound.get()).ok());
    }
    ASSERT_EQ(EfxWriteStage(doc.get(), 640, 480, delay, fourth, "A card", ""), 1);
    ASSERT_EQ(EfxSaveFile(doc.get(), path.c_str()), 1);
}

// The tree's names per period, and the entries, for before-and-after comparisons.
struct TreeSnapshot {
    std::vector<std::vector<std::string>> names;
    std::vector<ObjectEntry> entries;
    ObjectEntry sound, music;
    friend bool operator==(const TreeSnapshot&, const TreeSnapshot&) = default;
};

TreeSnapshot snapshot(const ObjectContainer& c) {
    TreeSnapshot s;
    for (const Period& period : c.periods()) {
        s.names.emplace_back();
        for (const ItemNode& node : period.nodes) {
            s.names.back().push_back(node.name);
            s.entries.push_back(node.entry);
        }
    }
    s.sound = c.soundEntry();
    s.music = c.musicEntry();
    return s;
}

class LifecycleTest : public ::testing::Test {
protected:
    LifecycleTest()
        : m_data(m_folder.path() / "data"), m_program(m_folder.path() / "program"),
          m_document(Folders{m_program.string(), m_data.string()}, m_host) {}

    ScratchFolder m_folder;
    std::filesystem::path m_data;
    std::filesystem::path m_program;
    RecordingHost m_host;
    EditorDocument m_document;
};

TEST_F(LifecycleTest, ANewDocumentIsUntitledWithTheDefaultStageAndOnePeriod) {
    ASSERT_TRUE(m_document.valid());
    m_document.newDocument();
    EXPECT_EQ(m_document.caption(), "Zinga01.zga");
    EXPECT_EQ(m_document.path(), (m_data / "Zinga01.zga").string());
    EXPECT_TRUE(m_document.isUntitled());
    EXPECT_EQ(m_document.pathWithoutExtension(), (m_data / "Zinga01").string());
    EXPECT_FALSE(m_document.modified());
    EXPECT_EQ(m_document.dialogFolder(), m_program.string());
    const StageValues stage = stageOf(m_document.engineDocument());
    EXPECT_EQ(stage.width, 640);
    EXPECT_EQ(stage.height, 480);
    EXPECT_EQ(stage.delay, 3); // 31 - speed 28
    EXPECT_EQ(stage.fourth, 31);
    const ObjectContainer& c = m_document.container();
    ASSERT_EQ(c.periodCount(), 1);
    ASSERT_EQ(c.getNodeCount(0), 1);
    EXPECT_EQ(c.getTreeNode(0, 0)->name, "Background Color");
    EXPECT_EQ(c.getNextLayer(0), 62);
    uint8_t style = 0, colour = 0;
    EfxGetBackground(m_document.engineDocument(), &style, &colour, nullptr, nullptr, nullptr);
    EXPECT_EQ(style, 1);
    uint8_t palette[1024];
    EfxGetBuiltinPalette(0, palette);
    EXPECT_EQ(palette[colour * 4], 255); // the plain background is white
    EXPECT_EQ(palette[colour * 4 + 1], 255);
    EXPECT_EQ(palette[colour * 4 + 2], 255);
    EXPECT_EQ(m_host.reopened.back(), 0);
    // Save on an untitled document asks for a name.
    EXPECT_EQ(m_document.save(), SaveStatus::NeedsName);
}

class DemoTest : public LifecycleTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DemoTest, OpensIntoATreeThatCoversTheTablesInLayerOrder) {
    const std::string path = examplesDir() + "/" + GetParam();
    const LoadResult result = m_document.load(path);
    ASSERT_EQ(result.status, LoadStatus::Loaded);
    EXPECT_FALSE(result.readOnly);
    EXPECT_EQ(m_document.path(), path);
    EXPECT_EQ(m_document.caption(), GetParam());
    EXPECT_EQ(m_document.dialogFolder(), examplesDir());
    EXPECT_FALSE(m_document.modified());
    EngineDocument* doc = m_document.engineDocument();
    const ObjectContainer& c = m_document.container();
    EXPECT_TRUE(c.hasSound());
    EXPECT_TRUE(c.hasMusic());

    // The entries together cover each table exactly once.
    std::vector<ObjectEntry> entries{c.soundEntry(), c.musicEntry()};
    for (const ItemNode& node : c.period(0)->nodes) {
        if (node.entry.hasRecords()) {
            entries.push_back(node.entry);
        }
    }
    EXPECT_EQ(static_cast<int>(entries.size()), result.itemCount);
    auto covers = [&](auto first, auto last, int count) {
        std::vector<std::pair<int, int>> ranges;
        for (const ObjectEntry& e : entries) {
            if (last(e) >= first(e)) {
                ranges.emplace_back(first(e), last(e));
            }
        }
        std::sort(ranges.begin(), ranges.end());
        int next = 0;
        for (const auto& [a, b] : ranges) {
            if (a != next) {
                return false;
            }
            next = b + 1;
        }
        return next == count;
    };
    EXPECT_TRUE(covers([](const ObjectEntry& e) { return e.objectStart; },
                       [](const ObjectEntry& e) { return e.objectEnd; }, EfxGetObjectCount(doc)));
    EXPECT_TRUE(covers([](const ObjectEntry& e) { return e.actionStart; },
                       [](const ObjectEntry& e) { return e.actionEnd; }, EfxGetActionCount(doc)));
    EXPECT_TRUE(covers([](const ObjectEntry& e) { return e.scriptStart; },
                       [](const ObjectEntry& e) { return e.scriptEnd; }, EfxGetScriptCount(doc)));
    // Each entry's scripts show its own objects; its label names the node.
    for (const ObjectEntry& e : entries) {
        for (int s = e.scriptStart; s <= e.scriptEnd; ++s) {
            const int shown = EfxGetScriptObjectIndex(doc, s, 0);
            EXPECT_GE(shown, e.objectStart);
            EXPECT_LE(shown, e.objectEnd);
        }
    }
    // Front-most first: each node's lowest layer is below the next one's.
    const auto& nodes = c.period(0)->nodes;
    int previous = -1;
    for (const ItemNode& node : nodes) {
        if (!node.entry.hasRecords()) {
            continue;
        }
        const std::vector<int> layers = layersOf(doc, node.entry);
        ASSERT_FALSE(layers.empty()) << node.name;
        const int lowest = *std::min_element(layers.begin(), layers.end());
        EXPECT_GT(lowest, previous) << node.name;
        previous = lowest;
        char label[EFX_LABEL_SIZE] = {};
        EfxGetObjectLabel(doc, node.entry.objectEnd, label, nullptr);
        if (node.background) {
            // The background picture sits in the background node, which keeps its text.
            EXPECT_EQ(std::string(label).substr(std::string(label).rfind('_')), "_BACKGROUND");
            EXPECT_EQ(node.name, "Background Color");
        } else {
            // Labels are Windows-1252; the tree holds UTF-8 (converter tested on its own).
            EXPECT_EQ(cp1252ToUtf8(labelName(label)), node.name);
        }
    }
    EXPECT_EQ(nodes.back().name, "Background Color");

    // The speed is the file's delay read back as 31 - delay; the background is the
    // file's.
    DocumentHandle direct = createDocument();
    ASSERT_EQ(EfxOpenFile(direct.get(), path.c_str()), 1);
    BackgroundValues background;
    EfxGetBackground(direct.get(), &background.style, &background.colour1, &background.colour2,
                     &background.colour3, &background.colour4);
    EXPECT_EQ(m_document.background(), background);
    // Nothing of the file is lost: some demo items are shown by several scripts.
    EXPECT_EQ(EfxGetObjectCount(doc), EfxGetObjectCount(direct.get()));
    EXPECT_EQ(EfxGetActionCount(doc), EfxGetActionCount(direct.get()));
    EXPECT_EQ(EfxGetScriptCount(doc), EfxGetScriptCount(direct.get()));
    EXPECT_GT(EfxGetScriptCount(doc), result.itemCount);
    const StageValues file = stageOf(direct.get());
    EXPECT_EQ(m_document.stage().speed, 31 - file.delay);
    EXPECT_EQ(m_host.lastEndFrame, documentEndFrame(direct.get()));
}

TEST_P(DemoTest, SavesAndReopensIntoTheSameTreeAndStage) {
    ASSERT_EQ(m_document.load(examplesDir() + "/" + GetParam()).status, LoadStatus::Loaded);
    const TreeSnapshot before = snapshot(m_document.container());
    const StageRecord stage = m_document.stage();
    const std::string copy = m_folder.file(std::string("copy-") + GetParam());
    ASSERT_EQ(m_document.saveAnimationAs(copy), SaveStatus::Saved);
    EXPECT_EQ(m_document.path(), copy);
    EXPECT_EQ(m_document.dialogFolder(), m_folder.path().string());

    StageHost host;
    EditorDocument reopened(Folders{m_program.string(), m_data.string()}, host);
    ASSERT_EQ(reopened.load(copy).status, LoadStatus::Loaded);
    EXPECT_EQ(snapshot(reopened.container()), before);
    EXPECT_EQ(reopened.stage(), stage);
    EXPECT_EQ(reopened.endFrame(), m_document.endFrame());
}

INSTANTIATE_TEST_SUITE_P(Demos, DemoTest,
                         ::testing::Values("birthday.zga", "seasons-greetings.zga",
                                           "thank-you.zga"),
                         [](const auto& test) {
                             std::string name = test.param;
                             name = name.substr(0, name.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_F(LifecycleTest, AFailedOpenLeavesTheCurrentDocumentAsItWas) {
    ASSERT_EQ(m_document.load(examplesDir() + "/birthday.zga").status, LoadStatus::Loaded);
    EngineDocument* doc = m_document.engineDocument();
    const TreeSnapshot before = snapshot(m_document.container());
    const int objects = EfxGetObjectCount(doc), actions = EfxGetActionCount(doc),
              scripts = EfxGetScriptCount(doc);
    const std::string path = m_document.path();
    const StageRecord stage = m_document.stage();
    const std::size_t reopens = m_host.reopened.size();

    writeBytes(m_folder.file("garbage.zga"), "not an animation at all");
    writeDocument(m_folder.file("clash.zga"), {62, 62});
    struct Case {
        std::string path;
        LoadStatus status;
    };
    const Case cases[] = {
        {m_folder.file("garbage.zga"), LoadStatus::ReadFailed},
        {m_folder.file("missing.zga"), LoadStatus::ReadFailed},
        {m_folder.file("clash.zga"), LoadStatus::Corrupted},
        {examplesDir() + "/birthday.ZGA", LoadStatus::InvalidFileType},
        {examplesDir() + "/birthday", LoadStatus::InvalidFileType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(m_document.load(c.path).status, c.status);
        EXPECT_EQ(snapshot(m_document.container()), before);
        EXPECT_EQ(EfxGetObjectCount(doc), objects);
        EXPECT_EQ(EfxGetActionCount(doc), actions);
        EXPECT_EQ(EfxGetScriptCount(doc), scripts);
        EXPECT_EQ(m_document.path(), path);
        EXPECT_EQ(m_document.stage(), stage);
        EXPECT_EQ(m_host.reopened.size(), reopens);
    }
}

TEST_F(LifecycleTest, TheLayerOrderCheckRefusesZeroAndRepeatedKeysAndSetsTheNextLayer) {
    struct Case {
        std::vector<int> layers;
        bool sound;
        LoadStatus status;
        int nextLayer;
        std::vector<std::string> names; // front-most first
    };
    const Case cases[] = {
        {{62, 61}, false, LoadStatus::Loaded, 60, {"I1", "I0"}},
        {{50, 60, 55}, true, LoadStatus::Loaded, 49, {"I0", "I2", "I1"}},
        {{62, 62}, false, LoadStatus::Corrupted, 0, {}},
        {{62, 0}, false, LoadStatus::Corrupted, 0, {}},
        // A key of 1 gives way to the smallest layer other than 1.
        {{1, 40}, false, LoadStatus::Loaded, 39, {"I0", "I1"}},
        // Sound alone (key 100) takes no layer: new items still start at 62.
        {{}, true, LoadStatus::Loaded, 62, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::string path = m_folder.file("order" + std::to_string(n++) + ".zga");
        writeDocument(path, c.layers, 3, 31, c.sound);
        const LoadResult result = m_document.load(path);
        ASSERT_EQ(result.status, c.status);
        if (c.status != LoadStatus::Loaded) {
            continue;
        }
        std::vector<std::string> names;
        for (const ItemNode& node : m_document.container().period(0)->nodes) {
            if (!node.background) {
                names.push_back(node.name);
            }
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(m_document.container().getNextLayer(0), c.nextLayer);
        EXPECT_EQ(m_document.container().hasSound(), c.sound);
    }
}

TEST_F(LifecycleTest, AnOpenedFilesPeriodCoversItsItemsSoANewPeriodFollowsThem) {
    // Items of frames 0 ... 0 and 5 ... 24, and a sound of 40 frames from frame 0.
    DocumentHandle doc = createDocument();
    DocumentHandle first = makeItem("A", {62});
    DocumentHandle second = makeItem("B", {61}, 5, 20);
    DocumentHandle sound = makeSound("tada");
    for (EngineDocument* source : {first.get(), second.get(), sound.get()}) {
        ASSERT_TRUE(mergeItems(doc.get(), source).ok());
    }
    const std::string path = m_folder.file("timed.zga");
    ASSERT_EQ(EfxSaveFile(doc.get(), path.c_str()), 1);
    ASSERT_EQ(m_document.load(path).status, LoadStatus::Loaded);
    EXPECT_EQ(m_document.container().period(0)->length, 40);
    EXPECT_EQ(m_document.container().newPeriodImgClick(), 1);
    EXPECT_EQ(m_document.container().period(1)->start, 40);
}

TEST_F(LifecycleTest, ClearAllEmptiesTheDocumentAndTheTreeButKeepsThePath) {
    const std::string path = examplesDir() + "/thank-you.zga";
    ASSERT_EQ(m_document.load(path).status, LoadStatus::Loaded);
    m_document.container().newPeriodImgClick();
    m_document.container().recordStep(UndoKind::EditItem, "Move", 0, 0);
    ASSERT_EQ(m_document.clearAll(), Status::Done);
    EngineDocument* doc = m_document.engineDocument();
    EXPECT_EQ(EfxGetObjectCount(doc), 0);
    EXPECT_EQ(EfxGetActionCount(doc), 0);
    EXPECT_EQ(EfxGetScriptCount(doc), 0);
    const ObjectContainer& c = m_document.container();
    EXPECT_EQ(c.periodCount(), 1);
    EXPECT_EQ(c.getNodeCount(0), 1);
    EXPECT_FALSE(c.hasSound());
    EXPECT_FALSE(c.hasMusic());
    EXPECT_EQ(c.currentPeriod(), 0);
    EXPECT_EQ(stageOf(doc).delay, 3);
    EXPECT_EQ(stageOf(doc).fourth, 31);
    EXPECT_EQ(m_document.stage(), StageRecord{});
    EXPECT_EQ(m_host.reopened.back(), 0);
    EXPECT_EQ(m_document.path(), path);

    // New also forgets the path and the history.
    m_document.newDocument();
    EXPECT_TRUE(m_document.isUntitled());
    EXPECT_FALSE(m_document.modified());
    EXPECT_FALSE(m_document.history().undoEnabled());
    EXPECT_EQ(m_document.history().backupDocument(), nullptr);
}

TEST_F(LifecycleTest, AReadOnlyDocumentRefusesEveryChangeAndKeepsItsMark) {
    const std::string path = m_folder.file("locked.zga");
    writeDocument(path, {62, 61}, 10, 31 | 256);
    const LoadResult result = m_document.load(path);
    ASSERT_EQ(result.status, LoadStatus::Loaded);
    EXPECT_TRUE(result.readOnly);
    EXPECT_TRUE(m_document.isReadOnly());
    EXPECT_EQ(m_document.stage().speed, 21); // 31 - delay 10
    EngineDocument* doc = m_document.engineDocument();
    ObjectContainer& c = m_document.container();
    const TreeSnapshot before = snapshot(c);
    const int objects = EfxGetObjectCount(doc);

    EXPECT_EQ(c.removeObject(0, 0), Status::ReadOnly);
    EXPECT_EQ(c.swapLayer(0, 1, 0), Status::ReadOnly);
    EXPECT_EQ(c.adjustDuration(0), Status::ReadOnly);
    EXPECT_EQ(c.newPeriodImgClick(), std::nullopt);
    EXPECT_EQ(m_document.clearAll(), Status::ReadOnly);
    DocumentHandle item = makeItem("X", {5});
    const MergeResult merged = mergeItems(doc, item.get());
    ASSERT_TRUE(merged.ok());
    EXPECT_EQ(c.addToObjectContainer("X", merged.entries.front(), 0), std::nullopt);
    deleteItemRecords(doc, merged.entries.front());
    EXPECT_EQ(snapshot(c), before);
    EXPECT_EQ(EfxGetObjectCount(doc), objects);
    EXPECT_FALSE(m_document.modified());

    // Saved and reopened, the mark and the speed stay.
    const std::string copy = m_folder.file("locked-copy.zga");
    ASSERT_EQ(m_document.saveAnimationAs(copy), SaveStatus::Saved);
    const StageValues stage = stageOf(doc);
    EXPECT_EQ(stage.fourth, 31 | 256);
    EXPECT_EQ(stage.delay, 10);
    DocumentHandle direct = createDocument();
    ASSERT_EQ(EfxOpenFile(direct.get(), copy.c_str()), 1);
    EXPECT_EQ(stageOf(direct.get()).fourth, 31 | 256);
    EXPECT_EQ(stageOf(direct.get()).delay, 10);

    // New makes an ordinary document again.
    m_document.newDocument();
    EXPECT_FALSE(m_document.isReadOnly());
    EXPECT_EQ(c.getNodeCount(0), 1);
}

TEST_F(LifecycleTest, SaveInPlaceClearsTheModifiedFlagOnlyWhenTheFileIsWritten) {
    const std::string path = m_folder.file("card.zga");
    writeDocument(path, {62});
    ASSERT_EQ(m_document.load(path).status, LoadStatus::Loaded);
    m_document.container().recordStep(UndoKind::EditItem, "Move", 0, 0);
    EXPECT_TRUE(m_document.modified());
    EXPECT_EQ(m_document.save(), SaveStatus::Saved);
    EXPECT_FALSE(m_document.modified());

    // A folder that is gone: the save fails and the flag stays.
    m_document.container().recordStep(UndoKind::EditItem, "Move", 0, 0);
    const std::string lost = (m_folder.path() / "gone" / "card.zga").string();
    EXPECT_EQ(m_document.saveAnimationAs(lost), SaveStatus::Failed);
    EXPECT_TRUE(m_document.modified());
    EXPECT_EQ(m_document.path(), path);
    // "No" in the save prompt.
    m_document.discardChanges();
    EXPECT_FALSE(m_document.modified());
}

TEST_F(LifecycleTest, SaveAsRefusesExactlyTheProgramsOwnName) {
    const std::string refused = m_folder.file("Zinga.exe");
    EXPECT_EQ(m_document.saveAnimationAs(refused), SaveStatus::ProgramFileName);
    GiveUpOnProblems ignore;
    EXPECT_EQ(m_document.saveProgramAs(refused, ignore), SaveStatus::ProgramFileName);
    EXPECT_FALSE(std::filesystem::exists(refused));
    // The test is exact: another letter case is an ordinary name.
    EXPECT_EQ(m_document.saveAnimationAs(m_folder.file("zinga.exe")), SaveStatus::Saved);
}

// Answers each problem from a script and remembers it; a Retry may first put the
// missing file in place.
class ScriptedProblems : public BundleProblemHandler {
public:
    bool retry(Problem problem, const std::string& fileName) override {
        asked.emplace_back(problem, fileName);
        if (fixBeforeRetry) {
            fixBeforeRetry();
            fixBeforeRetry = nullptr;
            return true;
        }
        return false;
    }
    std::vector<std::pair<Problem, std::string>> asked;
    std::function<void()> fixBeforeRetry;
};

struct BundleRecord {
    int kind = 0;
    int flag = 0;
    std::string name;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

class ProgramTest : public LifecycleTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_program);
        std::filesystem::create_directories(m_data);
        for (const char* name : {"zinga-selfrun", "zinga-unpack.dat", "zinga-play",
                                 "libZinga32.so.0", "zinga-display.dat"}) {
            writeBytes((m_program / name).string(), std::string("contents of ") + name);
        }
        writeDocument(m_folder.file("card.zga"), {62, 61});
        ASSERT_EQ(m_document.load(m_folder.file("card.zga")).status, LoadStatus::Loaded);
    }

    // The program's directory, read back by hand from the layout the builder
    // documents: a 32-byte footer ("ZSELFRUN", u32 version, u32 entry count, u64
    // directory offset, u32 directory size, u32 CRC) after records of u8 kind, u8 flag,
    // u16 name length, name, u64 offset, u64 size, u32 CRC; little-endian.
    std::vector<BundleRecord> directoryOf(const std::string& program) {
        m_bytes = readBytes(program);
        const std::vector<std::uint8_t>& b = m_bytes;
        auto number = [&b](std::size_t at, int bytes) {
            std::uint64_t value = 0;
            for (int i = bytes - 1; i >= 0; --i) {
                value = value << 8 | b.at(at + static_cast<std::size_t>(i));
            }
            return value;
        };
        EXPECT_GT(b.size(), 32u);
        if (b.size() <= 32) {
            return {};
        }
        const std::size_t footer = b.size() - 32;
        EXPECT_EQ(std::string(b.begin() + static_cast<long>(footer),
                              b.begin() + static_cast<long>(footer) + 8),
                  "ZSELFRUN");
        const auto count = number(footer + 12, 4);
        std::size_t at = number(footer + 16, 8);
        std::vector<BundleRecord> records;
        for (std::uint64_t i = 0; i < count && at + 4 <= footer; ++i) {
            BundleRecord r;
            r.kind = static_cast<int>(b.at(at));
            r.flag = static_cast<int>(b.at(at + 1));
            const auto length = number(at + 2, 2);
            r.name.assign(b.begin() + static_cast<long>(at + 4),
                          b.begin() + static_cast<long>(at + 4 + length));
            at += 4 + length;
            r.offset = number(at, 8);
            r.size = number(at + 8, 8);
            at += 20;
            records.push_back(r);
        }
        return records;
    }

    std::vector<std::uint8_t> m_bytes;
};

TEST_F(ProgramTest, SaveAsProgramBundlesTheSixFilesInOrder) {
    ScriptedProblems problems;
    std::string program;
    ASSERT_EQ(m_document.saveProgramAs(m_folder.file("greeting.zga"), problems, &program),
              SaveStatus::Saved);
    EXPECT_EQ(program, m_folder.file("greeting.exe"));
    EXPECT_TRUE(problems.asked.empty());
    // The current path stays the animation's.
    EXPECT_EQ(m_document.path(), m_folder.file("card.zga"));

    const std::vector<BundleRecord> entries = directoryOf(program);
    struct Expected {
        const char* name;
        int kind;
        int flag;
    };
    const Expected expected[] = {
        {"zinga-selfrun", 0, 0}, {"zinga-unpack.dat", 3, 0}, {"zinga-play", 1, 1},
        {"card.zga", 2, 0},      {"libZinga32.so.0", 3, 1},  {"zinga-display.dat", 3, 1},
    };
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].kind, expected[i].kind);
        EXPECT_EQ(entries[i].flag, expected[i].flag);
    }
    // The bundled animation is the copy written to the data folder, and it opens.
    const std::string animation = (m_data / "card.zga").string();
    const std::vector<std::uint8_t> saved = readBytes(animation);
    ASSERT_FALSE(saved.empty());
    ASSERT_EQ(entries[3].size, saved.size());
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), m_bytes.begin() + entries[3].offset));
    StageHost host;
    EditorDocument check(Folders{m_program.string(), m_data.string()}, host);
    EXPECT_EQ(check.load(animation).status, LoadStatus::Loaded);
    EXPECT_EQ(check.container().getNodeCount(0), 3);
}

TEST_F(ProgramTest, AMissingFileIsAskedAboutAndIgnoringItFailsWithoutAProgram) {
    std::filesystem::remove(m_program / "zinga-play");
    ScriptedProblems problems;
    std::string program;
    EXPECT_EQ(m_document.saveProgramAs(m_folder.file("greeting"), problems, &program),
              SaveStatus::Failed);
    EXPECT_EQ(program, m_folder.file("greeting.exe"));
    ASSERT_EQ(problems.asked.size(), 1u);
    EXPECT_EQ(problems.asked[0].first, BundleProblemHandler::Problem::Missing);
    EXPECT_EQ(problems.asked[0].second, "zinga-play");
    EXPECT_FALSE(std::filesystem::exists(program));

    std::filesystem::remove(m_program / "zinga-display.dat");
    problems.asked.clear();
    EXPECT_EQ(m_document.saveProgramAs(m_folder.file("greeting"), problems), SaveStatus::Failed);
    EXPECT_EQ(problems.asked.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(program));
}

TEST_F(ProgramTest, RetryLooksForTheMissingFileAgain) {
    std::filesystem::remove(m_program / "zinga-display.dat");
    ScriptedProblems problems;
    problems.fixBeforeRetry = [this] {
        writeBytes((m_program / "zinga-display.dat").string(), "back again");
    };
    std::string program;
    EXPECT_EQ(m_document.saveProgramAs(m_folder.file("greeting"), problems, &program),
              SaveStatus::Saved);
    ASSERT_EQ(problems.asked.size(), 1u);
    EXPECT_EQ(problems.asked[0].second, "zinga-display.dat");
    EXPECT_EQ(directoryOf(program).size(), 6u);
}

TEST_F(ProgramTest, TheMailAttachmentCopyIsDeletedAfterTheBuild) {
    GiveUpOnProblems ignore;
    const std::string animation = (m_data / "tempmail.zga").string();
    const std::string program = m_folder.file("mail.exe");
    EXPECT_TRUE(buildSelfPlayingProgram(m_document.engineDocument(), animation, program,
                                        m_program.string(), ignore));
    EXPECT_FALSE(std::filesystem::exists(animation));
    EXPECT_EQ(directoryOf(program)[3].name, "tempmail.zga");
}

} // namespace
