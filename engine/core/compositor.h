#pragma once

#include <cstdint>
#include <vector>

#include "color_ref.h"
#include "frame_buffer.h"
#include "geometry.h"
#include "object_ops.h"
#include "palette.h"

namespace engine {

struct EngineDocument;
struct EngineObject;
struct ObjectInstance;
namespace host {
class WindowHost;
}

// Frame composition: the background, then layers 63 (back) down to 0 (front); within
// a layer objects in list order and each object's instances in list order. Instances
// on layers outside 0-63 are never drawn.

// The window's client size: the document's client width and height, or the stage
// size where those are not set (0).
std::int32_t clientWidthOf(const EngineDocument& document);
std::int32_t clientHeightOf(const EngineDocument& document);

// Composes the current frame into `frame`, resized to the client size. This is what
// a paint does; the host then copies the invalid areas to the screen. Throws
// std::bad_alloc when the buffer cannot be had (the host fills the window white).
void paintFrame(EngineDocument& document, FrameBuffer& frame);

// Only the background step of paintFrame (the frame must have the client size).
void drawBackground(const EngineDocument& document, FrameBuffer& frame);

// The playing palette at start: the engine palette with the no-collapse flag (4) on
// the animating entries (10-245, or 1-254 with the full-palette flag). Marks it
// changed.
void setUpPlayingPalette(EngineDocument& document);
// The animating range of the playing palette: 10-245, or 1-254 with the full-palette flag.
int firstAnimatingEntry(const EngineDocument& document);
int lastAnimatingEntry(const EngineDocument& document);
// Sends a changed playing palette to the window host and clears the changed flag.
void pushPlayingPalette(EngineDocument& document, host::WindowHost* window);

// The palette index a pen or brush colour selects: RGB -> the nearest entry of the
// palette (squared distance, first found on a tie); a palette colour -> its low byte;
// none -> nothing (-1).
int penIndexFor(const Palette& palette, ColorRef colour);

// The strips a transition reveals at step k of n (1 ... n) on a W x H window.
std::vector<Rect32> transitionStrips(int kind, int k, int n, std::int32_t width,
                                     std::int32_t height);

// Copies an 8-bit picture into the frame.
//   dest        top-left of the picture in window pixels (may lie outside the frame)
//   width/height   natural size; drawWidth/drawHeight   size on the frame
//   pixels      bottom-up rows of `stride` bytes (at least stride x height bytes)
//   keyColour   0-255: pixels of that value are skipped; -1: none
//   mask        when not null (and useMask): one byte per pixel in the picture's
//               layout, only pixels whose mask byte is 0 are written; the key colour
//               is then ignored
//   mirror      bit 0 reverses the columns, bit 1 the rows (of the whole picture)
//   columnSteps/rowSteps   step tables for the draw size (built when absent)
struct PictureCopy {
    Point32 dest{};
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t drawWidth = 0;
    std::int32_t drawHeight = 0;
    const std::uint8_t* pixels = nullptr;
    std::size_t stride = 0;
    std::int32_t keyColour = -1;
    const std::uint8_t* mask = nullptr;
    std::int32_t mirror = 0;
    const std::vector<std::uint16_t>* columnSteps = nullptr;
    const std::vector<std::uint16_t>* rowSteps = nullptr;
};
void copyPicture(FrameBuffer& frame, const PictureCopy& copy);

// Fills the draw, update and endFrame slots (and the group's activate) of a type's
// operation table; types without drawing are left as they are.
void installDrawingOps(ObjectOps& ops, std::uint32_t typeTag);

} // namespace engine
