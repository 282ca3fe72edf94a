// The ZiPict32 exports: thin C functions over the import core.

#include "core/engine_document.h"
#include "picture_decoder.h"
#include "picture_import.h"
#include "sound_import.h"
#include "zipict32.h"

namespace {

template <typename Import> int32_t run(EngineDocument* document, const char* path, Import import) {
    if (!document || !path) {
        return -1;
    }
    try {
        const zipict::ImportOutcome outcome = import(*document, std::string(path));
        return outcome.status.ok() ? outcome.index : -1;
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

int32_t EfxLoadSound(EngineDocument* document, const char* path) {
    return run(document, path, [](engine::EngineDocument& d, const std::string& p) {
        return zipict::importSound(d, p);
    });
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
