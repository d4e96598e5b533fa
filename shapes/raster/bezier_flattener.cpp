// shapes/raster/bezier_flattener.cpp: midpoint subdivision of cubics on an
// explicit stack.
#include "shapes/raster/bezier_flattener.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <new>

#include "raster/engine_block.h"

BezierFlattener* g_path_flattener = nullptr;
BezierFlattener* g_shared_flattener = nullptr;

namespace {

// (a + b) >> 1 without overflow.
int32_t half_sum(int32_t a, int32_t b)
{
    return int32_t((int64_t(a) + b) >> 1);
}

FixedPoint midpoint(FixedPoint a, FixedPoint b)
{
    return {half_sum(a.x, b.x), half_sum(a.y, b.y)};
}

// Splits the frame's cubic: its midpoint, the right half's inner control
// points, and (through `left1`, `left2`) the left half's.
[[gnu::always_inline]] inline void split(BezierFrame& f, FixedPoint* left1, FixedPoint* left2)
{
    const FixedPoint p01 = midpoint(f.p0, f.p1), p12 = midpoint(f.p1, f.p2), p23 = midpoint(f.p2, f.p3);
    const FixedPoint p012 = midpoint(p01, p12), p123 = midpoint(p12, p23);
    f.mid = midpoint(p012, p123);
    f.right1 = p123;
    f.right2 = p23;
    *left1 = p01;
    *left2 = p012;
}

// Whether the midpoint lies at least `tolerance` from the chord p0 -> p3, its distance taken
// as trunc(|cross| / length) (0 for a closed loop). The squares decide at once unless they lie
// within a relative 1e-9 of each other, where rounding could matter; then the distance itself.
[[gnu::always_inline]] inline bool far_from_chord(const BezierFrame& f, int32_t tolerance)
{
    if (tolerance <= 0)
        return true;
    const double dx = double(f.p3.x) - f.p0.x, dy = double(f.p3.y) - f.p0.y;
    const double length2 = dx * dx + dy * dy;
    if (length2 == 0)
        return false;
    const double cross = dx * (double(f.mid.y) - f.p0.y) - dy * (double(f.mid.x) - f.p0.x);
    const double cross2 = cross * cross, bound2 = double(tolerance) * double(tolerance) * length2;
    if (cross2 < bound2 * (1 - 1e-9))
        return false;
    if (cross2 > bound2 * (1 + 1e-9))
        return true;
    return int32_t(std::min(std::fabs(cross) / std::sqrt(length2), double(INT32_MAX))) >= tolerance;
}

// The usual case, kept off the stack: when both halves of the first split lie within the
// tolerance (or the stack holds only two levels) they are the leaves, and the four chords go
// to out[1..4] exactly as the stack walk writes them. False, nothing written, otherwise.
bool two_flat_halves(FixedPoint p0, FixedPoint p1, FixedPoint p2, FixedPoint p3, int32_t tolerance,
                     int16_t depth, FixedPoint* out)
{
    BezierFrame whole{1, p0, p1, p2, p3, {}, {}, {}};
    FixedPoint left1, left2, unused1, unused2;
    split(whole, &left1, &left2);
    BezierFrame left{1, p0, left1, left2, whole.mid, {}, {}, {}};
    BezierFrame right{1, whole.mid, whole.right1, whole.right2, p3, {}, {}, {}};
    split(left, &unused1, &unused2);
    split(right, &unused1, &unused2);
    if (depth > 2 && (far_from_chord(left, tolerance) || far_from_chord(right, tolerance)))
        return false;
    out[1] = left.mid;
    out[2] = whole.mid;
    out[3] = right.mid;
    out[4] = p3;
    return true;
}

BezierFlattener* make_flattener()
{
    auto* flattener = new (std::nothrow) BezierFlattener;
    if (flattener != nullptr && !flattener->Reserve(kFlattenerDepth)) {
        delete flattener;
        return nullptr;
    }
    return flattener;
}

} // namespace

