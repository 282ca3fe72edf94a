/*
 * Copies one item from a source document into a destination document, which may be the same
 * document. The item is either the outermost group that holds an object, together with the group's
 * member objects and actions, or the object alone. cloneObject, cloneAction and cloneScript make
 * field-by-field copies. copyObjectItem chooses what to copy through GroupStructure and checks
 * capacity with objectsFit and actionsFit. It then builds old-to-new index maps, rewrites the
 * references in the copied group scripts through remap, and appends the actions and objects only
 * after every copy exists. Running out of memory, or failing to make a media file, while copying
 * turns into an empty result.
 */
#include "item_copy.h"

#include <new>
#include <vector>

#include "core/four_cc.h"
#include "core/media_file.h"
#include "group_structure.h"
#include "record_tables.h"

namespace editlib {

using engine::EngineAction;
using engine::EngineDocument;
using engine::EngineObject;
using engine::EngineScript;

namespace {

// Marks a source index that is not part of the copied item, so remap drops references to it.
constexpr std::int32_t kUnmapped = -1;

// Copies the stored values of an object (not its instances or play state). The copy
// keeps no palette reference: prepared pictures are in the engine palette.
std::unique_ptr<EngineObject> cloneObject(EngineDocument& destination, const EngineObject& o) {
    auto copy = engine::createObject(&destination, o.type);
    copy->label = o.label;
    copy->labelByte = o.labelByte;
    copy->shapeKind = o.shapeKind;
    copy->shapeWidth = o.shapeWidth;
    copy->shapeHeight = o.shapeHeight;
    copy->data = o.data;
    copy->points = o.points;
    copy->compression = o.compression;
    copy->mask = o.mask;
    copy->rowStride = o.rowStride;
    copy->paletteObject = -1;
    copy->width = o.width;
    copy->height = o.height;
    copy->hotSpotX = o.hotSpotX;
    copy->hotSpotY = o.hotSpotY;
    copy->nextFrame = o.nextFrame;
    copy->palette = o.palette;
    copy->firstFrameImage = o.firstFrameImage;
    copy->frameCount = o.frameCount;
    copy->spriteKept1 = o.spriteKept1;
    copy->spriteKept2 = o.spriteKept2;
    copy->screenPixelsPerInch = o.screenPixelsPerInch;
    copy->font = o.font;
    copy->textBoxWidth = o.textBoxWidth;
    copy->textBoxHeight = o.textBoxHeight;
    copy->textOriginX = o.textOriginX;
    copy->textOriginY = o.textOriginY;
    copy->alignment = o.alignment;
    copy->pointSize = o.pointSize;
    copy->style = o.style;
    copy->faceName = o.faceName;
    copy->text = o.text;
    copy->waveFormat = o.waveFormat;
    copy->waveHeader = o.waveHeader;
    // A copied music or movie gets a player file of its own (it removes it when it goes).
    if (!copy->data.empty() && !engine::ensureMediaFile(*copy)) {
        throw std::bad_alloc();
    }
    return copy;
}

// Rewrites references through a map (old index -> new index); references the map
// does not know are dropped.
void remap(std::vector<std::uint16_t>& references, const std::vector<std::int32_t>& map) {
    // References are collected into a new vector instead of erased in place. An index past the end
    // of the map is dropped too. Example: references {0,3,7} with map {5,-1,-1,-1} give {5}: 3 is
    // unmapped and 7 is out of range.
    std::vector<std::uint16_t> result;
    result.reserve(references.size());
    for (std::uint16_t reference : references) {
        if (reference < map.size() && map[reference] != kUnmapped) {
            result.push_back(std::uint16_t(map[reference]));
        }
    }
    references = std::move(result);
}

} // namespace

// Makes a new action of the same kind and copies each listed field. The result belongs to no
// document until copyObjectItem appends it.
std::unique_ptr<EngineAction> cloneAction(const EngineAction& a) {
    auto copy = engine::createAction(a.kind);
    copy->label = a.label;
    copy->labelByte = a.labelByte;
    copy->positionX = a.positionX;
    copy->positionY = a.positionY;
    copy->path = a.path;
    copy->rotateStart = a.rotateStart;
    copy->rotateTurns = a.rotateTurns;
    copy->rotateEnd = a.rotateEnd;
    copy->scaleStart = a.scaleStart;
    copy->scaleEnd = a.scaleEnd;
    copy->stretchStartWidth = a.stretchStartWidth;
    copy->stretchStartHeight = a.stretchStartHeight;
    copy->stretchEndWidth = a.stretchEndWidth;
    copy->stretchEndHeight = a.stretchEndHeight;
    copy->layer = a.layer;
    copy->penColour = a.penColour;
    copy->fillColour = a.fillColour;
    copy->keyColour = a.keyColour;
    copy->blitMode = a.blitMode;
    copy->blitKeyColour = a.blitKeyColour;
    copy->gradientKind = a.gradientKind;
    copy->gradientValues = a.gradientValues;
    copy->paletteFirst = a.paletteFirst;
    copy->paletteLast = a.paletteLast;
    copy->palettePeriod = a.palettePeriod;
    copy->volumeStart = a.volumeStart;
    copy->volumeEnd = a.volumeEnd;
    copy->balanceStart = a.balanceStart;
    copy->balanceEnd = a.balanceEnd;
    copy->isLoop = a.isLoop;
    copy->conditions = a.conditions;
    copy->loopRepeatCount = a.loopRepeatCount;
    copy->lineWidth = a.lineWidth;
    copy->linkLeft = a.linkLeft;
    copy->linkTop = a.linkTop;
    copy->linkRight = a.linkRight;
    copy->linkBottom = a.linkBottom;
    copy->linkKind = a.linkKind;
    copy->linkTarget = a.linkTarget;
    copy->linkText = a.linkText;
    copy->tempo = a.tempo;
    copy->mirrorFlags = a.mirrorFlags;
    copy->testInvert = a.testInvert;
    copy->testLeft = a.testLeft;
    copy->testTop = a.testTop;
    copy->testRight = a.testRight;
    copy->testBottom = a.testBottom;
    copy->transitionKind = a.transitionKind;
    copy->transitionSteps = a.transitionSteps;
    return copy;
}

// The object and action indices are copied unchanged. The caller must remap them to the
// destination's numbering before use.
std::unique_ptr<EngineScript> cloneScript(const EngineScript& s) {
    auto copy = engine::createScript();
    copy->label = s.label;
    copy->labelByte = s.labelByte;
    copy->start = s.start;
    copy->length = s.length;
    copy->objectIndices = s.objectIndices;
    copy->actionIndices = s.actionIndices;
    return copy;
}

// Returns the destination index of the copied item's root object. Returns nothing if index is out
// of range, the item does not fit, or copying fails. If copyIndices is given, each copied source
// object's entry receives its new index and all other entries are left as they were.
std::optional<std::size_t> copyObjectItem(EngineDocument& destination, const EngineDocument& source,
                                          std::size_t index,
                                          std::vector<std::int32_t>* copyIndices) {
    if (index >= source.objects.size()) {
        return std::nullopt;
    }
    const GroupStructure groups(source);
    // Copying a group member copies the whole outermost group that outermost reports for it, not
    // just that member.
    const std::size_t root = groups.outermost(index);
    const bool rootIsGroup =
        source.objects[root]->type == std::uint32_t(engine::ObjectTypeTag::GRUP);

    std::vector<std::size_t> objectOrder;
    std::vector<std::size_t> actionOrder;
    if (rootIsGroup) {
        // Members go ahead of the root, so the group's own object is appended after everything it
        // contains.
        objectOrder = groups.members(root);
        actionOrder = groups.memberActions(root);
    }
    objectOrder.push_back(root); // the item's group (or the lone object) comes last
    // Capacity is checked before anything is cloned, so an item that is too large costs no work
    // and changes nothing.
    if (!objectsFit(destination, objectOrder.size()) ||
        !actionsFit(destination, actionOrder.size())) {
        return std::nullopt;
    }

    try {
        // Everything is copied before anything is appended, so a failure adds nothing
        // and a copy within one document reads only records that are not moving.
        std::vector<std::int32_t> objectMap(source.objects.size(), kUnmapped);
        std::vector<std::int32_t> actionMap(source.actions.size(), kUnmapped);
        const std::size_t objectBase = destination.objects.size();
        const std::size_t actionBase = destination.actions.size();
        // New indices are fixed from the destination's current sizes before any append. Example:
        // with 10 objects already present and objectOrder {4,6,2}, objectMap[4]=10,
        // objectMap[6]=11 and objectMap[2]=12.
        for (std::size_t i = 0; i < objectOrder.size(); ++i) {
            objectMap[objectOrder[i]] = std::int32_t(objectBase + i);
        }
        for (std::size_t i = 0; i < actionOrder.size(); ++i) {
            actionMap[actionOrder[i]] = std::int32_t(actionBase + i);
        }

        std::vector<std::unique_ptr<EngineObject>> objects;
        for (std::size_t from : objectOrder) {
            const EngineObject& original = *source.objects[from];
            auto copy = cloneObject(destination, original);
            // Only scripts owned by copied objects come along. Their references to objects or
            // actions outside the item are dropped by remap.
            for (const auto& script : original.groupScripts) {
                auto scriptCopy = cloneScript(*script);
                remap(scriptCopy->objectIndices, objectMap);
                remap(scriptCopy->actionIndices, actionMap);
                copy->groupScripts.push_back(std::move(scriptCopy));
            }
            objects.push_back(std::move(copy));
        }
        std::vector<std::unique_ptr<EngineAction>> actions;
        for (std::size_t from : actionOrder) {
            actions.push_back(cloneAction(*source.actions[from]));
        }

        // Reserving first moves any growth failure ahead of the first append.
        destination.objects.reserve(destination.objects.size() + objects.size());
        destination.actions.reserve(destination.actions.size() + actions.size());
        // Actions go in before objects, so every action index held in an appended object's scripts
        // already names an action in the destination.
        for (auto& action : actions) {
            appendAction(destination, std::move(action));
        }
        for (auto& object : objects) {
            appendObject(destination, std::move(object));
        }
        if (copyIndices) {
            for (std::size_t i = 0; i < objectOrder.size(); ++i) {
                // The bounds check lets a caller pass a vector shorter than the source's object
                // list.
                if (objectOrder[i] < copyIndices->size()) {
                    (*copyIndices)[objectOrder[i]] = std::int32_t(objectBase + i);
                }
            }
        }
        // The root was last in objectOrder, so it is the last object appended. Example: with
        // objectBase 10 and three copied objects, the result is 12.
        return destination.objects.size() - 1;
    } catch (const std::bad_alloc&) {
        // This also covers a media file that could not be created, because cloneObject reports
        // that failure as bad_alloc.
        return std::nullopt;
    }
}

} // namespace editlib
