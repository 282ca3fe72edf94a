// Counts, type words, creating, linking, copying and deleting records.

#include "edit_test_support.h"

#include <cstring>

#include "core/four_cc.h"

using namespace edit_test;
using engine::fourCC;

namespace {

TEST(EditTables, NewRecordsAppendAndReturnTheirIndex) {
    Document doc = newDocument();
    EXPECT_EQ(EfxCreateObjectShape(doc.get(), 1, 10, 20), 0);
    EXPECT_EQ(EfxCreateObjectShape(doc.get(), 2, 10, 20), 1);
    EXPECT_EQ(EfxCreateActionPos(doc.get(), 5, 6), 0);
    EXPECT_EQ(EfxCreateNewScript(doc.get(), 3, 7), 0);
    EXPECT_EQ(EfxGetObjectCount(doc.get()), 2);
    EXPECT_EQ(EfxGetActionCount(doc.get()), 1);
    EXPECT_EQ(EfxGetScriptCount(doc.get()), 1);
    int32_t start = -1, duration = -1;
    ASSERT_EQ(EfxGetScriptTiming(doc.get(), 0, &start, &duration), 1);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(duration, 7);
    EXPECT_EQ(EfxGetObject(doc.get(), 1)->document, doc.get());

    // A text made at frame 40 of a new period whose recorded length is still 1 asks
    // for duration 1 - 40: the script is made all the same, covering nothing.
    for (auto [askedStart, askedDuration, storedDuration] :
         {std::tuple{40, 1 - 40, 0}, std::tuple{0, -65535, 0}, std::tuple{0, 65535, 65535}}) {
        const int32_t script = EfxCreateNewScript(doc.get(), askedStart, askedDuration);
        ASSERT_GE(script, 1);
        ASSERT_EQ(EfxGetScriptTiming(doc.get(), script, &start, &duration), 1);
        EXPECT_EQ(start, askedStart);
        EXPECT_EQ(duration, storedDuration);
    }
}

TEST(EditTables, ActionTypeWords) {
    Document doc = newDocument();
    struct Case {
        int32_t index;
        const char* word;
    } cases[] = {
        {EfxCreateActionPos(doc.get(), 1, 2), "Position"},
        {EfxCreateActionLayer(doc.get(), 40), "Layer"},
        {EfxCreateActionColor(doc.get(), 0, 0xFFFFFF), "Color"},
        {EfxCreateActionLineWidth(doc.get(), 3), "Line Width"},
        {EfxCreateActionMirror(doc.get(), 1), "Mirror"},
        {EfxCreateActionScale(doc.get(), 150, 150), "Scale"},
        {EfxCreateActionRotate(doc.get(), 0, 0, 900), "Rotate"},
        {EfxCreateActionWait(doc.get(), 17, 255), "Wait"},
        {EfxCreateActionVols(doc.get(), 100, 100, 100, 100), "Vols"},
    };
    for (const Case& c : cases) {
        ASSERT_GE(c.index, 0) << c.word;
        EXPECT_STREQ(EfxGetActionType(doc.get(), c.index), c.word);
    }
    // Kinds the loader brings in that the library does not create.
    for (auto [tag, word] :
         {std::pair{fourCC("PATH"), "Path"}, std::pair{fourCC("TRAN"), "Transparency"},
          std::pair{fourCC("BROP"), "Transparency"}, std::pair{fourCC("BSTR"), "Scale"}}) {
        doc->actions.push_back(engine::createAction(tag));
        EXPECT_STREQ(EfxGetActionType(doc.get(), EfxGetActionCount(doc.get()) - 1), word);
    }
    EXPECT_STREQ(EfxGetActionType(doc.get(), 999), "");
    EXPECT_STREQ(EfxGetActionType(nullptr, 0), "");
}

TEST(EditTables, ObjectTypeWordsNameOneObjectPerItem) {
    Document doc = newDocument();
    const uint8_t midi[] = {'M', 'T', 'h', 'd'};
    const uint8_t pcm[4] = {};
    const int32_t music = EfxCreateObjectMidi(doc.get(), 4, midi);
    const int32_t sound = EfxCreateObjectWave(doc.get(), 1, 8, 11025, 4, pcm);
    ShapeItem shape = addShapeItem(doc.get(), 62, 100, 100);
    EXPECT_STREQ(EfxGetObjectType(doc.get(), music), "Music");
    EXPECT_STREQ(EfxGetObjectType(doc.get(), sound), "Sound");
    EXPECT_STREQ(EfxGetObjectType(doc.get(), shape.shape), "Shape");
    EXPECT_STREQ(EfxGetObjectType(doc.get(), shape.group), "Group");

    // A text split into characters: one group, three members; only the first member
    // is not "Group".
    const int32_t group = EfxCreateObjectGroup(doc.get(), 1, 0, 0);
    int32_t chars[3];
    for (int i = 0; i < 3; ++i) {
        chars[i] = EfxCreateObjectText(doc.get(), "a", nullptr);
        EngineScript* script = EfxCreateScript(doc.get());
        EfxAddScriptObject(doc.get(), script, chars[i]);
        EfxAddObjectGroupScript(EfxGetObject(doc.get(), group), script);
    }
    EXPECT_STREQ(EfxGetObjectType(doc.get(), chars[0]), "Text");
    EXPECT_STREQ(EfxGetObjectType(doc.get(), chars[1]), "Group");
    EXPECT_STREQ(EfxGetObjectType(doc.get(), chars[2]), "Group");
    // A palette only pictures refer to is no item; one a script shows is.
    doc->objects.push_back(engine::createObject(doc.get(), fourCC("PALT")));
    const int32_t palette = EfxGetObjectCount(doc.get()) - 1;
    EXPECT_STREQ(EfxGetObjectType(doc.get(), palette), "Group");
    EfxAddObjectToScript(doc.get(), EfxCreateNewScript(doc.get(), 0, 1), palette);
    EXPECT_STREQ(EfxGetObjectType(doc.get(), palette), "Palette");
    EXPECT_STREQ(EfxGetObjectType(doc.get(), -1), "");
    EXPECT_STREQ(EfxGetObjectType(nullptr, 0), "");
}

TEST(EditTables, LinkingAddsAndStripsReferences) {
    Document doc = newDocument();
    const int32_t object = EfxCreateObjectShape(doc.get(), 1, 1, 1);
    const int32_t action = EfxCreateActionPos(doc.get(), 0, 0);
    const int32_t script = EfxCreateNewScript(doc.get(), 0, 1);
    EXPECT_EQ(EfxAddObjectToScript(doc.get(), script, object), 1);
    EXPECT_EQ(EfxAddActionToScript(doc.get(), script, action), 1);
    EXPECT_EQ(EfxAddActionToScript(doc.get(), script, action), 1);
    EXPECT_EQ(scriptObjects(doc.get(), script), std::vector<int32_t>{object});
    EXPECT_EQ(scriptActions(doc.get(), script), (std::vector<int32_t>{action, action}));
    // References must name existing records.
    EXPECT_EQ(EfxAddObjectToScript(doc.get(), script, 1), 0);
    EXPECT_EQ(EfxAddActionToScript(doc.get(), script, -1), 0);
    EXPECT_EQ(EfxAddObjectToScript(doc.get(), 5, object), 0);
    EXPECT_EQ(EfxGetScriptObjectIndex(doc.get(), script, 1), -1);
    EXPECT_EQ(EfxGetScriptActionIndex(doc.get(), 9, 0), -1);

    EXPECT_EQ(EfxDeleteScriptAction(doc.get(), script, 0), 1);
    EXPECT_EQ(EfxDeleteScriptObject(doc.get(), script, 0), 1);
    EXPECT_EQ(EfxDeleteScriptObject(doc.get(), script, 0), 0);
    EXPECT_EQ(EfxGetScriptObjectCount(doc.get(), script), 0);
    EXPECT_EQ(EfxGetScriptActionCount(doc.get(), script), 1);
}

TEST(EditTables, GroupScriptsAreOwnedByTheGroup) {
    Document doc = newDocument();
    const int32_t group = EfxCreateObjectGroup(doc.get(), 2, 0, 0);
    const int32_t shape = EfxCreateObjectShape(doc.get(), 1, 1, 1);
    EngineObject* g = EfxGetObject(doc.get(), group);
    EngineScript* first = EfxCreateScript(doc.get());
    EngineScript* second = EfxCreateScript(doc.get());
    EXPECT_EQ(EfxAddObjectGroupScript(g, first), 0);
    EXPECT_EQ(EfxAddObjectGroupScript(g, second), 1);
    EXPECT_EQ(EfxAddObjectGroupScript(g, second), -1); // already the group's
    const int32_t documentScript = EfxCreateNewScript(doc.get(), 0, 1);
    EXPECT_EQ(EfxAddObjectGroupScript(g, EfxGetScript(doc.get(), documentScript)), -1);
    EXPECT_EQ(EfxGetObjectGroupScriptCount(g), 2);
    EXPECT_EQ(EfxGetObjectGroupScript(g, 1), second);
    EXPECT_EQ(EfxAddScriptObject(doc.get(), second, shape), 1);
    EXPECT_EQ(EfxAddScriptObject(doc.get(), second, 7), 0);
    EXPECT_EQ(EfxDeleteObjectGroupScript(g, 0), 1);
    EXPECT_EQ(EfxGetObjectGroupScript(g, 0), second);
    EXPECT_EQ(EfxDeleteObjectGroupScript(g, 1), 0);

    // Not a group: nothing taken, the caller still owns the script.
    EngineScript* loose = EfxCreateScript(doc.get());
    EXPECT_EQ(EfxAddObjectGroupScript(EfxGetObject(doc.get(), shape), loose), -1);
    EXPECT_EQ(EfxAddObjectGroupScript(nullptr, loose), -1);
    EfxScriptDestroy(loose);
    EXPECT_EQ(EfxGetObjectGroupScriptCount(nullptr), 0);
    EXPECT_EQ(EfxGetObjectGroupScript(nullptr, 0), nullptr);
}

TEST(EditTables, DeletingShiftsLaterRecordsAndKeepsReferencesInStep) {
    Document doc = newDocument();
    ShapeItem a = addShapeItem(doc.get(), 62, 10, 10);
    ShapeItem b = addShapeItem(doc.get(), 61, 20, 20);
    ShapeItem c = addShapeItem(doc.get(), 60, 30, 30);
    // Delete item b as the editor does: actions, objects, scripts, highest first.
    for (int32_t i = b.position; i >= b.colour; --i) {
        ASSERT_EQ(EfxDeleteAction(doc.get(), i), 1);
    }
    ASSERT_EQ(EfxDeleteObject(doc.get(), b.group), 1);
    ASSERT_EQ(EfxDeleteObject(doc.get(), b.shape), 1);
    ASSERT_EQ(EfxDeleteScript(doc.get(), b.timeline), 1);

    EXPECT_EQ(EfxGetObjectCount(doc.get()), 4);
    EXPECT_EQ(EfxGetActionCount(doc.get()), 8);
    EXPECT_EQ(EfxGetScriptCount(doc.get()), 2);
    // Item a is untouched; item c moved down by 2 objects, 4 actions, 1 script.
    EXPECT_EQ(scriptObjects(doc.get(), a.timeline), std::vector<int32_t>{a.group});
    EXPECT_EQ(scriptObjects(doc.get(), 1), std::vector<int32_t>{c.group - 2});
    EXPECT_EQ(scriptActions(doc.get(), 1), std::vector<int32_t>{c.position - 4});
    EngineScript* cGroupScript = EfxGetObjectGroupScript(EfxGetObject(doc.get(), c.group - 2), 0);
    ASSERT_NE(cGroupScript, nullptr);
    EXPECT_EQ(cGroupScript->objectIndices, std::vector<uint16_t>{uint16_t(c.shape - 2)});
    EXPECT_EQ(cGroupScript->actionIndices,
              (std::vector<uint16_t>{uint16_t(c.colour - 4), uint16_t(c.layer - 4),
                                     uint16_t(c.width - 4)}));
    int32_t x = 0, y = 0;
    EXPECT_EQ(EfxGetActionPos(EfxGetAction(doc.get(), c.position - 4), &x, &y), 1);
    EXPECT_EQ(x, 30);
}

TEST(EditTables, DeletingDropsReferencesToTheRecordItself) {
    Document doc = newDocument();
    ShapeItem a = addShapeItem(doc.get(), 62, 10, 10);
    ASSERT_EQ(EfxDeleteAction(doc.get(), a.layer), 1);
    EngineScript* groupScript = EfxGetObjectGroupScript(EfxGetObject(doc.get(), a.group), 0);
    EXPECT_EQ(groupScript->actionIndices,
              (std::vector<uint16_t>{uint16_t(a.colour), uint16_t(a.width - 1)}));
    ASSERT_EQ(EfxDeleteObject(doc.get(), a.shape), 1);
    EXPECT_TRUE(EfxGetObjectGroupScript(EfxGetObject(doc.get(), 0), 0)->objectIndices.empty());
    EXPECT_EQ(scriptObjects(doc.get(), a.timeline), std::vector<int32_t>{0});
}

TEST(EditTables, DeletingAnActionTakesItOffThePlayingLists) {
    Document doc = newDocument();
    const int32_t wait = EfxCreateActionWait(doc.get(), 0x10, 0);
    doc->waitList.push_back(EfxGetAction(doc.get(), wait));
    ASSERT_EQ(EfxDeleteAction(doc.get(), wait), 1);
    EXPECT_TRUE(doc->waitList.empty());
}

TEST(EditTables, DeleteRefusesBadArguments) {
    Document doc = newDocument();
    EfxCreateObjectShape(doc.get(), 1, 1, 1);
    for (int32_t index : {-1, 1, 65536}) {
        EXPECT_EQ(EfxDeleteObject(doc.get(), index), 0);
        EXPECT_EQ(EfxDeleteAction(doc.get(), index), 0);
        EXPECT_EQ(EfxDeleteScript(doc.get(), index), 0);
    }
    EXPECT_EQ(EfxDeleteObject(nullptr, 0), 0);
    EXPECT_EQ(EfxGetObject(doc.get(), -1), nullptr);
    EXPECT_EQ(EfxGetObject(doc.get(), 1), nullptr);
    EXPECT_EQ(EfxGetAction(doc.get(), 0), nullptr);
    EXPECT_EQ(EfxGetScript(doc.get(), 0), nullptr);
    EXPECT_EQ(EfxGetObject(nullptr, 0), nullptr);
    EXPECT_EQ(EfxGetObjectCount(nullptr), 0);
    EXPECT_EQ(EfxGetActionCount(nullptr), 0);
    EXPECT_EQ(EfxGetScriptCount(nullptr), 0);
    EXPECT_EQ(EfxGetScriptObjectCount(nullptr, 0), 0);
    EXPECT_EQ(EfxGetObjectBitmapDimensions(nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(EfxGetObjectCount(doc.get()), 1);
}

TEST(EditTables, CopyingAnItemBringsItsGroupMembersAndActions) {
    Document source = newDocument();
    Document target = newDocument();
    addShapeItem(target.get(), 62, 1, 1); // the copy lands after existing records
    ShapeItem item = addShapeItem(source.get(), 50, 70, 80);
    EfxSetObjectLabel(source.get(), item.group, "Rectangle_SHAPE", 0);

    // The item merge: copy the object that stands for the item, then its script.
    const int32_t copied = EfxAddObject(target.get(), source.get(), item.shape);
    ASSERT_EQ(copied, 3);
    EXPECT_STREQ(EfxGetObjectType(target.get(), 2), "Shape");
    EXPECT_STREQ(EfxGetObjectType(target.get(), 3), "Group");
    EXPECT_EQ(EfxGetActionCount(target.get()), 4 + 3);
    const int32_t script = EfxAddScript(target.get(), source.get(), item.timeline);
    ASSERT_EQ(script, 1);
    // The copied script still names the source's records until renumbered.
    EXPECT_EQ(scriptObjects(target.get(), script), std::vector<int32_t>{item.group});
    EXPECT_EQ(EfxDeleteScriptObject(target.get(), script, 0), 1);
    EXPECT_EQ(EfxAddObjectToScript(target.get(), script, copied), 1);
    EXPECT_EQ(EfxDeleteScriptAction(target.get(), script, 0), 1);
    const int32_t position = EfxAddAction(target.get(), source.get(), item.position);
    EXPECT_EQ(EfxAddActionToScript(target.get(), script, position), 1);

    char label[EFX_LABEL_SIZE];
    EXPECT_EQ(EfxGetObjectLabel(target.get(), copied, label, nullptr), 1);
    EXPECT_STREQ(label, "Rectangle_SHAPE");
    EngineScript* groupScript = EfxGetObjectGroupScript(EfxGetObject(target.get(), copied), 0);
    EXPECT_EQ(groupScript->objectIndices, std::vector<uint16_t>{2});
    EXPECT_EQ(groupScript->actionIndices, (std::vector<uint16_t>{4, 5, 6}));
    int32_t layer = 0;
    EXPECT_EQ(EfxGetActionLayer(EfxGetAction(target.get(), 5), &layer), 1);
    EXPECT_EQ(layer, 50);
    int32_t x = 0, y = 0;
    EXPECT_EQ(EfxGetActionPos(EfxGetAction(target.get(), position), &x, &y), 1);
    EXPECT_EQ(x, 70);
    EXPECT_EQ(y, 80);
    // Copying the group itself copies the same item.
    EXPECT_EQ(EfxAddObject(target.get(), source.get(), item.group), 5);
}

TEST(EditTables, CopyingASplitTextCopiesEveryCharacterOnce) {
    Document scratch = newDocument();
    const int32_t group = EfxCreateObjectGroup(scratch.get(), 1, 0, 0);
    const int32_t colour = EfxCreateActionColor(scratch.get(), 0, 0);
    for (int i = 0; i < 3; ++i) {
        const int32_t ch = EfxCreateObjectText(scratch.get(), "x", nullptr);
        EngineScript* script = EfxCreateScript(scratch.get());
        EfxEditScriptTiming(script, 2 * i, 50);
        EfxAddObjectGroupScript(EfxGetObject(scratch.get(), group), script);
        EfxAddScriptObject(scratch.get(), script, ch);
        EfxAddScriptAction(scratch.get(), script, colour);
    }
    Document target = newDocument();
    const int32_t first = 1; // the first character stands for the item
    ASSERT_STRNE(EfxGetObjectType(scratch.get(), first), "Group");
    EXPECT_EQ(EfxAddObject(target.get(), scratch.get(), first), 3);
    EXPECT_EQ(EfxGetObjectCount(target.get()), 4);
    EXPECT_EQ(EfxGetActionCount(target.get()), 1); // the shared colour, once
    EngineObject* g = EfxGetObject(target.get(), 3);
    ASSERT_EQ(EfxGetObjectGroupScriptCount(g), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(EfxGetObjectGroupScript(g, i)->objectIndices, std::vector<uint16_t>{uint16_t(i)});
        EXPECT_EQ(EfxGetObjectGroupScript(g, i)->start, 2 * i);
        EXPECT_EQ(EfxGetObjectGroupScript(g, i)->actionIndices, std::vector<uint16_t>{0});
    }
    int32_t type = -1;
    EXPECT_EQ(EfxGetObjectGroup(g, &type, nullptr, nullptr), 1);
    EXPECT_EQ(type, 1);
}

TEST(EditTables, CopyingWithinOneDocument) {
    Document doc = newDocument();
    ShapeItem item = addShapeItem(doc.get(), 62, 5, 5);
    EXPECT_EQ(EfxAddObject(doc.get(), doc.get(), item.shape), 3);
    EXPECT_EQ(EfxAddAction(doc.get(), doc.get(), item.position), 7);
    EXPECT_EQ(EfxAddScript(doc.get(), doc.get(), item.timeline), 1);
    EXPECT_EQ(EfxAddObject(doc.get(), nullptr, 0), -1);
    EXPECT_EQ(EfxAddObject(nullptr, doc.get(), 0), -1);
    EXPECT_EQ(EfxAddAction(doc.get(), doc.get(), 99), -1);
    EXPECT_EQ(EfxAddScript(doc.get(), doc.get(), -3), -1);
}

TEST(EditTables, CopiedMusicGetsItsOwnPlayerFile) {
    Document source = newDocument();
    const uint8_t midi[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    const int32_t music = EfxCreateObjectMidi(source.get(), sizeof midi, midi);
    Document target = newDocument();
    const int32_t copy = EfxAddObject(target.get(), source.get(), music);
    ASSERT_EQ(copy, 0);
    const std::string original = EfxGetObject(source.get(), music)->temporaryFile;
    const std::string copied = EfxGetObject(target.get(), copy)->temporaryFile;
    EXPECT_FALSE(original.empty());
    EXPECT_FALSE(copied.empty());
    EXPECT_NE(original, copied);
    EXPECT_EQ(EfxGetObject(target.get(), copy)->data, EfxGetObject(source.get(), music)->data);
}

TEST(EditTables, CreateRefusesValuesOutOfRange) {
    Document doc = newDocument();
    const int32_t points[] = {0, 0, 10, 10};
    const uint8_t pixels[8] = {};
    EXPECT_EQ(EfxCreateObjectShape(doc.get(), 3, 1, 1), -1);
    EXPECT_EQ(EfxCreateObjectShape(doc.get(), 1, -1, 1), -1);
    EXPECT_EQ(EfxCreateObjectPolygon(doc.get(), 0, points), -1);
    EXPECT_EQ(EfxCreateObjectPolygon(doc.get(), 2, nullptr), -1);
    EXPECT_EQ(EfxCreateObjectGroup(doc.get(), 4, 0, 0), -1);
    EXPECT_EQ(EfxCreateObjectBitmap(doc.get(), 0, 2, pixels), -1);
    EXPECT_EQ(EfxCreateObjectBitmap(doc.get(), 4, 2, nullptr), -1);
    EXPECT_EQ(EfxCreateObjectBitmap(doc.get(), 20000, 2, pixels), -1);
    EXPECT_EQ(EfxCreateObjectWave(doc.get(), 3, 8, 8000, 0, nullptr), -1);
    EXPECT_EQ(EfxCreateObjectWave(doc.get(), 1, 12, 8000, 0, nullptr), -1);
    EXPECT_EQ(EfxCreateObjectWave(doc.get(), 1, 8, 8000, 4, nullptr), -1);
    EXPECT_EQ(EfxCreateObjectMidi(doc.get(), 0, pixels), -1);
    EXPECT_EQ(EfxCreateActionLayer(doc.get(), 256), -1);
    EXPECT_EQ(EfxCreateActionMirror(doc.get(), 0), -1);
    EXPECT_EQ(EfxCreateActionMirror(doc.get(), 4), -1);
    EXPECT_EQ(EfxCreateActionScale(doc.get(), 0, 100), -1);
    EXPECT_EQ(EfxCreateActionVols(doc.get(), 101, 0, 0, 0), -1);
    EXPECT_EQ(EfxCreateNewScript(doc.get(), 70000, 1), -1);
    EXPECT_EQ(EfxCreateNewScript(doc.get(), 0, 65536), -1);
    EXPECT_EQ(EfxCreateNewScript(doc.get(), 0, -65536), -1);
    EXPECT_EQ(EfxGetObjectCount(doc.get()), 0);
    EXPECT_EQ(EfxGetActionCount(doc.get()), 0);
    EXPECT_EQ(EfxGetScriptCount(doc.get()), 0);
    EXPECT_EQ(EfxCreateObjectShape(nullptr, 1, 1, 1), -1);
    EXPECT_EQ(EfxCreateActionPos(nullptr, 1, 1), -1);
    EXPECT_EQ(EfxCreateNewScript(nullptr, 0, 1), -1);
}

TEST(EditTables, ImportedObjectsCopyTheirData) {
    Document doc = newDocument();
    // A 5 x 2 picture: rows of 8 bytes, bottom row first; white touching the border
    // is transparent.
    std::vector<uint8_t> pixels(16, 255);
    pixels[2] = 7;
    const int32_t picture = EfxCreateObjectBitmap(doc.get(), 5, 2, pixels.data());
    ASSERT_EQ(picture, 0);
    pixels.assign(16, 0); // the caller frees or reuses its buffer
    EngineObject* p = EfxGetObject(doc.get(), picture);
    EXPECT_EQ(p->rowStride, 8u);
    EXPECT_EQ(p->data.size(), 16u);
    EXPECT_EQ(p->data[2], 7);
    EXPECT_EQ(p->data[0], 255);
    ASSERT_EQ(p->mask.size(), 16u);
    EXPECT_EQ(p->mask[0], 1);
    EXPECT_EQ(p->mask[2], 0);
    int32_t w = 0, h = 0;
    EXPECT_EQ(EfxGetObjectBitmapDimensions(doc.get(), picture, &w, &h), 1);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 2);

    const uint8_t samples[] = {1, 2, 3, 4, 5, 6, 7, 8};
    const int32_t sound = EfxCreateObjectWave(doc.get(), 2, 16, 22050, 8, samples);
    EngineObject* s = EfxGetObject(doc.get(), sound);
    EXPECT_EQ(s->waveFormat.blockAlign, 4);
    EXPECT_EQ(s->waveFormat.averageBytesPerSecond, 88200u);
    EXPECT_EQ(s->waveHeader.length, 8u);
    EXPECT_EQ(s->data, std::vector<uint8_t>(samples, samples + 8));
    EXPECT_EQ(EfxGetObjectBitmapDimensions(doc.get(), sound, &w, &h), 0);
}

} // namespace
