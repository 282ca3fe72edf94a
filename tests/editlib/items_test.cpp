// Per-record getters and editors: action values, texts, shapes, groups, timing and
// labels; every one refuses null handles and records of another kind.

#include "edit_test_support.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/four_cc.h"

using namespace edit_test;

namespace {

TEST(EditItems, PositionRotateColorLayerWidthMirror) {
    Document doc = newDocument();
    EngineAction* pos = EfxGetAction(doc.get(), EfxCreateActionPos(doc.get(), -5, 7));
    int32_t x = 0, y = 0;
    EXPECT_EQ(EfxGetActionPos(pos, &x, &y), 1);
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, 7);
    EXPECT_EQ(EfxEditActionPos(pos, 300, 40000), 1); // kept 16-bit as the file does
    EXPECT_EQ(EfxGetActionPos(pos, &x, &y), 1);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, int16_t(40000));

    EngineAction* rot = EfxGetAction(doc.get(), EfxCreateActionRotate(doc.get(), 300, 0, 300));
    EXPECT_EQ(EfxEditActionRotate(rot, 600, 0, 600), 1);
    int32_t s = 0, t = -1, e = 0;
    EXPECT_EQ(EfxGetActionRotate(rot, &s, &t, &e), 1);
    EXPECT_EQ(s, 600);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(e, 600);

    EngineAction* colour =
        EfxGetAction(doc.get(), EfxCreateActionColor(doc.get(), 0x112233, 0x01000005));
    uint32_t pen = 0, fill = 0;
    EXPECT_EQ(EfxEditActionColor(colour, 0xABCDEF, 0), 1);
    EXPECT_EQ(EfxGetActionColor(colour, &pen, &fill), 1);
    EXPECT_EQ(pen, 0xABCDEFu);
    EXPECT_EQ(fill, 0u);

    EngineAction* layer = EfxGetAction(doc.get(), EfxCreateActionLayer(doc.get(), 62));
    int32_t value = 0;
    EXPECT_EQ(EfxEditActionLayer(layer, 61), 1);
    EXPECT_EQ(EfxEditActionLayer(layer, 300), 0);
    EXPECT_EQ(EfxGetActionLayer(layer, &value), 1);
    EXPECT_EQ(value, 61);

    EngineAction* width = EfxGetAction(doc.get(), EfxCreateActionLineWidth(doc.get(), 3));
    EXPECT_EQ(EfxEditActionLineWidth(width, 5), 1);
    EXPECT_EQ(EfxGetActionLineWidth(width, &value), 1);
    EXPECT_EQ(value, 5);

    EngineAction* mirror = EfxGetAction(doc.get(), EfxCreateActionMirror(doc.get(), 1));
    EXPECT_EQ(EfxEditActionMirror(mirror, 3), 1);
    EXPECT_EQ(EfxEditActionMirror(mirror, 4), 0);
    EXPECT_EQ(EfxGetActionMirror(mirror, &value), 1);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(mirror->mirrorFlags, 3);
}

TEST(EditItems, ScaleCarriesTwoFactors) {
    Document doc = newDocument();
    EngineAction* scale = EfxGetAction(doc.get(), EfxCreateActionScale(doc.get(), 50, 80));
    EXPECT_EQ(scale->kind, engine::fourCC("SCAL"));
    int32_t x = 0, y = 0;
    EXPECT_EQ(EfxGetActionScale(scale, &x, &y), 1);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 80);
    EXPECT_EQ(EfxEditActionScale(scale, 25, 40), 1);
    EXPECT_EQ(scale->scaleStart, 25);
    EXPECT_EQ(scale->scaleEnd, 40);
    EXPECT_EQ(EfxEditActionScale(scale, 0, 40), 0);

    // A stretch answers its widths and keeps its proportions.
    doc->actions.push_back(engine::createAction(engine::fourCC("BSTR")));
    EngineAction* stretch = doc->actions.back().get();
    stretch->stretchStartWidth = 100;
    stretch->stretchStartHeight = 50;
    stretch->stretchEndWidth = 200;
    stretch->stretchEndHeight = 300;
    EXPECT_EQ(EfxGetActionScale(stretch, &x, &y), 1);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    EXPECT_EQ(EfxEditActionScale(stretch, 50, 100), 1);
    EXPECT_EQ(stretch->stretchStartHeight, 25);
    EXPECT_EQ(stretch->stretchEndHeight, 150);
}

