// The ZiPict32 exports: thin C functions over the import core.

#include "core/engine_document.h"
#include "picture_decoder.h"
#include "picture_import.h"
#include "sound_convert.h"
#include "sound_import.h"
#include "zipict32.h"

namespace {

// The message of the last load call (the library is not re-entrant).
std::string g_message;

template <typename Import>
int32_t run(EngineDocument* document, const char* path, Import import,
            int32_t* keyColour = nullptr) {
    g_message.clear();
    if (keyColour) {
        *keyColour = -1;
    }
    if (!document || !path) {
        return -1;
    }
    try {
        const zipict::ImportOutcome outcome = import(*document, std::string(path));
        if (!outcome.status.ok()) {
            g_message = outcome.status.detail;
            return -1;
        }
        g_message = outcome.notice;
        if (keyColour) {
            *keyColour = outcome.keyColour;
        }
        return outcome.index;
    } catch (...) {
        return -1; // nothing escapes into C callers
    }
}

} // namespace

extern "C" {

int32_t EfxLoadBitmap(EngineDocument* document, const char* path) {
    return run(document, path, [](engine::EngineDocument& d, const std::string& p) {
        return zipict::importPicture(d, p);
    });
}

int32_t EfxLoadPicture(EngineDocument* document, const char* path, int32_t* keyColour) {
    return run(
        document, path,
        [](engine::EngineDocument& d, const std::string& p) { return zipict::importPicture(d, p); },
        keyColour);
}

int32_t EfxLoadSound(EngineDocument* document, const char* path) {
    return run(document, path, [](engine::EngineDocument& d, const std::string& p) {
        return zipict::importSoundFile(d, p);
    });
}

const char* EfxGetImportMessage(void) {
    return g_message.c_str();
}

int32_t EfxLoadMusic(EngineDocument* document, const char* path) {
    return run(document, path, [](engine::EngineDocument& d, const std::string& p) {
        return zipict::importMusic(d, p);
    });
}

void EfxSetImportProgressHook(EfxImportProgressHook hook, void* context) {
    zipict::setProgressHook(hook, context);
}

int32_t WEP(int32_t) {
    return 1;
}

} // extern "C"
