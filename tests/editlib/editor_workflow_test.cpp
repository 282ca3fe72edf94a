// The editor's compound operations on whole items (item_merge.h): the item merge,
// copying an item into a fresh document, deleting an item's table entries, applying
// an effect, and what the editor builds from them (the rebuild, splitting a text into
// characters). Expected indices are worked out by hand from each fixture's layout.

#include "edit_test_support.h"

#include <cstring>
#include <ostream>
#include <string>

#include "core/animation_file.h"
#include "item_merge.h"

using namespace edit_test;
using editlib::ItemEntry;
using editlib::ItemError;

namespace editlib {
// Readable failures.
void PrintTo(ItemError error, std::ostream* out) {
    *out << (error == ItemError::None ? std::string_view("None") : itemErrorMessage(error));
}
void PrintTo(const ItemEntry& e, std::ostream* out) {
    *out << "{objects " << e.objectStart << "-" << e.objectEnd << ", actions " << e.actionStart
         << "-" << e.actionEnd << ", scripts " << e.scriptStart << "-" << e.scriptEnd
         << ", maxFrame " << e.maxFrame << "}";
}
void PrintTo(const ItemCounts& c, std::ostream* out) {
    *out << "{" << c.objects << " objects, " << c.actions << " actions, " << c.scripts
         << " scripts}";
}
} // namespace editlib

