/*
 * Zinga32: the playback engine's exported interface.
 *
 * Plain C functions over the engine's C++ core. Handles are pointers to the
 * engine's records; from C they are opaque. Texts are NUL-terminated 8-bit
 * strings copied by the engine; buffers stay with the caller. No function here
 * throws or ends the program: failures are return values.
 */
#ifndef ZINGA32_H
#define ZINGA32_H

#include <stdint.h>

#if defined(_WIN32)
#define EFX_API __declspec(dllexport)
#else
#define EFX_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
namespace engine {
struct EngineDocument;
struct EngineObject;
struct EngineAction;
struct EngineScript;
class Quantizer;
} // namespace engine
typedef engine::EngineDocument EngineDocument;
typedef engine::EngineObject EngineObject;
typedef engine::EngineAction EngineAction;
typedef engine::EngineScript EngineScript;
typedef engine::Quantizer EfxQuantizer;
extern "C" {
#else
typedef struct EngineDocument EngineDocument;
typedef struct EngineObject EngineObject;
typedef struct EngineAction EngineAction;
typedef struct EngineScript EngineScript;
typedef struct EfxQuantizer EfxQuantizer;
#endif

/* Four-character codes as 32-bit values: the first character is the low byte. */
#define EFX_FOURCC(a, b, c, d)                                                                     \
    ((uint32_t)(uint8_t)(a) | (uint32_t)(uint8_t)(b) << 8 | (uint32_t)(uint8_t)(c) << 16 |         \
     (uint32_t)(uint8_t)(d) << 24)

/* ---- Documents ------------------------------------------------------------------------ */

/* A new document: 640 x 480 stage, frame duration 1/30 s, stage flags 0x4003, global
 * scale 100, empty texts and lists, prepared. Null when memory runs out. */
EFX_API EngineDocument* EfxCreate(void);

/* Empties the document: every object, action and script, the texts, the lists, the
 * background image and the display resources. The stage header stays. */
EFX_API void EfxClear(EngineDocument* document);

/* EfxClear, then frees the document. Null is ignored. */
EFX_API void EfxDestroy(EngineDocument* document);

/* Nonzero when the document has at least one script. */
EFX_API int32_t EfxIsLoaded(const EngineDocument* document);

/* Shows the document's info text in an information box titled "Zinga Information"
 * through the engine's message host; returns the box's answer (1 = OK), 0 for a
 * null document. parentWindow is a host window handle or null. */
EFX_API int32_t EfxDisplayInfo(EngineDocument* document, void* parentWindow);

/* ---- Records -------------------------------------------------------------------------- */

/* A new object of type `typeTag` (EFX_FOURCC('B','I','T','M') ...) with its defaults,
 * not in any list: the caller appends it to the document or frees it. An unknown tag
 * gives a base object of type 0. Null when memory runs out. */
EFX_API EngineObject* EfxCreateObject(EngineDocument* document, uint32_t typeTag);

/* A new action of kind `kindTag` with its defaults, not in any list. An unknown kind
 * gives a base action of kind 0. The document argument is not used. */
EFX_API EngineAction* EfxCreateAction(EngineDocument* document, uint32_t kindTag);

/* A new script: start 0, length 30 frames, no objects or actions. The document
 * argument is not used. */
EFX_API EngineScript* EfxCreateScript(EngineDocument* document);

/* Frees a script that is in no document list (its index lists and label too). */
EFX_API void EfxScriptDestroy(EngineScript* script);

/* ---- Colour quantization ---------------------------------------------------------------- */

/* A quantizer whose palette is the built-in palette the document's palette number
 * names (palette 0 for a prepared document, or for a null document). colourCount is
 * recorded only (callers pass 256); indexOffset is added to every output index
 * (callers pass 0). Null when memory runs out. */
EFX_API EfxQuantizer* EfxOpenMedian(const EngineDocument* document, int32_t colourCount,
                                    int32_t indexOffset);

/* Replaces the palette with 256 entries of red, green, blue, unused; carried errors
 * restart at zero. The colour cache is kept: set the palette before converting.
 * Returns 0 (-1 for a null argument). */
EFX_API int32_t EfxSetDitherPalette(EfxQuantizer* quantizer, const uint8_t* palette);

/* Converts one row of pixelCount pixels: `input` holds blue, green, red bytes, `output`
 * receives one index per pixel. Consecutive calls are consecutive rows and run in
 * alternating directions. Returns 0, or -1 when the error row cannot be allocated or
 * an argument is null or negative. */
EFX_API int32_t EfxQuantizeDither(EfxQuantizer* quantizer, uint8_t* output, int32_t pixelCount,
                                  const uint8_t* input);

/* Frees the quantizer. Returns 0. */
EFX_API int32_t EfxCloseMedian(EfxQuantizer* quantizer);

/* ---- Built-in palettes -------------------------------------------------------------------- */

/* Copies built-in palette `number` (0-8; other numbers give palette 0) as 256 entries
 * of red, green, blue, 0 into `out` (1024 bytes). Returns 0, -1 for a null buffer. */
EFX_API int32_t EfxGetBuiltinPalette(int32_t number, uint8_t* out);

/* ---- Animation files, sprites, masks and backgrounds ------------------------------------ */

/* Reads (direction nonzero) or writes (direction 0) an animation file through the open
 * POSIX file descriptor fd, from or at its current position.
 * Reading takes everything up to the end of the file: a plain stream or the "CEFX"
 * wrapper (zlib). It appends the file's records to the document's lists (callers
 * EfxClear first) and prepares the document; returns 1. A refused file is reported
 * with the caption "Zinga DLL" ("Invalid Zinga File", "Corrupted Zinga File",
 * "Corrupted Zinga File (Bad Length)", "Bad or Corrupted Zinga File"), leaves the
 * document cleared and returns 0.
 * Writing appends the wrapped file at the descriptor's position; returns 1, -1 when
 * the descriptor refuses the bytes, 0 for a bad argument or want of memory. */
EFX_API int32_t EfxSerialize(EngineDocument* document, int32_t fd, int32_t direction);

/* Sets a SPRT object's stride, allocates its zero-filled first-frame image, decodes
 * the first FLIC frame into it and into the object's palette and remembers where the
 * second frame starts. Returns 1, or 0 for a null or non-sprite object, a sprite beyond
 * 16384 pixels a side or 64 Mi pixels, or want of memory (no image then). */
EFX_API int32_t EfxDecodeSprite(EngineObject* sprite);

/* Marks in `mask` (1 = transparent) every pixel of value 255 of `pixels` that is
 * 4-connected to the picture's border through 255-pixels. Both buffers hold the
 * picture's layout: rows bottom first, width rounded up to 4 bytes each, height rows;
 * the mask is passed zero-filled. Returns null. */
EFX_API void* EfxMakeBitmapMask(EngineObject* picture, uint8_t* mask, const uint8_t* pixels);

/* Rebuilds the document's background image (when it has one of the stage's size)
 * from its background kind and colour indices. */
EFX_API void EfxMakeBackground(EngineDocument* document);

/* ---- Playback: clock, frames, actions ----------------------------------------------------- */

/* Starts playing from frame 0: resets every object and action, sets up the playing
 * palette and arms the first timer through the document's playback window. Does
 * nothing without a playback window. */
EFX_API void EfxStartPlayback(EngineDocument* document);

/* Toggles pause while playing (with a playback window and a running frame interval):
 * pausing kills the pending timer and pauses sound, music and movie; resuming arms
 * the timer and plays them on. */
EFX_API void EfxPausePlayback(EngineDocument* document);

/* Ends sound, music and movie and sets the frame interval to 0. A pending timer stays:
 * close the playback window (or pause) as well to stop ticking. */
EFX_API void EfxStopPlayback(EngineDocument* document);

/* While paused, shows frame `frame` (low 16 bits) without starting sounds or music;
 * otherwise does nothing. */
EFX_API void EfxSetCurTime(EngineDocument* document, uint32_t frame);

/* The current frame number (low 16 bits; 0xFFFF before the first tick). */
EFX_API uint32_t EfxGetCurTime(const EngineDocument* document);

/* ---- Playback window, sound, music and movies ---------------------------------------------- */

/* At program end: when music plays, stops it; from then on the playback window ignores
 * every sound, music and movie notification. */
EFX_API void EfxCloseMidi(void);

/* The playback window (libZingaQt; needs a QApplication). `ownerWindow` is the QWidget
 * the window lives in and that receives the engine's messages (0x400-0x403) as posted
 * events, or null for a window of its own. `position` (in the owner's coordinates)
 * and `size` point to two 32-bit values each; null, or 0x80000000 in both, means the
 * default (centred on the screen; stage size x global scale / 100). Opens and shows
 * the window; returns 1, or 0 when it cannot. */
EFX_API int32_t EfxOpenPlaybackWindow(EngineDocument* document, void* ownerWindow,
                                      const int32_t* position, const int32_t* size);
/* Destroys the document's playback window, if any, and forgets it. */
EFX_API void EfxClosePlaybackWindow(EngineDocument* document);
/* The document's playback window (a QWidget*), or null. */
EFX_API void* EfxGetPlaybackWindow(const EngineDocument* document);
/* While paused with a window and a running frame interval: copies the 256 playing-
 * palette entries (red, green, blue, flags; 1024 bytes) to `palette` and the current
 * frame (client height rows of stride bytes, stride = width rounded up to 4, bottom
 * row first) to `pixels`. Otherwise does nothing. */
EFX_API void EfxGetBitmap(EngineDocument* document, uint8_t* pixels, uint8_t* palette);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ZINGA32_H */
