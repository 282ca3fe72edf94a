// Frame composition: background, layers, the picture copy (clipping, mirroring, key
// colour, mask, scaling), shapes and polygons, dirty rectangles and transitions.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/compositor.h"
#include "core/playback_context.h"
#include "playback_fixtures.h"

using namespace playback_test;

namespace {

// A small frame and pixels to copy, printed as rows of digits on failure.
std::string rowsOf(const FrameBuffer& f, int x0, int y0, int w, int h) {
    std::string out;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            // Only the last decimal digit of each pixel is kept, so 255 prints as '5' and 42 as
            // '2'; every row ends with a newline, which makes the expected strings readable as
            // little pictures.
            out += char('0' + pixelAt(f, x, y) % 10);
        }
        out += '\n';
    }
    return out;
}

// Every pixel starts as `value`, so any pixel the code under test leaves alone shows up as that
// known digit in the expected strings.
FrameBuffer blankFrame(int w, int h, std::uint8_t value = 0) {
    FrameBuffer f;
    f.resize(w, h);
    std::fill(f.pixels.begin(), f.pixels.end(), value);
    return f;
}

// 4 x 2 picture: columns 1 2 3 4 on the top row, 5 6 7 8 below.
std::vector<std::uint8_t> ramp4x2() {
    // bottom-up rows, stride 4
    return {5, 6, 7, 8, 1, 2, 3, 4};
}

// Draws the whole 4 x 2 ramp at its natural size with stride 4; tests then change the draw size,
// mirroring, key colour or mask. The copy holds only `pixels.data()`, so the vector must outlive
// every call that uses `c`.
PictureCopy copyOf(const std::vector<std::uint8_t>& pixels, Point32 at) {
    PictureCopy c;
    c.dest = at;
    c.width = 4;
    c.height = 2;
    c.drawWidth = 4;
    c.drawHeight = 2;
    c.pixels = pixels.data();
    c.stride = 4;
    return c;
}

TEST(PictureCopy, PlainCopyAndClippingOnEveryEdge) {
    const auto pixels = ramp4x2();
    FrameBuffer f = blankFrame(6, 4);
    copyPicture(f, copyOf(pixels, {1, 1}));
    EXPECT_EQ(rowsOf(f, 0, 0, 6, 4), "000000\n012340\n056780\n000000\n");
    f = blankFrame(6, 4);
    // Traced: row -1 (the top row 1 2 3 4) and columns -2 and -1 fall outside, leaving 7 8 of the
    // bottom row in the corner.
    copyPicture(f, copyOf(pixels, {-2, -1}));
    EXPECT_EQ(rowsOf(f, 0, 0, 6, 4), "780000\n000000\n000000\n000000\n");
    f = blankFrame(6, 4);
    // At (4, 3) only the top row fits, on the frame's last row, and only its first two columns (1
    // 2) fit before the right edge.
    copyPicture(f, copyOf(pixels, {4, 3}));
    EXPECT_EQ(rowsOf(f, 0, 0, 6, 4), "000000\n000000\n000000\n000012\n");
    f = blankFrame(6, 4);
    // x = 6 starts exactly at the frame width and x = -4 ends exactly at column 0, so neither may
    // touch a pixel.
    copyPicture(f, copyOf(pixels, {6, 0})); // entirely outside
    copyPicture(f, copyOf(pixels, {-4, 0}));
    EXPECT_EQ(rowsOf(f, 0, 0, 6, 4), "000000\n000000\n000000\n000000\n");
}

TEST(PictureCopy, MirroredPictureClippedOnTheLeftShowsItsMirroredRightPart) {
    const auto pixels = ramp4x2();
    FrameBuffer f = blankFrame(6, 2);
    PictureCopy c = copyOf(pixels, {-1, 0});
    c.mirror = 1;
    copyPicture(f, c);
    // Mirrored the picture reads 4 3 2 1; the column left of the frame (4) is cut.
    EXPECT_EQ(rowsOf(f, 0, 0, 6, 2), "321000\n765000\n");
    f = blankFrame(6, 2);
    // Mode 2 flips the rows: 5 6 7 8 lands on top, and the cut column is again the first one (5).
    c.mirror = 2;
    copyPicture(f, c);
    EXPECT_EQ(rowsOf(f, 0, 0, 6, 2), "678000\n234000\n");
    f = blankFrame(6, 2);
    // Mode 3 flips both ways: 8 7 6 5 over 4 3 2 1, each losing its first column to the left edge.
    c.mirror = 3;
    copyPicture(f, c);
    EXPECT_EQ(rowsOf(f, 0, 0, 6, 2), "765000\n321000\n");
}