namespace {

// Two shapes, a sound and a text split into three characters, laid out as the
// editor lays out items.
Document cardWithItems() {
    Document doc = newDocument();
    ShapeItem a = addShapeItem(doc.get(), 62, 100, 100);
    EfxSetObjectLabel(doc.get(), a.group, "Ellipse_SHAPE", 0);
    ShapeItem b = addShapeItem(doc.get(), 61, 300, 200);
    EfxSetObjectLabel(doc.get(), b.group, "Rectangle_SHAPE", 0);

    const uint8_t pcm[] = {128, 129, 127, 128};
    const int32_t sound = EfxCreateObjectWave(doc.get(), 1, 8, 11025, 4, pcm);
    const int32_t vols = EfxCreateActionVols(doc.get(), 100, 100, 100, 100);
    const int32_t soundGroup = EfxCreateObjectGroup(doc.get(), 2, 0, 0);
    EngineScript* soundScript = EfxCreateScript(doc.get());
    EfxEditScriptTiming(soundScript, 0, 1);
    EfxAddObjectGroupScript(EfxGetObject(doc.get(), soundGroup), soundScript);
    EfxAddScriptObject(doc.get(), soundScript, sound);
    EfxAddScriptAction(doc.get(), soundScript, vols);
    const int32_t soundTimeline = EfxCreateNewScript(doc.get(), 0, 40);
    EfxAddObjectToScript(doc.get(), soundTimeline, soundGroup);
    EfxSetObjectLabel(doc.get(), soundGroup, "tada.wav_SOUND", 0);

    int32_t chars[3];
    for (int32_t& c : chars) {
        c = EfxCreateObjectText(doc.get(), "x", nullptr);
    }
    const int32_t colour = EfxCreateActionColor(doc.get(), 0xFF, 0);
    const int32_t textGroup = EfxCreateObjectGroup(doc.get(), 1, 0, 0);
    for (int i = 0; i < 3; ++i) {
        EngineScript* script = EfxCreateScript(doc.get());
        EfxEditScriptTiming(script, 2 * i, 50);
        EfxAddObjectGroupScript(EfxGetObject(doc.get(), textGroup), script);
        EfxAddScriptObject(doc.get(), script, chars[i]);
        EfxAddScriptAction(doc.get(), script, colour);
    }
    const int32_t textTimeline = EfxCreateNewScript(doc.get(), 0, 54);
    EfxAddObjectToScript(doc.get(), textTimeline, textGroup);
    EfxAddActionToScript(doc.get(), textTimeline, EfxCreateActionPos(doc.get(), 50, 400));
    EfxSetObjectLabel(doc.get(), textGroup, "xxx_TEXTOBJECT", 0);
    return doc;
}

// The card's layout, by hand:
//   objects 0 shape, 1 group (Ellipse); 2 shape, 3 group (Rectangle); 4 wave, 5 group
//   (sound); 6, 7, 8 characters, 9 group (text)
//   actions 0-3 first shape (colour, layer, width, position); 4-7 second shape;
//   8 vols; 9 colour, 10 position of the text
//   scripts 0 first shape, 1 second, 2 sound (0, 40), 3 text (0, 54)
const std::vector<ItemEntry> kCardEntries = {
    {0, 1, 0, 3, 0, 0, 1},
    {2, 3, 4, 7, 1, 1, 1},
    {4, 5, 8, 8, 2, 2, 40},
    {6, 9, 9, 10, 3, 3, 54},
};

TEST(EditorWorkflow, MergingAnOpenedDocumentRebuildsItsItemsExactly) {
    Document source = cardWithItems();
    Document target = newDocument();
    const editlib::MergeResult result = editlib::mergeItems(target.get(), source.get());
    ASSERT_EQ(result.error, ItemError::None);
    EXPECT_EQ(result.entries, kCardEntries);
    EXPECT_EQ(engine::writePlainStream(*target), engine::writePlainStream(*source));

    // The layer-order check reads the type of an item's first object.
    EXPECT_STREQ(EfxGetObjectType(target.get(), result.entries[2].objectStart), "Sound");
    char label[EFX_LABEL_SIZE];
    EXPECT_EQ(EfxGetObjectLabel(target.get(), result.entries[3].objectEnd, label, nullptr), 1);
    EXPECT_STREQ(label, "xxx_TEXTOBJECT");
}

TEST(EditorWorkflow, MergingADocumentIntoItselfAddsOneCopyOfEachItem) {
    Document doc = cardWithItems();
    const editlib::MergeResult result = editlib::mergeItems(doc.get(), doc.get());
    ASSERT_EQ(result.error, ItemError::None);
    // Every range of the card moved past its 10 objects, 11 actions and 4 scripts.
    const std::vector<ItemEntry> expected = {
        {10, 11, 11, 14, 4, 4, 1},
        {12, 13, 15, 18, 5, 5, 1},
        {14, 15, 19, 19, 6, 6, 40},
        {16, 19, 20, 21, 7, 7, 54},
    };
    EXPECT_EQ(result.entries, expected);
    EXPECT_EQ(EfxGetObjectCount(doc.get()), 20);
    EXPECT_EQ(scriptObjects(doc.get(), 7), std::vector<int32_t>{19});
    EXPECT_EQ(scriptActions(doc.get(), 7), std::vector<int32_t>{21});
    EXPECT_EQ(scriptObjects(doc.get(), 3), std::vector<int32_t>{9}); // the original is kept
}

TEST(EditorWorkflow, MergingRenumbersEveryObjectReferenceOfAScript) {
    // Two shape items whose timelines also show each other's group, one of them an
    // empty group as well (no item, so nothing is copied for it).
    Document source = newDocument();
    const ShapeItem x = addShapeItem(source.get(), 62, 10, 10);        // objects 0, 1; script 0
    const ShapeItem y = addShapeItem(source.get(), 61, 20, 20);        // objects 2, 3; script 1
    const int32_t empty = EfxCreateObjectGroup(source.get(), 2, 0, 0); // object 4
    ASSERT_EQ(EfxAddObjectToScript(source.get(), x.timeline, y.group), 1);
    ASSERT_EQ(EfxAddObjectToScript(source.get(), x.timeline, empty), 1);
    ASSERT_EQ(EfxAddObjectToScript(source.get(), y.timeline, x.group), 1);

    Document target = newDocument();
    addShapeItem(target.get(), 62, 0, 0); // objects 0, 1; actions 0-3; script 0
    const editlib::MergeResult result = editlib::mergeItems(target.get(), source.get());
    ASSERT_EQ(result.error, ItemError::None);
    const std::vector<ItemEntry> expected = {{2, 3, 4, 7, 1, 1, 1}, {4, 5, 8, 11, 2, 2, 1}};
    EXPECT_EQ(result.entries, expected);
    EXPECT_EQ(EfxGetObjectCount(target.get()), 6);
    // x's copy shows its own group (3), then y's copy (5); y's the other way round.
    EXPECT_EQ(scriptObjects(target.get(), 1), (std::vector<int32_t>{3, 5}));
    EXPECT_EQ(scriptObjects(target.get(), 2), (std::vector<int32_t>{5, 3}));
    EXPECT_EQ(scriptActions(target.get(), 1), std::vector<int32_t>{7});
    EXPECT_EQ(scriptActions(target.get(), 2), std::vector<int32_t>{11});
}

// Two shape items A and B; A is shown again later, together with B, and B once more
// by a script that names its shape first:
//   objects 0 shape, 1 group (A); 2 shape, 3 group (B)
//   actions 0-3 A (colour, layer, width, position); 4-7 B; 8, 9, 10 positions
//   scripts 0 A (0, 1); 1 B (0, 1); 2 A and B (5, 10), action 8; 3 B's shape and A
//   (2, 4), action 9; 4 nothing shown (0, 3), action 10
Document itemsShownTwice() {
    Document doc = newDocument();
    const ShapeItem a = addShapeItem(doc.get(), 62, 10, 10);
    const ShapeItem b = addShapeItem(doc.get(), 61, 20, 20);
    const int32_t both = EfxCreateNewScript(doc.get(), 5, 10);
    EXPECT_EQ(EfxAddObjectToScript(doc.get(), both, a.group), 1);
    EXPECT_EQ(EfxAddObjectToScript(doc.get(), both, b.group), 1);
    EXPECT_EQ(EfxAddActionToScript(doc.get(), both, EfxCreateActionPos(doc.get(), 30, 30)), 1);
    const int32_t member = EfxCreateNewScript(doc.get(), 2, 4);
    EXPECT_EQ(EfxAddObjectToScript(doc.get(), member, b.shape), 1);
    EXPECT_EQ(EfxAddObjectToScript(doc.get(), member, a.group), 1);
    EXPECT_EQ(EfxAddActionToScript(doc.get(), member, EfxCreateActionPos(doc.get(), 40, 40)), 1);
    const int32_t nothing = EfxCreateNewScript(doc.get(), 0, 3);
    EXPECT_EQ(EfxAddActionToScript(doc.get(), nothing, EfxCreateActionPos(doc.get(), 0, 0)), 1);
    EXPECT_EQ(EfxGetScriptCount(doc.get()), 5);
    return doc;
}

TEST(EditorWorkflow, AnItemTakesEveryScriptThatShowsItRenumberedToTheCopies) {
    Document source = itemsShownTwice();
    Document target = newDocument();
    addShapeItem(target.get(), 62, 0, 0); // objects 0, 1; actions 0-3; script 0
    const editlib::MergeResult result = editlib::mergeItems(target.get(), source.get());
    ASSERT_EQ(result.error, ItemError::None);
    // A: shape 2, its group actions 4-6, group 3; source script 0 as script 1 (its
    // position 7), script 2 as script 2 (position 8); from frame 0 to 5 + 10.
    // B: shape 4, group actions 9-11, group 5; source script 1 as script 3 (position
    // 12), script 3 as script 4 (position 13); from frame 0 to 2 + 4.
    const std::vector<ItemEntry> expected = {{2, 3, 4, 8, 1, 2, 15}, {4, 5, 9, 13, 3, 4, 6}};
    EXPECT_EQ(result.entries, expected);
    EXPECT_EQ(EfxGetObjectCount(target.get()), 6);
    EXPECT_EQ(EfxGetActionCount(target.get()), 14); // the script showing nothing is left out
    ASSERT_EQ(EfxGetScriptCount(target.get()), 5);
    const std::vector<std::vector<int32_t>> objects = {{1}, {3}, {3, 5}, {5}, {4, 3}};
    const std::vector<std::vector<int32_t>> actions = {{3}, {7}, {8}, {12}, {13}};
    const int32_t timing[5][2] = {{0, 1}, {0, 1}, {5, 10}, {0, 1}, {2, 4}};
    for (int32_t n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(scriptObjects(target.get(), n), objects[std::size_t(n)]);
        EXPECT_EQ(scriptActions(target.get(), n), actions[std::size_t(n)]);
        int32_t start = -1, duration = -1;
        ASSERT_EQ(EfxGetScriptTiming(target.get(), n, &start, &duration), 1);
        EXPECT_EQ(start, timing[n][0]);
        EXPECT_EQ(duration, timing[n][1]);
    }
    int32_t x = 0, y = 0;
    ASSERT_EQ(EfxGetActionPos(EfxGetAction(target.get(), 13), &x, &y), 1);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 40);
}

