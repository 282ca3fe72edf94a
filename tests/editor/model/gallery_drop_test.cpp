// Gallery drops on the starter gallery the build writes: every kind, the replacement
// rules (only after the new file has loaded), effects, the layer limit, the border
// arrangement, and each drop as one step of the history.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gallery_drop.h"
#include "item_records.h"
#include "model_test_support.h"

using namespace editor::model;
using namespace model_test;

namespace {

// Builds the path of a gallery file from its folder and caption, so ("char", "Balloon") becomes
// "<ZINGA_GALLERY_DIR>/char/Balloon.zob". A caption with no file behind it still gives a path,
// which is how the load-failure cases are built.
std::string galleryFile(const char* folder, const char* caption) {
    return std::string(ZINGA_GALLERY_DIR) + "/" + folder + "/" + caption + ".zob";
}

GalleryItem galleryItem(ObjectKind kind, const char* folder, const char* caption) {
    return GalleryItem{kind, caption, galleryFile(folder, caption)};
}

class DropTest : public ::testing::Test {
protected:
    // Both folders point at the same scratch folder. The document is built from m_folder and
    // m_host, so those two members must stay declared before m_document, since members are
    // initialised in declaration order.
    DropTest() : m_document(Folders{m_folder.path().string(), m_folder.path().string()}, m_host) {}

    EngineDocument* doc() { return m_document.engineDocument(); }
    ObjectContainer& container() { return m_document.container(); }

    // The default point is the drop position; the last two numbers are passed unchanged with every
    // drop made through this helper.
    DropResult drop(ObjectKind kind, const char* folder, const char* caption,
                    WindowPoint at = {320, 240}) {
        return dropGalleryItem(m_document, galleryItem(kind, folder, caption), at, 640, 525);
    }

    // Each call overwrites the same file, so the returned bytes are a snapshot of the whole
    // document at that moment, and two snapshots can be compared to prove an undo or a refused
    // drop changed nothing.
    std::vector<std::uint8_t> savedBytes() {
        const std::string path = m_folder.file("drop.zga");
        EXPECT_TRUE(EfxSaveFile(doc(), path.c_str()));
        return readBytes(path);
    }

    // Returns the node captions of one period in tree order; the starter gallery's only node is
    // "Background Color", and the tests show dropped items going in ahead of it.
    std::vector<std::string> names(std::int32_t period = 0) {
        std::vector<std::string> result;
        for (const ItemNode& node : container().period(period)->nodes) {
            result.push_back(ObjectContainer::nodeText(node));
        }
        return result;
    }

    // The Undo menu caption names the newest history step, so checking it after a drop shows the
    // drop was recorded as exactly one step of the expected kind.
    std::string caption() { return m_document.history().undoCaption(); }

    std::vector<std::string> actionTypes(const ObjectEntry& entry) {
        std::vector<std::string> types;
        // Walks the inclusive action range of the entry; the a >= 0 test makes an entry whose
        // start is negative yield an empty list instead of querying index -1.
        for (std::int32_t a = entry.actionStart; a >= 0 && a <= entry.actionEnd; ++a) {
            types.emplace_back(EfxGetActionType(doc(), a));
        }
        return types;
    }

