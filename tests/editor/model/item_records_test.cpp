// The item merge and the copy into a fresh document: every reference renumbered, every
// refusal leaving the target as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "item_records.h"
#include "model_test_support.h"

using namespace editor::model;
using namespace model_test;

namespace {

struct Counts {
    int objects, actions, scripts;
    friend bool operator==(const Counts&, const Counts&) = default;
};

Counts countsOf(EngineDocument* doc) {
    return {EfxGetObjectCount(doc), EfxGetActionCount(doc), EfxGetScriptCount(doc)};
}

std::vector<int> objectRefs(EngineDocument* doc, int script) {
    std::vector<int> refs;
    for (int n = 0; n < EfxGetScriptObjectCount(doc, script); ++n) {
        refs.push_back(EfxGetScriptObjectIndex(doc, script, n));
    }
    return refs;
}

// Two items A and B in one document (A: objects 0-1, B: objects 2-3).
DocumentHandle twoItems() {
    DocumentHandle doc = createDocument();
    DocumentHandle a = makeItem("A", {62});
    DocumentHandle b = makeItem("B", {61}, 3, 7);
    EXPECT_TRUE(mergeItems(doc.get(), a.get()).ok());
    EXPECT_TRUE(mergeItems(doc.get(), b.get()).ok());
    return doc;
}

TEST(ItemMerge, RenumbersEveryReferenceIntoTheTarget) {
    DocumentHandle target = twoItems();
    DocumentHandle source = twoItems();
    // B's script also names its own member (the rectangle, object 2) after its group.
    ASSERT_EQ(EfxAddObjectToScript(source.get(), 1, 2), 1);
    const MergeResult merged = mergeItems(target.get(), source.get());
    ASSERT_TRUE(merged.ok());
    ASSERT_EQ(merged.entries.size(), 2u);
    const ObjectEntry& b = merged.entries[1];
    // Target already held 4 objects, 6 actions (A: colour, layer, position; B the
    // same) and 2 scripts; the copy of B is objects 6-7, actions 9-11, script 3.
    EXPECT_EQ(b.objectStart, 6);
    EXPECT_EQ(b.objectEnd, 7);
    EXPECT_EQ(b.actionStart, 9);
    EXPECT_EQ(b.actionEnd, 11);
    EXPECT_EQ(b.scriptStart, 3);
    EXPECT_EQ(b.scriptEnd, 3);
    EXPECT_EQ(b.maxFrame, 7);
    EXPECT_EQ(b.efxType, ObjectKind::Character);
    EXPECT_EQ(objectRefs(target.get(), 3), (std::vector<int>{7, 6}));
    EXPECT_EQ(EfxGetScriptActionIndex(target.get(), 3, 0), 11);
    int32_t start = 0, duration = 0;
    EfxGetScriptTiming(target.get(), 3, &start, &duration);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(duration, 7);
}

TEST(ItemMerge, GivesEachItemEveryScriptThatShowsItAndRenumbersReferencesToOtherItems) {
    DocumentHandle target = twoItems();
    DocumentHandle source = twoItems();
    // A's script also shows B's group (3); a second script (10, 20) shows B's rectangle
    // (object 2) first, then A's group (1).
    ASSERT_EQ(EfxAddObjectToScript(source.get(), 0, 3), 1);
    const int32_t later = EfxCreateNewScript(source.get(), 10, 20);
    ASSERT_EQ(EfxAddObjectToScript(source.get(), later, 2), 1);
    ASSERT_EQ(EfxAddObjectToScript(source.get(), later, 1), 1);
    const MergeResult merged = mergeItems(target.get(), source.get());
    ASSERT_TRUE(merged.ok());
    ASSERT_EQ(merged.entries.size(), 2u);
    // The target held 4 objects, 6 actions, 2 scripts: A's copy is objects 4-5,
    // actions 6-8, script 2; B's objects 6-7, actions 9-11, scripts 3 and 4, from
    // frame 3 (its first script) to 10 + 20.
    const ObjectEntry& a = merged.entries[0];
    const ObjectEntry& b = merged.entries[1];
    EXPECT_EQ((std::vector<int>{a.objectStart, a.objectEnd, a.scriptStart, a.scriptEnd}),
              (std::vector<int>{4, 5, 2, 2}));
    EXPECT_EQ((std::vector<int>{b.objectStart, b.objectEnd, b.actionStart, b.actionEnd,
                                b.scriptStart, b.scriptEnd}),
              (std::vector<int>{6, 7, 9, 11, 3, 4}));
    EXPECT_EQ(b.maxFrame, 27);
    EXPECT_EQ(objectRefs(target.get(), 2), (std::vector<int>{5, 7}));
    EXPECT_EQ(objectRefs(target.get(), 3), (std::vector<int>{7}));
    EXPECT_EQ(objectRefs(target.get(), 4), (std::vector<int>{6, 5}));
    EXPECT_EQ(countsOf(target.get()), (Counts{8, 12, 5}));
    // A copy of A alone keeps its own group and leaves B's reference out.
    DocumentHandle copy = copyItemToFreshDocument(target.get(), a);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(objectRefs(copy.get(), 0), (std::vector<int>{1}));
}

TEST(ItemMerge, ALongLabelIsReadBackWholeWithItsKind) {
    // 37 bytes before the type word: past the 29 a fixed label buffer holds, and in
    // Windows-1252 ("\xE9" is e-acute).
    const std::string name = "A birthday greeting for Ren\xE9"
                             "e and all";
    ASSERT_GT(name.size(), 29u);
    DocumentHandle item = makeItem("x", {62});
    ASSERT_EQ(EfxSetObjectLabel(item.get(), 1, (name + "_TEXTOBJECT").c_str(), 0), 1);
    DocumentHandle doc = createDocument();
    const MergeResult merged = mergeItems(doc.get(), item.get());
    ASSERT_TRUE(merged.ok());
    EXPECT_EQ(merged.entries.front().efxType, ObjectKind::TextObject);
    EXPECT_EQ(objectLabel(doc.get(), 1), "A birthday greeting for Ren\xC3\xA9"
                                         "e and all_TEXTOBJECT");
    EXPECT_EQ(objectLabel(doc.get(), 0), "x_m");
    EXPECT_EQ(objectLabel(doc.get(), 2), ""); // no such object
}

TEST(ItemMerge, ARefusedMergeLeavesTheTargetAsItWas) {
    struct Case {
        const char* name;
        void (*spoil)(EngineDocument* source);
        MergeError error;
    };
    const Case cases[] = {
        // A script that shows first an empty group, which belongs to no item.
        {"StrayScript",
         [](EngineDocument* s) {
             const int32_t empty = EfxCreateObjectGroup(s, 2, 0, 0);
             EfxAddObjectToScript(s, EfxCreateNewScript(s, 0, 5), empty);
         },
         MergeError::UnmappedReference},
        // A third item with no document script to time it.
        {"NoScript", [](EngineDocument* s) { EfxCreateObjectShape(s, 1, 10, 10); },
         MergeError::MissingScript},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentHandle target = twoItems();
        DocumentHandle source = twoItems();
        c.spoil(source.get());
        const Counts before = countsOf(target.get());
        const MergeResult merged = mergeItems(target.get(), source.get());
        EXPECT_EQ(merged.error, c.error);
        EXPECT_TRUE(merged.entries.empty());
        EXPECT_EQ(countsOf(target.get()), before);
    }
}

TEST(ItemMerge, CopyingAnItemOutAndMergingItBackKeepsItWhole) {
    DocumentHandle doc = twoItems();
    const ObjectEntry a{0, 1, 0, 2, 0, 0, ObjectKind::Character, 1};
    DocumentHandle copy = copyItemToFreshDocument(doc.get(), a);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(countsOf(copy.get()), (Counts{2, 3, 1}));
    EXPECT_EQ(objectRefs(copy.get(), 0), (std::vector<int>{1}));
    EXPECT_EQ(documentEndFrame(copy.get()), 1);

    ASSERT_TRUE(deleteItemRecords(doc.get(), a));
    EXPECT_EQ(countsOf(doc.get()), (Counts{2, 3, 1}));
    const MergeResult back = mergeItems(doc.get(), copy.get());
    ASSERT_TRUE(back.ok());
    const ObjectEntry& entry = back.entries.front();
    EXPECT_EQ(entry.objectStart, 2);
    EXPECT_EQ(entry.objectEnd, 3);
    EXPECT_EQ(entry.actionStart, 3);
    EXPECT_EQ(entry.actionEnd, 5);
    EXPECT_EQ(objectLabel(doc.get(), 3), "A_CHARACTER");
    EXPECT_EQ(layersOf(doc.get(), entry), (std::vector<int>{62}));
    // B, now first, still shows its own group.
    EXPECT_EQ(objectRefs(doc.get(), 0), (std::vector<int>{1}));
}

TEST(ItemMerge, DeletingRefusesRangesOutsideTheTables) {
    DocumentHandle doc = twoItems();
    const Counts before = countsOf(doc.get());
    EXPECT_FALSE(deleteItemRecords(doc.get(), ObjectEntry{2, 9, 0, 1, 0, 0}));
    EXPECT_FALSE(deleteItemRecords(doc.get(), ObjectEntry{}));
    EXPECT_EQ(countsOf(doc.get()), before);
}

TEST(Relayering, TakesTheLargestFirstAndRefusesToPassLayerZero) {
    DocumentHandle doc = createDocument();
    DocumentHandle item = makeItem("A", {10, 30, 20});
    const MergeResult merged = mergeItems(doc.get(), item.get());
    ASSERT_TRUE(merged.ok());
    const ObjectEntry& entry = merged.entries.front();
    EXPECT_EQ(relayerItem(doc.get(), entry, 62), 59);
    EXPECT_EQ(layersOf(doc.get(), entry), (std::vector<int>{60, 62, 61}));
    EXPECT_EQ(lowestLayer(doc.get(), entry), 60);
    EXPECT_EQ(relayerItem(doc.get(), entry, 1), std::nullopt);
    EXPECT_EQ(layersOf(doc.get(), entry), (std::vector<int>{60, 62, 61}));
    EXPECT_EQ(relayerItem(doc.get(), entry, 2), -1);
    EXPECT_EQ(layersOf(doc.get(), entry), (std::vector<int>{0, 2, 1}));
}

} // namespace
