// The playback window's hooks for an editor: the painter called at the end of each
// paint and the event filter that every window of the document gets.

#include "playback_hooks.h"

#include <map>

#include "engine_message_event.h"
#include "playback_window.h"

namespace engine::qt {

namespace {

// Keyed by document; the editor clears a document's entry before destroying it.
std::map<const engine::EngineDocument*, PlaybackHooks>& hookTable() {
    static std::map<const engine::EngineDocument*, PlaybackHooks> table;
    return table;
}

void dropEmptyEntry(const engine::EngineDocument* document) {
    auto& table = hookTable();
    const auto it = table.find(document);
    if (it != table.end() && !it->second.painter && it->second.filter.isNull()) {
        table.erase(it);
    }
}

} // namespace

const PlaybackHooks* playbackHooksOf(const engine::EngineDocument& document) {
    const auto& table = hookTable();
    const auto it = table.find(&document);
    return it == table.end() ? nullptr : &it->second;
}

} // namespace engine::qt

using engine::qt::dropEmptyEntry;
using engine::qt::hookTable;

void EfxSetPlaybackPainter(EngineDocument* document, EfxPlaybackPainter painter) {
    if (!document) {
        return;
    }
    hookTable()[document].painter = std::move(painter);
    dropEmptyEntry(document);
    if (auto* window = engine::qt::PlaybackWindow::of(*document)) {
        window->update();
    }
}

void EfxSetPlaybackEventFilter(EngineDocument* document, QObject* filter) {
    if (!document) {
        return;
    }
    auto& hooks = hookTable()[document];
    auto* window = engine::qt::PlaybackWindow::of(*document);
    if (window && hooks.filter) {
        window->removeEventFilter(hooks.filter);
    }
    hooks.filter = filter;
    if (window && filter) {
        window->installEventFilter(filter);
    }
    dropEmptyEntry(document);
}

void EfxClearPlaybackHooks(EngineDocument* document) {
    if (!document) {
        return;
    }
    EfxSetPlaybackEventFilter(document, nullptr);
    hookTable().erase(document);
}

bool EfxReadEngineMessage(const QEvent* event, uint32_t* message, uintptr_t* wParam,
                          intptr_t* lParam) {
    if (!event || event->type() != engine::qt::EngineMessageEvent::eventType()) {
        return false;
    }
    const auto* engineMessage = static_cast<const engine::qt::EngineMessageEvent*>(event);
    if (message) {
        *message = engineMessage->message();
    }
    if (wParam) {
        *wParam = engineMessage->wParam();
    }
    if (lParam) {
        *lParam = engineMessage->lParam();
    }
    return true;
}