    ScratchFolder m_folder;
    StageHost m_host;
    EditorDocument m_document;
};

TEST_F(DropTest, CharacterIsOneStepAndUndoRestoresTheBytes) {
    // The snapshot is taken before the drop so undo can be shown to restore the document byte for
    // byte.
    const auto before = savedBytes();
    const DropResult result = drop(ObjectKind::Character, "char", "Balloon");
    ASSERT_EQ(result.status, DropStatus::Done);
    ASSERT_TRUE(result.node.has_value());
    EXPECT_EQ(names(), (std::vector<std::string>{"Balloon", "Background Color"}));
    EXPECT_EQ(caption(), "&Undo Add Character");
    EXPECT_TRUE(m_document.modified());
    const ItemNode* node = container().node(*result.node);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(entryInTables(doc(), node->entry));
    EXPECT_EQ(lowestLayer(doc(), node->entry).value_or(0),
              62 + 1 - static_cast<int>(itemLayerActions(doc(), node->entry).size()));
    const auto after = savedBytes();
    ASSERT_TRUE(m_document.undo());
    EXPECT_EQ(savedBytes(), before);
    EXPECT_EQ(names(), (std::vector<std::string>{"Background Color"}));
    ASSERT_TRUE(m_document.redo());
    EXPECT_EQ(savedBytes(), after);
}

TEST_F(DropTest, BackgroundIsReplacedOnlyByAFileThatLoads) {
    ASSERT_EQ(drop(ObjectKind::Background, "back", "Blue Sky").status, DropStatus::Done);
    EXPECT_EQ(caption(), "&Undo Add Background");
    const auto withSky = savedBytes();
    // A failed load must leave both the bytes and the history untouched, which is why the caption
    // below still reads "Add Background".
    EXPECT_EQ(drop(ObjectKind::Background, "back", "No Such Picture").status,
              DropStatus::LoadFailed);
    EXPECT_EQ(savedBytes(), withSky);
    EXPECT_EQ(caption(), "&Undo Add Background");

    ASSERT_EQ(drop(ObjectKind::Background, "back", "Sunset Sea").status, DropStatus::Done);
    EXPECT_EQ(caption(), "&Undo Replace Background");
    EXPECT_EQ(names(), (std::vector<std::string>{"Background Color"}));
    const ItemNode* background = container().getTreeNode(0, 0);
    ASSERT_TRUE(background->background);
    EXPECT_EQ(objectLabel(doc(), background->entry.labelObject()), "Sunset Sea_BACKGROUND");
    // Equal counts mean the replaced background's objects were removed, not left beside the new
    // one.
    EXPECT_EQ(EfxGetObjectCount(doc()), background->entry.objectCount()) << "one background";
    for (const LayerAction& layer : itemLayerActions(doc(), background->entry)) {
        // Every layer action of the background is expected at 63.
        EXPECT_EQ(layer.layer, 63);
    }
    ASSERT_TRUE(m_document.undo());
    EXPECT_EQ(savedBytes(), withSky);
    EXPECT_EQ(objectLabel(doc(), container().getTreeNode(0, 0)->entry.labelObject()),
              "Blue Sky_BACKGROUND");
}

TEST_F(DropTest, MusicAndSoundReplaceTheirOwn) {
    ASSERT_EQ(drop(ObjectKind::Sound, "sound", "Chime").status, DropStatus::Done);
    EXPECT_EQ(caption(), "&Undo Add Sound");
    ASSERT_TRUE(container().hasSound());
    EXPECT_EQ(actionTypes(container().soundEntry()), (std::vector<std::string>{"Vols"}));
    EXPECT_EQ(container().soundEntry().maxFrame, 40);
    ASSERT_EQ(drop(ObjectKind::Sound, "sound", "Pop").status, DropStatus::Done);
    EXPECT_EQ(caption(), "&Undo Replace Sound");
    EXPECT_EQ(objectLabel(doc(), container().soundEntry().labelObject()), "Pop_SOUND");
    // The missing sound is refused after a replacement, so the current sound stays "Pop".
    EXPECT_EQ(drop(ObjectKind::Sound, "sound", "Missing").status, DropStatus::LoadFailed);
    EXPECT_EQ(objectLabel(doc(), container().soundEntry().labelObject()), "Pop_SOUND");
    // The failed drop added no step, so this undo reverts the Pop replacement and brings back
    // Chime.
    ASSERT_TRUE(m_document.undo());
    EXPECT_EQ(objectLabel(doc(), container().soundEntry().labelObject()), "Chime_SOUND");

    ASSERT_EQ(drop(ObjectKind::Music, "music", "Jingle Bells").status, DropStatus::Done);
    EXPECT_EQ(caption(), "&Undo Add Music");
    ASSERT_TRUE(container().hasMusic());
    EXPECT_EQ(container().musicEntry().actionCount(), 1);
    ASSERT_EQ(drop(ObjectKind::Music, "music", "Auld Lang Syne").status, DropStatus::Done);
    EXPECT_EQ(caption(), "&Undo Replace Music");
    EXPECT_EQ(objectLabel(doc(), container().musicEntry().labelObject()), "Auld Lang Syne_MUSIC");
    // Replacing the music must not touch the sound entry, and both must still point into the
    // engine tables.
    EXPECT_TRUE(container().hasSound()) << "music leaves the sound alone";
    EXPECT_TRUE(entryInTables(doc(), container().musicEntry()));
    EXPECT_TRUE(entryInTables(doc(), container().soundEntry()));
    ASSERT_TRUE(m_document.undo());
    EXPECT_EQ(objectLabel(doc(), container().musicEntry().labelObject()), "Jingle Bells_MUSIC");
}

TEST_F(DropTest, EffectOnACharacterAndItsReplacement) {
    const DropResult character = drop(ObjectKind::Character, "char", "Cat");
    ASSERT_EQ(character.status, DropStatus::Done);
    const GalleryItem spin = galleryItem(ObjectKind::Effect, "effect", "Spin");
    // The last argument is the index of the target node in the period; index 0 is the character
    // just dropped.
    ASSERT_EQ(dropEffect(m_document, spin, 0).status, DropStatus::Done);
    EXPECT_EQ(caption(), "&Undo Add Effect");
    const ItemNode* node = container().node(*character.node);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->effects, (std::vector<std::string>{"Spin"}));
    EXPECT_TRUE(entryInTables(doc(), node->entry));
    EXPECT_EQ(node->entry.maxFrame, 50);
    const std::string spinLabel = "Spin_EFFECT";
    char label[EFX_LABEL_SIZE] = {};
    std::uint8_t flag = 0;
    // The last action of the character's range carries the effect label, which shows the effect's
    // action was added at the end of the item's own range.
    ASSERT_TRUE(EfxGetActionLabel(doc(), node->entry.actionEnd, label, &flag));
    EXPECT_EQ(std::string(label), spinLabel);

