/*
 * Rasterises lines, polygons, rectangles and ellipses into an 8-bit indexed pixel view through a
 * Canvas, which clips every write to its clip rectangle and, when it has a SpanRegion, to that
 * region's row spans. Each shape becomes single pixels or horizontal spans. Thin lines step along
 * their major axis with exact rounding. Wide lines and ellipses are solved row by row in integer
 * arithmetic on doubled coordinates. Polygons use even-odd scan conversion, which also builds
 * SpanRegions. 128-bit arithmetic is used where 64-bit products could overflow, with 64-bit fast
 * paths for small inputs, and a pen or brush without a colour skips its part of the figure.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine::raster {
namespace {

// Exact arithmetic for any 32-bit input: doubled coordinates and their products
// reach about 2^100, beyond 64 bits.
__extension__ typedef __int128 Wide;

// Wider pens are drawn this wide (keeps the wide-line products below 2^100).
constexpr std::int32_t kMaxPenWidth = 65535;

// Rounds the quotient toward negative infinity. C++ division truncates toward zero, so an inexact
// negative quotient is one too high: floorDiv(-7, 2) gets -3 with remainder -1, then gives -4.
Wide floorDiv(Wide a, Wide b) { // b > 0
    Wide q = a / b;
    if ((a % b) != 0 && a < 0) {
        --q;
    }
    return q;
}
// Rounds toward positive infinity. ceilDiv(7, 2) gets 3 with remainder 1, then gives 4; negative
// quotients are already rounded up by truncation.
Wide ceilDiv(Wide a, Wide b) { // b > 0
    Wide q = a / b;
    if ((a % b) != 0 && a > 0) {
        ++q;
    }
    return q;
}
// 64-bit twin of ceilDiv, used by the polygon edge fast path when the product is known to fit.
std::int64_t ceilDiv64(std::int64_t a, std::int64_t b) { // b > 0
    std::int64_t q = a / b;
    if ((a % b) != 0 && a > 0) {
        ++q;
    }
    return q;
}

// floor(sqrt(n)) for n >= 0 (n below 2^126).
Wide isqrt(Wide n) {
    if (n <= 0) {
        return 0;
    }
    // The long double estimate can be slightly off for large n, so the two loops move it down
    // until r^2 <= n and up while (r + 1)^2 <= n, giving the exact floor.
    Wide r = Wide(std::sqrt(static_cast<long double>(n)));
    while (r > 0 && r * r > n) {
        --r;
    }
    while ((r + 1) * (r + 1) <= n) {
        ++r;
    }
    return r;
}

// Saturates to a quarter of the int64 range, which leaves headroom for callers to add small
// amounts without overflow, such as the +1 that turns an inclusive end into an exclusive one.
std::int64_t clampTo64(Wide v) {
    constexpr Wide lo = Wide(std::numeric_limits<std::int64_t>::min() / 4);
    constexpr Wide hi = Wide(std::numeric_limits<std::int64_t>::max() / 4);
    return std::int64_t(std::clamp(v, lo, hi));
}

// An inclusive range of pixels; empty when first > last.
struct Range {
    // The defaults make first > last, so a default Range, as returned by {}, is empty.
    std::int64_t first = 1;
    std::int64_t last = 0;
    bool empty() const { return first > last; }
};

// Orders the coordinates so that left <= right and top <= bottom, so the drawing calls accept a
// box given by either pair of opposite corners.
Rect32 normalised(const Rect32& box) {
    return Rect32{std::min(box.left, box.right), std::min(box.top, box.bottom),
                  std::max(box.left, box.right), std::max(box.top, box.bottom)};
}

// ---------------------------------------------------------------------------------
// Thin lines

void thinLine(const Canvas& canvas, Point32 from, Point32 to, std::uint8_t colour) {
    const Rect32& clip = canvas.clip();
    if (clip.left >= clip.right || clip.top >= clip.bottom) {
        return;
    }
    const std::int64_t dx = std::int64_t(to.x) - from.x;
    const std::int64_t dy = std::int64_t(to.y) - from.y;
    // A zero-length thin line draws no pixel, not even its start point.
    if (dx == 0 && dy == 0) {
        return;
    }
    // Exact diagonals (|dx| == |dy|) take the x-major path.
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    // Work in (major, minor) terms so both cases share one loop.
    const std::int64_t major0 = xMajor ? from.x : from.y;
    const std::int64_t minor0 = xMajor ? from.y : from.x;
    const std::int64_t dMajor = xMajor ? dx : dy;
    const std::int64_t dMinor = xMajor ? dy : dx;
    const std::int64_t majorLo = xMajor ? clip.left : clip.top;
    const std::int64_t majorHi = (xMajor ? clip.right : clip.bottom) - 1;
    const std::int64_t minorLo = xMajor ? clip.top : clip.left;
    const std::int64_t minorHi = (xMajor ? clip.bottom : clip.right) - 1;

    // Because only steps below `steps` are drawn, the point `to` itself is never plotted.
    const std::int64_t steps = std::abs(dMajor); // steps 0 .. steps - 1 are drawn
    const std::int64_t majorSign = dMajor > 0 ? 1 : -1;
    const std::int64_t minorSign = dMinor >= 0 ? 1 : -1;
    const std::int64_t absMinor = std::abs(dMinor);

    // Steps whose major coordinate lies inside the clip.
    std::int64_t kFirst = 0;
    // Clips the step range to the clip's major extent before the loop, so a line far longer than
    // the clip costs only its visible steps. Moving forward, major0 + k must lie in [majorLo,
    // majorHi], so k runs from majorLo - major0 to majorHi - major0. Moving backward, major0 - k
    // gives the range major0 - majorHi to major0 - majorLo.
    std::int64_t kLast = steps - 1;
    if (majorSign > 0) {
        kFirst = std::max(kFirst, majorLo - major0);
        kLast = std::min(kLast, majorHi - major0);
    } else {
        kFirst = std::max(kFirst, major0 - majorHi);
        kLast = std::min(kLast, major0 - majorLo);
    }
    if (kFirst > kLast) {
        return;
    }
    // minor offset at step k = round(k |dMinor| / |dMajor|), a half rounded toward the
    // smaller coordinate: floor((2 k |dMinor| + |dMajor| - 1 + bias) / (2 |dMajor|))
    // with bias 1 when the minor coordinate decreases. A line and its reverse therefore
    // cover the same pixels (apart from the end points).
    const std::int64_t bias = minorSign < 0 ? 1 : 0;
    // Example: dMajor = 4 and dMinor = 2 give denominator 8; at k = 1 the numerator is 2 + 3 = 5,
    // so offset 0 (the exact half rounds toward the smaller coordinate). With dMinor = -2 the bias
    // makes it 6, still offset 0, because the smaller coordinate is now minor0.
    const std::int64_t denominator = 2 * steps;
    // Computed in 128 bits because 2 * kFirst * absMinor can pass 2^64.
    const Wide start = Wide(2) * kFirst * absMinor + steps - 1 + bias;
    std::int64_t offset = std::int64_t(start / denominator);
    // From here the offset advances incrementally. remainder stays below denominator, and since
    // increment = 2|dMinor| <= 2|dMajor| = denominator, each step carries at most one into offset.
    std::int64_t remainder = std::int64_t(start % denominator);
    const std::int64_t increment = 2 * absMinor;
    for (std::int64_t k = kFirst; k <= kLast; ++k) {
        const std::int64_t minor = minor0 + minorSign * offset;
        // Pixels short of the near edge of the minor range are skipped, but the walk goes on
        // because the line may still enter the clip.
        if (minor >= minorLo && minor <= minorHi) {
            const std::int64_t major = major0 + majorSign * k;
            if (xMajor) {
                // plot clips again and applies any region, so only the axes need swapping back.
                canvas.plot(major, minor, colour);
            } else {
                canvas.plot(minor, major, colour);
            }
        } else if ((minorSign > 0 && minor > minorHi) || (minorSign < 0 && minor < minorLo)) {
            break; // the minor coordinate only moves further away
        }
        remainder += increment;
        if (remainder >= denominator) {
            remainder -= denominator;
            ++offset;
        }
    }
}

// ---------------------------------------------------------------------------------
// Wide (round) lines: the pixels whose sample point lies closer than w / 2 to the
// segment. Doubled coordinates keep everything integral: endpoints (2x, 2y), sample
// points (2x + o, 2y + o) with o = 1 for even widths, radius w.

// Integer helpers for both 64-bit and 128-bit arithmetic (b > 0).
template <class T> T floorDivT(T a, T b) {
    // Same rounding as floorDiv and ceilDiv, for either 64-bit or 128-bit T; b must be positive.
    T q = a / b;
    if ((a % b) != 0 && a < 0) {
        --q;
    }
    return q;
}
template <class T> T ceilDivT(T a, T b) {
    T q = a / b;
    if ((a % b) != 0 && a > 0) {
        ++q;
    }
    return q;
}
template <class T> T isqrtT(T n) {
    // 128-bit inputs go to isqrt. 64-bit ones start from a double estimate, which has fewer bits
    // than n, and then run the same correcting loops.
    if constexpr (sizeof(T) > 8) {
        return isqrt(n);
    } else {
        if (n <= 0) {
            return 0;
        }
        T r = T(std::sqrt(double(n)));
        while (r > 0 && r * r > n) {
            --r;
        }
        while ((r + 1) * (r + 1) <= n) {
            ++r;
        }
        return r;
    }
}

// Solves lo <= alpha * u <= hi for integer u; returns [first, last] (maybe empty).
// `huge` stands for "unbounded".
template <class T> std::pair<T, T> solveLinear(T alpha, T lo, T hi, T huge) {
    // With alpha zero the product is 0 for every u, so either every u qualifies or none does.
    if (alpha == 0) {
        return lo <= 0 && 0 <= hi ? std::pair<T, T>{-huge, huge} : std::pair<T, T>{1, 0};
    }
    if (alpha > 0) {
        return {ceilDivT(lo, alpha), floorDivT(hi, alpha)};
    }
    // A negative alpha flips the inequalities to -hi <= -alpha * u <= -lo. Example: alpha = -2, lo
    // = -3, hi = 5 gives u in [ceil(-5/2), floor(3/2)] = [-2, 1], and 4 and -2 both lie in [-3,
    // 5].
    return {ceilDivT(-hi, -alpha), floorDivT(-lo, -alpha)};
}

// The rows of a wide line in integer type T (int64 when every product fits, else
// 128 bits); same results either way.
template <class T>
void wideLineRows(const Canvas& canvas, T ax, T ay, T bx, T by, T w, T o, T crossLimit,
                  std::int64_t yFirst, std::int64_t yLast, std::uint8_t colour) {
    // huge lies far beyond any coordinate this type carries here, yet stays well below its limit
    // after ax is added.
    const T huge = T(1) << (sizeof(T) > 8 ? 100 : 60); // "unbounded" in span solving
    const T w2 = w * w;
    const T dx = bx - ax, dy = by - ay;
    const T length2 = dx * dx + dy * dy;
    for (std::int64_t y = yFirst; y <= yLast; ++y) {
        // sy is the doubled coordinate of the sample points in row y.
        const T sy = T(2) * y + o;
        T lo = huge;
        T hi = -huge;
        // End caps: a sample lies strictly inside the disc of radius w when (sx - cx)^2 < w^2 -
        // v^2, that is when |sx - cx| <= isqrt(room - 1). Example: w = 3 and v = 1 give room 8 and
        // isqrt(7) = 2, so sx runs from cx - 2 to cx + 2.
        auto disc = [&](T cx, T cy) {
            const T v = sy - cy;
            const T room = w2 - v * v;
            if (room > 0) {
                const T k = isqrtT(room - 1);
                lo = std::min(lo, cx - k);
                hi = std::max(hi, cx + k);
            }
        };
        disc(ax, ay);
        disc(bx, by);
        if (length2 > 0) {
            // u = sx - ax, v = sy - ay; 0 <= dx u + dy v <= |d|^2, |dx v - dy u| <= limit
            const T v = sy - ay;
            const auto along = solveLinear(dx, -dy * v, length2 - dy * v, huge);
            const auto across = solveLinear(dy, dx * v - crossLimit, dx * v + crossLimit, huge);
            // Both the projection and the distance condition must hold, so the body's u range is
            // the intersection of the two solutions.
            const T first = std::max(along.first, across.first);
            const T last = std::min(along.second, across.second);
            if (first <= last) {
                // A row of a convex shape is one interval, so taking the hull of the cap and body
                // intervals neither loses nor adds samples.
                lo = std::min(lo, ax + first);
                hi = std::max(hi, ax + last);
            }
        }
        if (lo > hi) {
            continue;
        }
        // Converts samples back to pixels through sx = 2x + o, so x >= ceil((lo - o) / 2) and x <=
        // floor((hi - o) / 2). Example: lo = 5, hi = 9, o = 1 give x from 2 to 4.
        const T xFirst = ceilDivT(lo - o, T(2));
        const T xLast = floorDivT(hi - o, T(2));
        if (xFirst <= xLast) {
            // fillSpan takes an exclusive end, hence the + 1.
            canvas.fillSpan(y, clampTo64(Wide(xFirst)), clampTo64(Wide(xLast)) + 1, colour);
        }
    }
}

void wideLine(const Canvas& canvas, Point32 from, Point32 to, std::int32_t width,
              std::uint8_t colour) {
    const Rect32& clip = canvas.clip();
    if (clip.left >= clip.right || clip.top >= clip.bottom) {
        return;
    }
    // Example for a horizontal line: width 3 samples at doubled offsets 0 and ±2, all below 3, so
    // it covers 3 rows centred on the line. Width 2 samples at ±1, so it covers 2 rows: the line's
    // own row and the one above it.
    const Wide o = width % 2 == 0 ? 1 : 0;
    const Wide w = width;
    const Wide ax = Wide(2) * from.x, ay = Wide(2) * from.y;
    const Wide bx = Wide(2) * to.x, by = Wide(2) * to.y;
    const Wide dx = bx - ax, dy = by - ay;
    const Wide length2 = dx * dx + dy * dy;
    // |cross| < w * |d|  <=>  |cross| <= isqrt(w^2 |d|^2 - 1)
    const Wide crossLimit = length2 > 0 ? isqrt(w * w * length2 - 1) : 0;

    // Rows whose sample lies strictly within w of the segment's row range.
    const Wide rowLo = std::min(ay, by) - w + 1;
    const Wide rowHi = std::max(ay, by) + w - 1;
    // Converted to pixel rows through sy = 2y + o and limited to the clip, so only visible rows
    // are visited however long the line is.
    const std::int64_t yFirst = std::max<std::int64_t>(clip.top, clampTo64(ceilDiv(rowLo - o, 2)));
    const std::int64_t yLast =
        std::min<std::int64_t>(clip.bottom - 1, clampTo64(floorDiv(rowHi - o, 2)));
    if (yFirst > yLast) {
        return;
    }
    // 64 bits suffice when the doubled coordinates stay below 2^22 and the width below
    // 2^12: every per-row product then stays below 2^58 (rows are clip rows, < 2^31).
    const Wide small = Wide(1) << 22;
    const auto fits = [&](Wide v) { return v > -small && v < small; };
    if (fits(ax) && fits(ay) && fits(bx) && fits(by) && w < (1 << 12)) {
        wideLineRows<std::int64_t>(canvas, std::int64_t(ax), std::int64_t(ay), std::int64_t(bx),
                                   std::int64_t(by), std::int64_t(w), std::int64_t(o),
                                   std::int64_t(crossLimit), yFirst, yLast, colour);
    } else {
        wideLineRows<Wide>(canvas, ax, ay, bx, by, w, o, crossLimit, yFirst, yLast, colour);
    }
}

// Widths of 1 or less, including zero and negative ones, give the one-pixel line; wider pens are
// clamped to kMaxPenWidth.
void line(const Canvas& canvas, Point32 from, Point32 to, std::int32_t width, std::uint8_t colour) {
    if (width <= 1) {
        thinLine(canvas, from, to, colour);
    } else {
        wideLine(canvas, from, to, std::min(width, kMaxPenWidth), colour);
    }
}

// ---------------------------------------------------------------------------------
// Polygons: even-odd scan conversion sampled at (x, y), top-left rule.

struct Edge {
    std::int64_t xTop, yTop, xBottom, yBottom; // yTop < yBottom
};

// Calls span(y, x0, x1) for every even-odd span [x0, x1) of rows inside clip.
template <class SpanFunction>
void scanPolygon(std::span<const Point32> points, const Rect32& clip, SpanFunction&& span) {
    // Fewer than three points enclose no area.
    if (points.size() < 3 || clip.left >= clip.right || clip.top >= clip.bottom) {
        return;
    }
    std::vector<Edge> edges;
    edges.reserve(points.size());
    std::int64_t minY = std::numeric_limits<std::int64_t>::max();
    std::int64_t maxY = std::numeric_limits<std::int64_t>::min();
    // Edges run from each point to the next, and the last one closes back to the first. Each is
    // stored top to bottom, so the row test below is the same whatever the winding.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point32 a = points[i];
        const Point32 b = points[(i + 1) % points.size()];
        if (a.y == b.y) {
            continue; // horizontal edges never cross a row
        }
        const bool down = a.y < b.y;
        const Point32 top = down ? a : b;
        const Point32 bottom = down ? b : a;
        edges.push_back({top.x, top.y, bottom.x, bottom.y});
        minY = std::min<std::int64_t>(minY, top.y);
        maxY = std::max<std::int64_t>(maxY, bottom.y);
    }
    if (edges.empty()) {
        return;
    }
    // yEnd is exclusive: an edge covers rows yTop <= y < yBottom, so the row of the polygon's
    // lowest vertex is never filled.
    const std::int64_t yFirst = std::max<std::int64_t>(minY, clip.top);
    const std::int64_t yEnd = std::min<std::int64_t>(maxY, clip.bottom);
    if (yFirst >= yEnd) {
        return;
    }
    // Sorting by top row lets `next` admit edges in order as y grows. `active` holds pointers into
    // `edges`, which stay valid because the vector is not resized after this point.
    std::sort(edges.begin(), edges.end(),
              [](const Edge& l, const Edge& r) { return l.yTop < r.yTop; });
    std::vector<const Edge*> active;
    std::vector<std::int64_t> crossings;
    std::size_t next = 0;
    for (std::int64_t y = yFirst; y < yEnd; ++y) {
        while (next < edges.size() && edges[next].yTop <= y) {
            active.push_back(&edges[next]);
            ++next;
        }
        // An edge leaves once y reaches its bottom. With half-open row ranges, a vertex where one
        // edge ends and another starts is counted once.
        std::erase_if(active, [y](const Edge* e) { return e->yBottom <= y; });
        crossings.clear();
        for (const Edge* e : active) {
            // x at row y, rounded up: pixels at or right of it are inside.
            const std::int64_t dyEdge = e->yBottom - e->yTop;
            const std::int64_t dxEdge = e->xBottom - e->xTop;
            const std::int64_t down = y - e->yTop;
            std::int64_t x;
            // down is never negative here, because an edge is active only from yTop. With |dxEdge|
            // and down below 2^31 the product is below 2^62 and fits in 64 bits; otherwise the
            // 128-bit path is used.
            if (std::abs(dxEdge) < (std::int64_t(1) << 31) && down < (std::int64_t(1) << 31)) {
                x = e->xTop + ceilDiv64(down * dxEdge, dyEdge);
            } else {
                x = e->xTop + clampTo64(ceilDiv(Wide(down) * dxEdge, dyEdge));
            }
            crossings.push_back(x);
        }
        // Even-odd pairing: after sorting, crossings 0-1, 2-3 and so on bound the inside spans,
        // each including its left crossing and excluding its right. Example: crossings 2 and 7
        // fill pixels 2 to 6.
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const std::int64_t x0 = std::max<std::int64_t>(crossings[i], clip.left);
            const std::int64_t x1 = std::min<std::int64_t>(crossings[i + 1], clip.right);
            if (x0 < x1) {
                // After clamping, x0 and x1 lie within the clip, as y does, so narrowing them to
                // 32 bits keeps their values.
                span(std::int32_t(y), std::int32_t(x0), std::int32_t(x1));
            }
        }
    }
}

// ---------------------------------------------------------------------------------
// Ellipses: pixels whose centre lies inside the ellipse inscribed in [l, r) x [t, b).

struct EllipseBox {
    std::int64_t left, top, right, bottom; // right/bottom excluded
    bool empty() const { return left >= right || top >= bottom; }
};

// The pixels of row y inside the ellipse (inclusive range; empty when none).
Range ellipseRow(const EllipseBox& box, std::int64_t y) {
    if (box.empty() || y < box.top || y >= box.bottom) {
        return {};
    }
    // Doubled coordinates about the centre: sample X = 2x + 1 - (l + r),
    // Y = 2y + 1 - (t + b); semi-axes A = r - l, B = b - t.
    const Wide a = box.right - box.left;
    const Wide b = box.bottom - box.top;
    const Wide sampleY = Wide(2) * y + 1 - (Wide(box.top) + box.bottom);
    // A row whose sample lies beyond the vertical semi-axis has no pixels.
    if (sampleY * sampleY > b * b) {
        return {};
    }
    Wide k; // largest |X| with X^2 B^2 + Y^2 A^2 <= A^2 B^2
    const Wide limit = Wide(1) << 31;
    // The branch follows the box size. Below 2^15, A^2 B^2 stays below 2^60; below 2^31 it stays
    // below 2^124 in 128 bits; larger boxes fall back to long double.
    if (a < (1 << 15) && b < (1 << 15)) {
        // Everything below 2^60: plain 64-bit arithmetic.
        const std::int64_t a64 = std::int64_t(a), b64 = std::int64_t(b);
        const std::int64_t y64 = std::int64_t(sampleY);
        // Dividing before the square root keeps k exact, because floor(sqrt(floor(q))) equals
        // floor(sqrt(q)) for q >= 0.
        k = isqrtT<std::int64_t>(a64 * a64 * (b64 * b64 - y64 * y64) / (b64 * b64));
    } else if (a < limit && b < limit) {
        k = isqrt(a * a * (b * b - sampleY * sampleY) / (b * b));
    } else {
        // Boxes wider than 2^31 pixels: close enough in floating point.
        const long double ratio = static_cast<long double>(sampleY) / static_cast<long double>(b);
        k = Wide(std::floor(static_cast<long double>(a) *
                            std::sqrt(std::max<long double>(0, 1 - ratio * ratio))));
    }
    // Solving -k <= 2x + 1 - (l + r) <= k for x gives ceil((sum - k) / 2) <= x <= floor((sum + k)
    // / 2). Example: box 0..4 by 0..4, row 0: A = B = 4, Y = -3, k = isqrt(16 * 7 / 16) = 2, sum =
    // 3, so pixels 1 to 2.
    const Wide sum = Wide(box.left) + box.right - 1;
    const Wide first = ceilDiv(-k + sum, 2);
    const Wide last = floorDiv(k + sum, 2);
    return {clampTo64(first), clampTo64(last)};
}

// The result may be empty (first > last); empty() tests exactly that, so nothing needs
// normalising.
Range intersect(Range a, Range b) {
    return {std::max(a.first, b.first), std::min(a.last, b.last)};
}

// Fills `outer` minus `inner` with the pen and `inner` with the brush in row y.
void bandRow(const Canvas& canvas, std::int64_t y, Range outer, Range inner,
             const std::optional<std::uint8_t>& pen, const std::optional<std::uint8_t>& brush) {
    if (outer.empty()) {
        return;
    }
    // Cutting inner down to outer keeps the pen pieces on either side from having negative width;
    // a piece of zero width is dropped by fillSpan.
    inner = intersect(inner, outer);
    if (inner.empty()) {
        if (pen) {
            canvas.fillSpan(y, outer.first, outer.last + 1, *pen);
        }
        return;
    }
    if (pen) {
        canvas.fillSpan(y, outer.first, inner.first, *pen);
        canvas.fillSpan(y, inner.last + 1, outer.last + 1, *pen);
    }
    if (brush) {
        canvas.fillSpan(y, inner.first, inner.last + 1, *brush);
    }
}

} // namespace

// -------------------------------------------------------------------------------------
// SpanRegion

SpanRegion SpanRegion::fromPolygon(std::span<const Point32> points, const Rect32& bounds) {
    // Rows are stored compressed: the spans of row m_top + i are m_spans[m_rowStart[i]] up to
    // m_rowStart[i + 1], so m_rowStart holds one entry more than there are rows. This relies on
    // scanPolygon reporting rows in increasing y and each row's spans from left to right.
    SpanRegion region;
    std::int32_t currentRow = 0;
    bool any = false;
    scanPolygon(points, bounds, [&](std::int32_t y, std::int32_t x0, std::int32_t x1) {
        // The first span fixes the top row and opens it at span index 0.
        if (!any) {
            region.m_top = y;
            region.m_rowStart.push_back(0);
            currentRow = y;
            any = true;
        }
        while (currentRow < y) { // close rows up to y (rows without spans stay empty)
            region.m_rowStart.push_back(std::uint32_t(region.m_spans.size()));
            ++currentRow;
        }
        region.m_spans.push_back({x0, x1});
    });
    // Closes the last row. A polygon with no spans leaves m_rowStart empty, which row() treats as
    // having no rows.
    if (any) {
        region.m_rowStart.push_back(std::uint32_t(region.m_spans.size()));
    }
    region.m_spanCount = region.m_spans.size();
    return region;
}

SpanRegion SpanRegion::fromRect(const Rect32& rect) {
    SpanRegion region;
    if (rect.left >= rect.right || rect.top >= rect.bottom) {
        return region;
    }
    region.m_top = rect.top;
    // The row count is taken in 64 bits because bottom - top can exceed the int32 range.
    const std::int64_t rows = std::int64_t(rect.bottom) - rect.top;
    region.m_rowStart.reserve(std::size_t(rows) + 1);
    region.m_spans.reserve(std::size_t(rows));
    region.m_rowStart.push_back(0);
    for (std::int64_t i = 0; i < rows; ++i) {
        region.m_spans.push_back({rect.left, rect.right});
        region.m_rowStart.push_back(std::uint32_t(region.m_spans.size()));
    }
    region.m_spanCount = region.m_spans.size();
    return region;
}

std::span<const SpanRegion::Span> SpanRegion::row(std::int32_t y) const {
    // Fewer than two row starts means there are no rows at all.
    if (m_rowStart.size() < 2 || y < m_top) {
        return {};
    }
    const std::int64_t index = std::int64_t(y) - m_top;
    // Rows past the last stored one have no spans.
    if (index + 1 >= std::int64_t(m_rowStart.size())) {
        return {};
    }
    const std::uint32_t begin = m_rowStart[std::size_t(index)];
    const std::uint32_t end = m_rowStart[std::size_t(index) + 1];
    return std::span<const Span>(m_spans).subspan(begin, end - begin);
}

bool SpanRegion::contains(std::int32_t x, std::int32_t y) const {
    for (const Span& span : row(y)) {
        if (x >= span.left && x < span.right) {
            return true;
        }
    }
    return false;
}

Rect32 SpanRegion::bounds() const {
    if (empty()) {
        return {};
    }
    Rect32 box{std::numeric_limits<std::int32_t>::max(), 0,
               std::numeric_limits<std::int32_t>::min(), 0};
    bool first = true;
    // Rows without spans are skipped. Within a row the spans run left to right, so the first span
    // gives that row's left edge and the last span its right edge.
    for (std::size_t i = 0; i + 1 < m_rowStart.size(); ++i) {
        if (m_rowStart[i] == m_rowStart[i + 1]) {
            continue;
        }
        const std::int32_t y = m_top + std::int32_t(i);
        if (first) {
            box.top = y;
            first = false;
        }
        box.bottom = y + 1;
        box.left = std::min(box.left, m_spans[m_rowStart[i]].left);
        box.right = std::max(box.right, m_spans[m_rowStart[i + 1] - 1].right);
    }
    return box;
}

// -------------------------------------------------------------------------------------
// Canvas

Canvas::Canvas(const PixelView& view) : m_view(view) {
    setClip({0, 0, view.width, view.height});
}

Canvas::Canvas(const PixelView& view, const Rect32& clip) : m_view(view) {
    setClip(clip);
}

// The clip is clamped into the view and never inverted (right >= left, bottom >= top), so every
// later test of left >= right or top >= bottom means empty. A view that is not valid gets an empty
// clip and draws nothing.
void Canvas::setClip(const Rect32& clip) {
    if (!m_view.valid()) {
        m_clip = {};
        return;
    }
    m_clip.left = std::clamp(clip.left, 0, m_view.width);
    m_clip.top = std::clamp(clip.top, 0, m_view.height);
    m_clip.right = std::clamp(clip.right, m_clip.left, m_view.width);
    m_clip.bottom = std::clamp(clip.bottom, m_clip.top, m_view.height);
}

// x1 is exclusive. Rows outside the clip are ignored and x is clamped into it; with a region, the
// span is further cut into the pieces that overlap that row's region spans.
void Canvas::fillSpan(std::int64_t y, std::int64_t x0, std::int64_t x1, std::uint8_t colour) const {
    if (y < m_clip.top || y >= m_clip.bottom) {
        return;
    }
    x0 = std::max<std::int64_t>(x0, m_clip.left);
    x1 = std::min<std::int64_t>(x1, m_clip.right);
    if (x0 >= x1) {
        return;
    }
    std::uint8_t* row = m_view.row(std::int32_t(y));
    if (!m_region) {
        std::memset(row + x0, colour, std::size_t(x1 - x0));
        return;
    }
    for (const SpanRegion::Span& span : m_region->row(std::int32_t(y))) {
        const std::int64_t a = std::max<std::int64_t>(x0, span.left);
        const std::int64_t b = std::min<std::int64_t>(x1, span.right);
        if (a < b) {
            std::memset(row + a, colour, std::size_t(b - a));
        }
    }
}

void Canvas::plot(std::int64_t x, std::int64_t y, std::uint8_t colour) const {
    if (x < m_clip.left || x >= m_clip.right || y < m_clip.top || y >= m_clip.bottom) {
        return;
    }
    // The region test scans that row's spans, costing one linear pass per plotted pixel.
    if (m_region && !m_region->contains(std::int32_t(x), std::int32_t(y))) {
        return;
    }
    m_view.row(std::int32_t(y))[x] = colour;
}

// -------------------------------------------------------------------------------------
// Colours

std::uint8_t nearestPaletteIndex(const Palette& palette, std::uint8_t red, std::uint8_t green,
                                 std::uint8_t blue) {
    // Uses plain, unweighted squared RGB distance over all 256 entries. The strict < keeps the
    // lowest index on ties, and an exact match ends the search early.
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < 256; ++i) {
        const int dr = int(palette[std::size_t(i)].red) - red;
        const int dg = int(palette[std::size_t(i)].green) - green;
        const int db = int(palette[std::size_t(i)].blue) - blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
            if (distance == 0) {
                break;
            }
        }
    }
    return std::uint8_t(best);
}

// RGB values are matched to the playing palette. The none colour gives no value, which makes a pen
// or brush draw nothing, and any other value is taken directly as a palette index.
std::optional<std::uint8_t> resolveColour(ColorRef colour, const Palette& playingPalette) {
    if (colorref::isRgb(colour)) {
        return nearestPaletteIndex(playingPalette, colorref::red(colour), colorref::green(colour),
                                   colorref::blue(colour));
    }
    if (colorref::isNone(colour)) {
        return std::nullopt;
    }
    return colorref::paletteIndex(colour);
}

// -------------------------------------------------------------------------------------
// Drawing calls

void fillRect(const Canvas& canvas, const Rect32& rect, std::uint8_t colour) {
    // Rows are limited to the clip first, so a huge rectangle loops only over visible rows. An
    // inverted rectangle draws nothing: the row loop does not run, or fillSpan drops x0 >= x1.
    const std::int64_t top = std::max<std::int64_t>(rect.top, canvas.clip().top);
    const std::int64_t bottom = std::min<std::int64_t>(rect.bottom, canvas.clip().bottom);
    for (std::int64_t y = top; y < bottom; ++y) {
        canvas.fillSpan(y, rect.left, rect.right, colour);
    }
}

void drawLine(const Canvas& canvas, Point32 from, Point32 to, const Pen& pen) {
    if (pen.colour) {
        line(canvas, from, to, pen.width, *pen.colour);
    }
}

void drawPolyline(const Canvas& canvas, std::span<const Point32> points, const Pen& pen) {
    if (!pen.colour || points.empty()) {
        return;
    }
    // A single point draws a round dot with a wide pen, since a zero-length wide line keeps only
    // its end caps. With a thin pen it draws nothing, as a zero-length thin line draws nothing.
    if (points.size() == 1) {
        if (pen.width > 1) {
            line(canvas, points[0], points[0], pen.width, *pen.colour);
        }
        return;
    }
    // Each thin segment leaves out its end point, which the next segment then starts on, so only
    // the final point of the polyline is missing.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        line(canvas, points[i], points[i + 1], pen.width, *pen.colour);
    }
}

void fillPolygon(const Canvas& canvas, std::span<const Point32> points, std::uint8_t colour) {
    scanPolygon(points, canvas.clip(), [&](std::int32_t y, std::int32_t x0, std::int32_t x1) {
        canvas.fillSpan(y, x0, x1, colour);
    });
}

void drawPolygon(const Canvas& canvas, std::span<const Point32> points, const Pen& pen,
                 const Brush& brush) {
    // With fewer than three points there is no area, so only the outline is drawn, as a polyline.
    if (points.size() < 3) {
        drawPolyline(canvas, points, pen);
        return;
    }
    // The fill comes first and the outline second, so the pen covers the brush where they meet.
    if (brush.colour) {
        fillPolygon(canvas, points, *brush.colour);
    }
    if (pen.colour) {
        // The closing edge back to the first point is included, so with a thin pen every vertex is
        // drawn as the start of some segment.
        for (std::size_t i = 0; i < points.size(); ++i) {
            line(canvas, points[i], points[(i + 1) % points.size()], pen.width, *pen.colour);
        }
    }
}

void drawRectangle(const Canvas& canvas, const Rect32& rawBox, const Pen& pen, const Brush& brush) {
    const Rect32 box = normalised(rawBox);
    if (box.left == box.right || box.top == box.bottom) {
        return;
    }
    // The polygon through the outermost pixels: its fill covers the box less its right
    // column and bottom row, and its outline runs along the box's edge pixels (a wide
    // pen centred on them, with round joins).
    const std::int32_t right = box.right - 1;
    const std::int32_t bottom = box.bottom - 1;
    const Point32 corners[] = {
        {box.left, box.top}, {right, box.top}, {right, bottom}, {box.left, bottom}};
    drawPolygon(canvas, corners, pen, brush);
}

void drawEllipse(const Canvas& canvas, const Rect32& rawBox, const Pen& pen, const Brush& brush) {
    const Rect32 box = normalised(rawBox);
    const Rect32& clip = canvas.clip();
    if (box.left == box.right || box.top == box.bottom) {
        return;
    }
    // With no pen, the brush fills the ellipse of a box one pixel smaller at the right and bottom,
    // matching the area left by the rectangle's polygon fill.
    if (!pen.colour) {
        if (!brush.colour) {
            return;
        }
        const EllipseBox smaller{box.left, box.top, std::int64_t(box.right) - 1,
                                 std::int64_t(box.bottom) - 1};
        const std::int64_t yFirst = std::max<std::int64_t>(smaller.top, clip.top);
        const std::int64_t yEnd = std::min<std::int64_t>(smaller.bottom, clip.bottom);
        for (std::int64_t y = yFirst; y < yEnd; ++y) {
            const Range span = ellipseRow(smaller, y);
            if (!span.empty()) {
                canvas.fillSpan(y, span.first, span.last + 1, *brush.colour);
            }
        }
        return;
    }
    if (pen.width <= 1) {
        // The one-pixel boundary of the figure: pixels with a 4-neighbour outside.
        const EllipseBox figure{box.left, box.top, box.right, box.bottom};
        const std::int64_t yFirst = std::max<std::int64_t>(figure.top, clip.top);
        const std::int64_t yEnd = std::min<std::int64_t>(figure.bottom, clip.bottom);
        for (std::int64_t y = yFirst; y < yEnd; ++y) {
            const Range span = ellipseRow(figure, y);
            if (span.empty()) {
                continue;
            }
            // Pixels strictly between the row's ends that also lie in the rows above and below
            // have all four neighbours inside, so they go to the brush. ellipseRow returns an
            // empty range for rows outside the box, so the top and bottom rows go wholly to the
            // pen.
            Range inner{span.first + 1, span.last - 1};
            inner = intersect(inner, ellipseRow(figure, y - 1));
            inner = intersect(inner, ellipseRow(figure, y + 1));
            bandRow(canvas, y, span, inner, pen.colour, brush.colour);
        }
        return;
    }
    // The band is w pixels thick: the outer box grows by w / 2 on every side and the inner box
    // lies w inside it. Example on box 0..10: w = 4 gives outer -2..12 and inner 2..8; w = 5 gives
    // outer -2..12 and inner 3..7, so an odd width puts its extra pixel inside the box.
    const std::int64_t w = std::min(pen.width, kMaxPenWidth);
    const std::int64_t grow = w / 2;
    const EllipseBox outer{box.left - grow, box.top - grow, std::int64_t(box.right) + grow,
                           std::int64_t(box.bottom) + grow};
    const EllipseBox inner{outer.left + w, outer.top + w, outer.right - w, outer.bottom - w};
    const std::int64_t yFirst = std::max<std::int64_t>(outer.top, clip.top);
    const std::int64_t yEnd = std::min<std::int64_t>(outer.bottom, clip.bottom);
    for (std::int64_t y = yFirst; y < yEnd; ++y) {
        // When the inner box has collapsed, ellipseRow returns an empty range and bandRow paints
        // the whole outer row with the pen.
        bandRow(canvas, y, ellipseRow(outer, y), ellipseRow(inner, y), pen.colour, brush.colour);
    }
}

} // namespace engine::raster
