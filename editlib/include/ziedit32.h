/*
 * ZiEdit32: the editing-model library.
 *
 * The editor and the import library change an animation in memory through these
 * functions. They work on the engine's own records (the same process, the same
 * EngineDocument the engine plays): a document holds three tables, objects, actions
 * and scripts, addressed by 0-based index. Records reach the tables only through this
 * library or the file loader.
 *
 * Conventions (every function):
 *   - Handles are the engine's: EngineDocument* (the editor's TefxStage, from
 *     EfxCreate), EngineObject*, EngineAction*, EngineScript* (from EfxGetObject,
 *     EfxGetAction, EfxGetScript, EfxGetObjectGroupScript, or EfxCreateScript).
 *     A handle from EfxGet... stays valid until its record is deleted or the
 *     document is cleared or destroyed.
 *   - A null handle, an index outside its table and an argument outside its range
 *     never crash: the function changes nothing and returns its failure value
 *     (-1 for an index result, 0 for a flag, "" for a type word). Out-parameters are
 *     left untouched on failure.
 *   - Texts are NUL-terminated 8-bit strings, copied by the callee; buffers stay with
 *     the caller. A text that does not fit a buffer is cut and always terminated.
 *   - Units: positions and sizes in stage units (the 640 x 480 stage); object
 *     rectangles and pointer positions of the hit test in pixels of the playback
 *     window; angles in tenths of a degree; scales in percent; times in frames.
 *   - Colours are ColorRef values: below 0x01000000 RGB with red in the low byte,
 *     0x01000000 + n palette entry n, 0x01000000 itself "none".
 *   - Functions that append a record return its new index (0 or more); a table
 *     already holding 65535 records refuses more (-1).
 *   - Deleting a record shifts every later record of its table down by one, and this
 *     library keeps the references in step: every document script and every group
 *     script loses its references to the deleted record and has its references to
 *     later records lowered by one (so do the palette references of pictures). The
 *     editor deletes from the highest index down and shifts its own ranges to match.
 *
 * Choices this library makes where its callers leave a meaning open are marked
 * "Choice:" at the function and listed in the closing note at the end of the file.
 */
#ifndef ZIEDIT32_H
#define ZIEDIT32_H

#include <stdint.h>

#include "zinga32.h" /* handles, EFX_API, EfxCreate ... EfxCreateScript, the quantizer */

#ifdef __cplusplus
extern "C" {
#endif

/* The editor's text record: the platform's 60-byte logical font layout.
 *   height: negative = character height in pixels (the usual form; the point size is
 *           (pixels per inch / 2 + |height| x 72) / pixels per inch, 96 pixels per
 *           inch unless the engine is told otherwise), positive = cell height taken
 *           the same way; 0 = 12 points.
 *   weight: 400 normal, 700 bold (more than 400 counts as bold).
 *   italic, underline: 1 = on.  faceName: at most 31 characters and a NUL; empty =
 *   the engine's default face "Modern".
 * The object keeps the font as the file does: a point size, the style bits (bold,
 * italic, underline), the face name and the character set; read back, the height is
 * the one that point size gives and the weight 400 or 700. The remaining fields are
 * kept in memory only. */
typedef struct EfxFontDescription {
    int32_t height;
    int32_t width;
    int32_t escapement;
    int32_t orientation;
    int32_t weight;
    uint8_t italic;
    uint8_t underline;
    uint8_t strikeOut;
    uint8_t charSet;
    uint8_t outPrecision;
    uint8_t clipPrecision;
    uint8_t quality;
    uint8_t pitchAndFamily;
    char faceName[32];
} EfxFontDescription;

/* A rectangle in window pixels: left and top inclusive, right and bottom exclusive. */
typedef struct EfxRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} EfxRect;

/* Sizes of the caller's buffers the library writes into. */
#define EFX_STAGE_TEXT_SIZE 1024 /* EfxGetStage title and comment */
#define EFX_LABEL_SIZE 30        /* EfxGet...Label */

/* ==== File ================================================================================ */

