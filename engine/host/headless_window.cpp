#include "headless_window.h"

#include <algorithm>
#include <cstring>

#include "../core/compositor.h"
#include "../core/engine_document.h"
#include "../core/fixed_trig.h"
#include "../core/playback_clock.h"

namespace engine::host {
namespace {

class SilentMedia final : public MediaHost {
public:
    bool soundPlaying() override { return false; }
    bool musicPlaying() override { return false; }
    bool moviePlaying() override { return false; }
    void pauseMedia(EngineDocument&) override {}
    void resumeMedia(EngineDocument&) override {}
    void stopMedia(EngineDocument&) override {}
    void setVolume(int, int) override {}
};

Rect32 clipped(const Rect32& r, std::int32_t w, std::int32_t h) {
    return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, w), std::min(r.bottom, h)};
}

bool isEmpty(const Rect32& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

} // namespace

HeadlessWindow::HeadlessWindow(EngineDocument& document, const HeadlessOptions& options)
    : m_document(document), m_options(options) {
    m_previousWindow = document.playbackWindow;
    m_previousOwner = document.ownerWindow;
    attachWindowHost(document, this);
    document.ownerWindow = this;

    const std::int32_t stageWidth = std::max<std::int32_t>(document.stage.width, 1);
    const std::int32_t stageHeight = std::max<std::int32_t>(document.stage.height, 1);
    std::int32_t w = options.width;
    std::int32_t h = options.height;
    if (w <= 0 || h <= 0) {
        w = std::max<std::int32_t>(1, stageWidth * document.globalScale / 100);
        h = std::max<std::int32_t>(1, stageHeight * document.globalScale / 100);
    }
    document.clientWidth = w;
    document.clientHeight = h;
    // There is no desktop to play over: such a stage shows its own background.
    document.stage.flags |= stage_flags::kOwnBackground;
    document.screenCapture.clear();
    if (w != stageWidth || h != stageHeight) {
        document.columnSteps = buildStepTable(stageWidth, w);
        document.rowSteps = buildStepTable(stageHeight, h);
    } else {
        document.columnSteps.clear();
        document.rowSteps.clear();
    }
    m_screen.resize(w, h);
    drawBackground(document, m_screen);
}

HeadlessWindow::~HeadlessWindow() {
    m_document.playbackWindow = m_previousWindow;
    m_document.ownerWindow = m_previousOwner;
}

bool HeadlessWindow::loops() const {
    return (m_document.stage.flags & stage_flags::kLoop) != 0;
}

std::uint32_t HeadlessWindow::armTimer(std::uint32_t delayMs) {
    m_timerPending = true;
    m_armedDelay = delayMs;
    m_timerDue = m_now + delayMs;
    return m_nextTimerId++;
}

void HeadlessWindow::killTimer(std::uint32_t) {
    m_timerPending = false;
}

void HeadlessWindow::invalidate(const Rect32& rect, bool) {
    const Rect32 r = clipped(rect, m_screen.width, m_screen.height);
    if (!isEmpty(r)) {
        m_invalid.push_back(r);
    }
}

void HeadlessWindow::validateAll() {
    m_invalid.clear();
}

void HeadlessWindow::updateNow() {
    paintInvalid();
}

void HeadlessWindow::postToOwner(std::uint32_t message, std::uintptr_t, std::intptr_t) {
    if (message == owner_message::kEndOfPlayback) {
        m_ended = true;
    }
}

// Composes the frame and copies the invalid areas onto the screen, as a window's
// paint does.
void HeadlessWindow::paintInvalid() {
    if (m_invalid.empty()) {
        return;
    }
    paintFrame(m_document, m_composed);
    for (const Rect32& r : m_invalid) {
        for (std::int32_t y = r.top; y < r.bottom; ++y) {
            std::memcpy(m_screen.rowFromTop(y) + r.left, m_composed.rowFromTop(y) + r.left,
                        std::size_t(r.right - r.left));
        }
        m_repainted.push_back(r);
    }
    m_invalid.clear();
}

