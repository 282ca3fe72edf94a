// Reading and changing single records: action values, texts, shapes and groups.

#include <cmath>
#include <new>

#include "core/four_cc.h"
#include "export_support.h"
#include "font_record.h"
#include "vols_units.h"
#include "ziedit32.h"

using namespace editlib;
using engine::ActionKindTag;
using engine::EngineAction;
using engine::EngineDocument;
using engine::EngineObject;
using engine::ObjectTypeTag;

namespace {

template <class T> void put(T* out, T value) {
    if (out) {
        *out = value;
    }
}

bool in16(std::int64_t value) {
    return inRange(value, -32768, 32767);
}

// `value` scaled by newValue / oldValue, rounded to nearest and kept 16-bit positive.
std::int16_t scaledLike(std::int16_t value, std::int32_t newValue, std::int32_t oldValue) {
    if (oldValue == 0) {
        return value;
    }
    const double scaled = std::nearbyint(double(value) * newValue / oldValue);
    return std::int16_t(std::clamp(scaled, 1.0, 32767.0));
}

} // namespace

extern "C" {

// ---- actions ---------------------------------------------------------------------------------

int32_t EfxGetActionPos(EngineAction* action, int32_t* x, int32_t* y) {
    if (!isKind(action, ActionKindTag::POSN)) {
        return 0;
    }
    put(x, action->positionX);
    put(y, action->positionY);
    return 1;
}

int32_t EfxEditActionPos(EngineAction* action, int32_t x, int32_t y) {
    if (!isKind(action, ActionKindTag::POSN)) {
        return 0;
    }
    action->positionX = std::int16_t(x); // the file keeps 16 bits, sign-extended
    action->positionY = std::int16_t(y);
    return 1;
}

int32_t EfxGetActionScale(EngineAction* action, int32_t* x, int32_t* y) {
    if (isKind(action, ActionKindTag::SCAL)) {
        put(x, std::int32_t(action->scaleStart));
        put(y, std::int32_t(action->scaleEnd));
        return 1;
    }
    if (isKind(action, ActionKindTag::BSTR)) {
        put(x, std::int32_t(action->stretchStartWidth));
        put(y, std::int32_t(action->stretchEndWidth));
        return 1;
    }
    return 0;
}

int32_t EfxEditActionScale(EngineAction* action, int32_t x, int32_t y) {
    if (!inRange(x, 1, 32767) || !inRange(y, 1, 32767)) {
        return 0;
    }
    if (isKind(action, ActionKindTag::SCAL)) {
        action->scaleStart = std::int16_t(x);
        action->scaleEnd = std::int16_t(y);
        return 1;
    }
    if (isKind(action, ActionKindTag::BSTR)) {
        action->stretchStartHeight =
            scaledLike(action->stretchStartHeight, x, action->stretchStartWidth);
        action->stretchEndHeight = scaledLike(action->stretchEndHeight, y, action->stretchEndWidth);
        action->stretchStartWidth = std::int16_t(x);
        action->stretchEndWidth = std::int16_t(y);
        return 1;
    }
    return 0;
}

int32_t EfxGetActionRotate(EngineAction* action, int32_t* startAngle, int32_t* turns,
                           int32_t* endAngle) {
    if (!isKind(action, ActionKindTag::ROTR)) {
        return 0;
    }
    put(startAngle, std::int32_t(action->rotateStart));
    put(turns, std::int32_t(action->rotateTurns));
    put(endAngle, std::int32_t(action->rotateEnd));
    return 1;
}

int32_t EfxEditActionRotate(EngineAction* action, int32_t startAngle, int32_t turns,
                            int32_t endAngle) {
    if (!isKind(action, ActionKindTag::ROTR)) {
        return 0;
    }
    action->rotateStart = std::int16_t(startAngle);
    action->rotateTurns = std::int16_t(turns);
    action->rotateEnd = std::int16_t(endAngle);
    return 1;
}

int32_t EfxGetActionColor(EngineAction* action, uint32_t* penColour, uint32_t* fillColour) {
    if (!isKind(action, ActionKindTag::COLR)) {
        return 0;
    }
    put(penColour, action->penColour);
    put(fillColour, action->fillColour);
    return 1;
}

int32_t EfxEditActionColor(EngineAction* action, uint32_t penColour, uint32_t fillColour) {
    if (!isKind(action, ActionKindTag::COLR)) {
        return 0;
    }
    action->penColour = penColour;
    action->fillColour = fillColour;
    return 1;
}

int32_t EfxGetActionLayer(EngineAction* action, int32_t* layer) {
    if (!isKind(action, ActionKindTag::LAYR)) {
        return 0;
    }
    put(layer, std::int32_t(action->layer));
    return 1;
}

int32_t EfxEditActionLayer(EngineAction* action, int32_t layer) {
    if (!isKind(action, ActionKindTag::LAYR) || !inRange(layer, 0, 255)) {
        return 0;
    }
    action->layer = std::uint8_t(layer);
    return 1;
}

int32_t EfxGetActionLineWidth(EngineAction* action, int32_t* width) {
    if (!isKind(action, ActionKindTag::LINE)) {
        return 0;
    }
    put(width, std::int32_t(action->lineWidth));
    return 1;
}

int32_t EfxEditActionLineWidth(EngineAction* action, int32_t width) {
    if (!isKind(action, ActionKindTag::LINE) || !inRange(width, 0, 32767)) {
        return 0;
    }
    action->lineWidth = std::int16_t(width);
    return 1;
}

int32_t EfxGetActionMirror(EngineAction* action, int32_t* mode) {
    if (!isKind(action, ActionKindTag::PAMB)) {
        return 0;
    }
    put(mode, std::int32_t(action->mirrorFlags));
    return 1;
}

int32_t EfxEditActionMirror(EngineAction* action, int32_t mode) {
    if (!isKind(action, ActionKindTag::PAMB) || !inRange(mode, 1, 3)) {
        return 0;
    }
    action->mirrorFlags = std::int16_t(mode);
    return 1;
}

int32_t EfxGetActionVols(EngineAction* action, int32_t* startVolume, int32_t* endVolume,
                         int32_t* startBalance, int32_t* endBalance) {
    if (!isKind(action, ActionKindTag::VOLS)) {
        return 0;
    }
    put(startVolume, volumePercent(action->volumeStart));
    put(endVolume, volumePercent(action->volumeEnd));
    put(startBalance, balancePercent(action->balanceStart));
    put(endBalance, balancePercent(action->balanceEnd));
    return 1;
}

int32_t EfxEditActionVols(EngineAction* action, int32_t startVolume, int32_t endVolume,
                          int32_t startBalance, int32_t endBalance) {
    if (!isKind(action, ActionKindTag::VOLS) || !inRange(startVolume, 0, 100) ||
        !inRange(endVolume, 0, 100) || !inRange(startBalance, 0, 200) ||
        !inRange(endBalance, 0, 200)) {
        return 0;
    }
    action->volumeStart = volumeByte(startVolume);
    action->volumeEnd = volumeByte(endVolume);
    action->balanceStart = balanceByte(startBalance);
    action->balanceEnd = balanceByte(endBalance);
    return 1;
}

int32_t EfxGetActionWait(EngineAction* action, uint32_t* conditions, int32_t* limit) {
    if (!isKind(action, ActionKindTag::WAIT)) {
        return 0;
    }
    put(conditions, action->conditions);
    put(limit, std::int32_t(action->loopRepeatCount));
    return 1;
}

int32_t EfxEditActionWait(EngineAction* action, uint32_t conditions, int32_t limit) {
    if (!isKind(action, ActionKindTag::WAIT) || !inRange(limit, 0, 65535)) {
        return 0;
    }
    action->conditions = conditions & ~1u;
    action->loopRepeatCount = std::uint16_t(limit);
    return 1;
}

int32_t EfxGetActionPathSize(EngineAction* action) {
    return isKind(action, ActionKindTag::PATH) ? std::int32_t(action->path.size()) : -1;
}

int32_t EfxGetActionPath(EngineAction* action, int32_t* points, int32_t maxPoints) {
    if (!isKind(action, ActionKindTag::PATH) || maxPoints < 0 || (maxPoints > 0 && !points)) {
        return -1;
    }
    const std::size_t n = std::min(action->path.size(), std::size_t(maxPoints));
    for (std::size_t i = 0; i < n; ++i) {
        points[2 * i] = action->path[i].x;
        points[2 * i + 1] = action->path[i].y;
    }
    return std::int32_t(n);
}

// ---- texts -----------------------------------------------------------------------------------

int32_t EfxGetObjectText(EngineObject* object, char* text, int32_t size, EfxFontDescription* font) {
    if (!isType(object, ObjectTypeTag::TEXT) || size < 0) {
        return -1;
    }
    if (text && size > 0) {
        copyToBuffer(text, std::size_t(size), object->text);
    }
    if (font) {
        *font = fontDescriptionOf(*object);
    }
    return std::int32_t(std::min<std::size_t>(object->text.size(), INT32_MAX));
}

int32_t EfxEditObjectText(EngineObject* object, const char* text, const EfxFontDescription* font) {
    if (!isType(object, ObjectTypeTag::TEXT)) {
        return 0;
    }
    try {
        std::string newText = text ? text : "";
        object->text = std::move(newText);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (font) {
        applyFontDescription(*object, *font);
    }
    return 1;
}

int32_t EfxGetObjectTextOptions(EngineObject* object, int32_t* offsetX, int32_t* offsetY,
                                int32_t* clipWidth, int32_t* clipHeight, uint16_t* alignment) {
    if (!isType(object, ObjectTypeTag::TEXT)) {
        return 0;
    }
    put(offsetX, std::int32_t(object->textOriginX));
    put(offsetY, std::int32_t(object->textOriginY));
    put(clipWidth, std::int32_t(object->textBoxWidth));
    put(clipHeight, std::int32_t(object->textBoxHeight));
    put(alignment, object->alignment);
    return 1;
}

int32_t EfxSetObjectTextOptions(EngineObject* object, int32_t offsetX, int32_t offsetY,
                                int32_t clipWidth, int32_t clipHeight, uint16_t alignment) {
    if (!isType(object, ObjectTypeTag::TEXT) || !in16(offsetX) || !in16(offsetY) ||
        !in16(clipWidth) || !in16(clipHeight)) {
        return 0;
    }
    object->textOriginX = std::int16_t(offsetX);
    object->textOriginY = std::int16_t(offsetY);
    object->textBoxWidth = std::int16_t(clipWidth);
    object->textBoxHeight = std::int16_t(clipHeight);
    object->alignment = alignment;
    return 1;
}

// ---- shapes, groups, pictures ---------------------------------------------------------------

int32_t EfxGetObjectShape(EngineObject* object, int32_t* kind, int32_t* width, int32_t* height) {
    if (!isType(object, ObjectTypeTag::SHAP)) {
        return 0;
    }
    put(kind, std::int32_t(object->shapeKind));
    put(width, std::int32_t(object->shapeWidth));
    put(height, std::int32_t(object->shapeHeight));
    return 1;
}

int32_t EfxEditObjectShape(EngineObject* object, int32_t kind, int32_t width, int32_t height) {
    if (!isType(object, ObjectTypeTag::SHAP) || !inRange(kind, 0, 2) || !inRange(width, 0, 65535) ||
        !inRange(height, 0, 65535)) {
        return 0;
    }
    object->shapeKind = std::uint16_t(kind);
    object->shapeWidth = std::uint16_t(width);
    object->shapeHeight = std::uint16_t(height);
    return 1;
}

int32_t EfxGetObjectGroup(EngineObject* group, int32_t* groupType, int32_t* originX,
                          int32_t* originY) {
    if (!isType(group, ObjectTypeTag::GRUP)) {
        return 0;
    }
    put(groupType, std::int32_t(group->compression));
    put(originX, std::int32_t(group->hotSpotX));
    put(originY, std::int32_t(group->hotSpotY));
    return 1;
}

int32_t EfxEditObjectGroup(EngineObject* group, int32_t groupType, int32_t originX,
                           int32_t originY) {
    if (!isType(group, ObjectTypeTag::GRUP) || !inRange(groupType, 0, 3) || !in16(originX) ||
        !in16(originY)) {
        return 0;
    }
    group->compression = std::uint16_t(groupType);
    group->hotSpotX = std::int16_t(originX);
    group->hotSpotY = std::int16_t(originY);
    return 1;
}

int32_t EfxGetObjectBitmapDimensions(EngineDocument* document, int32_t index, int32_t* width,
                                     int32_t* height) {
    const EngineObject* object = objectAt(document, index);
    if (!isType(object, ObjectTypeTag::BITM) && !isType(object, ObjectTypeTag::SPRT)) {
        return 0;
    }
    put(width, std::int32_t(object->width));
    put(height, std::int32_t(object->height));
    return 1;
}

} // extern "C"
