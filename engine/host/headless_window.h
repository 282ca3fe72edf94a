#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "../core/frame_buffer.h"
#include "../core/palette.h"
#include "playback_host.h"

namespace engine {
struct EngineDocument;
}

namespace engine::host {

// One picture the player would show: the window's contents after a tick, with the
// playing palette of that moment.
struct ShownFrame {
    int index = 0;                       // 0, 1, 2 ... in the order shown
    std::uint16_t frameNumber = 0;       // the document's current frame
    const FrameBuffer* screen = nullptr; // the whole window, bottom-up rows
    const Palette* palette = nullptr;
    std::uint32_t durationMs = 0;         // until the next tick (the timer armed by this one)
    std::uint16_t durationThirtieths = 0; // the frame duration in force (TMPO included)
    std::vector<Rect32> changed;          // window areas repainted by this tick
    // With HeadlessOptions::composeFullFrames: the frame composed from scratch at the
    // same moment (equal to `screen` unless a transition is revealing it).
    const FrameBuffer* fullFrame = nullptr;
};

struct HeadlessOptions {
    // Window size; 0 = the stage size times the global scale.
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Safety limits: ticks in all, and ticks in a row that show nothing new (a wait
    // nothing can release ends the run there).
    int maxTicks = 200000;
    int maxHeldTicks = 1000;
    // Played time after which the run stops, in thirtieths of a second (0: no limit).
    // An animation whose loops restart each other never ends; this keeps a stranger's
    // file from playing for ever. See HeadlessWindow::end().
    std::uint64_t maxThirtieths = kDefaultMaxThirtieths;
    static constexpr std::uint64_t kDefaultMaxThirtieths = 5 * 60 * 30; // five minutes
    // The media host while the run lasts; null: a silent one (nothing plays, so every
    // wait for sound, music or movie is released at once). It must outlive the run.
    MediaHost* media = nullptr;
    // Called before every tick, with the clock already at the tick's time (never past
    // maxThirtieths): where a host delivers the notifications of its media devices, as
    // a window would.
    std::function<void()> beforeTick;
    // Also compose every shown frame from scratch (ShownFrame::fullFrame), to check
    // that the repainted areas cover every change.
    bool composeFullFrames = false;
    // The same for the first shown picture only (a transition at frame 0 shows it
    // incomplete; a still of the whole frame can then be had).
    bool composeFirstFullFrame = false;
};

// Why HeadlessWindow::run() returned.
enum class HeadlessEnd {
    Ended,     // playback passed its last frame (or there was nothing to play)
    Looped,    // a looping stage came back to frame 0
    Stopped,   // the sink returned false
    Held,      // a wait held the same picture for maxHeldTicks ticks
    TimeLimit, // maxThirtieths of played time went by
    TickLimit, // maxTicks ticks went by (frames of no duration) without an end
};

// A playback window without a screen: runs the real clock with simulated time and
// keeps the image a window would show, repainting only the areas the engine
// invalidates. Input waits are released at once (as if Enter were pressed and the
// stage clicked); waits for sound, music or movie end are released as nothing plays;
// loops play their repeats. The run ends when playback reaches its end, or, on a
// looping stage, when it comes back to frame 0 after the last frame.
//
// While it runs the window is the document's window host and a silent media host is
// installed (process-wide); both are restored afterwards.
class HeadlessWindow final : public WindowHost {
public:
    HeadlessWindow(EngineDocument& document, const HeadlessOptions& options = {});
    ~HeadlessWindow() override;
    HeadlessWindow(const HeadlessWindow&) = delete;
    HeadlessWindow& operator=(const HeadlessWindow&) = delete;

    // Plays the document, handing every shown picture to `sink` in order; the sink
    // returns false to stop early. Returns the number of pictures shown. A document
    // with nothing to play still shows its first picture.
    int run(const std::function<bool(const ShownFrame&)>& sink);

    // True when the stage loops (the run ended on the way back to frame 0).
    bool loops() const;
    // Why the last run() returned.
    HeadlessEnd end() const { return m_end; }
    // Played time from the first shown picture to the tick under way (during a run,
    // from the sink, a device or beforeTick) or to the end of the last picture (after
    // a run), in thirtieths of a second: the sum of the durations of the pictures
    // before it, as ShownFrame::durationThirtieths counts them.
    std::uint64_t playedThirtieths() const { return m_played; }

    // WindowHost
    std::uint32_t nowMs() override { return m_now; }
    std::uint32_t armTimer(std::uint32_t delayMs) override;
    void killTimer(std::uint32_t timerId) override;
    void invalidate(const Rect32& rect, bool erase) override;
    void validateAll() override;
    void updateNow() override;
    void postToOwner(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
    void pushPalette(const Palette&, int, int) override {}

private:
    void paintInvalid();

    EngineDocument& m_document;
    HeadlessOptions m_options;
    void* m_previousWindow = nullptr;
    void* m_previousOwner = nullptr;
    std::uint32_t m_now = 1000;
    bool m_timerPending = false;
    std::uint32_t m_timerDue = 0;
    std::uint32_t m_armedDelay = 0;
    std::uint32_t m_nextTimerId = 1;
    std::vector<Rect32> m_invalid;
    std::vector<Rect32> m_repainted; // during the current tick
    bool m_ended = false;
    HeadlessEnd m_end = HeadlessEnd::Ended;
    std::uint64_t m_played = 0;
    FrameBuffer m_composed;
    FrameBuffer m_screen;
    FrameBuffer m_shownScreen; // the picture waiting to be handed on
    Palette m_shownPalette{};
    FrameBuffer m_shownFull;
};

} // namespace engine::host
