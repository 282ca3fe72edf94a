/*
 * ZiPict32: the media import library's exported interface.
 *
 * Each load function reads one file of the user's, adds one object to the
 * document and returns the new object's index in the document's object list, or
 * -1 on any failure, in which case nothing was added and no message is shown.
 * Calls must not overlap (the editor imports from its one interface thread).
 */
#ifndef ZIPICT32_H
#define ZIPICT32_H

#include <stdint.h>

#include "zinga32.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A picture (".bmp", ".pcx", ".tif" or ".jpg" by the path's ending, letter case
 * ignored), dithered to the document palette, as a picture object. Pictures larger
 * than 16384 pixels on a side or 64 Mi pixels in all are refused. */
EFX_API int32_t EfxLoadBitmap(EngineDocument* document, const char* path);

/* A PCM wave file, its samples unchanged, as a sound object. Only sounds the
 * document can play are added: 1 or 2 channels of 8 or 16 bits. */
EFX_API int32_t EfxLoadSound(EngineDocument* document, const char* path);

/* A MIDI file, whole and unchecked (it must not be empty), as a music object. */
EFX_API int32_t EfxLoadMusic(EngineDocument* document, const char* path);

/* Called at every progress step of a long decode (JPEG) on the importing thread,
 * with the work done so far out of `total` (both in the same unit), so that the
 * host can keep its windows alive, for example by processing pending events.
 * The hook must not start another import. */
typedef void (*EfxImportProgressHook)(void* context, long done, long total);

/* Installs the progress hook (null removes it); `context` is passed back to it. */
EFX_API void EfxSetImportProgressHook(EfxImportProgressHook hook, void* context);

/* The library's unload notification of old; always 1. */
EFX_API int32_t WEP(int32_t unused);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ZIPICT32_H */
