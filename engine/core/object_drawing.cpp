// Drawing and per-tick updating of the visual object types: pictures, sprites,
// shapes, polygons and palettes (texts in text_drawing.cpp, groups in
// group_timeline.cpp).

#include <algorithm>

#include "compositor.h"
#include "engine_document.h"
#include "fixed_trig.h"
#include "flic_decoder.h"
#include "four_cc.h"
#include "object_drawing.h"
#include "playback_context.h"
#include "raster.h"

namespace engine {
namespace {

raster::Canvas canvasOf(FrameBuffer& frame) {
    return raster::Canvas(raster::PixelView{frame.pixels.data(), frame.width, frame.height,
                                            std::ptrdiff_t(frame.stride),
                                            raster::RowOrder::BottomUp});
}

Rect32 grown(const Rect32& r, std::int32_t by) {
    return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

Point32 anchorOf(const ObjectInstance& i) {
    return {i.position.x + i.pathOffset.x, i.position.y + i.pathOffset.y};
}

// ---- pictures and sprites ------------------------------------------------------------

// Top-left of a picture instance: anchor - hot spot x draw size / natural size.
Point32 pictureTopLeft(const EngineObject& o, const ObjectInstance& i) {
    const Point32 anchor = anchorOf(i);
    const std::int64_t hx = o.width ? std::int64_t(o.hotSpotX) * i.drawWidth / o.width : o.hotSpotX;
    const std::int64_t hy =
        o.height ? std::int64_t(o.hotSpotY) * i.drawHeight / o.height : o.hotSpotY;
    return {std::int32_t(anchor.x - hx), std::int32_t(anchor.y - hy)};
}

void drawPictureInstance(EngineObject& o, ObjectInstance& i, DrawContext& c, bool sprite) {
    const std::vector<std::uint8_t>& pixels = sprite ? i.spriteFrameImage : o.data;
    const std::size_t stride =
        o.rowStride ? o.rowStride : ((std::size_t(o.width) + 3) & ~std::size_t(3));
    if (o.width == 0 || o.height == 0 || pixels.size() < stride * o.height) {
        return; // no pixels to show (a picture whose data is missing or short)
    }
    PictureCopy copy;
    copy.dest = pictureTopLeft(o, i);
    copy.width = o.width;
    copy.height = o.height;
    copy.drawWidth = i.drawWidth;
    copy.drawHeight = i.drawHeight;
    copy.pixels = pixels.data();
    copy.stride = stride;
    copy.mirror = i.mirrorFlags;
    copy.columnSteps = &i.columnSteps;
    copy.rowSteps = &i.rowSteps;
    if (!sprite && i.blitMode == 2 && o.mask.size() >= stride * o.height) {
        copy.mask = o.mask.data();
    } else {
        copy.keyColour = i.keyColour;
    }
    copyPicture(c.frame, copy);
}

void pictureDraw(EngineObject& o, ObjectInstance& i, DrawContext& c) {
    drawPictureInstance(o, i, c, false);
}
void spriteDraw(EngineObject& o, ObjectInstance& i, DrawContext& c) {
    drawPictureInstance(o, i, c, true);
}

// Loads a sprite instance's palette into the animating entries of the playing palette.
void loadSpritePalette(EngineDocument& d, const ObjectInstance& i) {
    const int first = firstAnimatingEntry(d);
    const int last = lastAnimatingEntry(d);
    for (int k = first; k <= last; ++k) {
        PaletteEntry& entry = d.playingPalette[std::size_t(k)];
        const PaletteEntry& source = i.spritePalette[std::size_t(k)];
        entry.red = source.red;
        entry.green = source.green;
        entry.blue = source.blue;
    }
    d.paletteChanged = 1;
}

void pictureUpdateImpl(EngineObject& o, UpdateContext& c, bool sprite) {
    forEachInstanceUpdate(o, c, [&](ObjectInstance& i) {
        bool changed = false;
        if (sprite) {
            if (!i.drawnVisible) {
                loadSpritePalette(c.document, i);
            }
            if (!c.transitionRunning && !o.data.empty()) {
                advanceSpriteFrame(o, i);
                ++i.localFrame;
                changed = true;
            }
        }
        const Point32 anchor = anchorOf(i);
        changed = changed || !i.drawnVisible || i.drawnX != anchor.x || i.drawnY != anchor.y ||
                  i.drawnLayer != i.layer || i.drawnWidth != i.drawWidth ||
                  i.drawnHeight != i.drawHeight || i.drawnBlitMode != i.blitMode ||
                  i.drawnMirrorFlags != i.mirrorFlags || i.drawnKeyColour != i.keyColour;
        if (i.drawWidth != o.width || i.drawHeight != o.height) {
            if (i.columnSteps.size() != std::size_t(std::max<std::int16_t>(i.drawWidth, 0)) ||
                i.drawnWidth != i.drawWidth) {
                i.columnSteps = buildStepTable(o.width, i.drawWidth);
            }
            if (i.rowSteps.size() != std::size_t(std::max<std::int16_t>(i.drawHeight, 0)) ||
                i.drawnHeight != i.drawHeight) {
                i.rowSteps = buildStepTable(o.height, i.drawHeight);
            }
        } else {
            i.columnSteps.clear();
            i.rowSteps.clear();
        }
        i.drawnAngle = i.angle; // pictures do not turn; groups compare against it
        if (!changed) {
            return;
        }
        const Point32 topLeft = pictureTopLeft(o, i);
        const Rect32 rect{topLeft.x, topLeft.y, topLeft.x + i.drawWidth, topLeft.y + i.drawHeight};
        if (i.drawnVisible) {
            c.invalidate(i.dirtyRect);
        }
        c.invalidate(rect);
        i.dirtyRect = rect;
        i.drawnVisible = 1;
        i.drawnX = anchor.x;
        i.drawnY = anchor.y;
        i.drawnLayer = i.layer;
        i.drawnWidth = i.drawWidth;
        i.drawnHeight = i.drawHeight;
        i.drawnBlitMode = i.blitMode;
        i.drawnMirrorFlags = i.mirrorFlags;
        i.drawnKeyColour = i.keyColour;
    });
}

void pictureUpdate(EngineObject& o, UpdateContext& c) {
    pictureUpdateImpl(o, c, false);
}
void spriteUpdate(EngineObject& o, UpdateContext& c) {
    pictureUpdateImpl(o, c, true);
}

// ---- shapes ----------------------------------------------------------------------------

// The box of a shape: half extents (size / 2 x scale + 50) / 100 around the anchor.
Rect32 shapeBox(const EngineObject& o, const ObjectInstance& i) {
    const Point32 a = anchorOf(i);
    const std::int32_t e = ((o.shapeWidth / 2) * std::int32_t(i.scale) + 50) / 100;
    const std::int32_t f = ((o.shapeHeight / 2) * std::int32_t(i.scale) + 50) / 100;
    return {a.x - e, a.y - f, a.x + e, a.y + f};
}

raster::Pen penOf(const EngineDocument& d, const ObjectInstance& i) {
    return raster::Pen{raster::resolveColour(i.penColour, d.playingPalette), i.lineWidth};
}
raster::Brush brushOf(const EngineDocument& d, const ObjectInstance& i) {
    return raster::Brush{raster::resolveColour(i.fillColour, d.playingPalette)};
}

void shapeDraw(EngineObject& o, ObjectInstance& i, DrawContext& c) {
    const raster::Canvas canvas = canvasOf(c.frame);
    const Rect32 box = shapeBox(o, i);
    const raster::Pen pen = penOf(c.document, i);
    switch (o.shapeKind) {
    case shape_kind::kLine:
        raster::drawLine(canvas, {box.left, box.top}, {box.right, box.bottom}, pen);
        break;
    case shape_kind::kRectangle:
        raster::drawRectangle(canvas, box, pen, brushOf(c.document, i));
        break;
    default: raster::drawEllipse(canvas, box, pen, brushOf(c.document, i)); break;
    }
}

bool styleChanged(const ObjectInstance& i) {
    return !i.drawnVisible || i.drawnLayer != i.layer || i.drawnPenColour != i.penColour ||
           i.drawnFillColour != i.fillColour || i.drawnLineWidth != i.lineWidth ||
           i.drawnScale != i.scale;
}

void rememberStyle(ObjectInstance& i, Point32 anchor) {
    i.drawnVisible = 1;
    i.drawnX = anchor.x;
    i.drawnY = anchor.y;
    i.drawnLayer = i.layer;
    i.drawnPenColour = i.penColour;
    i.drawnFillColour = i.fillColour;
    i.drawnLineWidth = i.lineWidth;
    i.drawnScale = i.scale;
    i.drawnAngle = i.angle;
    i.drawnMirrorFlags = i.mirrorFlags;
}

void replaceDirtyRect(UpdateContext& c, ObjectInstance& i, const Rect32& rect) {
    if (i.drawnVisible) {
        c.invalidate(i.dirtyRect);
    }
    c.invalidate(rect);
    i.dirtyRect = rect;
}

// The pen may reach past the box by half its width, and a wide pen's round caps past
// a line's ends; one more pixel covers the rounding of both.
void shapeUpdate(EngineObject& o, UpdateContext& c) {
    forEachInstanceUpdate(o, c, [&](ObjectInstance& i) {
        const Point32 anchor = anchorOf(i);
        i.drawnMirrorFlags = i.mirrorFlags; // shapes are not mirrored; groups compare
        i.drawnAngle = i.angle;             // against what was seen last
        if (!styleChanged(i) && i.drawnX == anchor.x && i.drawnY == anchor.y) {
            return;
        }
        Rect32 box = shapeBox(o, i);
        if (box.right < box.left) {
            std::swap(box.left, box.right);
        }
        if (box.bottom < box.top) {
            std::swap(box.top, box.bottom);
        }
        replaceDirtyRect(c, i, grown(box, std::max<std::int32_t>(i.lineWidth, 0) + 1));
        rememberStyle(i, anchor);
    });
}

// ---- polygons --------------------------------------------------------------------------

void transformPolygon(const EngineObject& o, ObjectInstance& i) {
    const Point32 a = anchorOf(i);
    const std::int32_t steps = angleToSteps(i.angle);
    i.transformedPoints.resize(o.points.size());
    for (std::size_t k = 0; k < o.points.size(); ++k) {
        const Point32 p = transformPoint(o.points[k], steps, i.scale);
        i.transformedPoints[k] = {p.x + a.x, p.y + a.y};
    }
}

void polygonDraw(EngineObject& o, ObjectInstance& i, DrawContext& c) {
    if (i.transformedPoints.size() != o.points.size()) {
        transformPolygon(o, i);
    }
    const auto& p = i.transformedPoints;
    const raster::Canvas canvas = canvasOf(c.frame);
    const raster::Pen pen = penOf(c.document, i);
    if (p.size() == 1) {
        raster::drawEllipse(canvas, {p[0].x - 1, p[0].y - 1, p[0].x + 2, p[0].y + 2}, pen,
                            brushOf(c.document, i));
    } else if (p.size() == 2) {
        raster::drawLine(canvas, p[0], p[1], pen);
    } else if (p.size() >= 3) {
        raster::drawPolygon(canvas, p, pen, brushOf(c.document, i));
    }
}

void polygonUpdate(EngineObject& o, UpdateContext& c) {
    forEachInstanceUpdate(o, c, [&](ObjectInstance& i) {
        const Point32 anchor = anchorOf(i);
        i.drawnMirrorFlags = i.mirrorFlags;
        if (!styleChanged(i) && i.drawnX == anchor.x && i.drawnY == anchor.y &&
            i.drawnAngle == i.angle && i.transformedPoints.size() == o.points.size()) {
            return;
        }
        transformPolygon(o, i);
        Rect32 box{anchor.x, anchor.y, anchor.x, anchor.y};
        if (!i.transformedPoints.empty()) {
            box = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
            for (const Point32& p : i.transformedPoints) {
                box.left = std::min(box.left, p.x);
                box.top = std::min(box.top, p.y);
                box.right = std::max(box.right, p.x);
                box.bottom = std::max(box.bottom, p.y);
            }
        }
        replaceDirtyRect(c, i, grown(box, std::max<std::int32_t>(i.lineWidth, 0) + 2));
        rememberStyle(i, anchor);
    });
}

// ---- palettes --------------------------------------------------------------------------

// A palette becomes active: its animating entries go into the playing palette.
void paletteUpdate(EngineObject& o, UpdateContext& c) {
    if (o.shouldPlay && !o.isPlaying) {
        EngineDocument& d = c.document;
        for (int k = firstAnimatingEntry(d); k <= lastAnimatingEntry(d); ++k) {
            PaletteEntry& entry = d.playingPalette[std::size_t(k)];
            entry.red = o.palette[std::size_t(k)].red;
            entry.green = o.palette[std::size_t(k)].green;
            entry.blue = o.palette[std::size_t(k)].blue;
        }
        d.paletteChanged = 1;
    }
    o.isPlaying = o.shouldPlay;
}

} // namespace

void installDrawingOps(ObjectOps& ops, std::uint32_t typeTag) {
    switch (ObjectTypeTag{typeTag}) {
    case ObjectTypeTag::BITM:
        ops.draw = pictureDraw;
        ops.update = pictureUpdate;
        break;
    case ObjectTypeTag::SPRT:
        ops.draw = spriteDraw;
        ops.update = spriteUpdate;
        break;
    case ObjectTypeTag::SHAP:
        ops.draw = shapeDraw;
        ops.update = shapeUpdate;
        break;
    case ObjectTypeTag::POLY:
        ops.draw = polygonDraw;
        ops.update = polygonUpdate;
        break;
    case ObjectTypeTag::TEXT: installTextDrawingOps(ops); break;
    case ObjectTypeTag::GRUP: installGroupOps(ops); break;
    case ObjectTypeTag::PALT: ops.update = paletteUpdate; break;
    default: break;
    }
}

} // namespace engine