TEST(EditItems, VolsAndWait) {
    Document doc = newDocument();
    EngineAction* vols =
        EfxGetAction(doc.get(), EfxCreateActionVols(doc.get(), 100, 100, 100, 100));
    EXPECT_EQ(vols->volumeStart, 255);
    EXPECT_EQ(vols->volumeEnd, 255);
    EXPECT_EQ(vols->balanceStart, 128);
    EXPECT_EQ(vols->balanceEnd, 128);
    EXPECT_EQ(EfxEditActionVols(vols, 0, 50, 0, 200), 1);
    int32_t a = -1, b = -1, c = -1, d = -1;
    EXPECT_EQ(EfxGetActionVols(vols, &a, &b, &c, &d), 1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 50);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(d, 200);
    EXPECT_EQ(vols->balanceEnd, 255);

    EngineAction* wait = EfxGetAction(doc.get(), EfxCreateActionWait(doc.get(), 17, 255));
    EXPECT_EQ(wait->kind, engine::fourCC("WAIT"));
    EXPECT_EQ(wait->isLoop, 0);
    uint32_t conditions = 0;
    int32_t limit = 0;
    EXPECT_EQ(EfxGetActionWait(wait, &conditions, &limit), 1);
    EXPECT_EQ(conditions, 0x10u); // bit 0 is never stored
    EXPECT_EQ(limit, 255);
    EXPECT_EQ(EfxEditActionWait(wait, 8, 0), 1);
    EXPECT_EQ(wait->conditions, 8u);
}

TEST(EditItems, PathPoints) {
    Document doc = newDocument();
    doc->actions.push_back(engine::createAction(engine::fourCC("PATH")));
    EngineAction* path = doc->actions.back().get();
    path->path = {{0, 0}, {10, -4}, {20, 8}};
    EXPECT_EQ(EfxGetActionPathSize(path), 3);
    int32_t points[4] = {};
    EXPECT_EQ(EfxGetActionPath(path, points, 2), 2); // no more than the buffer holds
    EXPECT_EQ(points[2], 10);
    EXPECT_EQ(points[3], -4);
    EXPECT_EQ(EfxGetActionPath(path, nullptr, 1), -1);
    EXPECT_EQ(EfxGetActionPath(path, points, -1), -1);
    EngineAction* pos = EfxGetAction(doc.get(), EfxCreateActionPos(doc.get(), 0, 0));
    EXPECT_EQ(EfxGetActionPathSize(pos), -1);
    EXPECT_EQ(EfxGetActionPathSize(nullptr), -1);
}

TEST(EditItems, EveryActionAccessorRefusesAnotherKindAndNull) {
    Document doc = newDocument();
    EngineAction* layer = EfxGetAction(doc.get(), EfxCreateActionLayer(doc.get(), 10));
    EngineAction* pos = EfxGetAction(doc.get(), EfxCreateActionPos(doc.get(), 1, 2));
    int32_t v = 12345;
    uint32_t u = 12345;
    for (EngineAction* wrong : {pos, static_cast<EngineAction*>(nullptr)}) {
        EXPECT_EQ(EfxGetActionLayer(wrong, &v), 0);
        EXPECT_EQ(EfxEditActionLayer(wrong, 1), 0);
        EXPECT_EQ(EfxGetActionScale(wrong, &v, &v), 0);
        EXPECT_EQ(EfxEditActionScale(wrong, 100, 100), 0);
        EXPECT_EQ(EfxGetActionRotate(wrong, &v, &v, &v), 0);
        EXPECT_EQ(EfxEditActionRotate(wrong, 1, 1, 1), 0);
        EXPECT_EQ(EfxGetActionColor(wrong, &u, &u), 0);
        EXPECT_EQ(EfxEditActionColor(wrong, 1, 1), 0);
        EXPECT_EQ(EfxGetActionLineWidth(wrong, &v), 0);
        EXPECT_EQ(EfxEditActionLineWidth(wrong, 1), 0);
        EXPECT_EQ(EfxGetActionMirror(wrong, &v), 0);
        EXPECT_EQ(EfxEditActionMirror(wrong, 1), 0);
        EXPECT_EQ(EfxGetActionVols(wrong, &v, &v, &v, &v), 0);
        EXPECT_EQ(EfxEditActionVols(wrong, 1, 1, 1, 1), 0);
        EXPECT_EQ(EfxGetActionWait(wrong, &u, &v), 0);
        EXPECT_EQ(EfxEditActionWait(wrong, 1, 1), 0);
    }
    EXPECT_EQ(EfxGetActionPos(layer, &v, &v), 0);
    EXPECT_EQ(EfxEditActionPos(layer, 1, 1), 0);
    EXPECT_EQ(EfxGetActionPos(nullptr, &v, &v), 0);
    EXPECT_EQ(v, 12345); // out-parameters untouched on failure
    EXPECT_EQ(u, 12345u);
    EXPECT_EQ(layer->layer, 10);
}