TEST(PictureCopy, MirroringReversesThePictureBeforeItIsScaledAndClipped) {
    const auto pixels = ramp4x2(); // 1 2 3 4 over 5 6 7 8
    // Halved: unmirrored the step table picks columns 0 and 2 (1 3); mirrored the
    // picture reads 4 3 2 1 and the same steps pick 4 and 2.
    FrameBuffer f = blankFrame(2, 1);
    PictureCopy c = copyOf(pixels, {0, 0});
    // Half the width and half the height: two columns from one source row.
    c.drawWidth = 2;
    c.drawHeight = 1;
    c.mirror = 1;
    copyPicture(f, c);
    EXPECT_EQ(rowsOf(f, 0, 0, 2, 1), "42\n");
    // Doubled and clipped three columns on the left: unmirrored 3 4 4 4 4, mirrored
    // the same source steps over 4 3 2 1 give 2 1 1 1 1.
    f = blankFrame(8, 4);
    c.drawWidth = 8;
    c.drawHeight = 4;
    // Moving the doubled copy three columns left cuts those columns, so the frame's column 0 shows
    // the fourth drawn column.
    c.dest = {-3, 0};
    copyPicture(f, c);
    EXPECT_EQ(rowsOf(f, 0, 0, 5, 1), "21111\n");
    // Rows: halved vertically and mirrored, the bottom row (5 6 7 8) comes first.
    f = blankFrame(4, 1);
    // A fresh copy: full width, with only the height halved.
    c = copyOf(pixels, {0, 0});
    c.drawHeight = 1;
    c.mirror = 2;
    copyPicture(f, c);
    EXPECT_EQ(rowsOf(f, 0, 0, 4, 1), "5678\n");
}

TEST(PictureCopy, KeyColourIsSkippedUnlessTheMaskIsUsed) {
    std::vector<std::uint8_t> pixels{255, 1, 255, 2, 3, 255, 4, 255};
    // The mask is stored bottom-up like the pixels; a nonzero entry leaves the frame pixel (9)
    // alone, and a zero entry draws the source pixel even when it is the key colour. Traced on the
    // top row: pixels 3 255 4 255 with mask 0 1 1 0 give 3 9 9 5.
    std::vector<std::uint8_t> mask{1, 0, 0, 1, 0, 1, 1, 0};
    FrameBuffer f = blankFrame(4, 2, 9);
    PictureCopy c = copyOf(pixels, {0, 0});
    c.keyColour = 255;
    copyPicture(f, c);
    // top row (stored second): 3 255 4 255 -> 3 9 4 9
    EXPECT_EQ(pixelAt(f, 0, 0), 3);
    EXPECT_EQ(pixelAt(f, 1, 0), 9);
    EXPECT_EQ(pixelAt(f, 2, 0), 4);
    EXPECT_EQ(pixelAt(f, 3, 0), 9);
    f = blankFrame(4, 2, 9);
    c.mask = mask.data(); // blit mode 2: the mask decides, 255 is drawn where opaque
    copyPicture(f, c);
    EXPECT_EQ(rowsOf(f, 0, 0, 4, 2), "3995\n9159\n"); // '5': the opaque 255
}

TEST(PictureCopy, ScalingUsesTheStepTables) {
    const auto pixels = ramp4x2();
    FrameBuffer f = blankFrame(8, 4);
    PictureCopy c = copyOf(pixels, {0, 0});
    c.drawWidth = 8;
    c.drawHeight = 4;
    copyPicture(f, c);
    // Doubling repeats each source column and row twice, and the top row stays on top.
    EXPECT_EQ(rowsOf(f, 0, 0, 8, 4), "11223344\n11223344\n55667788\n55667788\n");
    f = blankFrame(2, 1);
    c.drawWidth = 2;
    c.drawHeight = 1;
    copyPicture(f, c);
    // Halved, the step table takes source columns 0 and 2 of the top row.
    EXPECT_EQ(rowsOf(f, 0, 0, 2, 1), "13\n");
    // Clipped while scaled: the first visible column starts at round(S x offset / D)
    // = round(1.5) = 2 and then follows the step table from offset 3 (1, 0, 1, 0);
    // steps that would run past the last source column stay on it.
    f = blankFrame(8, 4);
    c.drawWidth = 8;
    c.drawHeight = 4;
    c.dest = {-3, 0};
    copyPicture(f, c);
    EXPECT_EQ(rowsOf(f, 0, 0, 5, 1), "34444\n");
}

