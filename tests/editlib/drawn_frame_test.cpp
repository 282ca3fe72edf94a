// Hit testing and rectangles against frames the real engine drew: a window host with
// a hand-driven timer plays the document, then the library is asked what is where.

#include "edit_test_support.h"

#include "../support/fake_window.h"
#include "core/playback_clock.h"
#include "host/playback_host.h"

using namespace edit_test;

namespace {

// A playback window without a screen: the timer fires when the test says so.
using TestWindow = test_support::FakeWindow;

EfxRect rectOf(EngineDocument* doc, int32_t index) {
    EfxRect rect{};
    EXPECT_EQ(EfxGetObjectRect(doc, index, &rect), 1);
    return rect;
}

TEST(DrawnFrame, ShapesAreFoundWhereTheEngineDrewThem) {
    Document doc = newDocument();
    // Two rectangles 40 x 30 centred at (100, 100) and (300, 200); the second in front.
    ShapeItem back = addShapeItem(doc.get(), 62, 100, 100);
    ShapeItem front = addShapeItem(doc.get(), 61, 300, 200);
    EfxSetScriptTiming(doc.get(), back.timeline, 0, 10);
    EfxSetScriptTiming(doc.get(), front.timeline, 0, 10);

    TestWindow window(*doc);
    engine::startPlayback(*doc, window.now);
    window.playTo(1);

    const EfxRect b = rectOf(doc.get(), back.group);
    const EfxRect f = rectOf(doc.get(), front.group);
    // Around each centre, about the shape's size (the pen may add a pixel or two).
    EXPECT_LE(b.left, 80);
    EXPECT_GE(b.left, 75);
    EXPECT_GE(b.right, 120);
    EXPECT_LE(b.right, 125);
    EXPECT_LE(f.top, 185);
    EXPECT_GE(f.bottom, 215);

    EfxRect hit{};
    EXPECT_EQ(EfxSelectObject(doc.get(), 100, 100, &hit), back.group);
    EXPECT_EQ(hit.left, b.left);
    EXPECT_EQ(EfxSelectObject(doc.get(), 300, 200, nullptr), front.group);
    EXPECT_EQ(EfxSelectObject(doc.get(), 500, 400, nullptr), -1);

    // Moving the front shape onto the back one puts it on top there.
    EfxEditActionPos(EfxGetAction(doc.get(), front.position), 100, 100);
    window.playTo(2);
    EXPECT_EQ(EfxSelectObject(doc.get(), 100, 100, nullptr), front.group);
    engine::stopPlayback(*doc);
}

} // namespace