/* Replaces the document's content with the animation file at `path` (either stored
 * form, see the engine's file format). Returns 1, or 0 when the file cannot be read
 * or is malformed: the document is then left cleared (no records, empty texts), never
 * half filled. The engine's loader reports its refusal through the message host
 * ("Zinga DLL"). */
EFX_API int16_t EfxOpenFile(EngineDocument* document, const char* path);

/* Writes the document to `path` in the stored (compressed) form: to a temporary file
 * in the same folder, renamed into place when complete. Returns 1, or 0 when nothing
 * could be written; an existing file at `path` is then untouched and no temporary
 * file is left behind. The document is not changed. */
EFX_API int16_t EfxSaveFile(EngineDocument* document, const char* path);

/* The stage record. width, height: stage size in pixels (1 ... 16384 each, at most
 * 64 Mi pixels in all, as a file the engine reads back may hold). delay: frame
 * duration in thirtieths of a second (the editor passes 31 - speed; 0 ... 65535, as
 * a file may hold any, so that every record EfxGetStage gives can be written back).
 * fourth: a 16-bit value the editor keeps with the document (bit 8 = read-only).
 * title, comment: texts.
 * Choice: width, height and delay are the stage header's fields; `fourth` is stored
 * in the low 16 bits of the stage header's second reserved word (bytes 14-15, 0 in
 * a new document, so a document never written by the editor is not read-only);
 * `title` is the document's header text (the file's first chunk) and `comment` its
 * info text (what the player shows as information).
 * EfxGetStage fills every non-null out-parameter; title and comment receive at most
 * EFX_STAGE_TEXT_SIZE bytes with the NUL. Returns 1, 0 for a null document.
 * EfxWriteStage returns 1, or 0 (nothing changed) for a null document or a value out
 * of range; a null title or comment is written as an empty text. */
EFX_API int32_t EfxGetStage(EngineDocument* document, int32_t* width, int32_t* height,
                            int32_t* delay, int32_t* fourth, char* title, char* comment);
EFX_API int32_t EfxWriteStage(EngineDocument* document, int32_t width, int32_t height,
                              int32_t delay, int32_t fourth, const char* title,
                              const char* comment);

/* ==== Counts, types and handles ============================================================ */

/* Table sizes; 0 for a null document. */
EFX_API int32_t EfxGetObjectCount(EngineDocument* document);
EFX_API int32_t EfxGetActionCount(EngineDocument* document);
EFX_API int32_t EfxGetScriptCount(EngineDocument* document);

/* The record at `index`, or null. */
EFX_API EngineObject* EfxGetObject(EngineDocument* document, int32_t index);
EFX_API EngineAction* EfxGetAction(EngineDocument* document, int32_t index);
EFX_API EngineScript* EfxGetScript(EngineDocument* document, int32_t index);

/* References of document script `script`: the counts (0 when the script does not
 * exist), and the n-th referenced object or action index (-1 when out of range). */
EFX_API int32_t EfxGetScriptObjectCount(EngineDocument* document, int32_t script);
EFX_API int32_t EfxGetScriptActionCount(EngineDocument* document, int32_t script);
EFX_API int32_t EfxGetScriptObjectIndex(EngineDocument* document, int32_t script, int32_t n);
EFX_API int32_t EfxGetScriptActionIndex(EngineDocument* document, int32_t script, int32_t n);

/* The type word of object `index`, a static text ("" when the index is invalid):
 *   "Group"    a group object (GRUP), every member of a group other than its
 *              first (see below), and a palette (PALT) no script names (one that
 *              only pictures refer to)
 *   "Sound"    WAVE        "Music"   MIDI        "Bitmap"  BITM    "Sprite"  SPRT
 *   "Text"     TEXT        "Shape"   SHAP        "Polygon" POLY    "Movie"   MOVY
 *   "Palette"  PALT        "Unknown" a record of no known type
 * Choice: an item of the editor is a group with its members (or one object outside
 * any group). So that "every object whose type is not Group" names exactly one
 * object per item (whatever number of members the group has, as with a text split
 * into characters), the members of a group after its first one (lowest index among
 * the group's members, nested groups included) also answer "Group". The first member
 * answers its own type, so an item's first object tells a sound ("Sound") or music
 * ("Music") item. EfxAddObject on that first member copies the whole item. */
