#pragma once

// Text drawing for TEXT objects: fonts through fontconfig and FreeType, rendered
// without anti-aliasing (every pixel written is the one text colour index), line
// breaking, alignment, rotation and clipping to the text outline.
//
// Layers:
//   FontRequest / Font   a logical font resolved to an installed face at a pixel
//                        size; measures and draws one line. Fonts are cached
//                        process-wide (faces per file, sizes, glyph advances and
//                        rendered glyph bitmaps per rotation), so redrawing the same
//                        text every frame costs only the pixel writes.
//   breakTextLines       splits a text into the lines drawn (word wrap, "\r\n").
//   layoutText/drawText  the whole text object: lines, alignment, box, origin,
//                        angle and scale, the outline polygon and its bounding box.
//   textObjectOutline /  the same, taking the model's EngineObject and
//   drawTextObject       ObjectInstance.
//
// Sources: font_lookup.cpp (fontconfig and FreeType faces), font_cache.cpp (fonts at a
// size, their glyph caches, the font cache), text_line.cpp (Font::drawLine),
// line_breaking.cpp, text_layout.cpp (the text object); font_internal.h is what they
// share.
//
// Units: window pixels; angles and escapements in tenths of a degree; scales in
// percent. Text is 8-bit (Windows-1252; a symbol font maps byte b to U+F000 + b).
// Control characters (below 32) have no glyph and no width.
//
// Geometry of one line (escapement e, counter-clockwise on screen):
//
//      reference point (top-left of the text cell)
//        +--------------------------->  advance direction (e)
//        |  ascent
//        |_______________ baseline
//        |  descent
//        v  "down" of the text (e - 90 degrees)
//
// Thread safety: one internal lock serialises every use of FreeType, fontconfig and
// the caches, so fonts may be made, measured and drawn from any thread (the engine
// itself draws on one).

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "color_ref.h"
#include "geometry.h"
#include "palette.h"
#include "raster.h"

namespace engine {
struct EngineObject;
struct ObjectInstance;
} // namespace engine

namespace engine::text {

// What a caller asks for, in the terms of the model's logical font.
struct FontRequest {
    std::string faceName;      // "Modern", "Arial", ... (missing faces fall back); "" = default
    std::int32_t height = 0;   // pixels; < 0: character (em) height; > 0: cell height; 0 acts as 1
    std::int32_t width = 0;    // average character width in pixels; 0 = the face's own
    std::int32_t weight = 400; // 600 and above draws bold (a bold face, else emboldened)
    bool italic = false;       // an italic face, else slanted
    bool underline = false;
    bool strikeOut = false;
    std::uint8_t charSet = 0; // 2 = symbol

    friend bool operator==(const FontRequest&, const FontRequest&) = default;
};

// Integer metrics of a resolved font, in pixels.
struct FontMetrics {
    std::int32_t ascent = 0;          // baseline below the top of the cell
    std::int32_t descent = 0;         // cell bottom below the baseline
    std::int32_t height = 0;          // ascent + descent: the height of one line
    std::int32_t internalLeading = 0; // height - em size
    std::int32_t averageCharWidth = 0;
    std::int32_t pixelsPerEm = 0;
};

class FontImpl;

// A font resolved to an installed face. Cheap to copy (shares the cached face).
// A default-constructed Font, or one for which no face at all could be loaded
// (a system without fonts), measures every text as 0 wide and draws nothing.
class Font {
public:
    Font() = default;
    // Resolves through the cache: the same request gives the same cached face.
    explicit Font(const FontRequest& request);

    bool valid() const { return m_impl != nullptr; }
    // The request this font was made for (a height of 0 reads back as 1).
    const FontRequest& request() const;
    const FontMetrics& metrics() const;
    // Family and style of the face actually used (for example "Liberation Sans",
    // "Bold"); empty when invalid.
    std::string familyName() const;
    std::string styleName() const;

    // Width of a line: the sum of the characters' advances in whole pixels.
    std::int32_t measure(std::string_view line) const;