int HeadlessWindow::run(const std::function<bool(const ShownFrame&)>& sink) {
    SilentMedia silent;
    MediaHost* previousMedia = setMediaHost(m_options.media ? m_options.media : &silent);
    EngineDocument& d = m_document;

    m_played = 0;
    m_end = HeadlessEnd::Ended;
    startPlayback(d, m_now);
    int shown = 0;
    int held = 0;
    ShownFrame pending;
    bool havePending = false;
    std::uint64_t pendingStart = 0; // played time at which `pending` is shown
    const auto deliver = [&]() {
        if (!havePending) {
            return true;
        }
        havePending = false;
        ++shown;
        return sink(pending);
    };

    int tick = 0;
    for (; tick < m_options.maxTicks && m_timerPending; ++tick) {
        m_now = m_timerDue;
        m_timerPending = false;
        if (havePending) {
            // Each tick takes the frame duration in force after the one before it.
            m_played = pendingStart + pending.durationThirtieths;
        }
        // A picture that lasts past the limit (frames can last over half an hour) ends
        // the run before this tick; one that ends on it lets the tick run, so that an
        // animation ending exactly at the limit still ends.
        if (m_options.maxThirtieths != 0 && m_played > m_options.maxThirtieths) {
            m_end = HeadlessEnd::TimeLimit;
            break;
        }
        if (m_options.beforeTick) {
            m_options.beforeTick();
        }
        // Input waits are released at once: Enter and a click for every WAIT queued.
        for (const EngineAction* entry : d.waitList) {
            if (!entry->isLoop) {
                d.conditionFlags |=
                    entry->conditions & (condition::kEnterKey | condition::kClickOutsideLinks);
            }
        }
        const std::uint16_t frameBefore = d.currentFrame;
        const bool transitionBefore = d.transitionKind != -1;
        const std::uint16_t lastFrameBefore = d.lastFrame;
        m_repainted.clear();
        m_ended = false;
        timerFired(d, m_now);
        paintInvalid(); // the window paints what is left invalid before the next event

        if (m_ended) {
            break; // the end of playback shows nothing new
        }
        // What this tick shows is at or past the limit and is not handed on.
        if (m_options.maxThirtieths != 0 && m_played >= m_options.maxThirtieths) {
            m_end = HeadlessEnd::TimeLimit;
            break;
        }
        const bool wrapped = loops() && !transitionBefore && frameBefore != 0xFFFF &&
                             d.currentFrame == 0 &&
                             std::uint32_t(frameBefore) + 1 >= lastFrameBefore;
        if (wrapped) {
            m_end = HeadlessEnd::Looped;
            break;
        }
        const bool showsSomething =
            !m_repainted.empty() || d.currentFrame != frameBefore || transitionBefore;
        if (!showsSomething) {
            // A held frame: the time goes to the picture already shown.
            if (havePending) {
                pending.durationMs += m_armedDelay;
                pending.durationThirtieths =
                    std::uint16_t(pending.durationThirtieths + d.frameDurationNow);
            }
            if (++held >= m_options.maxHeldTicks) {
                m_end = HeadlessEnd::Held;
                break;
            }
            continue;
        }
        held = 0;
        if (!deliver()) {
            m_end = HeadlessEnd::Stopped;
            stopPlayback(d);
            setMediaHost(previousMedia);
            return shown;
        }
        pendingStart = m_played;
        pending = ShownFrame{};
        pending.index = shown;
        pending.frameNumber = d.currentFrame;
        m_shownScreen = m_screen; // the next tick may repaint before this is handed on
        m_shownPalette = d.playingPalette;
        pending.screen = &m_shownScreen;
        pending.palette = &m_shownPalette;
        if (m_options.composeFullFrames || (m_options.composeFirstFullFrame && shown == 0)) {
            paintFrame(d, m_shownFull);
            pending.fullFrame = &m_shownFull;
        }
        pending.durationMs = m_armedDelay;
        pending.durationThirtieths = d.frameDurationNow;
        pending.changed = m_repainted;
        havePending = true;
    }
    if (tick >= m_options.maxTicks && m_timerPending) {
        m_end = HeadlessEnd::TickLimit;
    }
    if (!havePending && shown == 0) {
        // Nothing to play: the still picture of the stage.
        pending = ShownFrame{};
        m_shownScreen = m_screen;
        m_shownPalette = d.playingPalette;
        pending.screen = &m_shownScreen;
        pending.palette = &m_shownPalette;
        pending.durationMs = frameIntervalFor(d.stage.frameDuration);
        pending.durationThirtieths = d.stage.frameDuration;
        pending.changed = {{0, 0, m_screen.width, m_screen.height}};
        havePending = true;
    }
    if (havePending) {
        m_played = pendingStart + pending.durationThirtieths;
    }
    if (!deliver()) {
        m_end = HeadlessEnd::Stopped;
    }
    stopPlayback(d);
    setMediaHost(previousMedia);
    return shown;
}

} // namespace engine::host