EFX_API const char* EfxGetObjectType(EngineDocument* document, int32_t index);

/* The type word of action `index`, a static text ("" when the index is invalid):
 *   "Position" POSN   "Path" PATH   "Rotate" ROTR   "Scale" SCAL and BSTR
 *   "Layer" LAYR      "Color" COLR  "Transparency" TRAN and BROP
 *   "Vols" VOLS       "Wait" WAIT   "Mirror" PAMB   "Line Width" LINE
 *   "Gradient" GRAD   "Palette" PALA   "Loop" LOOP   "Link" LINK   "Tempo" TMPO
 *   "Test" TEST       "Transition" TRNS   "Unknown" a record of no known kind */
EFX_API const char* EfxGetActionType(EngineDocument* document, int32_t index);

/* ==== Create ================================================================================
 * Each appends one new record to its table and returns its index (-1 on failure,
 * nothing appended). A new object is in no script yet. */

/* A shape: kind 0 line, 1 ellipse, 2 rectangle; width and height in stage units
 * (0 ... 65535). The engine draws a shape centred on its position. */
EFX_API int32_t EfxCreateObjectShape(EngineDocument* document, int32_t kind, int32_t width,
                                     int32_t height);

/* A polygon of `count` points (1 ... 16384), given as `count` pairs of int32 x, y
 * (8 bytes a point) in stage units, relative to the object's position. */
EFX_API int32_t EfxCreateObjectPolygon(EngineDocument* document, int32_t count,
                                       const int32_t* points);

/* A text object: the text (null = empty) in the font of `font` (null = the default
 * 12-point "Modern"). It has no box (box width -1: one line, no clipping), offset
 * (0, 0) and alignment word 9 (left, see EfxGetObjectTextOptions). */
EFX_API int32_t EfxCreateObjectText(EngineDocument* document, const char* text,
                                    const EfxFontDescription* font);

/* A group object with no scripts yet. groupType 0 ... 3 is the group's time mode
 * (how its own timeline runs inside the range of the script that shows it):
 * 0 as is, 1 stretched to that range, 2 repeated, 3 back and forth. (originX,
 * originY) is the group's origin (anchor) in stage units: the point of the members'
 * space placed on the group's position.
 * Choice: the editor makes texts with type 1 (a text's characters, each with its own
 * group script, are spread over the text's whole time) and every other item with
 * type 2 (the item's group scripts repeat for as long as it is shown). */
EFX_API int32_t EfxCreateObjectGroup(EngineDocument* document, int32_t groupType, int32_t originX,
                                     int32_t originY);

/* Import (used by ZiPict32). Each copies the caller's data, which the caller frees.
 * EfxCreateObjectBitmap: a picture of width x height (each 1 ... 16384, at most
 *   64 Mi pixels in all) 8-bit pixels,
 *   indices into the document palette (the engine palette), rows bottom first, each
 *   row padded to a multiple of 4 bytes. Hot spot (0, 0), no palette object; the
 *   transparency mask is built from the pixels (white areas touching the border).
 * EfxCreateObjectWave: PCM sound of `channels` (1 or 2), `bits` (8 or 16) bits per
 *   sample, `rate` samples per second (1 ... 1 000 000), `length` bytes of samples
 *   (0 ... 1 GiB).
 * EfxCreateObjectMidi: music from a whole standard MIDI file image of `length` bytes
 *   (1 ... 1 GiB); the content is not checked. */
EFX_API int32_t EfxCreateObjectBitmap(EngineDocument* document, int32_t width, int32_t height,
                                      const uint8_t* pixels);
EFX_API int32_t EfxCreateObjectWave(EngineDocument* document, int32_t channels, int32_t bits,
                                    int32_t rate, int32_t length, const uint8_t* samples);
EFX_API int32_t EfxCreateObjectMidi(EngineDocument* document, int32_t length, const uint8_t* data);