// Each test gets a fresh document whose window and stage are both 16 x 8, plus one frame buffer
// that paintFrame resizes and fills.
struct ComposeTest : ::testing::Test {
    std::unique_ptr<EngineDocument> doc = newDocument();
    FrameBuffer frame;

    ComposeTest() {
        doc->clientWidth = 16;
        doc->clientHeight = 8;
        doc->stage.width = 16;
        doc->stage.height = 8;
    }

    // A one-colour picture of w x h at (x, y) (hot spot 0, 0) on a layer.
    EngineObject& square(int w, int h, std::uint8_t colour) {
        return addPicture(*doc, w, h, [colour](int, int) { return colour; });
    }
    // Activates the object for `scriptId`, then moves it and sets its layer; the returned
    // reference is whatever `currentInstance` points at after those calls, so later calls on the
    // object reach the same instance.
    ObjectInstance& show(EngineObject& o, std::uint32_t scriptId, Point32 at, std::int16_t layer) {
        o.ops.activate(o, scriptId, 0, 1);
        o.ops.setPosition(o, at.x, at.y);
        o.ops.setLayer(o, layer);
        return *o.currentInstance;
    }
    // Runs every object's update once for the current tick. With no window given, tests read
    // `dirtyRect` and the transformed points directly instead of the invalidations.
    void update(host::WindowHost* window = nullptr) {
        UpdateContext c{*doc, window, false};
        for (auto& o : doc->objects) {
            o->ops.update(*o, c);
        }
    }
};

TEST_F(ComposeTest, OwnBackgroundWithoutImageIsWhite) {
    paintFrame(*doc, frame);
    EXPECT_EQ(frame.width, 16);
    // With the 16-pixel-wide window the row stride equals the width.
    EXPECT_EQ(frame.stride, 16u);
    EXPECT_TRUE(
        std::all_of(frame.pixels.begin(), frame.pixels.end(), [](auto p) { return p == 255; }));
}

TEST_F(ComposeTest, BackgroundImageIsCopiedOrScaledToTheWindow) {
    doc->backgroundImage.assign(16 * 8, 0);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The image is stored bottom-up like the pictures: window row y is buffer row 7 - y,
            // and each pixel holds x + 16 y, so frame pixel (3, 2) reads 3 + 32 = 35.
            doc->backgroundImage[std::size_t((7 - y) * 16 + x)] = std::uint8_t(x + 16 * y);
        }
    }
    paintFrame(*doc, frame);
    EXPECT_EQ(pixelAt(frame, 3, 2), 35);
    // Halving the window maps frame pixel (x, y) to background pixel (2x, 2y): (3, 2) reads source
    // (6, 4), which holds 6 + 64.
    doc->clientWidth = 8;
    doc->clientHeight = 4;
    paintFrame(*doc, frame);
    EXPECT_EQ(frame.width, 8);
    EXPECT_EQ(pixelAt(frame, 0, 0), 0);
    EXPECT_EQ(pixelAt(frame, 3, 2), 6 + 16 * 4);
}

TEST_F(ComposeTest, DesktopCaptureIsTheBackgroundWithoutOwnBackground) {
    // Clearing kOwnBackground makes the captured screen fill the frame instead of white or an
    // image.
    doc->stage.flags &= std::uint16_t(~stage_flags::kOwnBackground);
    doc->screenCapture.assign(16 * 8, 42);
    paintFrame(*doc, frame);
    EXPECT_EQ(pixelAt(frame, 5, 5), 42);
}

TEST_F(ComposeTest, LayersStackBackToFrontAndLayer64IsNeverDrawn) {
    EngineObject& back = square(4, 4, 1);
    EngineObject& front = square(4, 4, 2);
    EngineObject& hidden = square(4, 4, 3);
    EngineObject& sameLayerLater = square(2, 2, 4);
    // Smaller layer numbers are nearer the front: 63 lies behind 0. On row 0, back gives columns
    // 0-1, front covers 2 and 5, sameLayerLater, added after front on the same layer, covers 3-4,
    // and 6-7 stay white.
    show(back, 0, {0, 0}, 63);
    show(front, 1, {2, 0}, 0);
    show(hidden, 2, {0, 4}, 64);
    show(sameLayerLater, 3, {3, 0}, 0);
    paintFrame(*doc, frame);
    EXPECT_EQ(rowsOf(frame, 0, 0, 8, 1), "11244255\n"); // 255: white background
    // The layer-64 square at (0, 4) leaves its rows white.
    EXPECT_EQ(pixelAt(frame, 0, 5), 255);
}