TEST(EditorWorkflow, AMergeThatCannotFinishLeavesTheDocumentAsItWas) {
    {
        SCOPED_TRACE("an item without a script");
        Document source = newDocument();
        EfxCreateObjectShape(source.get(), 1, 10, 10);
        Document target = cardWithItems();
        const std::vector<uint8_t> before = engine::writePlainStream(*target);
        const editlib::MergeResult result = editlib::mergeItems(target.get(), source.get());
        EXPECT_EQ(result.error, ItemError::MissingScript);
        EXPECT_TRUE(result.entries.empty());
        EXPECT_EQ(engine::writePlainStream(*target), before);
    }
    {
        SCOPED_TRACE("a script showing first an object of no item");
        Document source = newDocument();
        const ShapeItem item = addShapeItem(source.get(), 62, 10, 10);
        const int32_t empty = EfxCreateObjectGroup(source.get(), 2, 0, 0);
        const int32_t stray = EfxCreateNewScript(source.get(), 0, 5);
        ASSERT_EQ(EfxAddObjectToScript(source.get(), stray, empty), 1);
        ASSERT_EQ(EfxAddObjectToScript(source.get(), stray, item.group), 1);
        Document target = cardWithItems();
        const std::vector<uint8_t> before = engine::writePlainStream(*target);
        const editlib::MergeResult result = editlib::mergeItems(target.get(), source.get());
        EXPECT_EQ(result.error, ItemError::StrayScript);
        EXPECT_TRUE(result.entries.empty());
        EXPECT_EQ(engine::writePlainStream(*target), before);
    }
    {
        SCOPED_TRACE("room for the first of two items only");
        Document source = newDocument();
        addShapeItem(source.get(), 62, 10, 10);
        addShapeItem(source.get(), 61, 20, 20);
        Document target = newDocument();
        const int32_t filled = 65535 - 3; // each item takes two objects
        for (int32_t i = 0; i < filled; ++i) {
            ASSERT_GE(EfxCreateObjectShape(target.get(), 0, 1, 1), 0);
        }
        const editlib::MergeResult result = editlib::mergeItems(target.get(), source.get());
        EXPECT_EQ(result.error, ItemError::TableFull);
        EXPECT_TRUE(result.entries.empty());
        EXPECT_EQ(EfxGetObjectCount(target.get()), filled);
        EXPECT_EQ(EfxGetActionCount(target.get()), 0);
        EXPECT_EQ(EfxGetScriptCount(target.get()), 0);
    }
    {
        SCOPED_TRACE("no document");
        Document source = cardWithItems();
        EXPECT_EQ(editlib::mergeItems(nullptr, source.get()).error, ItemError::NoDocument);
        EXPECT_EQ(editlib::mergeItems(source.get(), nullptr).error, ItemError::NoDocument);
    }
}