EfxFontDescription arialBold(int32_t height) {
    EfxFontDescription font{};
    font.height = height;
    font.weight = 700;
    font.italic = 1;
    std::strcpy(font.faceName, "Arial");
    return font;
}

TEST(EditItems, TextAndFont) {
    Document doc = newDocument();
    const EfxFontDescription font = arialBold(-32); // 24 points at 96 pixels per inch
    const int32_t index = EfxCreateObjectText(doc.get(), "Hello", &font);
    EngineObject* text = EfxGetObject(doc.get(), index);
    EXPECT_EQ(text->pointSize, 24);
    EXPECT_EQ(text->style, engine::text_style::kBold | engine::text_style::kItalic);
    EXPECT_EQ(text->faceName, "Arial");

    char buffer[4];
    EfxFontDescription back{};
    EXPECT_EQ(EfxGetObjectText(text, buffer, sizeof buffer, &back), 5);
    EXPECT_STREQ(buffer, "Hel"); // cut to the buffer, terminated
    EXPECT_EQ(back.height, -32);
    EXPECT_EQ(back.weight, 700);
    EXPECT_EQ(back.italic, 1);
    EXPECT_EQ(back.underline, 0);
    EXPECT_STREQ(back.faceName, "Arial");

    EfxFontDescription plain{};
    plain.height = -16;
    plain.weight = 400;
    plain.underline = 1;
    EXPECT_EQ(EfxEditObjectText(text, "Bye", &plain), 1);
    EXPECT_EQ(text->text, "Bye");
    EXPECT_EQ(text->pointSize, 12);
    EXPECT_EQ(text->faceName, "Modern"); // an empty face name gives the default
    EXPECT_EQ(text->style, engine::text_style::kUnderline);
    EXPECT_EQ(EfxEditObjectText(text, nullptr, nullptr), 1); // keeps the font
    EXPECT_EQ(text->text, "");
    EXPECT_EQ(text->pointSize, 12);

    // A 32-byte face name without a terminator is cut to 31 on the way back.
    EfxFontDescription longFace = plain;
    std::memset(longFace.faceName, 'F', sizeof longFace.faceName);
    EXPECT_EQ(EfxEditObjectText(text, "x", &longFace), 1);
    EXPECT_EQ(EfxGetObjectText(text, nullptr, 0, &back), 1);
    EXPECT_EQ(std::strlen(back.faceName), 31u);

    const int32_t shape = EfxCreateObjectShape(doc.get(), 1, 1, 1);
    EXPECT_EQ(EfxGetObjectText(EfxGetObject(doc.get(), shape), buffer, 4, nullptr), -1);
    EXPECT_EQ(EfxEditObjectText(EfxGetObject(doc.get(), shape), "x", nullptr), 0);
    EXPECT_EQ(EfxGetObjectText(nullptr, buffer, 4, nullptr), -1);
}

TEST(EditItems, TextOptions) {
    Document doc = newDocument();
    EngineObject* text = EfxGetObject(doc.get(), EfxCreateObjectText(doc.get(), "p", nullptr));
    int32_t ox = 1, oy = 1, cw = 0, ch = 1;
    uint16_t alignment = 0;
    EXPECT_EQ(EfxGetObjectTextOptions(text, &ox, &oy, &cw, &ch, &alignment), 1);
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(oy, 0);
    EXPECT_EQ(cw, -1); // no box: one line
    EXPECT_EQ(ch, 0);
    EXPECT_EQ(alignment, 9);
    EXPECT_EQ(EfxSetObjectTextOptions(text, 0, 0, 372, 60, 12), 1);
    EXPECT_EQ(EfxGetObjectTextOptions(text, &ox, &oy, &cw, &ch, &alignment), 1);
    EXPECT_EQ(cw, 372);
    EXPECT_EQ(ch, 60);
    EXPECT_EQ(alignment, 12);
    EXPECT_EQ(text->alignment, 12);
    EXPECT_EQ(EfxSetObjectTextOptions(text, 0, 0, 40000, 60, 12), 0);
    EXPECT_EQ(EfxGetObjectTextOptions(nullptr, &ox, &oy, &cw, &ch, &alignment), 0);
    EXPECT_EQ(EfxSetObjectTextOptions(nullptr, 0, 0, 0, 0, 9), 0);
}

