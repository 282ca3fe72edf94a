/*
 * Builds pixel-to-stage scale factors from a client size and converts points both ways with them.
 * toWindow divides by the same factors that toStage multiplies by, so each conversion undoes the
 * other up to rounding.
 */
#include "stage_transform.h"

#include <cmath>

namespace editor::model {

StageTransform StageTransform::forClientSize(std::int32_t clientWidth, std::int32_t clientHeight) {
    StageTransform transform;
    const std::int32_t stageAreaHeight = clientHeight - kPlaybackBarHeight;
    // A window not yet laid out has no stage area; dividing by it would give infinities.
    if (clientWidth > 0 && stageAreaHeight > 0) {
        // For a 1280 x 1005 client area: 640 / 1280 = 0.5 and 480 / (1005 - 45) = 0.5 stage units
        // per pixel.
        transform.m_scaleX = static_cast<double>(kStageWidth) / clientWidth;
        transform.m_scaleY = static_cast<double>(kStageHeight) / stageAreaHeight;
    }
    return transform;
}

StagePoint StageTransform::toStage(WindowPoint point) const {
    return {static_cast<std::int32_t>(std::lround(m_scaleX * point.x)),
            static_cast<std::int32_t>(std::lround(m_scaleY * point.y))};
}

WindowPoint StageTransform::toWindow(StagePoint point) const {
    return {static_cast<std::int32_t>(std::lround(point.x / m_scaleX)),
            static_cast<std::int32_t>(std::lround(point.y / m_scaleY))};
}

} // namespace editor::model