/* Actions. */
/* "Position": x, y in stage units (each taken as 16-bit signed, as the file keeps it). */
EFX_API int32_t EfxCreateActionPos(EngineDocument* document, int32_t x, int32_t y);
/* "Layer": layer 0 ... 255 (lower layers are drawn in front). */
EFX_API int32_t EfxCreateActionLayer(EngineDocument* document, int32_t layer);
/* "Color": pen (line or text) colour and fill colour, ColorRef values. */
EFX_API int32_t EfxCreateActionColor(EngineDocument* document, uint32_t penColour,
                                     uint32_t fillColour);
/* "Line Width": width 0 ... 32767 in stage units. */
EFX_API int32_t EfxCreateActionLineWidth(EngineDocument* document, int32_t width);
/* "Mirror": 1 left to right, 2 top to bottom, 3 both. */
EFX_API int32_t EfxCreateActionMirror(EngineDocument* document, int32_t mode);
/* "Scale": a SCAL action from `startPercent` to `endPercent` (each 1 ... 32767) over
 * the script's time; equal values scale by a constant.
 * Choice: the editor's pair of "x and y factors" is the SCAL pair (start, end). A
 * resize multiplies both by the same ratio, which scales a constant scale and an
 * animated (grow or shrink) effect alike, and the x factor is the starting scale. */
EFX_API int32_t EfxCreateActionScale(EngineDocument* document, int32_t startPercent,
                                     int32_t endPercent);
/* "Rotate": from `startAngle` through `turns` whole turns to `endAngle` (tenths of a
 * degree, each 16-bit signed). */
EFX_API int32_t EfxCreateActionRotate(EngineDocument* document, int32_t startAngle, int32_t turns,
                                      int32_t endAngle);
/* "Wait": holds playback at the end of its script until one of the `conditions` bits
 * of the engine's condition flags is set (2 Enter typed, 4 click outside the links,
 * 8 no sound playing, 0x10 no music playing, 0x20 no movie playing; bit 0 is not
 * stored). `limit` (0 ... 65535) is kept with the action in memory only (the file
 * keeps a WAIT's mask alone). The editor makes the music's wait as (17, 255). */
EFX_API int32_t EfxCreateActionWait(EngineDocument* document, uint32_t conditions, int32_t limit);
/* "Vols": sound volume and balance over the script's time, in percent.
 * Choice: volume 0 ... 100 percent of full volume (100 = full, stored 255); balance
 * 0 ... 200 percent with 100 = centre (0 left, 200 right; stored 0 ... 255, centre
 * 128). The editor's (100, 100, 100, 100) is full volume, centred. */
EFX_API int32_t EfxCreateActionVols(EngineDocument* document, int32_t startVolume,
                                    int32_t endVolume, int32_t startBalance, int32_t endBalance);

/* A document script covering frames start ... start + duration - 1 (each 0 ...
 * 65535), with no references. A negative duration (down to -65535), as the editor
 * asks for when it makes a text at a frame past its period's recorded length, makes
 * a script that covers no frame yet; the editor sets its duration right after. */
EFX_API int32_t EfxCreateNewScript(EngineDocument* document, int32_t start, int32_t duration);

/* ==== Link ================================================================================== */

/* Appends a reference to object / action `item` to document script `script`. The item
 * must exist. Returns 1, or 0. */
EFX_API int32_t EfxAddObjectToScript(EngineDocument* document, int32_t script, int32_t item);
EFX_API int32_t EfxAddActionToScript(EngineDocument* document, int32_t script, int32_t item);

/* The same on a script given by handle (a group script, or a script from
 * EfxCreateScript before it is given to a group). `document` is the document whose
 * tables the index names. Returns 1, or 0. */
EFX_API int32_t EfxAddScriptObject(EngineDocument* document, EngineScript* script, int32_t index);
EFX_API int32_t EfxAddScriptAction(EngineDocument* document, EngineScript* script, int32_t index);

/* Removes the n-th (0-based) object / action reference of document script `script`.
 * Returns 1, or 0 when there is no such reference. */
EFX_API int32_t EfxDeleteScriptObject(EngineDocument* document, int32_t script, int32_t n);
EFX_API int32_t EfxDeleteScriptAction(EngineDocument* document, int32_t script, int32_t n);