    const GalleryItem grow = galleryItem(ObjectKind::Effect, "effect", "Grow");
    ASSERT_EQ(dropEffect(m_document, grow, 0).status, DropStatus::Done);
    EXPECT_EQ(caption(), "&Undo Replace Effect");
    node = container().node(*character.node);
    EXPECT_EQ(node->effects, (std::vector<std::string>{"Grow"}));
    ASSERT_TRUE(m_document.undo());
    node = container().node(*character.node);
    EXPECT_EQ(node->effects, (std::vector<std::string>{"Spin"}));

    // Node 1 is the background, which takes no effect, so the drop is refused as having no target.
    EXPECT_EQ(dropEffect(m_document, spin, 1).status, DropStatus::NoTarget) << "the background";
    EXPECT_EQ(dropEffect(m_document, galleryItem(ObjectKind::Effect, "effect", "Nope"), 0).status,
              DropStatus::LoadFailed);
}

// An effect on a text and on a picture of a demo greeting: the records stay in the
// item's ranges and the saved file opens again with the effect node.
TEST_F(DropTest, EffectOnATextAndAPictureOfADemo) {
    ASSERT_EQ(m_document.load(std::string(ZINGA_EXAMPLES_DIR) + "/birthday.zga").status,
              LoadStatus::Loaded);
    int applied = 0;
    // One item per kind at most: the break below stops after the first match, so each kind gets a
    // single effect.
    for (ObjectKind kind :
         {ObjectKind::TextObject, ObjectKind::ParaObject, ObjectKind::Character}) {
        // The period is fetched again for each kind because every effect drop may change the
        // container.
        const Period& period = *container().period(0);
        for (std::size_t i = 0; i < period.nodes.size(); ++i) {
            if (period.nodes[i].background || period.nodes[i].entry.efxType != kind) {
                continue;
            }
            const EntryId id = period.nodes[i].id;
            SCOPED_TRACE(period.nodes[i].name);
            ASSERT_EQ(dropEffect(m_document, galleryItem(ObjectKind::Effect, "effect", "Wobble"),
                                 static_cast<std::int32_t>(i))
                          .status,
                      DropStatus::Done);
            EXPECT_EQ(container().node(id)->effects.front(), "Wobble");
            // An effect inserts records into the middle of the tables, so every other node with
            // records is checked to make sure its ranges were shifted along with it.
            for (const Period& p : container().periods()) {
                for (const ItemNode& node : p.nodes) {
                    EXPECT_TRUE(!node.entry.hasRecords() || entryInTables(doc(), node.entry));
                }
            }
            ++applied;
            break;
        }
    }
    // The demo may lack one of the three kinds, so only two successful effects are required.
    EXPECT_GE(applied, 2);
    const std::string path = m_folder.file("effects.zga");
    ASSERT_EQ(m_document.saveAnimationAs(path), SaveStatus::Saved);
    StageHost other;
    // A separate host and document reopen the saved file, so the load cannot reuse any state from
    // the editing session.
    EditorDocument reopened(Folders{m_folder.path().string(), m_folder.path().string()}, other);
    EXPECT_EQ(reopened.load(path).status, LoadStatus::Loaded);
}

