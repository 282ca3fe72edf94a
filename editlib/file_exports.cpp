// Opening and saving documents, and the stage record.

#include <new>
#include <string>

#include "base/picture_limits.h"
#include "core/animation_file.h"
#include "export_support.h"
#include "ziedit32.h"

using namespace editlib;
using engine::EngineDocument;

namespace {

// The stage record's fourth value lives in the low half of the second reserved word.
constexpr std::uint32_t kFourthMask = 0xFFFF;

} // namespace

extern "C" {

int16_t EfxOpenFile(EngineDocument* document, const char* path) {
    if (!document) {
        return 0;
    }
    try {
        if (!path || !*path) {
            engine::clearDocument(*document);
            return 0;
        }
        // The loader builds the records aside and leaves the document cleared when it
        // refuses the file.
        return engine::loadAnimationFile(*document, path) == engine::LoadError::None ? 1 : 0;
    } catch (const std::bad_alloc&) {
        engine::clearDocument(*document);
        return 0;
    }
}

int16_t EfxSaveFile(EngineDocument* document, const char* path) {
    if (!document || !path || !*path) {
        return 0;
    }
    try {
        return engine::saveAnimationFile(*document, path) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int32_t EfxGetStage(EngineDocument* document, int32_t* width, int32_t* height, int32_t* delay,
                    int32_t* fourth, char* title, char* comment) {
    if (!document) {
        return 0;
    }
    const engine::StageHeader& stage = document->stage;
    if (width) {
        *width = stage.width;
    }
    if (height) {
        *height = stage.height;
    }
    if (delay) {
        *delay = stage.frameDuration;
    }
    if (fourth) {
        *fourth = std::int32_t(stage.reserved2 & kFourthMask);
    }
    copyToBuffer(title, EFX_STAGE_TEXT_SIZE, document->headerText);
    copyToBuffer(comment, EFX_STAGE_TEXT_SIZE, document->infoText);
    return 1;
}

int32_t EfxWriteStage(EngineDocument* document, int32_t width, int32_t height, int32_t delay,
                      int32_t fourth, const char* title, const char* comment) {
    if (!document || width < 1 || height < 1 ||
        !base::pictureFits(std::uint64_t(width), std::uint64_t(height)) ||
        !inRange(delay, 0, 65535) || !inRange(fourth, 0, 65535)) {
        return 0; // a stage the loader would refuse would make an unreadable file
    }
    try {
        std::string header = title ? title : "";
        std::string info = comment ? comment : "";
        engine::StageHeader& stage = document->stage;
        const bool resized = stage.width != width || stage.height != height;
        stage.width = std::int16_t(width);
        stage.height = std::int16_t(height);
        stage.frameDuration = std::uint16_t(delay);
        stage.reserved2 = (stage.reserved2 & ~kFourthMask) | std::uint32_t(fourth);
        document->headerText = std::move(header);
        document->infoText = std::move(info);
        if (resized && document->backgroundKind != engine::background_kind::kNone) {
            rebuildBackground(*document); // the image is as large as the stage
        }
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

} // extern "C"
