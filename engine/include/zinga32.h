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
#define EFX_FOURCC(a, b, c, d)                                                                   \
    ((uint32_t)(uint8_t)(a) | (uint32_t)(uint8_t)(b) << 8 | (uint32_t)(uint8_t)(c) << 16 |      \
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

/* ---- Playback: clock, frames, actions ----------------------------------------------------- */

/* ---- Playback window, sound, music and movies ---------------------------------------------- */

/* At program end: when music plays, stops it; from then on the playback window ignores
 * every sound, music and movie notification. */
EFX_API void EfxCloseMidi(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ZINGA32_H */