TEST_F(ComposeTest, PictureHotSpotScalesWithTheDrawSize) {
    EngineObject& p = square(4, 4, 7);
    p.hotSpotX = 2;
    p.hotSpotY = 2;
    ObjectInstance& i = show(p, 0, {8, 4}, 16);
    // Scale 50 draws the 4 x 4 picture at 2 x 2 and moves the hot spot from (2, 2) to (1, 1).
    p.ops.setScale(p, 50);
    update();
    // Position (8, 4) minus the scaled hot spot (1, 1) gives the left top (7, 3); two pixels on,
    // the right and bottom edges (9, 5) are exclusive, which is why (9, 3) stays white.
    EXPECT_EQ(i.dirtyRect, (Rect32{7, 3, 9, 5}));
    paintFrame(*doc, frame);
    EXPECT_EQ(pixelAt(frame, 7, 3), 7);
    EXPECT_EQ(pixelAt(frame, 9, 3), 255);
}

TEST_F(ComposeTest, BlitModeTwoUsesTheMaskAndIgnoresTheKeyColour) {
    EngineObject& p = addPicture(*doc, 2, 1, [](int x, int) { return x == 0 ? 255 : 9; });
    p.mask = {1, 0, 0, 0}; // the left pixel is transparent
    ObjectInstance& i = show(p, 0, {0, 0}, 16);
    i.blitMode = 2;
    i.keyColour = 9;
    doc->backgroundImage.assign(16 * 8, 1);
    paintFrame(*doc, frame);
    // Left pixel masked out shows background 1; the right pixel 9 is drawn although it matches the
    // key colour; column 2 is plain background.
    EXPECT_EQ(rowsOf(frame, 0, 0, 3, 1), "191\n");
    i.blitMode = 0; // now the key colour 9 is skipped and 255 drawn
    paintFrame(*doc, frame);
    EXPECT_EQ(pixelAt(frame, 0, 0), 255);
    EXPECT_EQ(pixelAt(frame, 1, 0), 1);
}

TEST_F(ComposeTest, MovingPictureInvalidatesOldAndNewRectangles) {
    EngineObject& p = square(3, 2, 5);
    FakeWindow window(*doc);
    show(p, 0, {1, 1}, 16);
    update(&window);
    ASSERT_EQ(window.invalidations.size(), 1u);
    // A 3 x 2 picture at (1, 1) covers up to the exclusive corner (4, 3).
    EXPECT_EQ(window.invalidations[0].rect, (Rect32{1, 1, 4, 3}));
    window.invalidations.clear();
    // beginFrame opens a new tick; each tick the picture must be shown again. An unchanged
    // position and size must not invalidate anything, a move invalidates the old rectangle and
    // then the new one, and a tick with no show drops the instance and invalidates where it was.
    p.ops.beginFrame(p);
    show(p, 0, {1, 1}, 16);
    update(&window);
    EXPECT_TRUE(window.invalidations.empty()); // nothing changed
    p.ops.beginFrame(p);
    show(p, 0, {5, 2}, 16);
    update(&window);
    ASSERT_EQ(window.invalidations.size(), 2u);
    EXPECT_EQ(window.invalidations[0].rect, (Rect32{1, 1, 4, 3}));
    EXPECT_EQ(window.invalidations[1].rect, (Rect32{5, 2, 8, 4}));
    window.invalidations.clear();
    p.ops.beginFrame(p);
    update(&window); // no script showed it
    EXPECT_TRUE(p.instances.empty());
    ASSERT_EQ(window.invalidations.size(), 1u);
    EXPECT_EQ(window.invalidations[0].rect, (Rect32{5, 2, 8, 4}));
}

