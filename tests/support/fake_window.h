#pragma once

// A playback window host for tests: its clock and timer are numbers the test advances
// (`fire()` moves the clock to the pending timer event and runs the tick, as the real
// hosts do), and it records what the engine asks of the window.

#include <cstdint>
#include <vector>

#include "core/engine_document.h"
#include "core/frame_buffer.h"
#include "core/playback_clock.h"
#include "host/playback_host.h"

namespace test_support {

struct PostedMessage {
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

struct Invalidation {
    engine::Rect32 rect;
    bool erase;
};

// A window host whose timer is a number the test advances: `fire()` moves the clock
// to the pending event and runs the tick, as the real host would.
class FakeWindow final : public engine::host::WindowHost {
public:
    explicit FakeWindow(engine::EngineDocument& document) : m_document(document) {
        engine::host::attachWindowHost(document, this);
        document.ownerWindow = this; // any non-null owner
    }
    ~FakeWindow() override { engine::host::attachWindowHost(m_document, nullptr); }

    std::uint32_t now = 1000;
    std::vector<std::uint32_t> armedDelays;
    bool timerPending = false;
    std::uint32_t timerDue = 0;
    std::uint32_t nextId = 1;
    std::vector<std::uint32_t> killed;
    std::vector<Invalidation> invalidations;
    int validateAllCount = 0;
    int updateCount = 0;
    std::vector<PostedMessage> posted;
    int paletteCount = 0;

    std::uint32_t nowMs() override { return now; }
    std::uint32_t armTimer(std::uint32_t delayMs) override {
        armedDelays.push_back(delayMs);
        timerPending = true;
        timerDue = now + delayMs;
        return nextId++;
    }
    void killTimer(std::uint32_t id) override {
        killed.push_back(id);
        timerPending = false;
    }
    void invalidate(const engine::Rect32& rect, bool erase) override {
        invalidations.push_back({rect, erase});
    }
    void validateAll() override {
        ++validateAllCount;
        invalidations.clear();
    }
    // With recordPaints, a paint takes paintMs on the clock and records its end as
    // the document's last paint time, as the real hosts do.
    bool recordPaints = false;
    std::uint32_t paintMs = 0;
    void updateNow() override {
        ++updateCount;
        if (recordPaints) {
            now += paintMs;
            m_document.lastPaintTime = now;
        }
    }
    void postToOwner(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
        posted.push_back({message, wParam, lParam});
    }
    void pushPalette(const engine::Palette&, int, int) override { ++paletteCount; }

    // Runs the pending timer event at its due time. Returns false when none is pending.
    bool fire() {
        if (!timerPending) {
            return false;
        }
        timerPending = false;
        now = timerDue;
        engine::timerFired(m_document, now);
        return true;
    }

    // Fires until the current frame changed (or `limit` events); returns the frame.
    std::uint16_t nextFrame(int limit = 1000) {
        const std::uint16_t before = m_document.currentFrame;
        for (int i = 0; i < limit && fire(); ++i) {
            if (m_document.currentFrame != before) {
                break;
            }
        }
        return m_document.currentFrame;
    }

    // Fires until the document shows `frame` (or `limit` events have run).
    void playTo(std::uint16_t frame, int limit = 1000) {
        for (int i = 0; i < limit && m_document.currentFrame != frame && fire(); ++i) {
        }
    }

    std::vector<std::uint32_t> messagesPosted() const {
        std::vector<std::uint32_t> out;
        for (const auto& m : posted) {
            out.push_back(m.message);
        }
        return out;
    }

private:
    engine::EngineDocument& m_document;
};

} // namespace test_support
