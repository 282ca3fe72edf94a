/*
 * Exercises the text renderer end to end on in-memory 8-bit images: font resolution and metrics,
 * monochrome glyph drawing at any escapement and under any clip, line breaking with and without
 * word wrap, layout of text blocks into positioned lines with an outline, and model-level text
 * objects that pick a palette colour and draw through the same layout. Image owns a zero-filled
 * pixel buffer, hands out views and canvases over it, and summarises the drawn ink so each test
 * can check coverage, colour purity and bounding box. Fonts are built from FontRequest values,
 * usually through the arial helper, and then feed drawLine, breakTextLines, layoutText and
 * drawText.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/color_ref.h"
#include "core/engine_object.h"
#include "core/object_instance.h"
#include "core/palette.h"
#include "core/raster.h"
#include "core/text_renderer.h"

namespace engine::text {
namespace {

using raster::Canvas;

// Test raster of one byte per pixel, stored row after row with no padding, so the stride equals
// the width and 0 means untouched.
struct Image {
    // The size_t casts keep the element count from overflowing int before the vector is sized.
    Image(int w, int h) : width(w), height(h), pixels(std::size_t(w) * std::size_t(h), 0) {}
    // Each call builds a fresh top-down view over the same buffer, so every canvas made from it
    // draws into pixels.
    raster::PixelView view() { return raster::topDownView(pixels.data(), width, height, width); }
    Canvas canvas() { return Canvas(view()); }
    // No bounds check: callers keep x in [0, width) and y in [0, height).
    std::uint8_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }

    struct Ink {
        int count = 0;
        // Starts inverted so the first inked pixel sets all four edges; if nothing is inked the
        // box stays inverted and count stays 0.
        Rect32 box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}; // inclusive extremes
        // Turns false once any non-zero pixel differs from the requested colour, which is how
        // tests detect anti-aliasing or stray colours.
        bool onlyInkAndZero = true;
    };
    // One full scan of the image; zero pixels are skipped, so they affect neither the count nor
    // the box. A single ink pixel at (3, 5) gives count 1 and box {3, 5, 3, 5}.
    Ink ink(std::uint8_t colour) const {
        Ink result;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t v = at(x, y);
                if (v == 0) {
                    continue;
                }
                result.onlyInkAndZero = result.onlyInkAndZero && v == colour;
                ++result.count;
                result.box.left = std::min(result.box.left, x);
                result.box.top = std::min(result.box.top, y);
                result.box.right = std::max(result.box.right, x);
                result.box.bottom = std::max(result.box.bottom, y);
            }
        }
        return result;
    }

    int width;
    int height;
    std::vector<std::uint8_t> pixels;
};

// Negative heights ask for an em size and positive ones for a cell height, as the HeightSign test
// checks.
FontRequest arial(std::int32_t height) {
    FontRequest request;
    request.faceName = "Arial";
    request.height = height;
    return request;
}

// Every name, including a made-up one and the empty string, must still yield a valid font with the
// requested em size, so unknown faces fall back instead of failing.
TEST(TextFont, FacesResolveAndMissingFacesFallBack) {
    for (const char* name :
         {"Modern", "Arial", "Times New Roman", "Courier New", "No Such Face At All 12345", ""}) {
        SCOPED_TRACE(name);
        FontRequest request;
        request.faceName = name;
        request.height = -16;
        const Font font(request);
        ASSERT_TRUE(font.valid());
        EXPECT_FALSE(font.familyName().empty());
        // -16 asks for an em of 16 pixels whichever face was chosen.
        EXPECT_EQ(font.metrics().pixelsPerEm, 16);
        EXPECT_GT(font.measure("Hello"), 0);
    }
}

TEST(TextFont, HeightSignSelectsEmOrCellHeight) {
    const Font em(arial(-20));
    EXPECT_EQ(em.metrics().pixelsPerEm, 20);
    EXPECT_GT(em.metrics().height, 20); // the cell includes the internal leading
    EXPECT_EQ(em.metrics().height, em.metrics().ascent + em.metrics().descent);

    // A positive height fixes the cell instead, so the em comes out smaller than 20.
    const Font cell(arial(20));
    EXPECT_EQ(cell.metrics().height, 20);
    EXPECT_LT(cell.metrics().pixelsPerEm, 20);

    const Font tiny(arial(0)); // acts as 1
    ASSERT_TRUE(tiny.valid());
    // A one-pixel request may round to a cell of one or two pixels.
    EXPECT_LE(tiny.metrics().height, 2);
}

TEST(TextFont, BoldIsWiderAndTheSameRequestSharesTheCachedFont) {
    FontRequest bold = arial(-16);
    bold.weight = 700;
    // Weight 700 is compared against the default weight at the same size.
    EXPECT_GT(Font(bold).measure("Hello world"), Font(arial(-16)).measure("Hello world"));
    // Two separate constructions from one request must measure identically.
    EXPECT_EQ(Font(arial(-16)).measure("Hello world"), Font(arial(-16)).measure("Hello world"));
    EXPECT_EQ(Font(arial(-16)).measure(""), 0);
    // Control characters have no width.
    EXPECT_EQ(Font(arial(-16)).measure("A\r\nB"), Font(arial(-16)).measure("AB"));
}

TEST(TextDraw, MonochromeGlyphsUseOnlyTheInkIndex) {
    Image image(80, 24);
    // Reference point (2, 2) with escapement 0 is the top-left of the line's cell, so no ink may
    // fall above or left of it.
    Font(arial(-16)).drawLine(image.canvas(), {2, 2}, 0, "Hello, world", 7);
    const Image::Ink ink = image.ink(7);
    EXPECT_GT(ink.count, 40);
    EXPECT_TRUE(ink.onlyInkAndZero); // no anti-aliasing: every pixel is 0 or the ink
    EXPECT_GE(ink.box.left, 2);
    EXPECT_GE(ink.box.top, 2);
    const FontMetrics& m = Font(arial(-16)).metrics();
    // The ink must also end within one cell height below the reference point.
    EXPECT_LT(ink.box.bottom, 2 + m.height);
}

TEST(TextDraw, UnderlineAndStrikeOutSpanTheLine) {
    FontRequest request = arial(-16);
    request.underline = true;
    Image underlined(80, 24);
    const Font font(request);
    // Palette index 3 is the ink; everything else stays 0.
    font.drawLine(underlined.canvas(), {2, 2}, 0, "a b c", 3);
    const std::int32_t width = font.measure("a b c");
    // The baseline row is the reference row plus the ascent; the underline must lie between it and
    // the bottom of the cell.
    const std::int32_t baseline = 2 + font.metrics().ascent;
    bool foundFullRow = false;
    // Looks for at least one row in which every pixel across the measured advance is inked, which
    // the letters alone could not produce because of the gaps between them.
    for (int y = baseline; y < 2 + font.metrics().height; ++y) {
        bool full = true;
        for (int x = 2; x < 2 + width; ++x) {
            full = full && underlined.at(x, y) == 3;
        }
        foundFullRow = foundFullRow || full;
    }
    EXPECT_TRUE(foundFullRow);

    // The same request is reused with underline off, so only the strike-out line remains.
    request.underline = false;
    request.strikeOut = true;
    Image struck(80, 24);
    Font(request).drawLine(struck.canvas(), {2, 2}, 0, "a b c", 3);
    bool strikeRow = false;
    // The strike-out is searched above the baseline, where an underline never lies.
    for (int y = 2; y < baseline; ++y) {
        bool full = true;
        for (int x = 2; x < 2 + width; ++x) {
            full = full && struck.at(x, y) == 3;
        }
        strikeRow = strikeRow || full;
    }
    EXPECT_TRUE(strikeRow);
}

TEST(TextDraw, EscapementTurnsTheLine) {
    const Font font(arial(-16));
    Image flat(120, 120), up(120, 120);
    font.drawLine(flat.canvas(), {10, 50}, 0, "Rotated text", 1);
    // Escapement 900 turns the line a quarter turn; the start point sits low so the upward line
    // fits inside the image.
    font.drawLine(up.canvas(), {50, 110}, 900, "Rotated text", 1);
    const Image::Ink a = flat.ink(1), b = up.ink(1);
    const int flatW = a.box.right - a.box.left, flatH = a.box.bottom - a.box.top;
    const int upW = b.box.right - b.box.left, upH = b.box.bottom - b.box.top;
    // A flat line is far wider than tall; the turned one must be the reverse.
    EXPECT_GT(flatW, flatH * 3);
    EXPECT_GT(upH, upW * 3);
    // Within 2 pixels, the turned box is the flat box with width and height swapped.
    EXPECT_NEAR(upH, flatW, 2);
    EXPECT_NEAR(upW, flatH, 2);
    // Reads upwards: the line starts at the bottom and the cell lies to the right of
    // the reference point (its "down" points right).
    EXPECT_LE(b.box.bottom, 110);
    EXPECT_GE(b.box.left, 50);
    EXPECT_TRUE(b.onlyInkAndZero);
}

TEST(TextDraw, ClippedDrawingEqualsTheUnclippedDrawingInsideTheClip) {
    // Glyphs far from the clip are skipped without rendering; whatever lies inside
    // the clip must be exactly what an unclipped drawing puts there, at any angle
    // and for bold, italic and wide fonts whose glyphs reach past their advance.
    FontRequest bold = arial(-40);
    bold.weight = 700;
    bold.italic = true;
    FontRequest wide = arial(-30);
    wide.width = 40;
    // Three fonts: plain, bold italic, and one with a set width.
    for (const FontRequest& request : {arial(-40), bold, wide}) {
        const Font font(request);
        // Angles include diagonals and a half turn, so clipping is checked in every quadrant.
        for (const std::int32_t escapement : {0, 450, 900, 1800, 2250, 3300}) {
            Image whole(240, 240);
            font.drawLine(whole.canvas(), {120, 120}, escapement, "Wj@Mg_|W", 1);
            // A 6 by 6 grid of 12-pixel clips taken every 40 pixels spans the whole 240-pixel
            // image, including clips the text never reaches.
            for (int top = 0; top < 240; top += 40) {
                for (int left = 0; left < 240; left += 40) {
                    Image part(240, 240);
                    const Rect32 clip{left, top, left + 12, top + 12};
                    // The clip rectangle's right and bottom edges are exclusive, matching the
                    // inside test below.
                    font.drawLine(Canvas(part.view(), clip), {120, 120}, escapement, "Wj@Mg_|W", 1);
                    for (int y = 0; y < 240; ++y) {
                        for (int x = 0; x < 240; ++x) {
                            const bool inside = x >= clip.left && x < clip.right && y >= clip.top &&
                                                y < clip.bottom;
                            // Outside the clip nothing may be drawn at all; inside, each pixel
                            // must equal the unclipped drawing.
                            ASSERT_EQ(part.at(x, y), inside ? whole.at(x, y) : 0)
                                << "escapement " << escapement << " at " << x << "," << y;
                        }
                    }
                }
            }
        }
    }
}

TEST(TextDraw, HugeGlyphsDrawTheSameWhileTheirCacheIsTrimmed) {
    // Glyphs of a very large size at many angles overflow the font's glyph budget;
    // trimming the cache must not change what is drawn.
    const Font font(arial(-1200));
    const auto draw = [&](std::int32_t escapement) {
        Image image(300, 300);
        // The start point lies outside the image, so only part of the first glyphs lands on it.
        font.drawLine(image.canvas(), {-100, -200}, escapement, "W@MQ", 1);
        return image.pixels;
    };
    const std::vector<std::uint8_t> before = draw(0);
    // Twelve angles from 150 to 3450 in steps of 300, none of them 0, fill the cache with other
    // glyphs before angle 0 is drawn again.
    for (std::int32_t escapement = 150; escapement < 3600; escapement += 300) {
        draw(escapement);
    }
    // The redraw after trimming must match pixel for pixel.
    EXPECT_EQ(draw(0), before);
    // Guards against the comparison passing on two blank images.
    EXPECT_NE(std::count(before.begin(), before.end(), 1), 0);
}

// ---------------------------------------------------------------------------------
// Line breaking

TEST(TextBreak, HardAndSoftBreaksWithoutWordWrap) {
    const Font font(arial(-12));
    using Lines = std::vector<std::string>;
    // Empty text gives no lines at all, not one empty line.
    EXPECT_EQ(breakTextLines("", false, 0, font), Lines{});
    EXPECT_EQ(breakTextLines("One", false, 0, font), Lines{"One"});
    EXPECT_EQ(breakTextLines("One\r\nTwo", false, 0, font), (Lines{"One", "Two"}));
    // Without word wrap the soft break "\r\r\n" also ends a line.
    EXPECT_EQ(breakTextLines("One\r\r\nTwo", false, 0, font), (Lines{"One", "Two"}));
    // A trailing break adds no empty line, and spaces at the start of a following line are
    // dropped.
    EXPECT_EQ(breakTextLines("One\r\n  Two\r\n", false, 0, font), (Lines{"One", "Two"}));
    // Two hard breaks in a row leave an empty line between them.
    EXPECT_EQ(breakTextLines("One\r\n\r\nTwo", false, 0, font), (Lines{"One", "", "Two"}));
    // A soft break anywhere in the rest of the text is looked for first: the hard
    // break before it stays inside the line.
    EXPECT_EQ(breakTextLines("One\r\nTwo\r\r\nThree\r\nFour", false, 0, font),
              (Lines{"One\r\nTwo", "Three", "Four"}));
    // Leading spaces of the very first line are kept.
    EXPECT_EQ(breakTextLines("  Lead", false, 0, font), Lines{"  Lead"});
    // Without word wrap the width is ignored, so a width of 1 still gives one line.
    EXPECT_EQ(breakTextLines("a b c d e f", false, 1, font), Lines{"a b c d e f"});
}

TEST(TextBreak, WordWrapCutsAtThePreviousCandidate) {
    const Font font(arial(-12));
    using Lines = std::vector<std::string>;
    // Exactly the width of the first two words, so they fit and the third wraps.
    const std::int32_t twoWords = font.measure("alpha beta");
    EXPECT_EQ(breakTextLines("alpha beta gamma", true, twoWords, font),
              (Lines{"alpha beta", "gamma"}));
    // One pixel narrower, and the second word no longer fits on the first line.
    EXPECT_EQ(breakTextLines("alpha beta gamma", true, twoWords - 1, font).front(), "alpha");
    // A single word wider than the box stays whole on its line.
    EXPECT_EQ(breakTextLines("extraordinarily long", true, 5, font),
              (Lines{"extraordinarily", "long"}));
    // "\r\n" ends the line; a soft "\r\r\n" and a lone "\r" are spaces; a lone "\n"
    // is dropped.
    EXPECT_EQ(breakTextLines("ab\r\ncd", true, 1000, font), (Lines{"ab", "cd"}));
    EXPECT_EQ(breakTextLines("ab\r\r\ncd", true, 1000, font), Lines{"ab cd"});
    EXPECT_EQ(breakTextLines("ab\rcd", true, 1000, font), Lines{"ab cd"});
    EXPECT_EQ(breakTextLines("ab\ncd", true, 1000, font), Lines{"abcd"});
    // The next line starts after the break with its leading spaces skipped.
    EXPECT_EQ(breakTextLines("alpha    beta", true, font.measure("alpha"), font),
              (Lines{"alpha", "beta"}));
    // As without wrap, empty text yields no lines.
    EXPECT_EQ(breakTextLines("", true, 100, font), Lines{});
}

// ---------------------------------------------------------------------------------
// Layout of text objects

TextBlock paragraph(std::uint16_t alignment) {
    // Two lines, the first ending at a hard break, in a 200 by 60 box; alignment is the only field
    // that varies.
    TextBlock block;
    block.text = "Hi\r\nthere, world";
    block.font = arial(-12);
    block.boxWidth = 200;
    block.boxHeight = 60;
    block.alignment = alignment;
    return block;
}

TEST(TextLayout, AlignmentShiftsEachLineWithinTheBox) {
    // Anchor (100, 50), no turn, and scale 100, so coordinates stay unscaled.
    const TextPlacement at{{100, 50}, 0, 100};
    const TextLayout left = layoutText(paragraph(0), at);
    const TextLayout right = layoutText(paragraph(2), at);
    const TextLayout centre = layoutText(paragraph(4), at);
    ASSERT_EQ(left.lines.size(), 2u);
    ASSERT_EQ(right.lines.size(), 2u);
    ASSERT_EQ(centre.lines.size(), 2u);
    // Lines step down by the font's cell height.
    const std::int32_t lineHeight = left.font.metrics().height;
    for (std::size_t i = 0; i < 2; ++i) {
        const std::int32_t w = left.lines[i].width;
        EXPECT_EQ(left.lines[i].origin, (Point32{100, 50 + std::int32_t(i) * lineHeight}));
        // Right alignment puts each line's end on the box's right edge: x = 100 + 200 - width.
        EXPECT_EQ(right.lines[i].origin, (Point32{100 + 200 - w, left.lines[i].origin.y}));
        // Centred lines split the spare width by integer division, so an odd remainder goes to the
        // right.
        EXPECT_EQ(centre.lines[i].origin, (Point32{100 + (200 - w) / 2, left.lines[i].origin.y}));
    }
    // With a box the extent is the box; the outline is grown by 2.
    EXPECT_EQ(left.width, 200);
    EXPECT_EQ(left.height, 60);
    // outline[0] is the top-left corner and outline[2] the opposite one, each moved 2 pixels
    // outwards from the box.
    EXPECT_EQ(left.outline[0], (Point32{98, 48}));
    EXPECT_EQ(left.outline[2], (Point32{302, 112}));
    // bounds encloses the outline, here the same two corners.
    EXPECT_EQ(left.bounds, (Rect32{98, 48, 302, 112}));
}

TEST(TextLayout, OriginScaleAndNoBox) {
    TextBlock block;
    block.text = "Line one\r\nLonger line two";
    block.font = arial(-20);
    block.originX = 10;
    block.originY = 4;
    // Scale 50 halves both the font and the origin offsets.
    const TextLayout layout = layoutText(block, TextPlacement{{300, 200}, 0, 50});
    EXPECT_EQ(layout.font.metrics().pixelsPerEm, 10); // -20 x 50 / 100
    ASSERT_EQ(layout.lines.size(), 2u);
    const std::int32_t lineHeight = layout.font.metrics().height;
    // (-10, -4) scaled by 50%: (-5, -2); the second line sits one drawn line lower.
    EXPECT_EQ(layout.lines[0].origin, (Point32{295, 198}));
    // Unscaled, the second line starts 2 x lineHeight - 4 below the anchor; halved, that
    // is exactly lineHeight - 2, so it sits lineHeight below the first line.
    EXPECT_EQ(layout.lines[1].origin, (Point32{295, 198 + lineHeight}));
    // No box: widest line by the sum of the line heights.
    EXPECT_EQ(layout.width, layout.font.measure("Longer line two"));
    // Without a box the height is the line count times the line height.
    EXPECT_EQ(layout.height, 2 * lineHeight);
    // The first line's origin less 2 on each axis, for the grown outline.
    EXPECT_EQ(layout.outline[0], (Point32{293, 196}));
}

TEST(TextLayout, RightAngleTurnsTheOutlineAndTheExtents) {
    TextBlock block;
    block.text = "Turned";
    block.font = arial(-16);
    const TextLayout flat = layoutText(block, TextPlacement{{200, 200}, 0, 100});
    // Placement angle 900 gives layout escapement 2700, with the line drawn running downwards.
    const TextLayout turned = layoutText(block, TextPlacement{{200, 200}, 900, 100});
    EXPECT_EQ(turned.escapement, 2700);
    const auto extent = [](const Rect32& r) { return Point32{r.right - r.left, r.bottom - r.top}; };
    // A right-angle turn swaps the bounds' width and height.
    EXPECT_EQ(extent(turned.bounds).x, extent(flat.bounds).y);
    EXPECT_EQ(extent(turned.bounds).y, extent(flat.bounds).x);
    // Clockwise on screen: the text runs downwards from the anchor, its cell to the left.
    EXPECT_EQ(turned.outline[0], (Point32{202, 198}));
    // outline[1] follows outline[0] along the direction of the text, here downwards.
    EXPECT_GT(turned.outline[1].y, turned.outline[0].y);

    Image image(400, 400);
    // The layout's own outline is passed as the clip, so nothing of the text is cut.
    drawText(image.canvas(), turned, turned.outline, 9);
    const Image::Ink ink = image.ink(9);
    EXPECT_GT(ink.count, 0);
    // The ink is at least three times taller than wide, as for a vertical line.
    EXPECT_GT(ink.box.bottom - ink.box.top, 3 * (ink.box.right - ink.box.left));
    // All ink lies left of the outline's right edge and below its top.
    EXPECT_LE(ink.box.right, 202);
    EXPECT_GE(ink.box.top, 198);
}

TEST(TextLayout, EmptyTextHasNoLinesAndDrawsNothing) {
    TextBlock block;
    block.font = arial(-16);
    const TextLayout layout = layoutText(block, TextPlacement{{20, 30}, 0, 100});
    EXPECT_TRUE(layout.lines.empty());
    EXPECT_EQ(layout.width, 0);
    EXPECT_EQ(layout.height, 0);
    // With no lines the outline shrinks to the 2-pixel margin around the anchor: 20 ± 2 and 30 ±
    // 2.
    EXPECT_EQ(layout.bounds, (Rect32{18, 28, 22, 32}));
    Image image(40, 40);
    drawText(image.canvas(), layout, layout.outline, 1);
    EXPECT_EQ(image.ink(1).count, 0);
}

TEST(TextLayout, ScaleZeroDrawsWithHeightOne) {
    TextBlock block = paragraph(8);
    const TextLayout layout = layoutText(block, TextPlacement{{20, 30}, 0, 0});
    // Scale 0 would give height 0; the request is raised to 1.
    EXPECT_EQ(layout.font.request().height, 1);
    for (const TextLine& line : layout.lines) {
        // Every line origin is expected on the anchor itself.
        EXPECT_EQ(line.origin, (Point32{20, 30}));
    }
}

TEST(TextLayout, DrawingIsClippedToTheOutline) {
    TextBlock block;
    block.text = "Clipped to the outline";
    block.font = arial(-16);
    const TextLayout layout = layoutText(block, TextPlacement{{10, 10}, 0, 100});
    // A clip polygon covering only the left half of the first characters.
    const std::array<Point32, 4> clip = {Point32{0, 0}, Point32{30, 0}, Point32{30, 40},
                                         Point32{0, 40}};
    Image image(300, 60);
    // drawText clips to whatever polygon it is given, not to the layout's outline.
    drawText(image.canvas(), layout, clip, 4);
    const Image::Ink ink = image.ink(4);
    EXPECT_GT(ink.count, 0);
    // Ink must stop before x = 30, the polygon's right edge.
    EXPECT_LT(ink.box.right, 30);
}

// ---------------------------------------------------------------------------------
// Text objects of the model

TEST(TextObject, ColourRulesAndDrawingThroughTheModelRecords) {
    const Palette& palette = builtinPalette(0);
    // Arguments are the pen colour, the fill colour and the palette; an RGB pen is matched into
    // the palette.
    EXPECT_EQ(textColourIndex(colorref::rgb(255, 0, 0), 0, palette), 249);
    // A pen of kNone gives index 0, so nothing is drawn.
    EXPECT_EQ(textColourIndex(colorref::kNone, 0, palette), 0);
    EXPECT_EQ(textColourIndex(0xFF000000, 0xFF000000, palette), 0);
    // A palette pen takes the colour of the entry the fill names.
    EXPECT_EQ(textColourIndex(colorref::paletteEntry(3), colorref::paletteEntry(252), palette),
              252);

    EngineObject object;
    object.text = "Model text";
    object.font.height = -16;
    object.font.faceName = "Arial";
    object.textBoxWidth = -1;
    ObjectInstance instance;
    instance.position = {30, 20};
    instance.pathOffset = {5, 5};
    instance.penColour = colorref::rgb(0, 0, 255);
    // Lays out without drawing, to obtain the outline the instance needs.
    const TextLayout layout = layoutTextObject(object, instance);
    ASSERT_EQ(layout.lines.size(), 1u);
    // The first line starts at position plus pathOffset: (30 + 5, 20 + 5).
    EXPECT_EQ(layout.lines[0].origin, (Point32{35, 25}));
    // The outline is copied onto the instance before drawing, as drawTextObject takes no layout of
    // its own.
    instance.textOutline = layout.outline;

    Image image(200, 80);
    drawTextObject(image.canvas(), object, instance, palette);
    // The blue pen is expected to come out as palette index 252, in that single colour.
    const Image::Ink ink = image.ink(252);
    EXPECT_GT(ink.count, 20);
    EXPECT_TRUE(ink.onlyInkAndZero);
    // All ink must stay within the layout's bounds horizontally.
    EXPECT_GE(ink.box.left, layout.bounds.left);
    EXPECT_LE(ink.box.right, layout.bounds.right);
}

} // namespace
} // namespace engine::text
