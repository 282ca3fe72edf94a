#pragma once

// Ownership of an engine document (the editor's TefxStage).

#include <memory>

#include "zinga32.h"

namespace editor::model {

struct DocumentDestroyer {
    void operator()(EngineDocument* document) const { EfxDestroy(document); }
};

// An engine document the holder owns; destroyed with EfxDestroy.
using DocumentHandle = std::unique_ptr<EngineDocument, DocumentDestroyer>;

// A new empty document (EfxCreate); null when the engine cannot make one.
inline DocumentHandle createDocument() {
    return DocumentHandle(EfxCreate());
}

} // namespace editor::model