TEST(EditItems, ShapesAndGroups) {
    Document doc = newDocument();
    EngineObject* shape = EfxGetObject(doc.get(), EfxCreateObjectShape(doc.get(), 1, 40, 30));
    int32_t kind = -1, w = 0, h = 0;
    EXPECT_EQ(EfxEditObjectShape(shape, 2, 80, 60), 1);
    EXPECT_EQ(EfxGetObjectShape(shape, &kind, &w, &h), 1);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(w, 80);
    EXPECT_EQ(h, 60);
    EXPECT_EQ(EfxEditObjectShape(shape, 5, 80, 60), 0);

    EngineObject* group = EfxGetObject(doc.get(), EfxCreateObjectGroup(doc.get(), 2, 12, -8));
    int32_t type = -1, x = 0, y = 0;
    EXPECT_EQ(EfxGetObjectGroup(group, &type, &x, &y), 1);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, -8);
    EXPECT_EQ(group->compression, 2); // the time mode
    EXPECT_EQ(EfxEditObjectGroup(group, 1, 100, 50), 1);
    EXPECT_EQ(group->hotSpotX, 100);
    EXPECT_EQ(group->hotSpotY, 50);
    EXPECT_EQ(EfxEditObjectGroup(group, 9, 0, 0), 0);

    EXPECT_EQ(EfxGetObjectShape(group, &kind, &w, &h), 0);
    EXPECT_EQ(EfxEditObjectShape(group, 1, 1, 1), 0);
    EXPECT_EQ(EfxGetObjectGroup(shape, &type, &x, &y), 0);
    EXPECT_EQ(EfxEditObjectGroup(shape, 1, 0, 0), 0);
    EXPECT_EQ(EfxGetObjectShape(nullptr, &kind, &w, &h), 0);
    EXPECT_EQ(EfxGetObjectGroup(nullptr, &type, &x, &y), 0);
}

TEST(EditItems, PolygonPointsAreKeptRelative) {
    Document doc = newDocument();
    const int32_t points[] = {10, 20, 30, 40, -5, 7};
    EngineObject* poly = EfxGetObject(doc.get(), EfxCreateObjectPolygon(doc.get(), 3, points));
    ASSERT_EQ(poly->points.size(), 3u);
    EXPECT_EQ(poly->points[1].x, 30);
    EXPECT_EQ(poly->points[2].y, 7);
}

TEST(EditItems, ScriptTiming) {
    Document doc = newDocument();
    const int32_t script = EfxCreateNewScript(doc.get(), 0, 1);
    EXPECT_EQ(EfxSetScriptTiming(doc.get(), script, 12, 40), 1);
    int32_t start = 0, duration = 0;
    EXPECT_EQ(EfxGetScriptTiming(doc.get(), script, &start, &duration), 1);
    EXPECT_EQ(start, 12);
    EXPECT_EQ(duration, 40);
    EXPECT_EQ(EfxSetScriptTiming(doc.get(), script, -1, 40), 0);
    EXPECT_EQ(EfxSetScriptTiming(doc.get(), 1, 0, 40), 0);
    EXPECT_EQ(EfxGetScriptTiming(nullptr, 0, &start, &duration), 0);

    EngineScript* loose = EfxCreateScript(doc.get());
    EXPECT_EQ(EfxEditScriptTiming(loose, 0, 1), 1);
    EXPECT_EQ(loose->length, 1);
    EXPECT_EQ(EfxEditScriptTiming(loose, 0, 65536), 0);
    EXPECT_EQ(EfxEditScriptTiming(nullptr, 0, 1), 0);
    EfxScriptDestroy(loose);
}

