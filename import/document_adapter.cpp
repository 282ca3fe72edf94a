#include "document_adapter.h"

#include <algorithm>
#include <memory>
#include <new>

#include "core/bitmap_mask.h"
#include "core/engine_action.h"
#include "core/engine_document.h"
#include "core/engine_object.h"
#include "core/engine_script.h"
#include "core/flic_decoder.h"
#include "core/four_cc.h"
#include "core/media_file.h"
#include "core/picture_conversion.h"

namespace zipict::adapter {
namespace {

using engine::EngineAction;
using engine::EngineDocument;
using engine::EngineObject;

template <typename Record>
int append(std::vector<std::unique_ptr<Record>>& list, std::unique_ptr<Record> record) {
    if (list.size() >= engine::kMaxRecords) {
        return -1; // records are addressed by 16-bit index
    }
    list.push_back(std::move(record));
    return int(list.size() - 1);
}

// Runs `build` and maps memory exhaustion to -1: the half-made record is freed by
// its owner, nothing reaches the document.
template <typename Build> int guarded(Build build) {
    try {
        return build();
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int addAction(EngineDocument& document, engine::ActionKindTag kind,
              void (*fill)(EngineAction&, const std::int32_t*), const std::int32_t* values) {
    return guarded([&] {
        auto action = engine::createAction(std::uint32_t(kind));
        fill(*action, values);
        return append(document.actions, std::move(action));
    });
}

bool validIndex(std::size_t count, int index) {
    return index >= 0 && std::size_t(index) < count;
}

} // namespace

int createObjectBitmap(EngineDocument& document, std::uint16_t width, std::uint16_t height,
                       std::span<const std::uint8_t> pixels) {
    const std::size_t stride = engine::strideFor(width);
    if (width == 0 || height == 0 || pixels.size() < stride * height) {
        return -1;
    }
    return guarded([&] {
        auto object = engine::createObject(&document, std::uint32_t(engine::ObjectTypeTag::BITM));
        object->width = width;
        object->height = height;
        object->rowStride = std::uint32_t(stride);
        object->paletteObject = -1;
        object->data.assign(pixels.begin(), pixels.begin() + std::ptrdiff_t(stride * height));
        engine::buildPictureMask(*object); // white areas touching the border are transparent
        return append(document.objects, std::move(object));
    });
}

int createObjectSprite(EngineDocument& document, std::uint16_t width, std::uint16_t height,
                       std::uint16_t frameCount, std::span<const std::uint8_t> flicFrames) {
    if (width == 0 || height == 0 || frameCount == 0 || flicFrames.empty()) {
        return -1;
    }
    return guarded([&] {
        auto object = engine::createObject(&document, std::uint32_t(engine::ObjectTypeTag::SPRT));
        object->width = width;
        object->height = height;
        object->frameCount = frameCount;
        object->data.assign(flicFrames.begin(), flicFrames.end());
        if (!engine::decodeSprite(*object)) {
            return -1;
        }
        return append(document.objects, std::move(object));
    });
}

int createActionTran(EngineDocument& document, std::uint8_t keyColour) {
    const std::int32_t values[] = {keyColour};
    return addAction(
        document, engine::ActionKindTag::TRAN,
        [](EngineAction& a, const std::int32_t* v) { a.keyColour = std::uint8_t(v[0]); }, values);
}

int createObjectWave(EngineDocument& document, std::uint16_t channels, std::uint16_t bitsPerSample,
                     std::uint32_t samplesPerSecond, std::span<const std::uint8_t> samples) {
    // What the editing library and the sound output take: mono or stereo, 8 or 16
    // bits, at most a million samples per second.
    if ((channels != 1 && channels != 2) || (bitsPerSample != 8 && bitsPerSample != 16) ||
        samplesPerSecond == 0 || samplesPerSecond > 1000000) {
        return -1;
    }
    return guarded([&] {
        auto object = engine::createObject(&document, std::uint32_t(engine::ObjectTypeTag::WAVE));
        engine::WaveFormat& format = object->waveFormat;
        format.formatTag = 1;
        format.channels = channels;
        format.samplesPerSecond = samplesPerSecond;
        format.bitsPerSample = bitsPerSample;
        format.blockAlign = std::uint16_t(channels * bitsPerSample / 8);
        format.averageBytesPerSecond = format.blockAlign * samplesPerSecond;
        object->data.assign(samples.begin(), samples.end());
        object->waveHeader = {0, object->data.size()};
        return append(document.objects, std::move(object));
    });
}

int createObjectMidi(EngineDocument& document, std::span<const std::uint8_t> file) {
    if (file.empty()) {
        return -1;
    }
    return guarded([&] {
        auto object = engine::createObject(&document, std::uint32_t(engine::ObjectTypeTag::MIDI));
        object->data.assign(file.begin(), file.end());
        // The music's player file, made now so that a folder that cannot take it
        // refuses the import rather than the playing.
        if (!engine::ensureMediaFile(*object)) {
            return -1;
        }
        return append(document.objects, std::move(object));
    });
}

int createObjectGroup(EngineDocument& document, int groupType, std::int32_t originX,
                      std::int32_t originY) {
    if (groupType < 0 || groupType > 3) {
        return -1;
    }
    return guarded([&] {
        auto object = engine::createObject(&document, std::uint32_t(engine::ObjectTypeTag::GRUP));
        object->compression = std::uint16_t(groupType); // the group's time mode
        object->hotSpotX = std::int16_t(originX);
        object->hotSpotY = std::int16_t(originY);
        return append(document.objects, std::move(object));
    });
}

int createActionLayer(EngineDocument& document, std::uint8_t layer) {
    const std::int32_t values[] = {layer};
    return addAction(
        document, engine::ActionKindTag::LAYR,
        [](EngineAction& a, const std::int32_t* v) { a.layer = std::uint8_t(v[0]); }, values);
}

int createActionPos(EngineDocument& document, std::int32_t x, std::int32_t y) {
    const std::int32_t values[] = {x, y};
    return addAction(
        document, engine::ActionKindTag::POSN,
        [](EngineAction& a, const std::int32_t* v) {
            a.positionX = v[0];
            a.positionY = v[1];
        },
        values);
}

int createActionWait(EngineDocument& document, std::uint32_t conditions, int /*value*/) {
    const std::int32_t values[] = {std::int32_t(conditions)};
    return addAction(
        document, engine::ActionKindTag::WAIT,
        [](EngineAction& a, const std::int32_t* v) { a.conditions = std::uint32_t(v[0]); }, values);
}

int createActionVols(EngineDocument& document, int startVolume, int endVolume, int startBalance,
                     int endBalance) {
    // Volumes are percent of full (100 = 255), balances percent with 100 = centre (128).
    const auto volume = [](int percent) { return std::clamp(percent, 0, 100) * 255 / 100; };
    const auto balance = [](int percent) {
        return (std::clamp(percent, 0, 200) * 255 + 100) / 200;
    };
    const std::int32_t values[] = {volume(startVolume), volume(endVolume), balance(startBalance),
                                   balance(endBalance)};
    return addAction(
        document, engine::ActionKindTag::VOLS,
        [](EngineAction& a, const std::int32_t* v) {
            a.volumeStart = std::uint8_t(v[0]);
            a.volumeEnd = std::uint8_t(v[1]);
            a.balanceStart = std::uint8_t(v[2]);
            a.balanceEnd = std::uint8_t(v[3]);
        },
        values);
}

int createNewScript(EngineDocument& document, std::uint16_t start, std::uint16_t length) {
    return guarded([&] {
        auto script = engine::createScript();
        script->start = start;
        script->length = length;
        return append(document.scripts, std::move(script));
    });
}

engine::EngineScript* createGroupScript(EngineDocument& document, int group, std::uint16_t start,
                                        std::uint16_t length) {
    if (!validIndex(document.objects.size(), group) ||
        document.objects[std::size_t(group)]->type != std::uint32_t(engine::ObjectTypeTag::GRUP)) {
        return nullptr;
    }
    try {
        auto script = engine::createScript();
        script->start = start;
        script->length = length;
        auto& scripts = document.objects[std::size_t(group)]->groupScripts;
        scripts.push_back(std::move(script));
        return scripts.back().get();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool addScriptObject(engine::EngineScript& script, int object) {
    if (object < 0 || std::size_t(object) >= engine::kMaxRecords) {
        return false;
    }
    script.objectIndices.push_back(std::uint16_t(object));
    return true;
}

bool addScriptAction(engine::EngineScript& script, int action) {
    if (action < 0 || std::size_t(action) >= engine::kMaxRecords) {
        return false;
    }
    script.actionIndices.push_back(std::uint16_t(action));
    return true;
}

bool addObjectToScript(EngineDocument& document, int script, int object) {
    return validIndex(document.scripts.size(), script) &&
           validIndex(document.objects.size(), object) &&
           addScriptObject(*document.scripts[std::size_t(script)], object);
}

bool addActionToScript(EngineDocument& document, int script, int action) {
    return validIndex(document.scripts.size(), script) &&
           validIndex(document.actions.size(), action) &&
           addScriptAction(*document.scripts[std::size_t(script)], action);
}

bool setObjectLabel(EngineDocument& document, int object, const std::string& label) {
    if (!validIndex(document.objects.size(), object)) {
        return false;
    }
    EngineObject& target = *document.objects[std::size_t(object)];
    target.label = label;
    target.labelByte = 0;
    return true;
}

} // namespace zipict::adapter
