#pragma once

// Stage units and window pixels. The document is laid out on a fixed 640 x 480 stage;
// the playback window shows it scaled to the document window's client area above the
// 45-pixel playback bar:
//
//   +-----------------------------+  window pixel (0, 0) = stage unit (0, 0)
//   |                             |
//   |   stage area, 4 : 3         |  clientHeight - 45 pixels high
//   |                             |
//   +-----------------------------+
//   |   playback bar, 45 pixels   |
//   +-----------------------------+
//        clientWidth pixels
//
// The two point types are distinct so that a pixel position is never stored where a
// stage position belongs; only StageTransform turns one into the other.

#include <cstdint>

namespace editor::model {

inline constexpr std::int32_t kStageWidth = 640;
inline constexpr std::int32_t kStageHeight = 480;
inline constexpr std::int32_t kPlaybackBarHeight = 45;

// A position in stage units (the 640 x 480 space the document stores).
struct StagePoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const StagePoint&, const StagePoint&) = default;
};

// A position in pixels of the playback window (origin at its top-left corner).
struct WindowPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const WindowPoint&, const WindowPoint&) = default;
};

class StageTransform {
public:
    // Identity: one stage unit per pixel (a 640 x 480 stage area).
    StageTransform() = default;

    // The factors for a document window client area: StageScaleX = 640 / clientWidth,
    // StageScaleY = 480 / (clientHeight - 45). A degenerate area (no width, or no
    // height above the bar) keeps the identity rather than dividing by zero.
    static StageTransform forClientSize(std::int32_t clientWidth, std::int32_t clientHeight);

    // Stage units per window pixel.
    double stageScaleX() const { return m_scaleX; }
    double stageScaleY() const { return m_scaleY; }

    // round(StageScaleX * x), round(StageScaleY * y), halves away from zero.
    StagePoint toStage(WindowPoint point) const;
    // The inverse, rounded the same way.
    WindowPoint toWindow(StagePoint point) const;

private:
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
};

} // namespace editor::model