/* Group scripts. EfxAddObjectGroupScript appends `script` (from EfxCreateScript, in
 * no list yet) to the group's own timeline: the group then owns it and frees it; the
 * index of the new group script is returned, -1 (and the caller still owns the
 * script) when `group` is not a group, or `script` is null or already owned (a
 * script or group script of the group's document). EfxGetObjectGroupScriptCount
 * gives the number (0 when not a group), EfxGetObjectGroupScript the n-th (null when
 * out of range), and EfxDeleteObjectGroupScript frees the n-th, shifting later ones
 * down (1, or 0). */
EFX_API int32_t EfxAddObjectGroupScript(EngineObject* group, EngineScript* script);
EFX_API int32_t EfxGetObjectGroupScriptCount(EngineObject* group);
EFX_API EngineScript* EfxGetObjectGroupScript(EngineObject* group, int32_t n);
EFX_API int32_t EfxDeleteObjectGroupScript(EngineObject* group, int32_t n);

/* ==== Copy ===================================================================================
 * Copy record `index` of `source` to the end of `document`'s table and return the new
 * index (-1 on failure, nothing added). `source` may be `document` itself. Labels and
 * label bytes are copied. */

/* An object, as a whole item:
 *   - a group: first copies of its members (transitively, nested groups included, in
 *     their order in `source`, each once), then copies of the actions its group
 *     scripts use (in their order in `source`, each once), then the group, whose
 *     scripts refer to the copies. The group's new index is returned: it is the new
 *     last object, and the objects and actions of the item lie together at the end of
 *     the tables.
 *   - a member of a group: the same for its outermost group (so copying the first
 *     member of an item copies the item; see EfxGetObjectType).
 *   - any other object: a plain copy.
 * A picture's palette reference is not carried over (the copy uses the engine
 * palette, which every prepared document's pictures are in). */
EFX_API int32_t EfxAddObject(EngineDocument* document, EngineDocument* source, int32_t index);

/* An action, with all its values (a path's points, a link's text). */
EFX_API int32_t EfxAddAction(EngineDocument* document, EngineDocument* source, int32_t index);

/* A document script: its timing, label and references exactly as they are in
 * `source` (they name records of `source`; the caller strips them with
 * EfxDeleteScriptObject / EfxDeleteScriptAction (document, new index, 0) and adds the
 * renumbered ones). */
EFX_API int32_t EfxAddScript(EngineDocument* document, EngineDocument* source, int32_t index);

/* ==== Delete ==================================================================================
 * Remove record `index` and shift the later records of its table down; references
 * are kept in step (see the conventions above). Returns 1, or 0. */
EFX_API int32_t EfxDeleteObject(EngineDocument* document, int32_t index);
EFX_API int32_t EfxDeleteAction(EngineDocument* document, int32_t index);
EFX_API int32_t EfxDeleteScript(EngineDocument* document, int32_t index);

/* ==== Per item: actions ====================================================================
 * Getters return 1 and fill their non-null out-parameters, or 0 when the handle is
 * null or the action is not of the kind named. Editors return 1, or 0 (nothing
 * changed) for a wrong kind or a value out of the range given at the matching
 * EfxCreateAction... function. */

EFX_API int32_t EfxGetActionPos(EngineAction* action, int32_t* x, int32_t* y);
EFX_API int32_t EfxEditActionPos(EngineAction* action, int32_t x, int32_t y);

/* SCAL: (start, end) percent. BSTR (a stretch to a size in stage units) answers
 * (start width, end width); editing it sets those widths and scales each height by
 * the same ratio as its width, so the item keeps its proportions. */
EFX_API int32_t EfxGetActionScale(EngineAction* action, int32_t* x, int32_t* y);
EFX_API int32_t EfxEditActionScale(EngineAction* action, int32_t x, int32_t y);

EFX_API int32_t EfxGetActionRotate(EngineAction* action, int32_t* startAngle, int32_t* turns,
                                   int32_t* endAngle);
EFX_API int32_t EfxEditActionRotate(EngineAction* action, int32_t startAngle, int32_t turns,
                                    int32_t endAngle);