TEST_F(ComposeTest, PolygonWithOnePointIsADotAndTwoPointsALine) {
    doc->clientWidth = 10;
    doc->clientHeight = 10;
    setUpPlayingPalette(*doc);
    EngineObject& dot = addObject(*doc, ObjectTypeTag::POLY);
    dot.points = {{0, 0}};
    ObjectInstance& i = show(dot, 0, {3, 3}, 16);
    i.penColour = colorref::paletteEntry(1);
    i.fillColour = colorref::paletteEntry(1);
    EngineObject& line = addObject(*doc, ObjectTypeTag::POLY);
    line.points = {{0, 0}, {4, 0}};
    // From (2, 7) to (6, 7) the line covers columns 2 to 5; its end column 6 stays white, as does
    // column 1.
    ObjectInstance& l = show(line, 1, {2, 7}, 16);
    l.penColour = colorref::paletteEntry(2);
    update();
    paintFrame(*doc, frame);
    int dots = 0;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            dots += pixelAt(frame, x, y) == 1;
        }
    }
    // The one-point polygon becomes a 3 x 3 block centred on (3, 3), and no other pixel takes
    // colour 1.
    EXPECT_EQ(dots, 9);
    EXPECT_EQ(rowsOf(frame, 2, 2, 3, 3), "111\n111\n111\n");
    EXPECT_EQ(rowsOf(frame, 1, 7, 7, 1), "5222255\n"); // 255 -> '5'
    EXPECT_EQ(i.dirtyRect, (Rect32{1, 1, 5, 5}));      // the point grown by line width + 2
}

TEST_F(ComposeTest, RotatedPolygonUsesTheFixedPointTransform) {
    doc->clientWidth = 20;
    doc->clientHeight = 20;
    EngineObject& poly = addObject(*doc, ObjectTypeTag::POLY);
    poly.points = {{0, 0}, {4, 0}, {4, 2}};
    ObjectInstance& i = show(poly, 0, {10, 10}, 16);
    i.angle = 900;
    update();
    ASSERT_EQ(i.transformedPoints.size(), 3u);
    // Point (4, 0) ends at offset (0, 4) and (4, 2) at (-2, 4), a quarter turn, both added to the
    // position (10, 10).
    EXPECT_EQ(i.transformedPoints[1], (Point32{10, 14}));
    EXPECT_EQ(i.transformedPoints[2], (Point32{8, 14}));
}

TEST_F(ComposeTest, ShapeBoxUsesHalfExtentsAtTheInstanceScale) {
    doc->clientWidth = 40;
    doc->clientHeight = 40;
    setUpPlayingPalette(*doc);
    EngineObject& rect = addObject(*doc, ObjectTypeTag::SHAP);
    rect.shapeKind = shape_kind::kRectangle;
    rect.shapeWidth = 21;
    rect.shapeHeight = 10;
    ObjectInstance& i = show(rect, 0, {20, 20}, 16);
    // Half the width 21 / 2 = 10 is scaled with rounding, so the box loses the odd pixel of the
    // width; the half height 5 gives (5 x 200 + 50) / 100 = 10.
    rect.ops.setScale(rect, 200);
    i.penColour = colorref::paletteEntry(3);
    i.fillColour = colorref::paletteEntry(4);
    update();
    paintFrame(*doc, frame);
    // e = (10 x 200 + 50) / 100 = 20, f = 10: the box (0, 10, 40, 30).
    EXPECT_EQ(pixelAt(frame, 0, 10), 3);
    EXPECT_EQ(pixelAt(frame, 39, 29), 3);
    EXPECT_EQ(pixelAt(frame, 20, 20), 4);
    EXPECT_EQ(pixelAt(frame, 20, 9), 255);
}

TEST_F(ComposeTest, PaletteObjectLoadsItsEntriesWhenItBecomesActive) {
    setUpPlayingPalette(*doc);
    EngineObject& palette = addObject(*doc, ObjectTypeTag::PALT);
    for (auto& e : palette.palette) {
        e = {1, 2, 3, 0};
    }
    doc->paletteChanged = 0;
    // The object starts a tick and is then activated, so the update is what loads its entries into
    // the playing palette and raises `paletteChanged` from 0 to 1.
    palette.ops.beginFrame(palette);
    palette.ops.activate(palette, 0, 0, 1);
    update();
    EXPECT_EQ(doc->paletteChanged, 1u);
    EXPECT_EQ(doc->playingPalette[10].red, 1);
    // Entry 10 takes the object's colour with flags 4, while entries 9 and 246 keep the built-in
    // values, so the palette's ends are not replaced.
    EXPECT_EQ(doc->playingPalette[10].flags, 4);
    EXPECT_EQ(doc->playingPalette[9], builtinPalette(0)[9]);
    EXPECT_EQ(doc->playingPalette[246].red, builtinPalette(0)[246].red);
}