TEST(EditorWorkflow, CopyingAnItemGivesAFreshDocumentOfThatItemAlone) {
    Document doc = cardWithItems();
    const std::vector<uint8_t> before = engine::writePlainStream(*doc);
    const editlib::ItemCopy copy = editlib::copyItem(doc.get(), kCardEntries[3]);
    ASSERT_EQ(copy.error, ItemError::None);
    ASSERT_TRUE(copy.document);
    EngineDocument* fresh = copy.document.get();
    // Three characters and their group; the group's colour, then the position.
    EXPECT_EQ(EfxGetObjectCount(fresh), 4);
    EXPECT_EQ(EfxGetActionCount(fresh), 2);
    ASSERT_EQ(EfxGetScriptCount(fresh), 1);
    EXPECT_EQ(scriptObjects(fresh, 0), std::vector<int32_t>{3});
    EXPECT_EQ(scriptActions(fresh, 0), std::vector<int32_t>{1});
    EXPECT_STREQ(EfxGetActionType(fresh, 1), "Position");
    EXPECT_EQ(copy.maxFrame, 54);
    EXPECT_EQ(engine::writePlainStream(*doc), before);

    // Merged back, it is the one item again.
    Document again = newDocument();
    const editlib::MergeResult merged = editlib::mergeItems(again.get(), fresh);
    ASSERT_EQ(merged.error, ItemError::None);
    EXPECT_EQ(merged.entries, (std::vector<ItemEntry>{{0, 3, 0, 1, 0, 0, 54}}));

    EXPECT_EQ(editlib::copyItem(doc.get(), {0, 10, 0, 3, 0, 0, 1}).error, ItemError::BadRange);
    EXPECT_EQ(editlib::copyItem(nullptr, kCardEntries[0]).error, ItemError::NoDocument);
}