EFX_API int32_t EfxGetActionColor(EngineAction* action, uint32_t* penColour, uint32_t* fillColour);
EFX_API int32_t EfxEditActionColor(EngineAction* action, uint32_t penColour, uint32_t fillColour);

EFX_API int32_t EfxGetActionLayer(EngineAction* action, int32_t* layer);
EFX_API int32_t EfxEditActionLayer(EngineAction* action, int32_t layer);

EFX_API int32_t EfxGetActionLineWidth(EngineAction* action, int32_t* width);
EFX_API int32_t EfxEditActionLineWidth(EngineAction* action, int32_t width);

/* Mirror mode 1, 2 or 3 (a stored value outside 0 ... 3 is answered as it is). */
EFX_API int32_t EfxGetActionMirror(EngineAction* action, int32_t* mode);
EFX_API int32_t EfxEditActionMirror(EngineAction* action, int32_t mode);

/* In the percent units of EfxCreateActionVols (stored values converted back,
 * rounded to nearest). */
EFX_API int32_t EfxGetActionVols(EngineAction* action, int32_t* startVolume, int32_t* endVolume,
                                 int32_t* startBalance, int32_t* endBalance);
EFX_API int32_t EfxEditActionVols(EngineAction* action, int32_t startVolume, int32_t endVolume,
                                  int32_t startBalance, int32_t endBalance);

EFX_API int32_t EfxGetActionWait(EngineAction* action, uint32_t* conditions, int32_t* limit);
EFX_API int32_t EfxEditActionWait(EngineAction* action, uint32_t conditions, int32_t limit);

/* A PATH action's points, stage units relative to the start point's place.
 * EfxGetActionPathSize: the number of points (-1 for a null or non-PATH action).
 * EfxGetActionPath: copies at most `maxPoints` points into `points` as int32 x, y
 * pairs (8 bytes a point) and returns the number copied (-1 on failure). */
EFX_API int32_t EfxGetActionPathSize(EngineAction* action);
EFX_API int32_t EfxGetActionPath(EngineAction* action, int32_t* points, int32_t maxPoints);

/* ==== Per item: objects =================================================================== */

/* A text object's text and font. EfxGetObjectText copies the text into `text`
 * (`size` bytes with the NUL; null or 0 = do not copy) and the font into `font`
 * (when non-null); returns the text's full length, -1 when not a text object.
 * EfxEditObjectText replaces text and font (null text = empty, null font = keep the
 * font); returns 1, or 0. */
EFX_API int32_t EfxGetObjectText(EngineObject* object, char* text, int32_t size,
                                 EfxFontDescription* font);
EFX_API int32_t EfxEditObjectText(EngineObject* object, const char* text,
                                  const EfxFontDescription* font);

/* A text object's layout options:
 *   offsetX, offsetY: where the text starts inside its box (stage units);
 *   clipWidth, clipHeight: the box the text is clipped and wrapped to (stage units);
 *     a width of -1 means no box (a one-line text);
 *   alignment: 8 + 1 left, 8 + 2 right, 8 + 4 centre (9, 10, 12); bit 3 (8) lets
 *     the text wrap inside the box. Stored as given (0 ... 65535).
 * Values are kept 16-bit as the file does: offsets and clip sizes must lie in
 * -32768 ... 32767. Returns 1, or 0 when not a text object or a value is out of range. */
EFX_API int32_t EfxGetObjectTextOptions(EngineObject* object, int32_t* offsetX, int32_t* offsetY,
                                        int32_t* clipWidth, int32_t* clipHeight,
                                        uint16_t* alignment);
EFX_API int32_t EfxSetObjectTextOptions(EngineObject* object, int32_t offsetX, int32_t offsetY,
                                        int32_t clipWidth, int32_t clipHeight, uint16_t alignment);

/* A shape's kind (0 line, 1 ellipse, 2 rectangle) and size in stage units (0 ...
 * 65535). Returns 1, or 0 when not a shape or a value is out of range. */
EFX_API int32_t EfxGetObjectShape(EngineObject* object, int32_t* kind, int32_t* width,
                                  int32_t* height);
EFX_API int32_t EfxEditObjectShape(EngineObject* object, int32_t kind, int32_t width,
                                   int32_t height);