TEST_F(ComposeTest, TextWithScaleZeroStillDraws) {
    doc->clientWidth = 200;
    doc->clientHeight = 60;
    setUpPlayingPalette(*doc);
    EngineObject& text = addObject(*doc, ObjectTypeTag::TEXT);
    text.text = "Hello";
    ObjectInstance& i = show(text, 0, {10, 10}, 16);
    // Scale 0 still yields a font one pixel high; the test requires that something bounded is
    // drawn rather than an error or a full-size text.
    text.ops.setScale(text, 0);
    update();
    paintFrame(*doc, frame);
    // A font one pixel high: whatever it draws stays on the rows next to the anchor.
    int tiny = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (pixelAt(frame, x, y) != 255) {
                ++tiny;
                EXPECT_TRUE(y >= 6 && y <= 14) << "a dot at (" << x << ", " << y << ")";
            }
        }
    }
    EXPECT_LT(tiny, 20);
    // Back at scale 100 the text must leave more than ten non-white pixels and a non-empty dirty
    // rectangle.
    text.ops.setScale(text, 100);
    update();
    paintFrame(*doc, frame);
    int dark = 0;
    for (const auto p : frame.pixels) {
        dark += p != 255;
    }
    EXPECT_GT(dark, 10);
    EXPECT_LT(i.dirtyRect.left, i.dirtyRect.right);
}

TEST(Transitions, StripsOfEveryKind) {
    using R = std::vector<Rect32>;
    // Kind 0 with step 1 of 4 gives the strip from w x 0 / 4 to w x 1 / 4; kind 1 runs the same
    // strips from the other side, so its step 1 is the last strip, 75 to 100.
    EXPECT_EQ(transitionStrips(0, 1, 4, 100, 50), (R{{0, 0, 25, 50}}));
    EXPECT_EQ(transitionStrips(1, 1, 4, 100, 50), (R{{75, 0, 100, 50}}));
    // Kinds 2 and 3 cut rows the same way: step 2 of 4 is 50 x 1 / 4 = 12 to 50 x 2 / 4 = 25, and
    // kind 3 counts backwards, so its step 4 is the first strip, 0 to 12.
    EXPECT_EQ(transitionStrips(2, 2, 4, 100, 50), (R{{0, 12, 100, 25}}));
    EXPECT_EQ(transitionStrips(3, 4, 4, 100, 50), (R{{0, 0, 100, 12}}));
    // Blinds: eight bands of 640 / 8 = 80 columns, and step 2 of 16 fills columns 5 to 10 of each
    // band, so the last band starting at 560 gives 565 to 570.
    const R blinds = transitionStrips(4, 2, 16, 640, 480);
    ASSERT_EQ(blinds.size(), 8u);
    EXPECT_EQ(blinds[0], (Rect32{5, 0, 10, 480}));
    EXPECT_EQ(blinds[7], (Rect32{565, 0, 570, 480}));
    // Kind 5 runs the blinds backwards: its step 1 of 16 is the last slice of a band, 75 to 80.
    EXPECT_EQ(transitionStrips(5, 1, 16, 640, 480)[0], (Rect32{75, 0, 80, 480}));
    // Kinds 6 and 7 are row blinds: with bands 60 rows high, step 1 of 2 covers rows 0 to 30 of
    // each band, so the second band gives 60 to 90, and kind 7 takes the other half, 30 to 60.
    EXPECT_EQ(transitionStrips(6, 1, 2, 640, 480)[1], (Rect32{0, 60, 640, 90}));
    EXPECT_EQ(transitionStrips(7, 1, 2, 640, 480)[0], (Rect32{0, 30, 640, 60}));
    // Zero steps and kind 8 both give no strips at all.
    EXPECT_TRUE(transitionStrips(0, 1, 0, 640, 480).empty());
    EXPECT_TRUE(transitionStrips(8, 1, 4, 640, 480).empty());
}

TEST(PenColours, RgbIndexAndNone) {
    const Palette& p = builtinPalette(0);
    // Plain RGB values are matched against the built-in palette: white gives 255 and black 0.
    EXPECT_EQ(penIndexFor(p, colorref::rgb(255, 255, 255)), 255);
    EXPECT_EQ(penIndexFor(p, colorref::rgb(0, 0, 0)), 0);
    EXPECT_EQ(penIndexFor(p, colorref::paletteEntry(77)), 77);
    EXPECT_EQ(penIndexFor(p, colorref::kNone), -1);
    // 0xFF000000 also maps to -1, like kNone.
    EXPECT_EQ(penIndexFor(p, 0xFF000000), -1);
}

} // namespace