TEST(EditItems, Labels) {
    Document doc = newDocument();
    const int32_t object = EfxCreateObjectGroup(doc.get(), 2, 0, 0);
    const int32_t action = EfxCreateActionRotate(doc.get(), 0, 1, 0);
    const int32_t script = EfxCreateNewScript(doc.get(), 0, 1);
    char text[EFX_LABEL_SIZE] = "junk";
    uint8_t flag = 9;
    EXPECT_EQ(EfxGetObjectLabel(doc.get(), object, text, &flag), 0); // none yet
    EXPECT_STREQ(text, "");
    EXPECT_EQ(flag, 0);

    EXPECT_EQ(EfxSetObjectLabel(doc.get(), object, "Balloons_CHARACTER", 0), 1);
    EXPECT_EQ(EfxSetActionLabel(doc.get(), action, "Spin_EFFECT", 3), 1);
    EXPECT_EQ(EfxSetScriptLabel(doc.get(), script, "Start", 0), 1);
    EXPECT_EQ(EfxGetObjectLabel(doc.get(), object, text, &flag), 1);
    EXPECT_STREQ(text, "Balloons_CHARACTER");
    EXPECT_EQ(EfxGetActionLabel(doc.get(), action, text, &flag), 1);
    EXPECT_STREQ(text, "Spin_EFFECT");
    EXPECT_EQ(flag, 3);
    EXPECT_EQ(EfxGetScriptLabel(doc.get(), script, text, nullptr), 1);
    EXPECT_STREQ(text, "Start");

    // A label longer than the 30-byte buffer is cut to 29 characters.
    EXPECT_EQ(EfxSetObjectLabel(doc.get(), object, "A very long item name indeed_CHARACTER", 0), 1);
    EXPECT_EQ(EfxGetObjectLabel(doc.get(), object, text, nullptr), 1);
    EXPECT_EQ(std::strlen(text), 29u);
    EXPECT_EQ(*EfxGetObject(doc.get(), object)->label, "A very long item name indeed_CHARACTER");

    // An imported picture is labelled with its file name, which may be 255 characters.
    const std::string fileLabel = std::string(251, 'f') + ".bmp_CHARACTER";
    EXPECT_EQ(EfxSetObjectLabel(doc.get(), object, fileLabel.c_str(), 0), 1);
    EXPECT_EQ(*EfxGetObject(doc.get(), object)->label, fileLabel);
    const std::string tooLong(1024, 'x');
    EXPECT_EQ(EfxSetObjectLabel(doc.get(), object, tooLong.c_str(), 0), 0);
    EXPECT_EQ(*EfxGetObject(doc.get(), object)->label, fileLabel); // unchanged
    EXPECT_EQ(EfxSetObjectLabel(doc.get(), object, "", 0), 1);     // removes it
    EXPECT_FALSE(EfxGetObject(doc.get(), object)->label.has_value());
    EXPECT_EQ(EfxSetObjectLabel(doc.get(), 5, "x", 0), 0);
    EXPECT_EQ(EfxSetActionLabel(nullptr, 0, "x", 0), 0);
    EXPECT_EQ(EfxGetScriptLabel(doc.get(), -1, text, &flag), 0);
}

TEST(EditItems, AnObjectLabelOfAnyLengthIsReadBackWhole) {
    Document doc = newDocument();
    const int32_t object = EfxCreateObjectGroup(doc.get(), 2, 0, 0);
    // 251 + 14 = 265 bytes, as an imported picture's long file name gives.
    const std::string label = std::string(251, 'f') + ".bmp_CHARACTER";
    ASSERT_EQ(EfxSetObjectLabel(doc.get(), object, label.c_str(), 0), 1);

    EXPECT_EQ(EfxGetObjectLabelEx(doc.get(), object, nullptr, 0), 265); // the size to ask for
    std::vector<char> whole(266, '#');
    EXPECT_EQ(EfxGetObjectLabelEx(doc.get(), object, whole.data(), 266), 265);
    EXPECT_EQ(std::string(whole.data()), label);

    struct Case {
        int32_t size;
        const char* text; // what the buffer holds afterwards
    };
    // A buffer too small gets the label's start and the NUL; size 0 writes nothing.
    const Case cases[] = {{0, "#####"}, {1, ""}, {5, "ffff"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        char buffer[6] = "#####";
        EXPECT_EQ(EfxGetObjectLabelEx(doc.get(), object, buffer, c.size), 265);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(buffer[5], '\0');
    }

    // No label: "" and 0. No such object, no document or a negative size: -1.
    const int32_t plain = EfxCreateObjectGroup(doc.get(), 2, 0, 0);
    char buffer[4] = "abc";
    EXPECT_EQ(EfxGetObjectLabelEx(doc.get(), plain, buffer, 4), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(EfxGetObjectLabelEx(doc.get(), 2, buffer, 4), -1);
    EXPECT_EQ(EfxGetObjectLabelEx(doc.get(), -1, buffer, 4), -1);
    EXPECT_EQ(EfxGetObjectLabelEx(nullptr, 0, buffer, 4), -1);
    EXPECT_EQ(EfxGetObjectLabelEx(doc.get(), object, buffer, -1), -1);
}

} // namespace