TEST(EditorWorkflow, DeletingAnItemRemovesItsRangesAndReportsTheCounts) {
    Document doc = cardWithItems();
    const editlib::DeleteResult result = editlib::deleteItem(doc.get(), kCardEntries[2]);
    ASSERT_EQ(result.error, ItemError::None);
    EXPECT_EQ(result.removed, (editlib::ItemCounts{2, 1, 1}));
    EXPECT_EQ(EfxGetObjectCount(doc.get()), 8);
    EXPECT_EQ(EfxGetActionCount(doc.get()), 10);
    EXPECT_EQ(EfxGetScriptCount(doc.get()), 3);
    // The text behind it moved down: its group 9 -> 7, its position 10 -> 9.
    EXPECT_EQ(scriptObjects(doc.get(), 2), std::vector<int32_t>{7});
    EXPECT_EQ(scriptActions(doc.get(), 2), std::vector<int32_t>{9});

    struct Case {
        const char* what;
        ItemEntry entry;
        ItemError error;
    };
    const Case cases[] = {
        {"the empty background", {9999, 9999, 9999, 9999, 9999, 9999, 1}, ItemError::None},
        {"a new sound entry", {-1, -1, -1, -1, -1, -1, 1}, ItemError::None},
        {"objects past the table", {0, 8, 0, 0, 0, 0, 1}, ItemError::BadRange},
        {"a range running backwards", {0, 1, 3, 2, 0, 0, 1}, ItemError::BadRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> before = engine::writePlainStream(*doc);
        const editlib::DeleteResult r = editlib::deleteItem(doc.get(), c.entry);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.removed, (editlib::ItemCounts{0, 0, 0}));
        EXPECT_EQ(engine::writePlainStream(*doc), before);
    }
}

