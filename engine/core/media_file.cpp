#include "media_file.h"

#include <unistd.h>

#include "base/temporary_file.h"
#include "engine_object.h"
#include "four_cc.h"

namespace engine {

bool ensureMediaFile(EngineObject& object) {
    const bool movie = object.type == std::uint32_t(ObjectTypeTag::MOVY);
    if (!movie && object.type != std::uint32_t(ObjectTypeTag::MIDI)) {
        return true;
    }
    if (!object.temporaryFile.empty()) {
        return true;
    }
    if (object.data.empty()) {
        return false;
    }
    base::TemporaryFileResult file = movie ? base::writeTemporaryFile("avi", ".avi", object.data)
                                           : base::writeTemporaryFile("midi", "", object.data);
    if (!file.status.ok()) {
        return false;
    }
    object.temporaryFile = std::move(file.path);
    return true;
}

void removeMediaFile(EngineObject& object) {
    if (!object.temporaryFile.empty()) {
        ::unlink(object.temporaryFile.c_str());
        object.temporaryFile.clear();
    }
}

} // namespace engine