TEST_F(DropTest, TheLayerCounterRunsOutWithTooManyObjects) {
    DropResult result;
    int dropped = 0;
    // Drops the same character up to 100 times and stops at the first drop that is refused.
    for (; dropped < 100; ++dropped) {
        result = drop(ObjectKind::Character, "char", "Balloon");
        if (result.status != DropStatus::Done) {
            break;
        }
    }
    EXPECT_EQ(result.status, DropStatus::TooManyObjects);
    EXPECT_LE(container().getNextLayer(0), 9);
    std::set<std::int32_t> keys;
    for (const ItemNode& node : container().period(0)->nodes) {
        if (!node.background) {
            const auto key = lowestLayer(doc(), node.entry);
            ASSERT_TRUE(key.has_value());
            EXPECT_GE(*key, 1);
            // Each non-background item must keep a lowest layer of at least 1, and insert()
            // returning false would mean two items share a lowest layer.
            EXPECT_TRUE(keys.insert(*key).second);
        }
    }
    // The exact count is checked only when the background uses a single layer action, since the
    // number of layered items that fit depends on it.
    if (itemLayerActions(doc(), container().getTreeNode(0, 0)->entry).size() == 1) {
        EXPECT_EQ(dropped, 53) << "the 54th layered item is refused";
    }
    // Sound needs no layer.
    EXPECT_EQ(drop(ObjectKind::Sound, "sound", "Chime").status, DropStatus::Done);
}

TEST_F(DropTest, BorderIsLaidOutAllAroundAndReplaced) {
    ASSERT_EQ(drop(ObjectKind::Border, "border", "Hearts").status, DropStatus::Done);
    EXPECT_EQ(caption(), "&Undo Add Border");
    const ItemNode* border = container().getTreeNode(0, 0);
    ASSERT_EQ(border->entry.efxType, ObjectKind::Border);
    EngineObject* group = EfxGetObject(doc(), border->entry.labelObject());
    // The border is one group whose 40 scripts place the copies; each copy gets its own Position
    // action, and an unmirrored border has no Mirror actions and ends with its Layer action.
    EXPECT_EQ(EfxGetObjectGroupScriptCount(group), 40);
    const auto types = actionTypes(border->entry);
    EXPECT_EQ(std::count(types.begin(), types.end(), "Position"), 40);
    EXPECT_EQ(std::count(types.begin(), types.end(), "Mirror"), 0);
    EXPECT_EQ(types.back(), "Layer");

    ASSERT_EQ(drop(ObjectKind::Border, "border", "Candy").status, DropStatus::Done);
    EXPECT_EQ(caption(), "&Undo Replace Border");
    EXPECT_EQ(names(), (std::vector<std::string>{"Candy", "Background Color"}));
}

