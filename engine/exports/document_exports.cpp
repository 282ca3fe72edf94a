// The document, record and information exports: argument checks over the core.

#include <new>

#include "../core/engine_document.h"
#include "../host/message_host.h"
#include "zinga32.h"

using namespace engine;

extern "C" {

EngineDocument* EfxCreate(void) {
    try {
        return createDocument().release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void EfxClear(EngineDocument* document) {
    if (document) {
        clearDocument(*document);
    }
}

void EfxDestroy(EngineDocument* document) {
    if (document) {
        clearDocument(*document);
        delete document;
    }
}

int32_t EfxIsLoaded(const EngineDocument* document) {
    return document && isLoaded(*document) ? 1 : 0;
}

int32_t EfxDisplayInfo(EngineDocument* document, void* parentWindow) {
    if (!document) {
        return 0;
    }
    try {
        host::Message message;
        message.type = host::MessageType::Information;
        message.text = document->infoText;
        message.caption = "Zinga Information";
        message.buttons = host::buttons::kOK;
        message.parentWindow = parentWindow;
        return host::messageHost().show(message);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

EngineObject* EfxCreateObject(EngineDocument* document, uint32_t typeTag) {
    try {
        return createObject(document, typeTag).release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

EngineAction* EfxCreateAction(EngineDocument*, uint32_t kindTag) {
    try {
        return createAction(kindTag).release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

EngineScript* EfxCreateScript(EngineDocument*) {
    try {
        return createScript().release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void EfxScriptDestroy(EngineScript* script) {
    delete script;
}

} // extern "C"
