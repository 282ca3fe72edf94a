/*
 * Turns each playback action into its per-frame effect on the engine document, objects or media
 * host. installActionPlaybackOps picks an apply function from the action's kind tag. applyActions
 * then calls that function for each listed action with an ApplyContext giving the target objects,
 * the elapsed frame and the range length. Interpolated kinds compute values with lerpValue, scale
 * them with the document's displayScale through scaledValue, and set them on every named object.
 * The remaining kinds change document state: the palette, wait and link lists, frame duration and
 * transition.
 */
#include "action_eval.h"

#include <algorithm>
#include <limits>

#include "../host/playback_host.h"
#include "engine_action.h"
#include "engine_document.h"
#include "engine_script.h"
#include "four_cc.h"
#include "palette.h"
#include "playback_context.h"

namespace engine {
namespace {

// Clamps to the int16 range rather than wrapping, for example 40000 becomes 32767.
std::int16_t toInt16(std::int64_t v) {
    return std::int16_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int16_t>::min(),
                                                 std::numeric_limits<std::int16_t>::max()));
}

std::int32_t toInt32(std::int64_t v) {
    return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

std::int32_t displayScale(const ApplyContext& c) {
    return c.document.displayScale;
}

// Calls `set` on every object the context names, in order.
template <typename Setter> void forEachTarget(ApplyContext& c, Setter set) {
    auto& objects = c.document.objects;
    // Indices past the object table or naming a null slot are skipped.
    for (const std::uint16_t index : c.objects) {
        if (index < objects.size() && objects[index]) {
            set(*objects[index]);
        }
    }
}

void applyPosition(EngineAction& a, ApplyContext& c) {
    const std::int32_t x = scaledValue(a.positionX, displayScale(c));
    const std::int32_t y = scaledValue(a.positionY, displayScale(c));
    forEachTarget(c, [&](EngineObject& o) { o.ops.setPosition(o, x, y); });
}

void applyPath(EngineAction& a, ApplyContext& c) {
    // An invalid path, with fewer than two points or exactly three, sets no offset.
    const PathOffset p = pathOffsetAt(a.path, c.elapsed, c.length);
    if (!p.valid) {
        return;
    }
    const std::int32_t dx = scaledValue(p.offset.x, displayScale(c));
    const std::int32_t dy = scaledValue(p.offset.y, displayScale(c));
    forEachTarget(c, [&](EngineObject& o) { o.ops.setPathOffset(o, dx, dy); });
}

void applyRotation(EngineAction& a, ApplyContext& c) {
    // The end angle is rotateEnd plus 3600 per whole turn. With start 0, one turn and end 900, the
    // target is 4500; at elapsed 5 of 10 that gives 2250, and at the end 4500 % 3600 gives 900.
    const std::int32_t v = lerpValue(
        a.rotateStart, std::int32_t(a.rotateTurns) * 3600 + a.rotateEnd, c.elapsed, c.length);
    const auto angle = std::int16_t(v % 3600); // remainder with the sign of v
    forEachTarget(c, [&](EngineObject& o) { o.ops.setRotation(o, angle); });
}

void applyScale(EngineAction& a, ApplyContext& c) {
    const std::int16_t v = toInt16(
        scaledValue(lerpValue(a.scaleStart, a.scaleEnd, c.elapsed, c.length), displayScale(c)));
    forEachTarget(c, [&](EngineObject& o) { o.ops.setScale(o, v); });
}

void applyStretch(EngineAction& a, ApplyContext& c) {
    const std::int32_t w = scaledValue(
        lerpValue(a.stretchStartWidth, a.stretchEndWidth, c.elapsed, c.length), displayScale(c));
    const std::int32_t h = scaledValue(
        lerpValue(a.stretchStartHeight, a.stretchEndHeight, c.elapsed, c.length), displayScale(c));
    forEachTarget(c, [&](EngineObject& o) { o.ops.setSize(o, w, h); });
}

void applyLayer(EngineAction& a, ApplyContext& c) {
    forEachTarget(c, [&](EngineObject& o) { o.ops.setLayer(o, a.layer); });
}

void applyColours(EngineAction& a, ApplyContext& c) {
    forEachTarget(c, [&](EngineObject& o) { o.ops.setColors(o, a.penColour, a.fillColour); });
}

void applyKeyColour(EngineAction& a, ApplyContext& c) {
    forEachTarget(c, [&](EngineObject& o) { o.ops.setKeyColor(o, a.keyColour); });
}

void applyBlit(EngineAction& a, ApplyContext& c) {
    forEachTarget(c, [&](EngineObject& o) { o.ops.setBlit(o, a.blitKeyColour, a.blitMode); });
}

void applyMirror(EngineAction& a, ApplyContext& c) {
    forEachTarget(c, [&](EngineObject& o) { o.ops.setMirror(o, a.mirrorFlags); });
}

void applyLineWidth(EngineAction& a, ApplyContext& c) {
    forEachTarget(c, [&](EngineObject& o) { o.ops.setLineWidth(o, a.lineWidth); });
}

// A period of 0 would divide by zero: such an action never rotates.
void applyPaletteRotation(EngineAction& a, ApplyContext& c) {
    // Rotation happens only on frames whose elapsed count is a multiple of palettePeriod; a period
    // of 3 rotates at 0, 3, 6 and so on.
    if (a.palettePeriod == 0 || c.elapsed % a.palettePeriod != 0) {
        return;
    }
    EngineDocument& d = c.document;
    rotatePaletteEntries(d.playingPalette, a.paletteFirst, a.paletteLast);
    // When fullPalette is 0, entries that isFixedDisplayEntry marks are restored from built-in
    // palette 0 after the rotation, so those entries do not move.
    if (d.fullPalette == 0) {
        const Palette& fixed = builtinPalette(0);
        for (int i = 0; i < 256; ++i) {
            if (isFixedDisplayEntry(i)) {
                d.playingPalette[std::size_t(i)] = fixed[std::size_t(i)];
            }
        }
    }
    d.paletteChanged = 1;
}

void applyVolume(EngineAction& a, ApplyContext& c) {
    host::mediaHost().setVolume(lerpValue(a.volumeStart, a.volumeEnd, c.elapsed, c.length),
                                lerpValue(a.balanceStart, a.balanceEnd, c.elapsed, c.length));
}

// WAIT and LOOP note where their range began and queue themselves in its last frame.
void applyWait(EngineAction& a, ApplyContext& c) {
    if (c.elapsed == 0) {
        a.waitStartFrame = c.document.currentFrame;
    }
    // With a range of 10 frames, the action is queued when elapsed is 9.
    if (std::uint32_t(c.length) - c.elapsed == 1) {
        c.document.waitList.push_back(&a);
    }
}

void applyLink(EngineAction& a, ApplyContext& c) {
    if (c.elapsed == 0) {
        a.linkTriggered = 0;
    }
    // An inverted rectangle fires without a click.
    if (a.linkRight < a.linkLeft && a.linkBottom < a.linkTop) {
        a.linkTriggered = 1;
    }
    // The action joins linkList on every frame of its range, not just when triggered.
    c.document.linkList.push_back(&a);
}

// A duration of 0 would make a zero interval, which means "stopped" to pause and
// show-frame; such a TMPO is ignored.
void applyTempo(EngineAction& a, ApplyContext& c) {
    if (a.tempo != 0) {
        c.document.frameDurationNow = a.tempo;
    }
}

// Kinds outside 0-7 name no transition and are ignored.
void applyTransition(EngineAction& a, ApplyContext& c) {
    EngineDocument& d = c.document;
    // A transition starts only on the first frame of its range, and never restarts one of the same
    // kind that is already set.
    if (c.elapsed != 0 || a.transitionKind < 0 || a.transitionKind > 7 ||
        a.transitionKind == d.transitionKind) {
        return;
    }
    d.transitionKind = a.transitionKind;
    d.transitionSteps = a.transitionSteps;
    d.transitionStep = 0;
}

} // namespace