BezierFlattener::~BezierFlattener()
{
    Release();
}

void BezierFlattener::Init()
{
    points_ = nullptr;
    frames_ = nullptr;
    count_ = -1;
    depth_ = -1;
}

void BezierFlattener::Release()
{
    if (points_ != nullptr)
        engine_free(points_);
    if (frames_ != nullptr)
        engine_free(frames_);
    points_ = nullptr;
    frames_ = nullptr;
}

bool BezierFlattener::Reserve(int16_t depth)
{
    if (depth == depth_ && points_ != nullptr && frames_ != nullptr)
        return true;
    if (depth < 0 || depth > 14)
        return false;
    Release();
    points_ = static_cast<FixedPoint*>(engine_alloc(((size_t(1) << depth) + 6) * sizeof(FixedPoint)));
    frames_ = static_cast<BezierFrame*>(engine_alloc(size_t(depth > 0 ? depth : 1) * sizeof(BezierFrame)));
    if (points_ == nullptr || frames_ == nullptr) {
        Release();
        return false;
    }
    depth_ = depth;
    count_ = 0;
    return true;
}

void BezierFlattener::Flatten(FixedPoint p0, FixedPoint p1, FixedPoint p2, FixedPoint p3, int32_t tolerance)
{
    if (points_ == nullptr) {
        count_ = 0;
        return;
    }
    FixedPoint* out = points_;
    *out++ = p0;
    if ((p0 == p1 && p2 == p3) || (p0 == p1 && p1 == p2) || (p1 == p2 && p2 == p3) || depth_ < 1) {
        *out++ = p3;
        count_ = int16_t(out - points_);
        return;
    }
    if (depth_ > 1 && two_flat_halves(p0, p1, p2, p3, tolerance, depth_, points_)) {
        count_ = 5;
        return;
    }
    int32_t level = 0;
    frames_[0] = {1, p0, p1, p2, p3, {}, {}, {}};
    for (;;) {
        BezierFrame& f = frames_[level];
        if (f.state == 1) {
            FixedPoint left1, left2;
            split(f, &left1, &left2);
            // The whole segment is always split once.
            if ((level == 0 || far_from_chord(f, tolerance)) && level + 1 < depth_) {
                f.state = 2;
                frames_[level + 1] = {1, f.p0, left1, left2, f.mid, {}, {}, {}};
                ++level;
                continue;
            }
            // A leaf: two chords.
            *out++ = f.mid;
            *out++ = f.p3;
        } else if (f.state == 2) {
            f.state = 3;
            frames_[level + 1] = {1, f.mid, f.right1, f.right2, f.p3, {}, {}, {}};
            ++level;
            continue;
        }
        // The frame is done: back to its parent.
        if (level == 0)
            break;
        --level;
    }
    count_ = int16_t(out - points_);
}

int16_t BezierFlattener::GetPoints(const FixedPoint** points) const
{
    *points = points_;
    return count_;
}

BezierFlattener* path_flattener()
{
    if (g_path_flattener == nullptr)
        g_path_flattener = make_flattener();
    return g_path_flattener;
}

bool make_shared_flattener()
{
    if (g_shared_flattener == nullptr)
        g_shared_flattener = make_flattener();
    return g_shared_flattener != nullptr;
}

IntRect bezier_control_bounds(FixedPoint p0, FixedPoint p1, FixedPoint p2, FixedPoint p3)
{
    IntRect r{p0.x, p0.y, p0.x, p0.y};
    for (const FixedPoint& p : {p1, p2, p3}) {
        r.left = p.x < r.left ? p.x : r.left;
        r.top = p.y < r.top ? p.y : r.top;
        r.right = p.x > r.right ? p.x : r.right;
        r.bottom = p.y > r.bottom ? p.y : r.bottom;
    }
    return r;
}
