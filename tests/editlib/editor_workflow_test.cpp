// The editor's compound operations, written against the library exactly as the
// editor performs them: the item merge, copying an item into a fresh document, the
// rebuild, and splitting a text into characters. They hold the library to the
// promises the editor relies on.

#include "edit_test_support.h"

#include <cstring>
#include <string>

#include "core/animation_file.h"

using namespace edit_test;

namespace {

struct Entry {
    int32_t objectStart, objectEnd, actionStart, actionEnd, scriptStart, scriptEnd, maxFrame;
};

// Item merge: one entry per object of `source` whose type is not "Group".
std::vector<Entry> mergeItems(EngineDocument* target, EngineDocument* source) {
    std::vector<Entry> entries;
    int32_t objects = EfxGetObjectCount(target);
    int32_t actions = EfxGetActionCount(target);
    int32_t scripts = EfxGetScriptCount(target);
    int32_t i = 0;
    for (int32_t k = 0; k < EfxGetObjectCount(source); ++k) {
        if (std::strcmp(EfxGetObjectType(source, k), "Group") == 0) {
            continue;
        }
        EfxAddObject(target, source, k);
        const int32_t script = EfxAddScript(target, source, i);
        EfxDeleteScriptObject(target, script, 0);
        EfxAddObjectToScript(target, script, EfxGetObjectCount(target) - 1);
        for (int32_t n = 0; n < EfxGetScriptActionCount(source, i); ++n) {
            EfxDeleteScriptAction(target, script, 0);
            const int32_t action =
                EfxAddAction(target, source, EfxGetScriptActionIndex(source, i, n));
            EfxAddActionToScript(target, script, action);
        }
        int32_t start = 0, duration = 0;
        EfxGetScriptTiming(source, i, &start, &duration);
        entries.push_back({objects, EfxGetObjectCount(target) - 1, actions,
                           EfxGetActionCount(target) - 1, scripts, EfxGetScriptCount(target) - 1,
                           duration});
        objects = EfxGetObjectCount(target);
        actions = EfxGetActionCount(target);
        scripts = EfxGetScriptCount(target);
        ++i;
    }
    return entries;
}

// Copying an item into a fresh document.
Document copyItem(EngineDocument* document, const Entry& entry) {
    Document fresh = newDocument();
    for (int32_t k = entry.objectStart; k <= entry.objectEnd; ++k) {
        if (std::strcmp(EfxGetObjectType(document, k), "Group") != 0) {
            EfxAddObject(fresh.get(), document, k);
        }
    }
    for (int32_t s = entry.scriptStart; s <= entry.scriptEnd; ++s) {
        const int32_t script = EfxAddScript(fresh.get(), document, s);
        const std::vector<int32_t> objects = scriptObjects(document, s);
        const std::vector<int32_t> actions = scriptActions(document, s);
        while (EfxDeleteScriptObject(fresh.get(), script, 0)) {
        }
        while (EfxDeleteScriptAction(fresh.get(), script, 0)) {
        }
        for (int32_t object : objects) {
            EfxAddObjectToScript(fresh.get(), script, object - entry.objectStart);
        }
        for (int32_t action : actions) {
            EfxAddActionToScript(fresh.get(), script, EfxAddAction(fresh.get(), document, action));
        }
    }
    return fresh;
}

// Deleting an item's table entries, highest index first.
void deleteItem(EngineDocument* document, const Entry& entry) {
    for (int32_t a = entry.actionEnd; a >= entry.actionStart; --a) {
        EfxDeleteAction(document, a);
    }
    for (int32_t o = entry.objectEnd; o >= entry.objectStart; --o) {
        EfxDeleteObject(document, o);
    }
    for (int32_t s = entry.scriptEnd; s >= entry.scriptStart; --s) {
        EfxDeleteScript(document, s);
    }
}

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

TEST(EditorWorkflow, MergingAnOpenedDocumentRebuildsItsItemsExactly) {
    Document source = cardWithItems();
    Document target = newDocument();
    const std::vector<Entry> entries = mergeItems(target.get(), source.get());
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(engine::writePlainStream(*target), engine::writePlainStream(*source));

    // Entry ranges: objects up to the group, actions and one script per item.
    EXPECT_EQ(entries[0].objectStart, 0);
    EXPECT_EQ(entries[0].objectEnd, 1);
    EXPECT_EQ(entries[0].actionEnd, 3);
    EXPECT_EQ(entries[1].objectStart, 2);
    EXPECT_EQ(entries[3].objectEnd - entries[3].objectStart, 3); // three characters and the group
    EXPECT_EQ(entries[3].maxFrame, 54);
    // The layer-order check reads the type of an item's first object.
    EXPECT_STREQ(EfxGetObjectType(target.get(), entries[2].objectStart), "Sound");
    char label[EFX_LABEL_SIZE];
    EXPECT_EQ(EfxGetObjectLabel(target.get(), entries[3].objectEnd, label, nullptr), 1);
    EXPECT_STREQ(label, "xxx_TEXTOBJECT");
}

TEST(EditorWorkflow, RebuildingAnItemMovesItToTheEndWithTheSameAppearance) {
    Document doc = newDocument();
    mergeItems(doc.get(), cardWithItems().get());
    std::vector<Entry> entries;
    {
        Document copy = newDocument();
        entries = mergeItems(copy.get(), doc.get());
    }
    const Entry first = entries[0];
    Document fresh = copyItem(doc.get(), first);
    EXPECT_EQ(EfxGetObjectCount(fresh.get()), 2);
    EXPECT_EQ(EfxGetActionCount(fresh.get()), 4);
    EXPECT_EQ(scriptObjects(fresh.get(), 0), std::vector<int32_t>{1});
    deleteItem(doc.get(), first);
    // The later items moved down and still point at their own records.
    EXPECT_EQ(scriptObjects(doc.get(), 0), std::vector<int32_t>{1});
    EfxCreateActionRotate(fresh.get(), 450, 0, 450); // the change made to the copy
    EfxAddActionToScript(fresh.get(), 0, EfxGetActionCount(fresh.get()) - 1);
    const std::vector<Entry> merged = mergeItems(doc.get(), fresh.get());
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].objectEnd, EfxGetObjectCount(doc.get()) - 1);
    EXPECT_EQ(merged[0].scriptEnd, EfxGetScriptCount(doc.get()) - 1);
    // The rebuilt item's timeline names its group and its position and rotation.
    const std::vector<int32_t> actions = scriptActions(doc.get(), merged[0].scriptEnd);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_STREQ(EfxGetActionType(doc.get(), actions[0]), "Position");
    EXPECT_STREQ(EfxGetActionType(doc.get(), actions[1]), "Rotate");
    int32_t x = 0, y = 0;
    EfxGetActionPos(EfxGetAction(doc.get(), actions[0]), &x, &y);
    EXPECT_EQ(x, 100);
    EngineObject* group = EfxGetObject(doc.get(), merged[0].objectEnd);
    EXPECT_EQ(EfxGetObjectGroupScript(group, 0)->objectIndices,
              std::vector<uint16_t>{uint16_t(merged[0].objectStart)});
    char label[EFX_LABEL_SIZE];
    EXPECT_EQ(EfxGetObjectLabel(doc.get(), merged[0].objectEnd, label, nullptr), 1);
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
    const Entry entry{0, 1, 0, 1, 0, 0, 1};

    Document scratch = copyItem(doc.get(), entry);
    deleteItem(doc.get(), entry);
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
    EfxDeleteScriptObject(scratch.get(), 0, 0);
    EfxAddObjectToScript(scratch.get(), 0, EfxGetObjectCount(scratch.get()) - 1);

    const std::vector<Entry> merged = mergeItems(doc.get(), scratch.get());
    ASSERT_EQ(merged.size(), 1u);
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