// Rounds the interpolation to the nearest step with d as the range. With a = 0, b = 10, e = 1 and
// d = 3, (10 + 1) / 3 gives 3. A zero range returns the start value.
std::int32_t lerpValue(std::int32_t a, std::int32_t b, std::uint32_t e, std::uint32_t d) {
    if (d == 0) {
        return a;
    }
    const std::int64_t dd = d;
    return toInt32(a + ((std::int64_t(b) - a) * std::int64_t(e) + dd / 2) / dd);
}

std::int32_t scaledValue(std::int32_t v, std::int32_t s) {
    // s is in hundredths and rounded, so 100 leaves v unchanged; v = 150 with s = 50 gives (7500 +
    // 50) / 100, which is 75.
    return toInt32((std::int64_t(v) * s + 50) / 100);
}

PathOffset pathOffsetAt(std::span<const Point32> p, std::uint32_t e, std::uint32_t d) {
    const std::size_t m = p.size();
    if (m < 2 || m == 3) {
        return {};
    }
    if (m == 2) {
        return {
            true,
            {lerpValue(p[0].x, p[1].x, e, d) - p[0].x, lerpValue(p[0].y, p[1].y, e, d) - p[0].y}};
    }
    // Beyond two points the path is a chain of cubic segments sharing end points: n = (m - 1) / 3
    // segments, each lasting ceil(d / n) frames.
    const std::uint32_t n = std::uint32_t((m - 1) / 3);
    const std::uint32_t frames = (d + n - 1) / n;
    if (frames == 0) {
        return {true, {0, 0}};
    }
    // Example: 7 points give 2 segments, and d = 10 gives 5 frames each. Elapsed 7 lands in
    // segment 1, starting at point 3, with t = 2 × 256 / 5, which is 102.
    const std::size_t f = e / frames;
    Point32 point{};
    const std::size_t first = 3 * f;
    const std::size_t remaining = first < m ? m - first : 0;
    if (remaining >= 4) {
        const std::int64_t t = std::int64_t(e % frames) * 256 / frames;
        const std::int64_t t2 = t * t / 256;
        const std::int64_t t3 = t * t2 / 256;
        // These are the cubic Bézier weights (1 - t)³, 3t(1 - t)², 3t²(1 - t) and t³ in 1/256
        // fixed point; they sum to about 256.
        const std::int64_t w0 = 3 * t2 - 3 * t - t3 + 256;
        const std::int64_t w1 = 3 * (t3 + t - 2 * t2);
        const std::int64_t w2 = 3 * (t2 - t3);
        const std::int64_t w3 = t3;
        const auto axis = [&](auto get) {
            const std::int64_t sum = w0 * get(p[first]) + w1 * get(p[first + 1]) +
                                     w2 * get(p[first + 2]) + w3 * get(p[first + 3]);
            // Rounds the 1/256 sum to the nearest whole unit, away from zero on halves.
            return toInt32((sum > 0 ? sum + 128 : sum - 128) / 256);
        };
        point = {axis([](const Point32& q) { return std::int64_t(q.x); }),
                 axis([](const Point32& q) { return std::int64_t(q.y); })};
    } else if (remaining >= 2 && f + 1 < m) {
        // Only reachable for unusual lengths; the whole range runs between p(f) and p(f+1).
        point = {lerpValue(p[f].x, p[f + 1].x, e, d), lerpValue(p[f].y, p[f + 1].y, e, d)};
    } else if (f < m) {
        point = p[f];
    } else {
        point = p[m - 1];
    }
    // The result is relative to the first point, so at elapsed 0 the offset is (0, 0).
    return {true, {point.x - p[0].x, point.y - p[0].y}};
}

