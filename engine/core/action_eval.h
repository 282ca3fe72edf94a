#pragma once

#include <cstdint>
#include <span>

#include "action_ops.h"
#include "geometry.h"
#include "palette.h"

namespace engine {

struct EngineDocument;
struct EngineAction;
struct EngineScript;

// The integer arithmetic of action evaluation. e = elapsed frames of the script,
// d = its length, s = the document's display scale in percent. Divisions truncate
// toward zero.

// a + ((b - a) e + d / 2) / d; a itself when d is 0 (a script of length 0 is never
// active, so this only guards direct callers).
std::int32_t lerpValue(std::int32_t a, std::int32_t b, std::uint32_t e, std::uint32_t d);
// (v s + 50) / 100.
std::int32_t scaledValue(std::int32_t v, std::int32_t s);

// The offset along a PATH's points at elapsed e of d frames, relative to the first
// point, or nothing when the path gives no call: fewer than 2 points, or exactly 3
// (no complete Bezier segment; we treat it as no movement). 4 and more points are a
// chain of cubic segments sharing end points, each taking (d + n - 1) / n frames.
struct PathOffset {
    bool valid = false;
    Point32 offset{};
};
PathOffset pathOffsetAt(std::span<const Point32> points, std::uint32_t e, std::uint32_t d);

// Rotates entries first ... last of a palette by one place (PALA): when last >= first,
// first ... last - 1 move up one place; otherwise last + 1 ... first move down one
// place; either way the old entry `last` becomes entry `first`.
void rotatePaletteEntries(std::span<PaletteEntry, 256> entries, int first, int last);

// Fills the playback slots (apply, and the reset and test the model already gives)
// of an action kind's operation table; other kinds are left as they are.
void installActionPlaybackOps(ActionOps& ops, std::uint32_t kindTag);

// Applies every action of `actionIndices` (indices into the document's actions) with
// the given context, in order. Indices that name no action are skipped.
struct ApplyContext;
void applyActions(EngineDocument& document, std::span<const std::uint16_t> actionIndices,
                  ApplyContext& context);

} // namespace engine