// The copies of each style, worked out by hand from the layout: first copy at (2, 0),
// cells 54 x 49, right-hand x 596, bottom y 441.
TEST_F(DropTest, BorderArrangementCopiesAndMirrors) {
    struct Case {
        BorderStyle style;
        bool mirror;
        int copies;
        std::vector<std::pair<int, int>> someCopies;
    };
    // With 54-wide cells from x 2 to 596 there are 12 columns, and with 49-high cells from y 0 to
    // 441 there are 10 rows. All around gives 12 * 2 + 10 * 2 - 4 shared corners = 40, top and
    // bottom gives 24, and left and right gives 20. The middle x 326 is 2 + 6 * 54, and the y
    // values 392 and 245 are 8 * 49 and 5 * 49.
    const Case cases[] = {
        {BorderStyle::AllAround, false, 40, {{2, 0}, {596, 0}, {2, 441}, {596, 441}, {2, 392}}},
        {BorderStyle::AllAround, true, 40, {{326, 0}, {596, 49}, {2, 392}}},
        {BorderStyle::AtCorners, true, 4, {{2, 0}, {596, 0}, {2, 441}, {596, 441}}},
        {BorderStyle::TopAndBottom, true, 24, {{2, 0}, {596, 441}, {326, 441}}},
        {BorderStyle::LeftAndRight, true, 20, {{2, 0}, {596, 441}, {2, 441}}},
        {BorderStyle::LeftAndRight, false, 20, {{596, 0}, {2, 245}}},
    };
    for (const Case& c : cases) {
        // Tags any failure with style * 2 + mirror, so each case of the table shows a distinct
        // number.
        SCOPED_TRACE(static_cast<int>(c.style) * 2 + (c.mirror ? 1 : 0));
        // Each case merges a fresh copy of Clovers into an empty document, so the arrangement
        // always starts from the unarranged item.
        DocumentHandle file = createDocument();
        ASSERT_TRUE(EfxOpenFile(file.get(), galleryFile("border", "Clovers").c_str()));
        DocumentHandle target = createDocument();
        const MergeResult merged = mergeItems(target.get(), file.get());
        ASSERT_TRUE(merged.ok());
        ObjectEntry entry = merged.entries.front();
        ASSERT_TRUE(arrangeBorder(target.get(), entry, c.style, c.mirror));
        EngineObject* group = EfxGetObject(target.get(), entry.labelObject());
        ASSERT_EQ(EfxGetObjectGroupScriptCount(group), c.copies);
        // Mirror modes run from 1 to 3; slot 0 stays unused.
        int modes[4] = {};
        std::set<std::pair<int, int>> copies;
        for (std::int32_t a = entry.actionStart; a <= entry.actionEnd; ++a) {
            const std::string_view type = EfxGetActionType(target.get(), a);
            if (type == "Mirror") {
                std::int32_t mode = 0;
                EfxGetActionMirror(EfxGetAction(target.get(), a), &mode);
                ASSERT_GE(mode, 1);
                ASSERT_LE(mode, 3);
                ++modes[mode];
            } else if (type == "Position") {
                std::int32_t x = -1, y = -1;
                EfxGetActionPos(EfxGetAction(target.get(), a), &x, &y);
                // A position seen twice means two copies overlap, which the count check below
                // would also miss.
                EXPECT_TRUE(copies.insert({x, y}).second) << x << "," << y << " twice";
            }
        }
        EXPECT_EQ(static_cast<int>(copies.size()), c.copies);
        for (const auto& expected : c.someCopies) {
            EXPECT_EQ(copies.count(expected), 1u) << expected.first << "," << expected.second;
        }
        // A top-and-bottom border must not place a copy on the right-hand edge above the bottom
        // row.
        EXPECT_FALSE(copies.count({596, 392}) && c.style == BorderStyle::TopAndBottom);
        // One Mirror action per mode, shared by the copies that take it.
        EXPECT_EQ(modes[1] + modes[2] + modes[3], c.mirror ? 3 : 0);
        EXPECT_TRUE(entryInTables(target.get(), entry));
        // The arranged border spans a single frame.
        EXPECT_EQ(entry.maxFrame, 1);
    }
}

} // namespace