    // Draws one line with its reference point (top-left of the cell) at `origin`,
    // rotated by `escapement` tenths of a degree counter-clockwise (any value; taken
    // modulo 3600). Transparent background; underline and strike-out as requested.
    void drawLine(const raster::Canvas& canvas, Point32 origin, std::int32_t escapement,
                  std::string_view line, std::uint8_t colour) const;

private:
    std::shared_ptr<const FontImpl> m_impl;
};

// Drops every cached font and face (the fonts held by live Font objects stay usable).
void clearFontCache();

// Splits text into the lines drawn, for a text object's alignment flags.
//  With word wrap and wrapWidth > 0: characters are copied into the line; a space,
//   "\r", "\n" and the end of the text are break candidates, at which the line so far
//   is measured; when it is wider than wrapWidth the line is cut at the previous
//   candidate (a single word wider than the box stays whole on its line). "\r\r\n"
//   (a soft break) and a lone "\r" are copied as a space, a lone "\n" is dropped,
//   "\r\n" ends the line.
//  Otherwise a line ends at the first "\r\r\n" of the remaining text, or, when the
//   remaining text holds none, at its first "\r\n" (so a "\r\n" ahead of a later
//   "\r\r\n" stays inside the line, drawing nothing).
//  The next line starts after the break with leading spaces skipped. No line is made
//  for the end of the text after a final break; an empty text has no lines.
std::vector<std::string> breakTextLines(std::string_view text, bool wordWrap,
                                        std::int32_t wrapWidth, const Font& font);

// A text object's content and layout fields.
struct TextBlock {
    std::string_view text;
    FontRequest font;           // the object's font at scale 100
    std::int32_t boxWidth = -1; // -1 (any negative) = no box
    std::int32_t boxHeight = 0;
    std::int32_t originX = 0; // text origin: the point of the text on the anchor
    std::int32_t originY = 0;
    std::uint16_t alignment = 0; // 2 right, 4 centre, 8 word wrap
};

// Where and how a text object is shown.
struct TextPlacement {
    Point32 anchor{};         // window pixels (position + path offset)
    std::int32_t angle = 0;   // tenths of a degree, clockwise on screen
    std::int32_t scale = 100; // percent
};

struct TextLine {
    std::string text;
    std::int32_t width = 0; // pixels at the drawn size
    Point32 origin{};       // reference point of the line, window pixels
};

struct TextLayout {
    Font font;                   // the drawn font (scaled height, escapement)
    std::int32_t escapement = 0; // 3600 - angle, normalised to 0..3599
    std::vector<TextLine> lines;
    std::int32_t width = 0;           // measured extent before rotation: scaled box, or
    std::int32_t height = 0;          // widest line by sum of line heights
    std::array<Point32, 4> outline{}; // top-left, top-right, bottom-right, bottom-left
    Rect32 bounds{};                  // bounding box of the outline (min and max corners)
};

// Lays a text block out:
//  font height = height x scale / 100 (0 becomes 1), escapement = 3600 - angle;
//  line i origin in unscaled text coordinates: x = -originX (+ alignment shift),
//   y = (sum of the previous line heights) x 100 / scale - originY; with a box, right
//   alignment adds (scaled box width - line width) x 100 / scale, centre half of that;
//   that point is rotated by the angle and scaled (the engine's integer point
//   transform) and added to the anchor;
//  extent = box size scaled ((v x scale + 50) / 100), or the widest line by the sum of
//   line heights; outline = that rectangle grown by 2 on every side, placed at the
//   transformed origin and rotated by the angle around it.
TextLayout layoutText(const TextBlock& block, const TextPlacement& placement);

// Draws the laid-out lines in colour, clipped to the canvas's clip rectangle and to
// the polygon `clipOutline` (the outline stored at the last update; pass
// layout.outline to clip to the current one). The polygon replaces any region set
// on the canvas.
void drawText(const raster::Canvas& canvas, const TextLayout& layout,
              std::span<const Point32, 4> clipOutline, std::uint8_t colour);

// The palette index text is drawn with: an RGB pen as the nearest entry of the
// playing palette; a palette-index pen as the entry nearest to the colour of the
// playing-palette entry named by the low byte of the fill colour; none as the entry
// nearest to black.
std::uint8_t textColourIndex(ColorRef pen, ColorRef fill, const Palette& playingPalette);

// The TextBlock of a TEXT object (its font, box, origin, alignment and text).
TextBlock textBlockOf(const EngineObject& object);
// Placement of an instance: anchor = position + path offset, its angle and scale.
TextPlacement textPlacementOf(const ObjectInstance& instance);

// The layout of a TEXT object's instance; `outline` and `bounds` are what the
// instance stores at update (its text outline and dirty rectangle).
TextLayout layoutTextObject(const EngineObject& object, const ObjectInstance& instance);

// Draws a TEXT object's instance, clipped to the instance's stored text outline, in
// the colour textColourIndex gives for its pen and fill colours.
void drawTextObject(const raster::Canvas& canvas, const EngineObject& object,
                    const ObjectInstance& instance, const Palette& playingPalette);

} // namespace engine::text
