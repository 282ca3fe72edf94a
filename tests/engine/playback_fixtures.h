#pragma once

// Test helpers for playback: a recording window host with a fake clock and timer, a
// fake media host, and builders for documents made in code.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../support/engine_printers.h"
#include "../support/fake_window.h"
#include "core/compositor.h"
#include "core/engine_document.h"
#include "core/four_cc.h"
#include "core/frame_buffer.h"
#include "core/playback_clock.h"
#include "host/playback_host.h"

namespace playback_test {

using namespace engine;

using test_support::FakeWindow;
using test_support::Invalidation;
using test_support::PostedMessage;

class FakeMedia final : public host::MediaHost {
public:
    FakeMedia() : m_previous(host::setMediaHost(this)) {}
    ~FakeMedia() override { host::setMediaHost(m_previous); }

    bool sound = false, music = false, movie = false;
    int pauses = 0, resumes = 0, stops = 0;
    std::vector<std::pair<int, int>> volumes;

    bool soundPlaying() override { return sound; }
    bool musicPlaying() override { return music; }
    bool moviePlaying() override { return movie; }
    void pauseMedia(EngineDocument&) override { ++pauses; }
    void resumeMedia(EngineDocument&) override { ++resumes; }
    void stopMedia(EngineDocument&) override { ++stops; }
    void setVolume(int v, int b) override { volumes.emplace_back(v, b); }

private:
    host::MediaHost* m_previous;
};

inline std::unique_ptr<EngineDocument> newDocument() {
    return createDocument();
}

inline EngineObject& addObject(EngineDocument& d, ObjectTypeTag type) {
    d.objects.push_back(createObject(&d, std::uint32_t(type)));
    return *d.objects.back();
}

inline EngineAction& addAction(EngineDocument& d, ActionKindTag kind) {
    d.actions.push_back(createAction(std::uint32_t(kind)));
    return *d.actions.back();
}

inline std::uint16_t indexOf(const EngineDocument& d, const EngineObject& o) {
    for (std::size_t i = 0; i < d.objects.size(); ++i) {
        if (d.objects[i].get() == &o) {
            return std::uint16_t(i);
        }
    }
    return 0xFFFF;
}

inline std::uint16_t indexOf(const EngineDocument& d, const EngineAction& a) {
    for (std::size_t i = 0; i < d.actions.size(); ++i) {
        if (d.actions[i].get() == &a) {
            return std::uint16_t(i);
        }
    }
    return 0xFFFF;
}

inline EngineScript& addScript(EngineDocument& d, std::uint16_t start, std::uint16_t length,
                               std::vector<std::uint16_t> objects = {},
                               std::vector<std::uint16_t> actions = {}) {
    auto script = createScript();
    script->start = start;
    script->length = length;
    script->objectIndices = std::move(objects);
    script->actionIndices = std::move(actions);
    d.scripts.push_back(std::move(script));
    return *d.scripts.back();
}

// A picture of w x h pixels; pixel(x, y) (y from the top) = value(x, y).
template <typename Value> EngineObject& addPicture(EngineDocument& d, int w, int h, Value value) {
    EngineObject& o = addObject(d, ObjectTypeTag::BITM);
    o.width = std::uint16_t(w);
    o.height = std::uint16_t(h);
    o.rowStride = std::uint32_t((w + 3) & ~3);
    o.data.assign(std::size_t(o.rowStride) * std::size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            o.data[std::size_t(h - 1 - y) * o.rowStride + std::size_t(x)] =
                std::uint8_t(value(x, y));
        }
    }
    return o;
}

inline std::uint8_t pixelAt(const FrameBuffer& f, int x, int y) {
    return f.rowFromTop(y)[x];
}

} // namespace playback_test
