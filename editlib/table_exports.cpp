// The three tables: counts, handles, type words, creating, linking, copying and
// deleting records.

#include <algorithm>
#include <new>
#include <span>

#include "base/picture_limits.h"
#include "core/animation_file.h"
#include "core/bitmap_mask.h"
#include "core/four_cc.h"
#include "core/media_file.h"
#include "export_support.h"
#include "font_record.h"
#include "group_structure.h"
#include "item_copy.h"
#include "record_tables.h"
#include "vols_units.h"
#include "ziedit32.h"

using namespace editlib;
using engine::ActionKindTag;
using engine::EngineAction;
using engine::EngineDocument;
using engine::EngineObject;
using engine::EngineScript;
using engine::ObjectTypeTag;

namespace {

constexpr std::int32_t kMaxPolygonPoints = 16384;
constexpr std::int64_t kMaxMediaBytes = std::int64_t(1) << 30;

std::int32_t indexResult(const std::optional<std::size_t>& index) {
    return index ? std::int32_t(*index) : -1;
}

// Creates an object of `tag`, lets `fill` set it up, and appends it; -1 when memory
// runs out or the table is full.
template <class Fill>
std::int32_t addObject(EngineDocument* document, ObjectTypeTag tag, Fill&& fill) {
    if (!document || !objectsFit(*document, 1)) {
        return -1;
    }
    try {
        auto object = engine::createObject(document, std::uint32_t(tag));
        if (!fill(*object)) {
            return -1;
        }
        return indexResult(appendObject(*document, std::move(object)));
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

template <class Fill>
std::int32_t addAction(EngineDocument* document, ActionKindTag tag, Fill&& fill) {
    if (!document || !actionsFit(*document, 1)) {
        return -1;
    }
    try {
        auto action = engine::createAction(std::uint32_t(tag));
        fill(*action);
        return indexResult(appendAction(*document, std::move(action)));
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

bool addReference(std::vector<std::uint16_t>& references, std::int32_t index, std::size_t count) {
    if (index < 0 || std::size_t(index) >= count) {
        return false;
    }
    try {
        references.push_back(std::uint16_t(index));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool removeReference(std::vector<std::uint16_t>& references, std::int32_t n) {
    if (n < 0 || std::size_t(n) >= references.size()) {
        return false;
    }
    references.erase(references.begin() + n);
    return true;
}

bool isOwnedScript(EngineDocument& document, const EngineScript* script) {
    bool owned = false;
    forEachScript(document,
                  [&](EngineScript& candidate) { owned = owned || &candidate == script; });
    return owned;
}

} // namespace

extern "C" {

// ---- counts, handles, types ------------------------------------------------------------

int32_t EfxGetObjectCount(EngineDocument* document) {
    return document ? std::int32_t(document->objects.size()) : 0;
}
int32_t EfxGetActionCount(EngineDocument* document) {
    return document ? std::int32_t(document->actions.size()) : 0;
}
int32_t EfxGetScriptCount(EngineDocument* document) {
    return document ? std::int32_t(document->scripts.size()) : 0;
}

EngineObject* EfxGetObject(EngineDocument* document, int32_t index) {
    return objectAt(document, index);
}
EngineAction* EfxGetAction(EngineDocument* document, int32_t index) {
    return actionAt(document, index);
}
EngineScript* EfxGetScript(EngineDocument* document, int32_t index) {
    return scriptAt(document, index);
}

int32_t EfxGetScriptObjectCount(EngineDocument* document, int32_t script) {
    const EngineScript* s = scriptAt(document, script);
    return s ? std::int32_t(s->objectIndices.size()) : 0;
}
int32_t EfxGetScriptActionCount(EngineDocument* document, int32_t script) {
    const EngineScript* s = scriptAt(document, script);
    return s ? std::int32_t(s->actionIndices.size()) : 0;
}
int32_t EfxGetScriptObjectIndex(EngineDocument* document, int32_t script, int32_t n) {
    const EngineScript* s = scriptAt(document, script);
    if (!s || n < 0 || std::size_t(n) >= s->objectIndices.size()) {
        return -1;
    }
    return s->objectIndices[std::size_t(n)];
}
int32_t EfxGetScriptActionIndex(EngineDocument* document, int32_t script, int32_t n) {
    const EngineScript* s = scriptAt(document, script);
    if (!s || n < 0 || std::size_t(n) >= s->actionIndices.size()) {
        return -1;
    }
    return s->actionIndices[std::size_t(n)];
}

const char* EfxGetObjectType(EngineDocument* document, int32_t index) {
    const EngineObject* object = objectAt(document, index);
    if (!object) {
        return "";
    }
    try {
        return GroupStructure(*document).typeWord(std::size_t(index));
    } catch (const std::bad_alloc&) {
        return "";
    }
}

const char* EfxGetActionType(EngineDocument* document, int32_t index) {
    const EngineAction* action = actionAt(document, index);
    return action ? actionTypeWord(action->kind) : "";
}

// ---- create: objects -----------------------------------------------------------------------

int32_t EfxCreateObjectShape(EngineDocument* document, int32_t kind, int32_t width,
                             int32_t height) {
    if (!inRange(kind, 0, 2) || !inRange(width, 0, 65535) || !inRange(height, 0, 65535)) {
        return -1;
    }
    return addObject(document, ObjectTypeTag::SHAP, [&](EngineObject& o) {
        o.shapeKind = std::uint16_t(kind);
        o.shapeWidth = std::uint16_t(width);
        o.shapeHeight = std::uint16_t(height);
        return true;
    });
}

int32_t EfxCreateObjectPolygon(EngineDocument* document, int32_t count, const int32_t* points) {
    if (!points || !inRange(count, 1, kMaxPolygonPoints)) {
        return -1;
    }
    return addObject(document, ObjectTypeTag::POLY, [&](EngineObject& o) {
        o.points.resize(std::size_t(count));
        for (std::size_t i = 0; i < o.points.size(); ++i) {
            // The file keeps 16-bit coordinates.
            o.points[i] = {std::int16_t(points[2 * i]), std::int16_t(points[2 * i + 1])};
        }
        return true;
    });
}

int32_t EfxCreateObjectText(EngineDocument* document, const char* text,
                            const EfxFontDescription* font) {
    return addObject(document, ObjectTypeTag::TEXT, [&](EngineObject& o) {
        o.text = text ? text : "";
        o.textBoxWidth = -1;
        o.textBoxHeight = 0;
        o.textOriginX = 0;
        o.textOriginY = 0;
        o.alignment = 9;
        if (font) {
            applyFontDescription(o, *font);
        }
        return true;
    });
}

int32_t EfxCreateObjectGroup(EngineDocument* document, int32_t groupType, int32_t originX,
                             int32_t originY) {
    if (!inRange(groupType, 0, 3) || !inRange(originX, -32768, 32767) ||
        !inRange(originY, -32768, 32767)) {
        return -1;
    }
    return addObject(document, ObjectTypeTag::GRUP, [&](EngineObject& o) {
        o.compression = std::uint16_t(groupType); // a group's time mode
        o.hotSpotX = std::int16_t(originX);
        o.hotSpotY = std::int16_t(originY);
        return true;
    });
}

int32_t EfxCreateObjectBitmap(EngineDocument* document, int32_t width, int32_t height,
                              const uint8_t* pixels) {
    if (!pixels || width < 1 || height < 1 ||
        !base::pictureFits(std::uint64_t(width), std::uint64_t(height))) {
        return -1;
    }
    const std::size_t stride = (std::size_t(width) + 3) & ~std::size_t(3);
    const std::size_t size = stride * std::size_t(height);
    return addObject(document, ObjectTypeTag::BITM, [&](EngineObject& o) {
        o.width = std::uint16_t(width);
        o.height = std::uint16_t(height);
        o.rowStride = std::uint32_t(stride);
        o.compression = 0;
        o.paletteObject = -1;
        o.hotSpotX = 0;
        o.hotSpotY = 0;
        o.data.assign(pixels, pixels + size);
        engine::buildPictureMask(o);
        return true;
    });
}

int32_t EfxCreateObjectWave(EngineDocument* document, int32_t channels, int32_t bits, int32_t rate,
                            int32_t length, const uint8_t* samples) {
    if (!inRange(channels, 1, 2) || (bits != 8 && bits != 16) || !inRange(rate, 1, 1000000) ||
        !inRange(length, 0, kMaxMediaBytes) || (length > 0 && !samples)) {
        return -1;
    }
    return addObject(document, ObjectTypeTag::WAVE, [&](EngineObject& o) {
        o.data.assign(samples, samples + length);
        engine::WaveFormat& format = o.waveFormat;
        format.formatTag = 1;
        format.channels = std::uint16_t(channels);
        format.bitsPerSample = std::uint16_t(bits);
        format.samplesPerSecond = std::uint32_t(rate);
        format.blockAlign = std::uint16_t(channels * bits / 8);
        format.averageBytesPerSecond = format.blockAlign * format.samplesPerSecond;
        o.waveHeader = {0, o.data.size()};
        return true;
    });
}

int32_t EfxCreateObjectMidi(EngineDocument* document, int32_t length, const uint8_t* data) {
    if (!data || !inRange(length, 1, kMaxMediaBytes)) {
        return -1;
    }
    return addObject(document, ObjectTypeTag::MIDI, [&](EngineObject& o) {
        o.data.assign(data, data + length);
        return engine::ensureMediaFile(o);
    });
}

// ---- create: actions and scripts --------------------------------------------------------------

int32_t EfxCreateActionPos(EngineDocument* document, int32_t x, int32_t y) {
    return addAction(document, ActionKindTag::POSN, [&](EngineAction& a) {
        a.positionX = std::int16_t(x);
        a.positionY = std::int16_t(y);
    });
}

int32_t EfxCreateActionLayer(EngineDocument* document, int32_t layer) {
    if (!inRange(layer, 0, 255)) {
        return -1;
    }
    return addAction(document, ActionKindTag::LAYR,
                     [&](EngineAction& a) { a.layer = std::uint8_t(layer); });
}

int32_t EfxCreateActionColor(EngineDocument* document, uint32_t penColour, uint32_t fillColour) {
    return addAction(document, ActionKindTag::COLR, [&](EngineAction& a) {
        a.penColour = penColour;
        a.fillColour = fillColour;
    });
}

int32_t EfxCreateActionLineWidth(EngineDocument* document, int32_t width) {
    if (!inRange(width, 0, 32767)) {
        return -1;
    }
    return addAction(document, ActionKindTag::LINE,
                     [&](EngineAction& a) { a.lineWidth = std::int16_t(width); });
}

int32_t EfxCreateActionMirror(EngineDocument* document, int32_t mode) {
    if (!inRange(mode, 1, 3)) {
        return -1;
    }
    return addAction(document, ActionKindTag::PAMB,
                     [&](EngineAction& a) { a.mirrorFlags = std::int16_t(mode); });
}

int32_t EfxCreateActionScale(EngineDocument* document, int32_t startPercent, int32_t endPercent) {
    if (!inRange(startPercent, 1, 32767) || !inRange(endPercent, 1, 32767)) {
        return -1;
    }
    return addAction(document, ActionKindTag::SCAL, [&](EngineAction& a) {
        a.scaleStart = std::int16_t(startPercent);
        a.scaleEnd = std::int16_t(endPercent);
    });
}

int32_t EfxCreateActionRotate(EngineDocument* document, int32_t startAngle, int32_t turns,
                              int32_t endAngle) {
    return addAction(document, ActionKindTag::ROTR, [&](EngineAction& a) {
        a.rotateStart = std::int16_t(startAngle);
        a.rotateTurns = std::int16_t(turns);
        a.rotateEnd = std::int16_t(endAngle);
    });
}

int32_t EfxCreateActionWait(EngineDocument* document, uint32_t conditions, int32_t limit) {
    if (!inRange(limit, 0, 65535)) {
        return -1;
    }
    return addAction(document, ActionKindTag::WAIT, [&](EngineAction& a) {
        a.conditions = conditions & ~1u; // bit 0 is never stored
        a.loopRepeatCount = std::uint16_t(limit);
    });
}

int32_t EfxCreateActionVols(EngineDocument* document, int32_t startVolume, int32_t endVolume,
                            int32_t startBalance, int32_t endBalance) {
    if (!inRange(startVolume, 0, 100) || !inRange(endVolume, 0, 100) ||
        !inRange(startBalance, 0, 200) || !inRange(endBalance, 0, 200)) {
        return -1;
    }
    return addAction(document, ActionKindTag::VOLS, [&](EngineAction& a) {
        a.volumeStart = volumeByte(startVolume);
        a.volumeEnd = volumeByte(endVolume);
        a.balanceStart = balanceByte(startBalance);
        a.balanceEnd = balanceByte(endBalance);
    });
}

int32_t EfxCreateNewScript(EngineDocument* document, int32_t start, int32_t duration) {
    if (!document || !inRange(start, 0, 65535) || !inRange(duration, -65535, 65535)) {
        return -1;
    }
    try {
        auto script = engine::createScript();
        script->start = std::uint16_t(start);
        // A text made in a period whose recorded length ends before the current frame
        // asks for a negative duration: its script still has to exist, covering nothing
        // until the period's durations are adjusted.
        script->length = std::uint16_t(std::max(duration, 0));
        return indexResult(appendScript(*document, std::move(script)));
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

// ---- link -------------------------------------------------------------------------------------

int32_t EfxAddObjectToScript(EngineDocument* document, int32_t script, int32_t item) {
    EngineScript* s = scriptAt(document, script);
    return s && addReference(s->objectIndices, item, document->objects.size()) ? 1 : 0;
}

int32_t EfxAddActionToScript(EngineDocument* document, int32_t script, int32_t item) {
    EngineScript* s = scriptAt(document, script);
    return s && addReference(s->actionIndices, item, document->actions.size()) ? 1 : 0;
}

int32_t EfxAddScriptObject(EngineDocument* document, EngineScript* script, int32_t index) {
    return document && script &&
                   addReference(script->objectIndices, index, document->objects.size())
               ? 1
               : 0;
}

int32_t EfxAddScriptAction(EngineDocument* document, EngineScript* script, int32_t index) {
    return document && script &&
                   addReference(script->actionIndices, index, document->actions.size())
               ? 1
               : 0;
}

int32_t EfxDeleteScriptObject(EngineDocument* document, int32_t script, int32_t n) {
    EngineScript* s = scriptAt(document, script);
    return s && removeReference(s->objectIndices, n) ? 1 : 0;
}

int32_t EfxDeleteScriptAction(EngineDocument* document, int32_t script, int32_t n) {
    EngineScript* s = scriptAt(document, script);
    return s && removeReference(s->actionIndices, n) ? 1 : 0;
}

int32_t EfxAddObjectGroupScript(EngineObject* group, EngineScript* script) {
    if (!isType(group, ObjectTypeTag::GRUP) || !script ||
        group->groupScripts.size() >= engine::kMaxRecords) {
        return -1;
    }
    // A script some list already owns would be freed twice.
    if (group->document && isOwnedScript(*group->document, script)) {
        return -1;
    }
    for (const auto& existing : group->groupScripts) {
        if (existing.get() == script) {
            return -1;
        }
    }
    try {
        group->groupScripts.emplace_back(); // may throw: the caller keeps the script
    } catch (const std::bad_alloc&) {
        return -1;
    }
    group->groupScripts.back().reset(script);
    return std::int32_t(group->groupScripts.size() - 1);
}

int32_t EfxGetObjectGroupScriptCount(EngineObject* group) {
    return isType(group, ObjectTypeTag::GRUP) ? std::int32_t(group->groupScripts.size()) : 0;
}

EngineScript* EfxGetObjectGroupScript(EngineObject* group, int32_t n) {
    if (!isType(group, ObjectTypeTag::GRUP) || n < 0 ||
        std::size_t(n) >= group->groupScripts.size()) {
        return nullptr;
    }
    return group->groupScripts[std::size_t(n)].get();
}

int32_t EfxDeleteObjectGroupScript(EngineObject* group, int32_t n) {
    if (!isType(group, ObjectTypeTag::GRUP) || n < 0 ||
        std::size_t(n) >= group->groupScripts.size()) {
        return 0;
    }
    group->groupScripts.erase(group->groupScripts.begin() + n);
    return 1;
}

// ---- copy -------------------------------------------------------------------------------------

int32_t EfxAddObject(EngineDocument* document, EngineDocument* source, int32_t index) {
    if (!document || !objectAt(source, index)) {
        return -1;
    }
    return indexResult(copyObjectItem(*document, *source, std::size_t(index)));
}

int32_t EfxAddAction(EngineDocument* document, EngineDocument* source, int32_t index) {
    const EngineAction* action = actionAt(source, index);
    if (!document || !action || !actionsFit(*document, 1)) {
        return -1;
    }
    try {
        return indexResult(appendAction(*document, cloneAction(*action)));
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int32_t EfxAddScript(EngineDocument* document, EngineDocument* source, int32_t index) {
    const EngineScript* script = scriptAt(source, index);
    if (!document || !script) {
        return -1;
    }
    try {
        return indexResult(appendScript(*document, cloneScript(*script)));
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

// ---- delete -----------------------------------------------------------------------------------

int32_t EfxDeleteObject(EngineDocument* document, int32_t index) {
    return objectAt(document, index) && deleteObject(*document, std::size_t(index)) ? 1 : 0;
}

int32_t EfxDeleteAction(EngineDocument* document, int32_t index) {
    return actionAt(document, index) && deleteAction(*document, std::size_t(index)) ? 1 : 0;
}

int32_t EfxDeleteScript(EngineDocument* document, int32_t index) {
    return scriptAt(document, index) && deleteScript(*document, std::size_t(index)) ? 1 : 0;
}

} // extern "C"
