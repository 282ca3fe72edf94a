#include "engine_document.h"

#include <algorithm>

#include "../host/playback_host.h"
#include "four_cc.h"
#include "picture_conversion.h"

namespace engine {
namespace {

// The palette a picture's indices refer to, or null when it is already in the
// engine palette. A palette object index that names no palette object counts as
// naming none.
const Palette* sourcePaletteOf(const EngineDocument& document, const EngineObject& picture) {
    const auto index = picture.paletteObject;
    if (index >= 0 && std::size_t(index) < document.objects.size()) {
        const EngineObject& named = *document.objects[std::size_t(index)];
        if (named.type == std::uint32_t(ObjectTypeTag::PALT)) {
            return &named.palette;
        }
    }
    if (document.paletteNumber != 0) {
        return &builtinPalette(document.paletteNumber);
    }
    return nullptr;
}

} // namespace

EngineDocument::~EngineDocument() {
    clearDocument(*this);
}

std::unique_ptr<EngineDocument> createDocument() {
    auto document = std::make_unique<EngineDocument>();
    prepareDocument(*document);
    return document;
}

void prepareDocument(EngineDocument& document) {
    document.stage.flags &= std::uint16_t(~stage_flags::kUnprepared);
    document.fullPalette = 0;

    if ((document.stage.flags & stage_flags::kEnginePalette) == 0) {
        const Palette& engineColours = builtinPalette(0);
        for (auto& object : document.objects) {
            if (object->type != std::uint32_t(ObjectTypeTag::BITM)) {
                continue;
            }
            if (const Palette* source = sourcePaletteOf(document, *object)) {
                convertPictureToEnginePalette(*object, *source);
            }
        }
        for (auto& object : document.objects) {
            if (object->type != std::uint32_t(ObjectTypeTag::PALT)) {
                continue;
            }
            for (int i = 0; i < 256; ++i) {
                if (isFixedDisplayEntry(i)) {
                    object->palette[std::size_t(i)] = engineColours[std::size_t(i)];
                }
            }
        }
    }

    document.stage.flags |= stage_flags::kEnginePalette;
    document.enginePalette = builtinPalette(0);
    document.paletteNumber = 0;
}

void clearDocument(EngineDocument& document) {
    // Display resources first: nothing may play on while the records go. A pending
    // timer is killed, so that no tick runs over the emptied document.
    if (document.timerId != 0) {
        if (host::WindowHost* window = host::windowHostOf(document)) {
            window->killTimer(document.timerId);
        }
    }
    document.timerId = 0;
    document.paused = 0;
    for (auto& object : document.objects) {
        object->ops.reset(*object);
    }
    document.columnSteps.clear();
    document.rowSteps.clear();
    document.paletteChanged = 0;

    // Records: each object is reset and destroyed (its destructor runs `destroy`).
    for (auto& object : document.objects) {
        object->ops.reset(*object);
    }
    document.waitList.clear(); // they point at actions
    document.linkList.clear();
    document.objects.clear();
    document.actions.clear();
    document.scripts.clear();

    document.playbackWindow = nullptr; // the window belongs to the host that made it
    document.headerText.clear();
    document.infoText.clear();
    document.screenCapture.clear();
    document.screenWidth = 0;
    document.screenHeight = 0;
    document.backgroundImage.clear();
    document.backgroundKind = background_kind::kNone;
    document.frameInterval = 0;
    document.fileList.clear();
    document.firstRecipient.clear();
    document.recipients.clear();
    document.transitionKind = -1;
    document.globalScale = 100;
}

bool isLoaded(const EngineDocument& document) {
    return !document.scripts.empty();
}

} // namespace engine
