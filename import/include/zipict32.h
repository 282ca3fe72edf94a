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

/* A picture (".bmp", ".pcx", ".tif", ".jpg", ".png", ".gif", ".webp", ".heic" or
 * ".heif" by the path's ending, letter case ignored), dithered to the document
 * palette, as a picture object (BITM). A GIF or WebP file of several frames becomes
 * a sprite (SPRT, an animated character) whose frames follow the file's timing at
 * the stage's frame duration. Pictures larger than 16384 pixels on a side or 64 Mi
 * pixels in all, and animations larger than 4096 pixels a side, are refused. */
EFX_API int32_t EfxLoadBitmap(EngineDocument* document, const char* path);

/* EfxLoadBitmap, also telling the key colour the new item must be shown with:
 * *keyColour (when not null) becomes 255 when the picture has transparent pixels
 * (they are index 255, and no opaque pixel is; the item needs a "Transparency"
 * action with key colour 255), else -1 (nothing to hide). */
EFX_API int32_t EfxLoadPicture(EngineDocument* document, const char* path, int32_t* keyColour);

/* A sound as a sound object. A PCM wave file of 1 or 2 channels and 8 or 16 bits
 * keeps its samples unchanged. WAVE files of 24 or 32 bits or floating point, and
 * ".mp3", ".ogg", ".oga", ".opus" and ".flac" files, are converted to 16-bit mono or
 * stereo at most 22050 samples per second; such a sound longer than 3 minutes or
 * 8 MiB of samples is shortened, and EfxGetImportMessage says so. */
EFX_API int32_t EfxLoadSound(EngineDocument* document, const char* path);

/* A MIDI file, whole and unchecked (it must not be empty), as a music object. */
EFX_API int32_t EfxLoadMusic(EngineDocument* document, const char* path);

/* What the last load call has to tell the user: why it failed ("MP3: the sound is
 * truncated"), or what it changed though it succeeded ("The sound was shortened to
 * its first 1:35 ..."); an empty text when there is nothing to say. The text stays
 * valid until the next load call. */
EFX_API const char* EfxGetImportMessage(void);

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