// A shape item shown by two scripts, with its own "Scale" in the first:
//   objects 0 shape, 1 group; actions 0-2 in the group script, 3 position, 4 scale;
//   scripts 0 (position, scale) and 1 (no action).
Document scaledShape(ItemEntry& entry) {
    Document doc = newDocument();
    const ShapeItem item = addShapeItem(doc.get(), 62, 100, 100);
    EfxAddActionToScript(doc.get(), item.timeline, EfxCreateActionScale(doc.get(), 50, 50));
    const int32_t second = EfxCreateNewScript(doc.get(), 1, 5);
    EfxAddObjectToScript(doc.get(), second, item.group);
    entry = {0, 1, 0, 4, 0, 1, 1};
    return doc;
}

Document effectOf(bool scales) {
    Document effect = newDocument();
    if (scales) {
        EfxCreateActionScale(effect.get(), 10, 100);
    }
    EfxCreateActionRotate(effect.get(), 0, 1, 0);
    return effect;
}

TEST(EditorWorkflow, AnEffectIsCopiedLabelledAndAddedToEveryScriptOfTheItem) {
    {
        SCOPED_TRACE("an effect that scales replaces the item's own scale");
        ItemEntry entry;
        Document doc = scaledShape(entry);
        ASSERT_EQ(editlib::applyEffect(doc.get(), entry, effectOf(true).get(), "Grow"),
                  ItemError::None);
        // The own scale (4) went; the effect's scale and rotation came as 4 and 5.
        EXPECT_EQ(entry, (ItemEntry{0, 1, 0, 5, 0, 1, 1}));
        EXPECT_EQ(scriptActions(doc.get(), 0), (std::vector<int32_t>{3, 4, 5}));
        EXPECT_EQ(scriptActions(doc.get(), 1), (std::vector<int32_t>{4, 5}));
        int32_t start = 0, end = 0;
        ASSERT_EQ(EfxGetActionScale(EfxGetAction(doc.get(), 4), &start, &end), 1);
        EXPECT_EQ(start, 10);
        EXPECT_EQ(end, 100);
        EXPECT_STREQ(EfxGetActionType(doc.get(), 5), "Rotate");
        for (int32_t a : {4, 5}) {
            char label[EFX_LABEL_SIZE];
            ASSERT_EQ(EfxGetActionLabel(doc.get(), a, label, nullptr), 1);
            EXPECT_STREQ(label, "Grow_EFFECT");
        }
    }
    {
        SCOPED_TRACE("an effect that does not scale keeps it");
        ItemEntry entry;
        Document doc = scaledShape(entry);
        ASSERT_EQ(editlib::applyEffect(doc.get(), entry, effectOf(false).get(), "Spin"),
                  ItemError::None);
        EXPECT_EQ(entry, (ItemEntry{0, 1, 0, 5, 0, 1, 1}));
        EXPECT_EQ(scriptActions(doc.get(), 0), (std::vector<int32_t>{3, 4, 5}));
        EXPECT_STREQ(EfxGetActionType(doc.get(), 4), "Scale");
        EXPECT_EQ(scriptActions(doc.get(), 1), std::vector<int32_t>{5});
    }
    {
        SCOPED_TRACE("an item without actions takes the effect's as its range");
        ItemEntry entry;
        Document doc = scaledShape(entry);
        entry.actionStart = entry.actionEnd = 9999;
        ASSERT_EQ(editlib::applyEffect(doc.get(), entry, effectOf(false).get(), "Spin"),
                  ItemError::None);
        EXPECT_EQ(entry.actionStart, 5);
        EXPECT_EQ(entry.actionEnd, 5);
    }
}

