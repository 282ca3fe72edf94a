#include "object_ops.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "compositor.h"
#include "engine_object.h"
#include "engine_script.h"
#include "four_cc.h"
#include "media_file.h"
#include "serialize_context.h"

namespace engine {
namespace {

// ---- base operations -------------------------------------------------------------

// Defaults come from the member initialisers; init only sets the type.
void baseInit(EngineObject& o) {
    o.type = 0;
}

void baseDestroy(EngineObject& o) {
    o.currentInstance = nullptr;
    o.instances.clear();
    o.data.clear();
    o.points.clear();
    o.mask.clear();
    o.firstFrameImage.clear();
    o.text.clear();
    o.label.reset();
    o.groupScripts.clear();
}

void noSerialize(EngineObject&, SerializeContext&) {}
void noDraw(EngineObject&, ObjectInstance&, DrawContext&) {}
void nothing(EngineObject&) {}
void noActivate(EngineObject&, std::uint32_t, std::uint16_t, std::uint16_t) {}
void noUpdate(EngineObject&, UpdateContext&) {}

void baseReset(EngineObject& o) {
    o.currentInstance = nullptr;
    o.instances.clear();
}

void baseBeginFrame(EngineObject& o) {
    for (auto& instance : o.instances) {
        instance->visibleThisFrame = 0;
    }
}

std::int16_t clampToInt16(std::int32_t v) {
    return std::int16_t(std::clamp<std::int32_t>(v, INT16_MIN, INT16_MAX));
}

void baseSetPosition(EngineObject& o, std::int32_t x, std::int32_t y) {
    if (auto* i = o.currentInstance) {
        i->position = {x, y};
    }
}

void baseSetPathOffset(EngineObject& o, std::int32_t dx, std::int32_t dy) {
    if (auto* i = o.currentInstance) {
        i->pathOffset = {dx, dy};
    }
}

void baseSetRotation(EngineObject& o, std::int16_t angle) {
    if (auto* i = o.currentInstance) {
        i->angle = angle;
    }
}

void baseSetScale(EngineObject& o, std::int16_t percent) {
    if (auto* i = o.currentInstance) {
        i->scale = percent;
    }
}

// Sizes below 1 become 1; sizes beyond the 16-bit field are held at its maximum.
void baseSetSize(EngineObject& o, std::int32_t width, std::int32_t height) {
    if (auto* i = o.currentInstance) {
        i->drawWidth = clampToInt16(std::max(width, 1));
        i->drawHeight = clampToInt16(std::max(height, 1));
    }
}

void baseSetLayer(EngineObject& o, std::int16_t layer) {
    if (auto* i = o.currentInstance) {
        i->layer = layer;
    }
}

void baseSetColors(EngineObject& o, ColorRef pen, ColorRef fill) {
    if (auto* i = o.currentInstance) {
        i->penColour = pen;
        i->fillColour = fill;
        i->gradientKind = 0;
    }
}

// Only the low 8 bits are kept, so these setters never produce the -1 "none".
void baseSetKeyColor(EngineObject& o, std::int32_t key) {
    if (auto* i = o.currentInstance) {
        i->keyColour = std::int16_t(key & 0xFF);
    }
}

void baseSetBlit(EngineObject& o, std::int32_t key, std::int32_t mode) {
    if (auto* i = o.currentInstance) {
        i->keyColour = std::int16_t(key & 0xFF);
        i->blitMode = std::int16_t(mode & 0xFF);
    }
}

void baseSetGradient(EngineObject& o, std::int16_t kind, const std::int32_t* values) {
    if (auto* i = o.currentInstance) {
        i->gradientKind = kind;
        if (values) {
            std::copy_n(values, i->gradientValues.size(), i->gradientValues.begin());
        }
    }
}

void baseSetMirror(EngineObject& o, std::int16_t flags) {
    if (auto* i = o.currentInstance) {
        i->mirrorFlags = flags;
    }
}

void baseSetLineWidth(EngineObject& o, std::int16_t width) {
    if (auto* i = o.currentInstance) {
        i->lineWidth = width;
    }
}

// ---- instances of drawable objects -----------------------------------------------

// Defaults a new instance takes from its object's type.
void initialiseInstance(const EngineObject& o, ObjectInstance& instance) {
    switch (ObjectTypeTag{o.type}) {
    case ObjectTypeTag::TEXT:
        instance.fillColour = 0xFF000000; // none
        break;
    case ObjectTypeTag::BITM:
        instance.drawWidth = clampToInt16(o.width);
        instance.drawHeight = clampToInt16(o.height);
        break;
    case ObjectTypeTag::SPRT:
        instance.drawWidth = clampToInt16(o.width);
        instance.drawHeight = clampToInt16(o.height);
        instance.spriteFrameImage = o.firstFrameImage;
        instance.spritePalette = o.palette;
        instance.spriteFramePosition = o.nextFrame;
        instance.spriteFrameCounter = 0;
        break;
    case ObjectTypeTag::POLY: instance.transformedPoints.resize(o.points.size()); break;
    default: break;
    }
}

// Selects the instance of `scriptId`, creating it when needed: a new instance of an
// object that has exactly one starts as a copy of that one, otherwise from the
// defaults. When memory runs out the object stays without a current instance for
// this tick, so the setters do nothing.
void selectInstance(EngineObject& o, std::uint32_t scriptId) {
    o.currentInstance = o.findInstance(scriptId);
    if (!o.currentInstance) {
        try {
            auto instance = o.instances.size() == 1
                                ? std::make_unique<ObjectInstance>(*o.instances.front())
                                : std::make_unique<ObjectInstance>();
            if (o.instances.size() != 1) {
                initialiseInstance(o, *instance);
            }
            instance->scriptId = scriptId;
            o.instances.push_back(std::move(instance));
            o.currentInstance = o.instances.back().get();
        } catch (const std::bad_alloc&) {
            return;
        }
    }
    o.currentInstance->visibleThisFrame = 1;
}

void drawableActivate(EngineObject& o, std::uint32_t scriptId, std::uint16_t, std::uint16_t) {
    selectInstance(o, scriptId);
}

// A group activated with no time of its own (a group inside a group) never runs.
void groupActivate(EngineObject& o, std::uint32_t scriptId, std::uint16_t elapsed,
                   std::uint16_t length) {
    if (elapsed == 0 && length == 0) {
        return;
    }
    selectInstance(o, scriptId);
}

void spriteRestart(EngineObject& o) {
    for (auto& instance : o.instances) {
        instance->spriteFrameImage = o.firstFrameImage;
        instance->spritePalette = o.palette;
        instance->spriteFramePosition = o.nextFrame;
        instance->spriteFrameCounter = 0;
    }
}

// Pictures and sprites scale by changing their draw size.
void pictureSetScale(EngineObject& o, std::int16_t percent) {
    o.ops.setSize(o, (std::int32_t(percent) * o.width + 50) / 100,
                  (std::int32_t(percent) * o.height + 50) / 100);
}

// ---- media objects: sounds, music, movies, palettes only follow play flags ----------

void mediaStop(EngineObject& o) {
    o.shouldPlay = 0;
    o.isPlaying = 0;
}
void mediaActivate(EngineObject& o, std::uint32_t, std::uint16_t, std::uint16_t) {
    o.shouldPlay = 1;
}
void mediaBeginFrame(EngineObject& o) {
    o.shouldPlay = 0;
}

void fileBackedDestroy(EngineObject& o) {
    removeMediaFile(o);
    baseDestroy(o);
}

// ---- type inits ----------------------------------------------------------------------

template <ObjectTypeTag Tag> void typeInit(EngineObject& o) {
    o.type = std::uint32_t(Tag);
}

void shapeInit(EngineObject& o) {
    o.type = std::uint32_t(ObjectTypeTag::SHAP);
    o.shapeKind = shape_kind::kEllipse;
    o.shapeWidth = 100;
    o.shapeHeight = 100;
}

// A new text has no box, 12 points in "Modern", regular weight.
void textInit(EngineObject& o) {
    o.type = std::uint32_t(ObjectTypeTag::TEXT);
    o.screenPixelsPerInch = screenPixelsPerInch();
    o.textBoxWidth = -1;
    o.pointSize = 12;
    o.faceName = "Modern";
    o.font.faceName = o.faceName;
    o.font.weight = 400;
    o.font.height = fontHeightForPointSize(o.pointSize, o.screenPixelsPerInch);
}

void waveInit(EngineObject& o) {
    o.type = std::uint32_t(ObjectTypeTag::WAVE);
    o.waveFormat.formatTag = 1;
}

} // namespace

ObjectOps baseObjectOps() {
    return ObjectOps{
        .init = baseInit,
        .destroy = baseDestroy,
        .serialize = noSerialize,
        .draw = noDraw,
        .reset = baseReset,
        .restart = nothing,
        .activate = noActivate,
        .beginFrame = baseBeginFrame,
        .endFrame = nothing,
        .update = noUpdate,
        .setPosition = baseSetPosition,
        .setPathOffset = baseSetPathOffset,
        .setRotation = baseSetRotation,
        .setScale = baseSetScale,
        .setSize = baseSetSize,
        .setLayer = baseSetLayer,
        .setColors = baseSetColors,
        .setKeyColor = baseSetKeyColor,
        .setBlit = baseSetBlit,
        .setGradient = baseSetGradient,
        .setMirror = baseSetMirror,
        .setLineWidth = baseSetLineWidth,
    };
}

ObjectOps makeObjectOps(std::uint32_t typeTag) {
    ObjectOps ops = baseObjectOps();
    const auto media = [&ops] {
        ops.reset = mediaStop;
        ops.restart = mediaStop;
        ops.activate = mediaActivate;
        ops.beginFrame = mediaBeginFrame;
    };
    switch (ObjectTypeTag{typeTag}) {
    case ObjectTypeTag::BITM:
        ops.init = typeInit<ObjectTypeTag::BITM>;
        ops.activate = drawableActivate;
        ops.setScale = pictureSetScale;
        break;
    case ObjectTypeTag::SPRT:
        ops.init = typeInit<ObjectTypeTag::SPRT>;
        ops.activate = drawableActivate;
        ops.restart = spriteRestart;
        ops.setScale = pictureSetScale;
        break;
    case ObjectTypeTag::TEXT:
        ops.init = textInit;
        ops.activate = drawableActivate;
        break;
    case ObjectTypeTag::SHAP:
        ops.init = shapeInit;
        ops.activate = drawableActivate;
        break;
    case ObjectTypeTag::POLY:
        ops.init = typeInit<ObjectTypeTag::POLY>;
        ops.activate = drawableActivate;
        break;
    case ObjectTypeTag::GRUP:
        ops.init = typeInit<ObjectTypeTag::GRUP>;
        ops.activate = groupActivate;
        break;
    case ObjectTypeTag::WAVE:
        ops.init = waveInit;
        media();
        break;
    case ObjectTypeTag::MIDI:
        ops.init = typeInit<ObjectTypeTag::MIDI>;
        ops.destroy = fileBackedDestroy;
        media();
        break;
    case ObjectTypeTag::MOVY:
        ops.init = typeInit<ObjectTypeTag::MOVY>;
        ops.destroy = fileBackedDestroy;
        media();
        break;
    case ObjectTypeTag::PALT:
        ops.init = typeInit<ObjectTypeTag::PALT>; // entries start zero, as every record
        media();
        break;
    default: break;
    }
    ops.serialize = objectSerializer(typeTag); // the file format's reader and writer
    installDrawingOps(ops, typeTag);           // drawing, updating and groups
    return ops;
}

} // namespace engine