/* A group's type (time mode 0 ... 3, see EfxCreateObjectGroup) and origin (stage
 * units, 16-bit signed). Returns 1, or 0 when not a group or a value is out of range. */
EFX_API int32_t EfxGetObjectGroup(EngineObject* group, int32_t* groupType, int32_t* originX,
                                  int32_t* originY);
EFX_API int32_t EfxEditObjectGroup(EngineObject* group, int32_t groupType, int32_t originX,
                                   int32_t originY);

/* A picture's (BITM) or sprite's (SPRT) natural size in pixels. Returns 1, or 0. */
EFX_API int32_t EfxGetObjectBitmapDimensions(EngineDocument* document, int32_t index,
                                             int32_t* width, int32_t* height);

/* ==== Background ============================================================================
 * The stage background: style 0 none, 1 solid (colour1 only), 2 and 3 the two
 * two-colour gradients, 4 four-corner (a higher style, as a file may hold, is drawn
 * as four-corner); colour1 ... colour4 are palette indices of the engine palette for
 * the top-left, top-right, bottom-left and bottom-right corners. The five values are
 * stored exactly as given and read back the same, in this order, so that what
 * EfxGetBackground gives can always be written back (a file's style beyond a byte is
 * answered as 4). EfxEditBackground also has the engine build the background image
 * (none for style 0). Returns 1, or 0 (nothing changed) for a null document or a
 * style or colour outside 0 ... 255. */
EFX_API int32_t EfxGetBackground(EngineDocument* document, uint8_t* style, uint8_t* colour1,
                                 uint8_t* colour2, uint8_t* colour3, uint8_t* colour4);
EFX_API int32_t EfxEditBackground(EngineDocument* document, int32_t style, int32_t colour1,
                                  int32_t colour2, int32_t colour3, int32_t colour4);

/* ==== Timing (frames) ======================================================================== */

/* Document script `index`: start frame and duration (each 0 ... 65535). */
EFX_API int32_t EfxGetScriptTiming(EngineDocument* document, int32_t index, int32_t* start,
                                   int32_t* duration);
EFX_API int32_t EfxSetScriptTiming(EngineDocument* document, int32_t index, int32_t start,
                                   int32_t duration);
/* The same on a script handle (a group script or one from EfxCreateScript). */
EFX_API int32_t EfxEditScriptTiming(EngineScript* script, int32_t start, int32_t duration);

/* ==== Labels ====================================================================================
 * A label is the editor's name for a record: a name, "_" and a type word, such as
 * "Ellipse_SHAPE", "Sparkle_EFFECT" or "tune.mid_MUSIC". It travels through the file
 * with one byte (`flag`) the editor may use freely (it passes 0).
 * Setters: a null or empty text removes the label; texts longer than 1023 characters
 * are refused (a file name of any length with its type word fits). Returns 1, or 0.
 * Getters: copy the label (at most EFX_LABEL_SIZE bytes with the NUL) into `text` and
 * its byte into `flag` (when non-null). Return 1 when the record has a label, 0
 * otherwise (then `text` receives "" and `flag` 0) or on failure. */
EFX_API int32_t EfxSetObjectLabel(EngineDocument* document, int32_t index, const char* text,
                                  uint8_t flag);
EFX_API int32_t EfxSetActionLabel(EngineDocument* document, int32_t index, const char* text,
                                  uint8_t flag);
EFX_API int32_t EfxSetScriptLabel(EngineDocument* document, int32_t index, const char* text,
                                  uint8_t flag);
EFX_API int32_t EfxGetObjectLabel(EngineDocument* document, int32_t index, char* text,
                                  uint8_t* flag);
EFX_API int32_t EfxGetActionLabel(EngineDocument* document, int32_t index, char* text,
                                  uint8_t* flag);
EFX_API int32_t EfxGetScriptLabel(EngineDocument* document, int32_t index, char* text,
                                  uint8_t* flag);
/* An object's label whatever its length: copies it into `text` (`size` bytes with the
 * NUL, cut short when it does not fit; null or 0 = do not copy) and returns the
 * label's full length in bytes, 0 when the object has no label (then `text` receives
 * ""), -1 for no such object or a negative size. A caller sizes its buffer by a first
 * call with size 0. */
