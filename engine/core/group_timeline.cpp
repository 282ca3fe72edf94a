// Groups: a nested timeline run inside the tick of the script that shows the group,
// whose members' instances are then placed relative to the group's own instance.

#include <algorithm>
#include <new>

#include "action_eval.h"
#include "engine_document.h"
#include "fixed_trig.h"
#include "four_cc.h"
#include "object_drawing.h"
#include "playback_context.h"

namespace engine {
namespace {

bool isSoundOrMusic(const EngineObject& o) {
    return o.type == std::uint32_t(ObjectTypeTag::WAVE) ||
           o.type == std::uint32_t(ObjectTypeTag::MIDI);
}

bool isPicture(const EngineObject& o) {
    return o.type == std::uint32_t(ObjectTypeTag::BITM) ||
           o.type == std::uint32_t(ObjectTypeTag::SPRT);
}

// The group's length: the largest start + length of its scripts, at least 1.
std::uint32_t groupLength(const EngineObject& group) {
    std::uint32_t length = 1;
    for (const auto& script : group.groupScripts) {
        length = std::max<std::uint32_t>(length, std::uint32_t(script->start) + script->length);
    }
    return length;
}

std::int16_t toInt16(std::int64_t v) {
    return std::int16_t(std::clamp<std::int64_t>(v, INT16_MIN, INT16_MAX));
}

// Members of a group script that take part this tick (sounds and music sit out while
// the document is paused, so that showing a frame never starts them).
template <typename Visit>
void forEachMember(EngineDocument& d, const EngineScript& script, Visit visit) {
    for (const std::uint16_t index : script.objectIndices) {
        if (index >= d.objects.size()) {
            continue;
        }
        EngineObject& member = *d.objects[index];
        if (d.paused && isSoundOrMusic(member)) {
            continue;
        }
        visit(member);
    }
}

void groupActivate(EngineObject& group, std::uint32_t scriptId, std::uint16_t e, std::uint16_t d) {
    // A group activated without time of its own (a group inside a group) never runs.
    if (e == 0 && d == 0) {
        return;
    }
    ObjectInstance* q = group.findInstance(scriptId);
    if (!q) {
        // As for every drawable object: a second instance starts as a copy of the first.
        try {
            auto instance = group.instances.size() == 1
                                ? std::make_unique<ObjectInstance>(*group.instances.front())
                                : std::make_unique<ObjectInstance>();
            instance->scriptId = scriptId;
            group.instances.push_back(std::move(instance));
        } catch (const std::bad_alloc&) {
            group.currentInstance = nullptr;
            return;
        }
        q = group.instances.back().get();
    }
    group.currentInstance = q;
    q->visibleThisFrame = 1;

    EngineDocument* document = group.document;
    if (!document) {
        return;
    }
    EngineDocument& doc = *document;
    const std::uint32_t g = groupLength(group);
    std::uint32_t u = e;
    switch (group.compression) {
    case 1: // stretch to the parent range
        u = d ? std::uint32_t(e) * g / d : 0;
        break;
    case 2: // repeat
        u = e % g;
        break;
    case 3: { // back and forth
        const std::uint32_t period = 2 * g - 1;
        const std::uint32_t phase = e % period;
        u = phase < g ? phase : 2 * g - 2 - phase;
        break;
    }
    default: break;
    }
    // The local frame is 16-bit; the members' activity below and the transform in
    // endFrame both use the stored value, so they agree on which scripts run.
    q->localFrame = std::uint16_t(u);
    const std::uint16_t local = q->localFrame;
    q->groupIdBase = doc.scriptIdCounter;
    doc.scriptIdCounter += std::uint32_t(group.groupScripts.size());

    const auto s = std::int16_t(std::clamp<std::int32_t>(doc.displayScale, INT16_MIN, INT16_MAX));
    for (std::size_t j = 0; j < group.groupScripts.size(); ++j) {
        const EngineScript& script = *group.groupScripts[j];
        if (!script.isActiveAt(local)) {
            continue;
        }
        const auto id = std::uint32_t(q->groupIdBase + j);
        forEachMember(doc, script, [&](EngineObject& member) {
            member.ops.activate(member, id, 0, 0);
            member.ops.setPosition(member, 0, 0);
            member.ops.setPathOffset(member, 0, 0);
            member.ops.setScale(member, s);
        });
        ApplyContext context{doc, std::uint16_t(local - script.start), script.length,
                             script.objectIndices};
        applyActions(doc, script.actionIndices, context);
    }
}

void groupEndFrame(EngineObject& group) {
    if (!group.document) {
        return;
    }
    EngineDocument& doc = *group.document;
    const std::int32_t s = doc.displayScale;
    // A display scale of 0 (a window under 1/100 of the stage) would divide by zero;
    // the scale then counts as 1 percent.
    const std::int32_t divisor = s != 0 ? s : 1;
    const Point32 anchor{(std::int32_t(group.hotSpotX) * s + 50) / 100,
                         (std::int32_t(group.hotSpotY) * s + 50) / 100};

    for (auto& instance : group.instances) {
        ObjectInstance& q = *instance;
        if (!q.visibleThisFrame) {
            continue;
        }
        const std::int32_t steps = angleToSteps(q.angle);
        const std::int16_t mirrorChange = std::int16_t(q.mirrorFlags ^ q.processedMirrorFlags);
        const std::int16_t angleChange = std::int16_t(q.angle - q.processedAngle);
        const std::int32_t k = std::int32_t(q.scale) * 100 / divisor;

        for (std::size_t j = 0; j < group.groupScripts.size(); ++j) {
            const EngineScript& script = *group.groupScripts[j];
            if (!script.isActiveAt(q.localFrame)) {
                continue;
            }
            const auto id = std::uint32_t(q.groupIdBase + j);
            forEachMember(doc, script, [&](EngineObject& member) {
                ObjectInstance* m = member.findInstance(id);
                if (!m) {
                    return;
                }
                Point32 r{m->position.x + m->pathOffset.x - anchor.x,
                          m->position.y + m->pathOffset.y - anchor.y};
                if (s != 0) {
                    r = {std::int32_t(std::int64_t(r.x) * 100 / s),
                         std::int32_t(std::int64_t(r.y) * 100 / s)};
                }
                // Flags a mirror action set this tick take the group's whole flags; flags
                // kept from the last drawing only the group's change since then.
                if (m->mirrorFlags == m->drawnMirrorFlags) {
                    m->mirrorFlags = std::int16_t(m->mirrorFlags ^ mirrorChange);
                } else {
                    m->mirrorFlags = std::int16_t(m->mirrorFlags ^ q.mirrorFlags);
                }
                if (q.mirrorFlags & 1) {
                    r.x = isPicture(member) ? 2 * member.hotSpotX - member.width - r.x : -r.x;
                }
                if (q.mirrorFlags & 2) {
                    r.y = isPicture(member) ? 2 * member.hotSpotY - member.height - r.y : -r.y;
                }
                r = transformPoint(r, steps, q.scale);
                m->position = {q.position.x + q.pathOffset.x + r.x,
                               q.position.y + q.pathOffset.y + r.y};
                m->pathOffset = {0, 0};
                if (m->angle == m->drawnAngle) {
                    m->angle = std::int16_t(m->angle + angleChange);
                } else {
                    m->angle = std::int16_t(m->angle + q.angle);
                }
                if (isPicture(member)) {
                    m->drawWidth = std::int16_t(std::clamp<std::int64_t>(
                        (std::int64_t(k) * m->drawWidth + 50) / 100, 1, INT16_MAX));
                    m->drawHeight = std::int16_t(std::clamp<std::int64_t>(
                        (std::int64_t(k) * m->drawHeight + 50) / 100, 1, INT16_MAX));
                } else {
                    m->scale = toInt16((std::int64_t(k) * m->scale + 50) / 100);
                }
            });
        }
        q.processedMirrorFlags = q.mirrorFlags;
        q.processedAngle = q.angle;
    }
}

// A group draws nothing; its instances only live while a script shows the group.
void groupUpdate(EngineObject& group, UpdateContext& c) {
    forEachInstanceUpdate(group, c, [](ObjectInstance& q) {
        q.drawnVisible = 1;
        q.drawnAngle = q.angle;
        q.drawnMirrorFlags = q.mirrorFlags;
    });
}

} // namespace

void installGroupOps(ObjectOps& ops) {
    ops.activate = groupActivate;
    ops.endFrame = groupEndFrame;
    ops.update = groupUpdate;
}

} // namespace engine
