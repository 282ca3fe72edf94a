#pragma once

#include <QObject>
#include <QPointer>

#include "zinga32_qt.h"

namespace engine {
struct EngineDocument;
}

namespace engine::qt {

// The hooks an editor set on a document (zinga32_qt.h), kept apart from any one
// window so that every reopened window gets them.
struct PlaybackHooks {
    EfxPlaybackPainter painter;
    QPointer<QObject> filter;
};

// The document's hooks, or null when it has none.
const PlaybackHooks* playbackHooksOf(const engine::EngineDocument& document);

} // namespace engine::qt