// ---- dirty rectangles over whole animations ---------------------------------------------

#include "host/headless_window.h"

namespace {

// Every change must be covered by an invalidated rectangle: the screen the headless
// window keeps by repainting only those equals the frame composed from scratch, tick
// after tick, while shapes, polygons, texts, pictures and group members move, turn,
// scale, mirror, change colour, layer and line width, appear and disappear.
TEST(DirtyRectangles, RepaintedAreasCoverEveryChange) {
    auto doc = newDocument();
    doc->stage.width = 160;
    doc->stage.height = 120;
    // Clearing kLoop makes playback stop after the last tick, so each run below shows a fixed
    // count of 40 pictures.
    doc->stage.flags &= std::uint16_t(~stage_flags::kLoop);
    const auto action = [&](ActionKindTag kind) -> EngineAction& { return addAction(*doc, kind); };
    const auto idx = [&](auto& record) { return indexOf(*doc, record); };

    EngineObject& ellipse = addObject(*doc, ObjectTypeTag::SHAP);
    EngineObject& line = addObject(*doc, ObjectTypeTag::SHAP);
    line.shapeKind = shape_kind::kLine;
    EngineObject& poly = addObject(*doc, ObjectTypeTag::POLY);
    poly.points = {{-20, -10}, {25, -5}, {10, 20}, {-15, 15}};
    EngineObject& text = addObject(*doc, ObjectTypeTag::TEXT);
    text.text = "Hi there";
    EngineObject& picture =
        addPicture(*doc, 20, 12, [](int x, int y) { return x < 3 ? 255 : 30 + x + y; });
    picture.hotSpotX = 10;
    picture.hotSpotY = 6;
    EngineObject& member = addPicture(*doc, 10, 8, [](int x, int) { return 60 + x; });
    EngineObject& group = addObject(*doc, ObjectTypeTag::GRUP);
    group.compression = 3;

    EngineAction& path = action(ActionKindTag::PATH);
    path.path = {{0, 0}, {30, 60}, {90, 60}, {120, 0}};
    EngineAction& grow = action(ActionKindTag::SCAL);
    grow.scaleStart = 50;
    grow.scaleEnd = 180;
    EngineAction& turn = action(ActionKindTag::ROTR);
    turn.rotateTurns = 1;
    EngineAction& colours = action(ActionKindTag::COLR);
    colours.penColour = colorref::rgb(200, 0, 0);
    colours.fillColour = colorref::paletteEntry(40);
    EngineAction& wide = action(ActionKindTag::LINE);
    wide.lineWidth = 5;
    EngineAction& front = action(ActionKindTag::LAYR);
    front.layer = 2;
    EngineAction& mirror = action(ActionKindTag::PAMB);
    mirror.mirrorFlags = 1;
    EngineAction& key = action(ActionKindTag::TRAN);
    key.keyColour = 255;
    EngineAction& stretch = action(ActionKindTag::BSTR);
    stretch.stretchStartWidth = 10;
    stretch.stretchEndWidth = 60;
    stretch.stretchStartHeight = 30;
    stretch.stretchEndHeight = 8;
    EngineAction& place = action(ActionKindTag::POSN);
    place.positionX = 80;
    place.positionY = 60;
    EngineAction& groupPath = action(ActionKindTag::PATH);
    groupPath.path = {{0, 0}, {40, -20}};

    // Each script gets two numbers (the same start and length fields set on the inner scripts
    // below), objects and actions. Scripts on the same object overlap: from tick 10 the ellipse
    // also changes colour, line width and layer while it follows its path.
    addScript(*doc, 0, 40, {idx(ellipse)}, {idx(path), idx(grow)});
    addScript(*doc, 10, 8, {idx(ellipse)}, {idx(colours), idx(wide), idx(front)});
    addScript(*doc, 5, 30, {idx(line), idx(poly)}, {idx(place), idx(turn), idx(grow)});
    addScript(*doc, 0, 40, {idx(text)}, {idx(place), idx(turn)});
    addScript(*doc, 12, 6, {idx(text)}, {idx(colours), idx(grow)});
    addScript(*doc, 0, 40, {idx(picture)}, {idx(path), idx(stretch), idx(key)});
    addScript(*doc, 20, 5, {idx(picture)}, {idx(mirror)});
    addScript(*doc, 3, 30, {idx(group)}, {idx(place), idx(turn), idx(groupPath)});
    // The member picture is driven only by the group's own scripts: the path script runs at start
    // 0 and the mirror script at start 2.
    auto inner = createScript();
    inner->start = 0;
    inner->length = 3;
    inner->objectIndices = {idx(member)};
    inner->actionIndices = {idx(path)};
    group.groupScripts.push_back(std::move(inner));
    auto inner2 = createScript();
    inner2->start = 2;
    inner2->length = 2;
    inner2->objectIndices = {idx(member)};
    inner2->actionIndices = {idx(mirror)};
    group.groupScripts.push_back(std::move(inner2));

    for (const auto& size : {std::pair{160, 120}, std::pair{100, 75}}) {
        host::HeadlessOptions options;
        options.width = size.first;
        options.height = size.second;
        // The window also composes each picture from scratch, so the screen repainted only inside
        // invalidated rectangles can be checked against it. The second size, 100 x 75, repeats the
        // check with the stage scaled to the window.
        options.composeFullFrames = true;
        host::HeadlessWindow window(*doc, options);
        int shown = 0;
        window.run([&](const host::ShownFrame& frame) {
            EXPECT_TRUE(frame.screen->pixels == frame.fullFrame->pixels)
                << "picture " << frame.index << " at " << size.first << " x " << size.second;
            ++shown;
            // Returning true lets the run go on to the next picture.
            return true;
        });
        EXPECT_EQ(shown, 40);
    }
}

} // namespace