EFX_API int32_t EfxGetObjectLabelEx(EngineDocument* document, int32_t index, char* text,
                                    int32_t size);

/* ==== Stage queries ============================================================================
 */

/* Hit test in the frame the engine last drew: (x, y) in window pixels. Returns the
 * index of the item object under the point (the outermost group holding what was
 * drawn there, or the object itself outside any group), the front-most one (lowest
 * layer, then the one drawn last) when several overlap; -1 when there is none.
 * `rect` (when non-null) receives that object's rectangle as EfxGetObjectRect gives
 * it. Objects are hit by their drawn rectangles (the bounding rectangle of what each
 * instance drew), not by their pixels. */
EFX_API int32_t EfxSelectObject(EngineDocument* document, int32_t x, int32_t y, EfxRect* rect);

/* The rectangle object `index` covered in the frame the engine last drew, in window
 * pixels; for a group the union of what its members drew. Returns 1, or 0 when the
 * object was not drawn (then `rect` receives 0, 0, 0, 0). */
EFX_API int32_t EfxGetObjectRect(EngineDocument* document, int32_t index, EfxRect* rect);

/* The size in pixels of the frame EfxGetBitmap renders (the playback window's client
 * area; 0 x 0 without a window). Returns 1, 0 for a null document. */
EFX_API int32_t EfxGetBitmapSize(EngineDocument* document, int32_t* width, int32_t* height);

/* The display scale: window size / stage size in percent (100 without a window);
 * 0 for a null document. */
EFX_API int32_t EfxGetCurrentScale(EngineDocument* document);

/* Maps `count` colours, 3 bytes each in the order blue, green, red, to palette indices
 * of the quantizer's palette (from EfxOpenMedian) without error diffusion: each colour
 * independently, as the quantizer maps a lone pixel. Returns 0, or -1 for a null
 * argument or a negative count. */
EFX_API int32_t EfxQuantize(EfxQuantizer* quantizer, uint8_t* output, int32_t count,
                            const uint8_t* bgr);

/* Whether the recipient must confirm receipt: 0 no, 1 yes (the document's recipient
 * type). The file keeps it in its recipient block, which is written only when the
 * document carries recipients. Returns 1, or 0 for a null document or another value. */
EFX_API int32_t EfxSetRecipientType(EngineDocument* document, int32_t type);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* Closing note: the choices this library makes where its callers leave them open.
 *  1. Stage record: width, height and delay are the stage header's width, height and
 *     frame duration; the fourth value lives in the low half of the header's second
 *     reserved word (0 in new documents); title = header text, comment = info text.
 *  2. Scale: one SCAL action carries the editor's two factors as (start, end); a
 *     BSTR answers its widths and keeps its proportions when edited.
 *  3. Group types 1 and 2 are the group time modes "stretch" (texts) and "repeat"
 *     (everything else); EfxEditObjectGroup sets the mode along with the origin.
 *  4. Type words: "Group" also for the members of a group after its first, so that
 *     each item has exactly one object whose type is not "Group"; copying that object
 *     copies the whole item.
 *  5. Label bytes are stored and returned untouched; the library gives them no meaning.
 *  6. Recipient type 1 = confirmation required, 0 = not.
 *  7. Vols values are percent (volume 100 = full, balance 100 = centre).
 *  8. Wait's second value is kept in memory only.
 *  9. Deleting a record renumbers every reference to the records after it, and drops
 *     references to the record itself, in document and group scripts alike.
 * 10. Pictures made by EfxCreateObjectBitmap have their hot spot at (0, 0); new texts
 *     have no box, offset (0, 0) and alignment word 9.
 * 11. Hit testing and object rectangles use each drawn instance's bounding rectangle in
 *     window pixels, as the engine recorded it when it last drew the frame.
 * 12. Getters and editors for layer, line width, mirror, colour, volumes and wait, the
 *     text getter EfxGetObjectText and EfxSetScriptLabel complete the pairs the editor
 *     needs (relayering, mirror toggling, text colour, restyling a text).
 */

#endif /* ZIEDIT32_H */
