// Hit testing and rectangles against frames the real engine drew: a window host with
// a hand-driven timer plays the document, then the library is asked what is where.

#include "edit_test_support.h"

#include "core/playback_clock.h"
#include "host/playback_host.h"

using namespace edit_test;

namespace {

// A playback window without a screen: the timer fires when the test says so.
class TestWindow final : public engine::host::WindowHost {
public:
    explicit TestWindow(EngineDocument& document) : m_document(document) {
        engine::host::attachWindowHost(document, this);
        document.ownerWindow = this;
    }
    ~TestWindow() override { engine::host::attachWindowHost(m_document, nullptr); }

    std::uint32_t nowMs() override { return now; }
    std::uint32_t armTimer(std::uint32_t delayMs) override {
        pending = true;
        due = now + delayMs;
        return 1;
    }
    void killTimer(std::uint32_t) override { pending = false; }
    void invalidate(const engine::Rect32&, bool) override {}
    void validateAll() override {}
    void updateNow() override {}
    void postToOwner(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
    void pushPalette(const engine::Palette&, int, int) override {}

    // Runs timer events until the document shows frame `frame`.
    void playTo(std::uint16_t frame) {
        for (int i = 0; i < 100 && pending; ++i) {
            pending = false;
            now = due;
            engine::timerFired(m_document, now);
            if (m_document.currentFrame == frame) {
                return;
            }
        }
    }

    std::uint32_t now = 1000;
    bool pending = false;
    std::uint32_t due = 0;

private:
    EngineDocument& m_document;
};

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
