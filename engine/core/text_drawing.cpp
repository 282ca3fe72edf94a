// Drawing and updating of TEXT objects over the text renderer.

#include "compositor.h"
#include "engine_document.h"
#include "object_drawing.h"
#include "raster.h"
#include "text_renderer.h"

namespace engine {
namespace {

void textDraw(EngineObject& o, ObjectInstance& i, DrawContext& c) {
    const raster::Canvas canvas(raster::PixelView{c.frame.pixels.data(), c.frame.width,
                                                  c.frame.height, std::ptrdiff_t(c.frame.stride),
                                                  raster::RowOrder::BottomUp});
    text::drawTextObject(canvas, o, i, c.document.playingPalette);
}

// On any change of anchor, visibility, layer, colours, angle or scale: the old outline
// grown by 10 pixels is invalidated, the text measured again, and its new outline and
// bounding box stored (the box is the dirty rectangle).
void textUpdate(EngineObject& o, UpdateContext& c) {
    forEachInstanceUpdate(o, c, [&](ObjectInstance& i) {
        const Point32 anchor{i.position.x + i.pathOffset.x, i.position.y + i.pathOffset.y};
        const bool changed = !i.drawnVisible || i.drawnX != anchor.x || i.drawnY != anchor.y ||
                             i.drawnLayer != i.layer || i.drawnPenColour != i.penColour ||
                             i.drawnFillColour != i.fillColour || i.drawnAngle != i.angle ||
                             i.drawnScale != i.scale;
        i.drawnMirrorFlags = i.mirrorFlags; // texts are not mirrored; groups compare
        if (!changed) {
            return;
        }
        if (i.drawnVisible) {
            const Rect32& old = i.dirtyRect;
            c.invalidate({old.left - 10, old.top - 10, old.right + 10, old.bottom + 10});
        }
        const text::TextLayout layout = text::layoutTextObject(o, i);
        i.textOutline = layout.outline;
        // The bounds hold the outline's extreme corners; one more pixel takes in the
        // pixels that start on the right and bottom corners.
        i.dirtyRect = {layout.bounds.left, layout.bounds.top, layout.bounds.right + 1,
                       layout.bounds.bottom + 1};
        c.invalidate(i.dirtyRect);
        i.drawnVisible = 1;
        i.drawnX = anchor.x;
        i.drawnY = anchor.y;
        i.drawnLayer = i.layer;
        i.drawnPenColour = i.penColour;
        i.drawnFillColour = i.fillColour;
        i.drawnAngle = i.angle;
        i.drawnScale = i.scale;
    });
}

} // namespace

void installTextDrawingOps(ObjectOps& ops) {
    ops.draw = textDraw;
    ops.update = textUpdate;
}

} // namespace engine