TEST(EditorWorkflow, AnEffectThatCannotBeAppliedChangesNothing) {
    struct Case {
        const char* what;
        std::string name;
        ItemEntry entry;
        ItemError error;
    };
    const Case cases[] = {
        {"a name too long for a label",
         std::string(1017, 'n'),
         {0, 1, 0, 4, 0, 1, 1},
         ItemError::BadLabel},
        {"scripts past the table", "Grow", {0, 1, 0, 4, 0, 2, 1}, ItemError::BadRange},
        {"actions past the table", "Grow", {0, 1, 0, 5, 0, 1, 1}, ItemError::BadRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemEntry unused;
        Document doc = scaledShape(unused);
        const std::vector<uint8_t> before = engine::writePlainStream(*doc);
        ItemEntry entry = c.entry;
        EXPECT_EQ(editlib::applyEffect(doc.get(), entry, effectOf(true).get(), c.name), c.error);
        EXPECT_EQ(entry, c.entry);
        EXPECT_EQ(engine::writePlainStream(*doc), before);
    }
    ItemEntry entry{0, 1, 0, 4, 0, 1, 1};
    EXPECT_EQ(editlib::applyEffect(nullptr, entry, effectOf(true).get(), "Grow"),
              ItemError::NoDocument);
}

TEST(EditorWorkflow, RebuildingAnItemMovesItToTheEndWithTheSameAppearance) {
    Document doc = newDocument();
    ASSERT_TRUE(editlib::mergeItems(doc.get(), cardWithItems().get()).ok());
    const ItemEntry first = kCardEntries[0];
    editlib::ItemCopy copy = editlib::copyItem(doc.get(), first);
    ASSERT_TRUE(copy.ok());
    EngineDocument* fresh = copy.document.get();
    EXPECT_EQ(EfxGetObjectCount(fresh), 2);
    EXPECT_EQ(EfxGetActionCount(fresh), 4);
    EXPECT_EQ(scriptObjects(fresh, 0), std::vector<int32_t>{1});
    EXPECT_EQ(copy.maxFrame, 1);
    EXPECT_EQ(editlib::deleteItem(doc.get(), first).removed, (editlib::ItemCounts{2, 4, 1}));
    // The later items moved down and still point at their own records.
    EXPECT_EQ(scriptObjects(doc.get(), 0), std::vector<int32_t>{1});
    EfxCreateActionRotate(fresh, 450, 0, 450); // the change made to the copy
    EfxAddActionToScript(fresh, 0, EfxGetActionCount(fresh) - 1);
    const editlib::MergeResult result = editlib::mergeItems(doc.get(), fresh);
    ASSERT_EQ(result.entries.size(), 1u);
    // 8 objects, 7 actions and 3 scripts remained; the item comes after them.
    EXPECT_EQ(result.entries[0], (ItemEntry{8, 9, 7, 11, 3, 3, 1}));
    // The rebuilt item's timeline names its group and its position and rotation.
    const std::vector<int32_t> actions = scriptActions(doc.get(), 3);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_STREQ(EfxGetActionType(doc.get(), actions[0]), "Position");
    EXPECT_STREQ(EfxGetActionType(doc.get(), actions[1]), "Rotate");
    int32_t x = 0, y = 0;
    EfxGetActionPos(EfxGetAction(doc.get(), actions[0]), &x, &y);
    EXPECT_EQ(x, 100);
    EngineObject* group = EfxGetObject(doc.get(), 9);
    EXPECT_EQ(EfxGetObjectGroupScript(group, 0)->objectIndices, std::vector<uint16_t>{8});
    char label[EFX_LABEL_SIZE];
    EXPECT_EQ(EfxGetObjectLabel(doc.get(), 9, label, nullptr), 1);
    EXPECT_STREQ(label, "Ellipse_SHAPE");
    EXPECT_EQ(EfxGetObjectCount(doc.get()), 10);
}

TEST(EditorWorkflow, SplittingATextIntoCharactersMergesBackAsOneItem) {
    Document doc = newDocument();
    // One text item: text, group with one script (colour), timeline with position.
    EfxFontDescription font{};
    font.height = -32;
    const int32_t text = EfxCreateObjectText(doc.get(), "Hi!", &font);
    const int32_t colour = EfxCreateActionColor(doc.get(), 0xFF, 0);
    const int32_t group = EfxCreateObjectGroup(doc.get(), 1, 0, 0);
    EngineScript* script = EfxCreateScript(doc.get());
    EfxEditScriptTiming(script, 0, 1);
    EfxAddObjectGroupScript(EfxGetObject(doc.get(), group), script);
    EfxAddScriptObject(doc.get(), script, text);
    EfxAddScriptAction(doc.get(), script, colour);
    const int32_t timeline = EfxCreateNewScript(doc.get(), 0, 50);
    EfxAddObjectToScript(doc.get(), timeline, group);
    EfxAddActionToScript(doc.get(), timeline, EfxCreateActionPos(doc.get(), 10, 10));
    const ItemEntry entry{0, 1, 0, 1, 0, 0, 1};

    editlib::ItemCopy copy = editlib::copyItem(doc.get(), entry);
    ASSERT_TRUE(copy.ok());
    const Document scratch(copy.document.release());
    ASSERT_EQ(editlib::deleteItem(doc.get(), entry).removed, (editlib::ItemCounts{2, 2, 1}));
    while (EfxGetObjectCount(scratch.get()) > 1) {
        EfxDeleteObject(scratch.get(), 0);
    }
    EngineObject* g = EfxGetObject(scratch.get(), 0);
    while (EfxGetObjectGroupScriptCount(g) > 0) {
        EfxDeleteObjectGroupScript(g, 0);
    }
    const std::string characters = "Hi!";
    for (std::size_t i = 0; i < characters.size(); ++i) {
        EngineScript* s = EfxCreateScript(scratch.get());
        EfxEditScriptTiming(s, int32_t(2 * i), 50);
        EfxAddObjectGroupScript(g, s);
        const std::string one(1, characters[characters.size() - 1 - i]);
        EfxAddScriptObject(scratch.get(), s,
                           EfxCreateObjectText(scratch.get(), one.c_str(), &font));
        for (int32_t a = 0; a < EfxGetActionCount(scratch.get()); ++a) {
            if (std::strcmp(EfxGetActionType(scratch.get(), a), "Position") != 0) {
                EfxAddScriptAction(scratch.get(), s, a);
            }
        }
    }
    // The timeline still shows the group (object 0), which now holds the characters.
    ASSERT_EQ(scriptObjects(scratch.get(), 0), std::vector<int32_t>{0});

    const editlib::MergeResult merged = editlib::mergeItems(doc.get(), scratch.get());
    ASSERT_EQ(merged.entries.size(), 1u);
    // Three characters and the group, the colour and the position, one script.
    EXPECT_EQ(merged.entries[0], (ItemEntry{0, 3, 0, 1, 0, 0, 50}));
    EXPECT_EQ(EfxGetObjectCount(doc.get()), 4); // three characters and the group
    EXPECT_STREQ(EfxGetObjectType(doc.get(), 3), "Group");
    EXPECT_EQ(scriptObjects(doc.get(), 0), std::vector<int32_t>{3});
    EngineObject* newGroup = EfxGetObject(doc.get(), 3);
    ASSERT_EQ(EfxGetObjectGroupScriptCount(newGroup), 3);
    char buffer[4];
    for (int i = 0; i < 3; ++i) {
        const EngineScript* s = EfxGetObjectGroupScript(newGroup, i);
        ASSERT_EQ(s->objectIndices.size(), 1u);
        EfxGetObjectText(EfxGetObject(doc.get(), s->objectIndices[0]), buffer, 4, nullptr);
        EXPECT_EQ(buffer[0], characters[characters.size() - 1 - std::size_t(i)]);
        EXPECT_EQ(s->start, 2 * i);
        ASSERT_EQ(s->actionIndices.size(), 1u);
        EXPECT_STREQ(EfxGetActionType(doc.get(), s->actionIndices[0]), "Color");
    }
}

} // namespace
