#pragma once

// The largest picture any part of the product makes, reads or imports: a stranger's
// file cannot make us allocate more than this for one image.

#include <cstddef>
#include <cstdint>

namespace base {

inline constexpr std::size_t kMaxPictureSide = 16384;
inline constexpr std::size_t kMaxPicturePixels = std::size_t(1) << 26; // 64 Mi (8192 x 8192)

// Whether a picture of width x height pixels stays within the limits: each side at
// most kMaxPictureSide, at most min(maxPixels, kMaxPicturePixels) pixels in all. An
// empty side fits; callers that need a visible picture check for one themselves. The
// product cannot overflow: both sides are bounded first.
constexpr bool pictureFits(std::uint64_t width, std::uint64_t height,
                           std::uint64_t maxPixels = kMaxPicturePixels) {
    return width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= (maxPixels < kMaxPicturePixels ? maxPixels : kMaxPicturePixels);
}

} // namespace base
