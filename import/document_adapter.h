#pragma once

// The importer's only way of changing a document. Each function stands for one
// call of the editing-model library (named in its comment) and is implemented
// here over the engine's records, so that switching to that library later touches
// this file alone. Every function that adds a record appends it to the document's
// list and returns its index, or -1 (the document is unchanged) when the list is
// full or memory runs out. Data passed in is copied.

#include <cstdint>
#include <span>
#include <string>

namespace engine {
struct EngineDocument;
struct EngineScript;
} // namespace engine

namespace zipict::adapter {

// EfxCreateObjectBitmap(document, width, height, pixels): a picture object from an
// 8-bit image (bottom-up rows of width rounded up to 4 bytes, document palette),
// hot spot (0, 0), no palette object, its transparency mask built from the pixels.
int createObjectBitmap(engine::EngineDocument& document, std::uint16_t width, std::uint16_t height,
                       std::span<const std::uint8_t> pixels);

// A sprite (animated character) from FLIC frame chunks (engine/core/flic_encoder.h)
// of width x height pictures in the document palette, `frameCount` stage frames a
// round, hot spot (0, 0); its first frame decoded as the engine does at load.
int createObjectSprite(engine::EngineDocument& document, std::uint16_t width, std::uint16_t height,
                       std::uint16_t frameCount, std::span<const std::uint8_t> flicFrames);

// EfxCreateActionTran(document, key colour): the "Transparency" action that hides the
// pixels of one index.
int createActionTran(engine::EngineDocument& document, std::uint8_t keyColour);

// EfxCreateObjectWave(document, channels, bits, rate, length, samples): a PCM sound
// of 1 or 2 channels, 8 or 16 bits, 1 ... 1 000 000 samples per second (-1 otherwise).
int createObjectWave(engine::EngineDocument& document, std::uint16_t channels,
                     std::uint16_t bitsPerSample, std::uint32_t samplesPerSecond,
                     std::span<const std::uint8_t> samples);

// EfxCreateObjectMidi(document, length, file image): a music object (not empty), its
// image also written to the temporary file the engine plays it from.
int createObjectMidi(engine::EngineDocument& document, std::span<const std::uint8_t> file);

// The calls an import command makes around the new object (used by zinga-tool's
// import, which builds the item as the editor does).

// EfxCreateObjectGroup(document, group type, origin): a group anchored at the origin;
// the group type (0-3) is its time mode (2: its scripts repeat while it is shown).
int createObjectGroup(engine::EngineDocument& document, int groupType, std::int32_t originX,
                      std::int32_t originY);
// EfxCreateActionLayer(document, layer)
int createActionLayer(engine::EngineDocument& document, std::uint8_t layer);
// EfxCreateActionPos(document, x, y), stage units
int createActionPos(engine::EngineDocument& document, std::int32_t x, std::int32_t y);
// EfxCreateActionWait(document, conditions, value)
int createActionWait(engine::EngineDocument& document, std::uint32_t conditions, int value);
// EfxCreateActionVols(document, start volume, end volume, start balance, end balance),
// volumes in percent of full, balances in percent with 100 = centre
int createActionVols(engine::EngineDocument& document, int startVolume, int endVolume,
                     int startBalance, int endBalance);
// EfxCreateNewScript(document, start, duration): a document script; its index.
int createNewScript(engine::EngineDocument& document, std::uint16_t start, std::uint16_t length);
// EfxCreateScript + EfxEditScriptTiming + EfxAddObjectGroupScript: a script of the
// group object `group`, returned so that objects and actions can be added to it
// (EfxAddScriptObject / EfxAddScriptAction); null when `group` is not a group.
engine::EngineScript* createGroupScript(engine::EngineDocument& document, int group,
                                        std::uint16_t start, std::uint16_t length);
// EfxAddObjectToScript / EfxAddActionToScript(document, script index, item index)
bool addObjectToScript(engine::EngineDocument& document, int script, int object);
bool addActionToScript(engine::EngineDocument& document, int script, int action);
// EfxAddScriptObject / EfxAddScriptAction(document, script handle, item index)
bool addScriptObject(engine::EngineScript& script, int object);
bool addScriptAction(engine::EngineScript& script, int action);
// EfxSetObjectLabel(document, index, text, 0)
bool setObjectLabel(engine::EngineDocument& document, int object, const std::string& label);

} // namespace zipict::adapter