// ---- sprites -----------------------------------------------------------------------------

#include "core/flic_decoder.h"

namespace {

void put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, unsigned v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A FLIC frame chunk with one COPY sub-chunk filling a 4 x 2 image with `value`.
void appendCopyFrame(std::vector<std::uint8_t>& out, std::uint8_t value) {
    // The sub-chunk is a 6-byte header (size and type) plus the 8 pixels of the 4 x 2 image; the
    // frame chunk adds its own 16-byte header.
    const unsigned sub = 6 + 8;
    put32(out, 16 + sub);
    // Frame type, then one sub-chunk, then the 8 reserved zero bytes that complete the 16-byte
    // header.
    put16(out, 0xF1FA);
    put16(out, 1);
    for (int i = 0; i < 8; ++i) {
        out.push_back(0);
    }
    put32(out, sub);
    // Sub-chunk type 16 copies the pixels as they stand, one byte each.
    put16(out, 16);
    for (int i = 0; i < 8; ++i) {
        out.push_back(value);
    }
}

TEST(Sprites, AdvanceOneFramePerTickExceptDuringTransitions) {
    auto doc = newDocument();
    EngineObject& sprite = addObject(*doc, ObjectTypeTag::SPRT);
    sprite.width = 4;
    sprite.height = 2;
    sprite.frameCount = 2;
    // Three frames for a frameCount of 2: after the second frame the ring frame leads back to the
    // first image.
    for (std::uint8_t v : {1, 2, 3}) { // first frame, second frame, ring frame
        appendCopyFrame(sprite.data, v);
    }
    for (auto& e : sprite.palette) {
        e = {9, 8, 7, 0};
    }
    // decodeSprite must succeed before playback; it reads the chunks built above.
    ASSERT_TRUE(decodeSprite(sprite));
    EngineAction& wipe = addAction(*doc, ActionKindTag::TRNS);
    wipe.transitionKind = 0;
    wipe.transitionSteps = 3;
    addScript(*doc, 0, 20, {indexOf(*doc, sprite)});
    addScript(*doc, 4, 1, {}, {indexOf(*doc, wipe)});
    FakeWindow window(*doc);
    startPlayback(*doc, window.now);
    std::vector<int> shown;
    for (int i = 0; i < 9; ++i) {
        window.fire();
        // Every byte of a COPY frame has the same value, so the first byte tells which frame is
        // shown.
        shown.push_back(sprite.instances.at(0)->spriteFrameImage.at(0));
    }
    // Ticks 0-3 advance (2 3 2 3), the wipe at frame 4 holds the image for its three
    // steps, then the frames go on.
    EXPECT_EQ(shown, (std::vector<int>{2, 3, 2, 3, 3, 3, 3, 2, 3}));
    // Entry 100 takes the sprite's red 9 while entry 5 keeps the built-in colour.
    EXPECT_EQ(doc->playingPalette[100].red, 9); // loaded when it became visible
    EXPECT_EQ(doc->playingPalette[5], builtinPalette(0)[5]);
}

} // namespace
