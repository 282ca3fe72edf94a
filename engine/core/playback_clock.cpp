#include "playback_clock.h"

#include <algorithm>

#include "../host/playback_host.h"
#include "action_eval.h"
#include "compositor.h"
#include "engine_document.h"
#include "four_cc.h"
#include "playback_context.h"

namespace engine {
namespace {

constexpr std::uint32_t kRetryDelayMs = 33; // a tick that came too early tries again
constexpr std::uint32_t kMinimumGapAfterPaintMs = 2;

host::WindowHost* windowOf(EngineDocument& d) {
    return host::windowHostOf(d);
}

void postToOwner(EngineDocument& d, std::uint32_t message, std::intptr_t lParam) {
    if (host::WindowHost* w = windowOf(d); w && d.ownerWindow) {
        w->postToOwner(message, 0, lParam);
    }
}

void resetAll(EngineDocument& d) {
    for (auto& object : d.objects) {
        object->ops.reset(*object);
    }
    for (auto& action : d.actions) {
        action->ops.reset(*action);
    }
}

std::uint16_t lastFrameOf(const EngineDocument& d) {
    std::uint32_t last = 0;
    for (const auto& script : d.scripts) {
        last = std::max<std::uint32_t>(last, std::uint32_t(script->start) + script->length);
    }
    return std::uint16_t(std::min<std::uint32_t>(last, 0xFFFF));
}

// Past the last frame: frame 0 again when the stage loops, else the owner is told
// once (last frame 0xFFFF cannot be reached again).
void handleEnd(EngineDocument& d) {
    if (d.stage.flags & stage_flags::kLoop) {
        restartPlayback(d);
    } else {
        postToOwner(d, host::owner_message::kEndOfPlayback, reinterpret_cast<std::intptr_t>(&d));
        d.lastFrame = 0xFFFF;
    }
}

void endAndUpdate(EngineDocument& d, bool transitionRunning) {
    for (auto& object : d.objects) {
        object->ops.endFrame(*object);
    }
    UpdateContext context{d, windowOf(d), transitionRunning};
    for (auto& object : d.objects) {
        object->ops.update(*object, context);
    }
}

bool isSoundOrMusic(const EngineObject& o) {
    return o.type == std::uint32_t(ObjectTypeTag::WAVE) ||
           o.type == std::uint32_t(ObjectTypeTag::MIDI);
}

// Step 3 of the tick: links, then waits and loops, then the frame advances. Returns
// false when a wait holds the frame (nothing is redrawn this tick).
bool advanceFrame(EngineDocument& d) {
    bool jumped = false;
    for (EngineAction* link : d.linkList) {
        if (!link->linkTriggered) {
            continue;
        }
        link->linkTriggered = 0;
        if (link->linkKind == 0) {
            restartPlayback(d);
            d.currentFrame = std::uint16_t(link->linkTarget - 1);
            jumped = true;
            break;
        }
        // Kinds 1 and 2 tell the owner, when there is an owner and a link text.
        if (!link->linkText) {
            continue;
        }
        const auto text = reinterpret_cast<std::intptr_t>(link->linkText->c_str());
        if (link->linkKind == 1) {
            postToOwner(d, host::owner_message::kLinkKind1, text);
        } else if (link->linkKind == 2) {
            postToOwner(d, host::owner_message::kLinkKind2, text);
        }
    }

    if (!jumped) {
        bool loopJumped = false;
        host::MediaHost& media = host::mediaHost();
        for (std::size_t i = 0; i < d.waitList.size();) {
            EngineAction& entry = *d.waitList[i];
            if ((entry.conditions & condition::kNoSound) && !media.soundPlaying()) {
                d.conditionFlags |= condition::kNoSound;
            }
            if ((entry.conditions & condition::kNoMusic) && !media.musicPlaying()) {
                d.conditionFlags |= condition::kNoMusic;
            }
            if ((entry.conditions & condition::kNoMovie) && !media.moviePlaying()) {
                d.conditionFlags |= condition::kNoMovie;
            }
            if (entry.conditions & d.conditionFlags) {
                d.conditionFlags = 0;
                d.waitList.erase(d.waitList.begin() + std::ptrdiff_t(i));
                continue;
            }
            if (entry.isLoop) {
                ++entry.loopCounter;
                if (entry.loopCounter > entry.loopRepeatCount) {
                    d.conditionFlags = 0;
                    entry.ops.reset(entry);
                    d.waitList.erase(d.waitList.begin() + std::ptrdiff_t(i));
                    continue;
                }
                d.currentFrame = std::uint16_t(entry.waitStartFrame - 1);
                loopJumped = true;
                break;
            }
            ++i; // an unsatisfied WAIT stays
        }
        if (!d.waitList.empty() && !loopJumped) {
            return false;
        }
    }
    ++d.currentFrame;
    return true;
}

// Step 7: every script active in the current frame.
void runScripts(EngineDocument& d) {
    for (std::size_t index = 0; index < d.scripts.size(); ++index) {
        EngineScript& script = *d.scripts[index];
        script.enabledThisTick = 0;
        if (!script.isActiveAt(d.currentFrame)) {
            continue;
        }
        script.enabledThisTick = 1;
        for (const std::uint16_t a : script.actionIndices) {
            if (a < d.actions.size()) {
                d.actions[a]->ops.test(*d.actions[a], d.pointerX, d.pointerY, script);
            }
        }
        if (!script.enabledThisTick) {
            continue;
        }
        const auto elapsed = std::uint16_t(d.currentFrame - script.start);
        for (const std::uint16_t o : script.objectIndices) {
            if (o < d.objects.size()) {
                EngineObject& object = *d.objects[o];
                object.ops.activate(object, std::uint32_t(index), elapsed, script.length);
                object.ops.setScale(object, std::int16_t(d.displayScale));
            }
        }
        ApplyContext context{d, elapsed, script.length, script.objectIndices};
        applyActions(d, script.actionIndices, context);
    }
}

} // namespace

std::int32_t displayScaleFor(const EngineDocument& d) {
    const std::int32_t w = clientWidthOf(d);
    const std::int32_t h = clientHeightOf(d);
    if ((w == d.stage.width && h == d.stage.height) || d.stage.width <= 0 || d.stage.height <= 0) {
        return 100;
    }
    return std::min(w * 100 / d.stage.width, h * 100 / d.stage.height);
}

void restartPlayback(EngineDocument& d) {
    for (auto& object : d.objects) {
        object->ops.restart(*object);
    }
    for (auto& action : d.actions) {
        action->ops.reset(*action);
    }
    d.transitionKind = -1;
    d.currentFrame = 0;
}

void armPlaybackTimer(EngineDocument& d, std::uint32_t delayMs) {
    host::WindowHost* w = windowOf(d);
    if (!w) {
        return;
    }
    // The clock is read here, after any paint of this tick, not at the tick's start:
    // the paint that just ended must count.
    const std::uint32_t sincePaint = w->nowMs() - d.lastPaintTime;
    if (sincePaint < kMinimumGapAfterPaintMs) {
        delayMs += kMinimumGapAfterPaintMs - sincePaint;
    }
    std::uint32_t id = 0;
    while ((id = w->armTimer(delayMs)) == 0) {
        // Timers are retried until one is granted.
    }
    d.timerId = id;
}

void startPlayback(EngineDocument& d, std::uint32_t now) {
    host::WindowHost* w = windowOf(d);
    if (!w) {
        return;
    }
    d.lastPaintTime = 0;
    setUpPlayingPalette(d);
    pushPlayingPalette(d, w);
    d.conditionFlags = 0;
    d.displayScale = displayScaleFor(d);
    resetAll(d);
    d.frameDurationNow = d.stage.frameDuration;
    d.waitList.clear();
    d.linkList.clear();
    d.transitionKind = -1;
    d.frameInterval = frameIntervalFor(d.frameDurationNow);
    d.lastFrame = lastFrameOf(d);
    d.currentFrame = 0xFFFF;
    d.lastTickTime = now - d.frameInterval;
    d.paused = 0;
    armPlaybackTimer(d, d.frameInterval);
}

void timerFired(EngineDocument& d, std::uint32_t now) {
    if (d.timerId != 0) {
        d.timerId = 0;
    }
    playbackTick(d, now);
}

void playbackTick(EngineDocument& d, std::uint32_t now) {
    if (d.paused) {
        return;
    }
    // Compared as a signed difference so that the clock may wrap.
    if (std::int32_t(now - (d.lastTickTime + d.frameInterval)) < 0) {
        armPlaybackTimer(d, kRetryDelayMs);
        return;
    }
    d.lastTickTime = now;

    const bool transitionWasRunning = d.transitionKind != -1;
    if (!transitionWasRunning && !advanceFrame(d)) {
        armPlaybackTimer(d, d.frameInterval);
        return;
    }

    for (auto& object : d.objects) {
        object->ops.beginFrame(*object);
    }
    d.frameDurationNow = d.stage.frameDuration;

    if (d.currentFrame >= d.lastFrame) {
        handleEnd(d);
    }

    d.waitList.clear();
    d.linkList.clear();
    d.scriptIdCounter = std::uint32_t(d.scripts.size());
    runScripts(d);

    endAndUpdate(d, d.transitionKind != -1);

    host::WindowHost* w = windowOf(d);
    if (d.currentFrame == 0 && w) {
        w->invalidate({0, 0, clientWidthOf(d), clientHeightOf(d)}, true);
    }
    pushPlayingPalette(d, w);

    bool keepGoing = true;
    if (d.transitionKind != -1) {
        ++d.transitionStep;
        if (w) {
            w->validateAll();
            for (const Rect32& strip :
                 transitionStrips(d.transitionKind, d.transitionStep, d.transitionSteps,
                                  clientWidthOf(d), clientHeightOf(d))) {
                w->invalidate(strip, false);
            }
        }
        keepGoing = d.transitionStep < d.transitionSteps;
    }
    if (keepGoing) {
        if (w) {
            w->updateNow();
        }
        d.frameInterval = frameIntervalFor(d.frameDurationNow);
        if (!d.paused) {
            armPlaybackTimer(d, d.frameInterval);
        }
    } else {
        d.transitionKind = -1;
        armPlaybackTimer(d, d.frameInterval);
    }
}

void pausePlayback(EngineDocument& d, [[maybe_unused]] std::uint32_t now) {
    host::WindowHost* w = windowOf(d);
    if (!w || d.frameInterval == 0) {
        return;
    }
    if (d.paused) {
        armPlaybackTimer(d, d.frameInterval);
        d.paused = 0;
        host::mediaHost().resumeMedia(d);
    } else {
        if (d.timerId != 0) {
            w->killTimer(d.timerId);
            d.timerId = 0;
        }
        d.paused = 1;
        host::mediaHost().pauseMedia(d);
    }
}

void stopPlayback(EngineDocument& d) {
    d.frameInterval = 0;
    host::mediaHost().stopMedia(d);
}

void showFrame(EngineDocument& d, std::uint16_t frame) {
    host::WindowHost* w = windowOf(d);
    if (!w || d.frameInterval == 0 || !d.paused) {
        return;
    }
    d.currentFrame = frame;
    resetAll(d);
    d.frameDurationNow = d.stage.frameDuration;
    if (frame >= d.lastFrame) {
        if (d.stage.flags & stage_flags::kLoop) {
            // As a restart, except that a transition under way is left running.
            for (auto& object : d.objects) {
                object->ops.restart(*object);
            }
            for (auto& action : d.actions) {
                action->ops.reset(*action);
            }
            d.currentFrame = 0;
        } else {
            postToOwner(d, host::owner_message::kEndOfPlayback,
                        reinterpret_cast<std::intptr_t>(&d));
            d.lastFrame = 0xFFFF;
        }
    }
    d.waitList.clear();
    d.linkList.clear();
    d.scriptIdCounter = std::uint32_t(d.scripts.size());
    for (std::size_t index = 0; index < d.scripts.size(); ++index) {
        EngineScript& script = *d.scripts[index];
        if (!script.isActiveAt(d.currentFrame)) {
            continue;
        }
        const auto elapsed = std::uint16_t(d.currentFrame - script.start);
        for (const std::uint16_t o : script.objectIndices) {
            if (o < d.objects.size() && !isSoundOrMusic(*d.objects[o])) {
                EngineObject& object = *d.objects[o];
                object.ops.activate(object, std::uint32_t(index), elapsed, script.length);
                object.ops.setScale(object, std::int16_t(d.displayScale));
            }
        }
        ApplyContext context{d, elapsed, script.length, script.objectIndices};
        applyActions(d, script.actionIndices, context);
    }
    d.frameInterval = frameIntervalFor(d.frameDurationNow);
    endAndUpdate(d, d.transitionKind != -1);
    pushPlayingPalette(d, w);
    w->invalidate({0, 0, clientWidthOf(d), clientHeightOf(d)}, false);
}

} // namespace engine
