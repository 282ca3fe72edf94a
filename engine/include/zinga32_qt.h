/*
 * Zinga32 Qt hooks: what a program that edits on the playback window needs from it
 * (libZingaQt, C++ only).
 *
 * The hooks belong to the document, not to one window: every playback window the
 * document opens later (EfxOpenPlaybackWindow after EfxClosePlaybackWindow, or a
 * reopen at another size) gets them again, so an editor sets them once. Setting a
 * hook while a window is open applies it to that window at once. Clear the hooks
 * (EfxClearPlaybackHooks) before the document is destroyed.
 *
 * Never delete the playback window from inside one of its own events (the event
 * filter's eventFilter included): queue the command that closes or reopens it.
 */
#ifndef ZINGA32_QT_H
#define ZINGA32_QT_H

#include <functional>

#include "zinga32.h"

class QEvent;
class QObject;
class QPainter;
class QWidget;

/* Called at the end of every paint of the playback window, after the frame has been
 * drawn, with a painter on the window (window pixels, clipped to the area being
 * painted). An empty function removes the hook. The editor paints its feedback
 * overlay (selection handles, rubber lines) here. */
using EfxPlaybackPainter = std::function<void(QPainter& painter, QWidget& window)>;
EFX_API void EfxSetPlaybackPainter(EngineDocument* document, EfxPlaybackPainter painter);

/* Installs `filter` as an event filter on the document's playback window, now and on
 * every window the document opens later; null removes it. The filter is not owned;
 * a filter that is destroyed is forgotten. Events the filter lets through reach the
 * window's own handling (links, conditions, owner messages). */
EFX_API void EfxSetPlaybackEventFilter(EngineDocument* document, QObject* filter);

/* Forgets both hooks of the document (and removes the filter from an open window). */
EFX_API void EfxClearPlaybackHooks(EngineDocument* document);

/* The engine's messages to the playback window's owner (0x400 end of playback or a
 * right click, 0x401 and 0x402 link clicks, 0x403 pointer moves) arrive as posted
 * events of one type. For such an event: true, and the message number and its two
 * parameters; false for any other event. */
EFX_API bool EfxReadEngineMessage(const QEvent* event, uint32_t* message, uintptr_t* wParam,
                                  intptr_t* lParam);

#endif /* ZINGA32_QT_H */
