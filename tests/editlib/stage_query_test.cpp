// Hit testing and rectangles over what the engine last drew, and the other stage
// queries (frame size, display scale, colour mapping, recipient type).

#include "edit_test_support.h"

#include "core/object_instance.h"
#include "core/quantizer.h"

using namespace edit_test;

namespace {

// Records what a paint would leave behind: one drawn instance of object `index`.
void markDrawn(EngineDocument* doc, int32_t index, int16_t layer, engine::Rect32 rect) {
    auto instance = std::make_unique<engine::ObjectInstance>();
    instance->drawnVisible = 1;
    instance->drawnLayer = layer;
    instance->dirtyRect = rect;
    EfxGetObject(doc, index)->instances.push_back(std::move(instance));
}

bool operator==(const EfxRect& a, const EfxRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(EditStage, HitTestFindsTheFrontMostItem) {
    Document doc = newDocument();
    ShapeItem back = addShapeItem(doc.get(), 62, 0, 0);
    ShapeItem front = addShapeItem(doc.get(), 61, 0, 0);
    markDrawn(doc.get(), back.shape, 62, {10, 10, 110, 110});
    markDrawn(doc.get(), front.shape, 61, {50, 50, 150, 150});

    EfxRect rect{};
    EXPECT_EQ(EfxSelectObject(doc.get(), 60, 60, &rect), front.group); // overlap: front wins
    EXPECT_TRUE(rect == (EfxRect{50, 50, 150, 150}));
    EXPECT_EQ(EfxSelectObject(doc.get(), 20, 20, &rect), back.group);
    EXPECT_EQ(EfxSelectObject(doc.get(), 10, 10, nullptr), back.group); // left, top inclusive
    EXPECT_EQ(EfxSelectObject(doc.get(), 150, 60, &rect), -1); // right and bottom exclusive
    EXPECT_EQ(EfxSelectObject(doc.get(), 300, 300, &rect), -1);
    EXPECT_EQ(EfxSelectObject(nullptr, 20, 20, &rect), -1);
}

TEST(EditStage, EqualLayersPickTheObjectDrawnLast) {
    Document doc = newDocument();
    ShapeItem first = addShapeItem(doc.get(), 40, 0, 0);
    ShapeItem second = addShapeItem(doc.get(), 40, 0, 0);
    markDrawn(doc.get(), first.shape, 40, {0, 0, 100, 100});
    markDrawn(doc.get(), second.shape, 40, {0, 0, 100, 100});
    EXPECT_EQ(EfxSelectObject(doc.get(), 5, 5, nullptr), second.group);
}

TEST(EditStage, HiddenAndOffLayerInstancesAreNotHit) {
    Document doc = newDocument();
    ShapeItem item = addShapeItem(doc.get(), 30, 0, 0);
    markDrawn(doc.get(), item.shape, 30, {0, 0, 100, 100});
    EfxGetObject(doc.get(), item.shape)->instances.back()->drawnVisible = 0;
    EXPECT_EQ(EfxSelectObject(doc.get(), 5, 5, nullptr), -1);
    markDrawn(doc.get(), item.shape, 64, {0, 0, 100, 100}); // layers above 63 are not drawn
    EXPECT_EQ(EfxSelectObject(doc.get(), 5, 5, nullptr), -1);
    EfxRect rect{1, 1, 1, 1};
    EXPECT_EQ(EfxGetObjectRect(doc.get(), item.group, &rect), 1); // still counted as drawn there
}

TEST(EditStage, AGroupRectangleIsTheUnionOfItsMembers) {
    Document doc = newDocument();
    const int32_t group = EfxCreateObjectGroup(doc.get(), 2, 0, 0);
    const int32_t a = EfxCreateObjectShape(doc.get(), 1, 5, 5);
    const int32_t b = EfxCreateObjectShape(doc.get(), 1, 5, 5);
    for (int32_t member : {a, b}) {
        EngineScript* script = EfxCreateScript(doc.get());
        EfxAddScriptObject(doc.get(), script, member);
        EfxAddObjectGroupScript(EfxGetObject(doc.get(), group), script);
    }
    markDrawn(doc.get(), a, 20, {10, 40, 30, 60});
    markDrawn(doc.get(), b, 20, {25, 5, 90, 45});
    markDrawn(doc.get(), b, 20, {0, 0, 0, 0}); // an empty rectangle adds nothing
    EfxRect rect{};
    ASSERT_EQ(EfxGetObjectRect(doc.get(), group, &rect), 1);
    EXPECT_TRUE(rect == (EfxRect{10, 5, 90, 60}));
    ASSERT_EQ(EfxGetObjectRect(doc.get(), a, &rect), 1);
    EXPECT_TRUE(rect == (EfxRect{10, 40, 30, 60}));
    EXPECT_EQ(EfxSelectObject(doc.get(), 80, 10, &rect), group);
    EXPECT_TRUE(rect == (EfxRect{10, 5, 90, 60}));
}

TEST(EditStage, AnUndrawnObjectHasNoRectangle) {
    Document doc = newDocument();
    ShapeItem item = addShapeItem(doc.get(), 62, 0, 0);
    EfxRect rect{1, 2, 3, 4};
    EXPECT_EQ(EfxGetObjectRect(doc.get(), item.group, &rect), 0);
    EXPECT_TRUE(rect == (EfxRect{0, 0, 0, 0}));
    EXPECT_EQ(EfxGetObjectRect(doc.get(), 99, &rect), 0);
    EXPECT_EQ(EfxGetObjectRect(nullptr, 0, &rect), 0);
}

TEST(EditStage, FrameSizeAndScale) {
    Document doc = newDocument();
    int32_t w = -1, h = -1;
    ASSERT_EQ(EfxGetBitmapSize(doc.get(), &w, &h), 1);
    EXPECT_EQ(w, 0); // no window yet
    EXPECT_EQ(h, 0);
    EXPECT_EQ(EfxGetCurrentScale(doc.get()), 100);
    int dummyWindow = 0;
    doc->playbackWindow = &dummyWindow;
    doc->clientWidth = 320;
    doc->clientHeight = 240;
    doc->displayScale = 50;
    ASSERT_EQ(EfxGetBitmapSize(doc.get(), &w, &h), 1);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    EXPECT_EQ(EfxGetCurrentScale(doc.get()), 50);
    doc->playbackWindow = nullptr;
    EXPECT_EQ(EfxGetBitmapSize(nullptr, &w, &h), 0);
    EXPECT_EQ(EfxGetCurrentScale(nullptr), 0);
}

TEST(EditStage, QuantizeMapsEachColourAlone) {
    Document doc = newDocument();
    EfxQuantizer* quantizer = EfxOpenMedian(doc.get(), 256, 0);
    ASSERT_NE(quantizer, nullptr);
    // Blue, green, red: white, black, pure red twice, a grey.
    const uint8_t bgr[] = {255, 255, 255, 0, 0, 0, 0, 0, 255, 0, 0, 255, 128, 128, 128};
    uint8_t out[5] = {};
    ASSERT_EQ(EfxQuantize(quantizer, out, 5, bgr), 0);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], out[3]); // no error carried from one colour to the next
    uint8_t alone = 0;
    ASSERT_EQ(EfxQuantize(quantizer, &alone, 1, bgr + 12), 0);
    EXPECT_EQ(alone, out[4]);
    // The index names a palette colour near the input.
    uint8_t palette[1024];
    ASSERT_EQ(EfxGetBuiltinPalette(0, palette), 0);
    EXPECT_GT(palette[4 * out[2]], 200); // red
    EXPECT_LT(palette[4 * out[2] + 1], 60);
    EXPECT_EQ(EfxQuantize(quantizer, out, 0, nullptr), 0);
    EXPECT_EQ(EfxQuantize(quantizer, out, -1, bgr), -1);
    EXPECT_EQ(EfxQuantize(quantizer, nullptr, 1, bgr), -1);
    EXPECT_EQ(EfxQuantize(nullptr, out, 1, bgr), -1);
    EfxCloseMedian(quantizer);
}

TEST(EditStage, RecipientType) {
    Document doc = newDocument();
    EXPECT_EQ(EfxSetRecipientType(doc.get(), 1), 1);
    EXPECT_EQ(doc->recipientType, 1);
    EXPECT_EQ(EfxSetRecipientType(doc.get(), 0), 1);
    EXPECT_EQ(doc->recipientType, 0);
    EXPECT_EQ(EfxSetRecipientType(doc.get(), 2), 0);
    EXPECT_EQ(EfxSetRecipientType(nullptr, 1), 0);
}

} // namespace