void rotatePaletteEntries(std::span<PaletteEntry, 256> entries, int a, int b) {
    a = std::clamp(a, 0, 255);
    b = std::clamp(b, 0, 255);
    const PaletteEntry old = entries[std::size_t(b)];
    if (b >= a) {
        // a ... b-1 move up one place; the old b becomes a.
        for (int i = b; i > a; --i) {
            entries[std::size_t(i)] = entries[std::size_t(i - 1)];
        }
    } else {
        // b+1 ... a move down one place; the old b becomes a.
        for (int i = b; i < a; ++i) {
            entries[std::size_t(i)] = entries[std::size_t(i + 1)];
        }
    }
    // With a = 2 and b = 5, old entries 2, 3 and 4 land at 3, 4 and 5, and old 5 lands at 2. With
    // a = 5 and b = 2, old 3, 4 and 5 land at 2, 3 and 4, and old 2 lands at 5.
    entries[std::size_t(a)] = old;
}

void installActionPlaybackOps(ActionOps& ops, std::uint32_t kindTag) {
    using enum ActionKindTag;
    switch (ActionKindTag{kindTag}) {
    case POSN: ops.apply = applyPosition; break;
    case PATH: ops.apply = applyPath; break;
    case ROTR: ops.apply = applyRotation; break;
    case SCAL: ops.apply = applyScale; break;
    case BSTR: ops.apply = applyStretch; break;
    case LAYR: ops.apply = applyLayer; break;
    case COLR: ops.apply = applyColours; break;
    case TRAN: ops.apply = applyKeyColour; break;
    case BROP: ops.apply = applyBlit; break;
    case PALA: ops.apply = applyPaletteRotation; break;
    case VOLS: ops.apply = applyVolume; break;
    case WAIT:
    case LOOP: ops.apply = applyWait; break;
    case LINK: ops.apply = applyLink; break;
    case TMPO: ops.apply = applyTempo; break;
    case TRNS: ops.apply = applyTransition; break;
    case PAMB: ops.apply = applyMirror; break;
    case LINE: ops.apply = applyLineWidth; break;
    // These kinds leave ops.apply as it was.
    case GRAD: // stored only
    case TEST: // works through `test`
    case None: break;
    }
}

void applyActions(EngineDocument& document, std::span<const std::uint16_t> actionIndices,
                  ApplyContext& context) {
    for (const std::uint16_t index : actionIndices) {
        // Out-of-range indices and null action slots are skipped; the rest are applied in list
        // order with the shared context.
        if (index < document.actions.size() && document.actions[index]) {
            EngineAction& action = *document.actions[index];
            action.ops.apply(action, context);
        }
    }
}

} // namespace engine
