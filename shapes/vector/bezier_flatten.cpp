// shapes/vector/bezier_flatten.cpp: the shapes' adaptive Bézier flattener.
//
// Integer 16.16 de Casteljau halving with an explicit stack of nine frames
// in a block made once, so a flattening never allocates or recurses.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/okt_fixmath.h"
#include "raster/engine_block.h"
#include "shapes/vector/shape_record.h"
#include "toolkit/fixed_math.h"

namespace {

// One level of the subdivision: the sub-curve, its parameter interval and
// its stage (76 bytes, as the stack block is laid out).
struct SubdivisionFrame {
    FixedPoint curve[4];
    FixedPoint reserved[3];
    int32_t t0 = 0, t1 = 0;
    int32_t stage = 0;
    int32_t unused[2] = {};
};
static_assert(sizeof(SubdivisionFrame) * kBezierStackFrames == kBezierStackBlockBytes);
static_assert(sizeof(FlattenedPoint) * (kBezierMaxPoints + 3) <= kBezierPointBlockBytes);

void* point_block = nullptr;
void* stack_block = nullptr;
FlattenedPoint* g_flat_points = nullptr;
SubdivisionFrame* g_flat_frames = nullptr;
int32_t g_flat_point_count = 0;

int32_t half(int32_t a, int32_t b)
{
    return static_cast<int32_t>((static_cast<int64_t>(a) + b) / 2); // truncated toward zero
}

// a - b, saturated: points read from a file may lie anywhere in 16.16.
int32_t difference(int32_t a, int32_t b)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(a) - b, INT32_MIN, INT32_MAX));
}

// The distance of `mid` from the chord start-end (saturated); a zero chord
// measures the distance from the start.
int32_t chord_distance(const FixedPoint& start, const FixedPoint& end, const FixedPoint& mid)
{
    const int32_t dx = difference(end.x, start.x);
    const int32_t dy = difference(end.y, start.y);
    const int32_t len = fixed_hypot(dx, dy);
    if (len == 0)
        return fixed_hypot(difference(mid.x, start.x), difference(mid.y, start.y));
    const int64_t cross = int64_t(OktFixMul(OktFixDiv(dx, len), difference(mid.y, start.y))) -
                          OktFixMul(OktFixDiv(dy, len), difference(mid.x, start.x));
    return static_cast<int32_t>(std::min<int64_t>(cross < 0 ? -cross : cross, INT32_MAX));
}

void emit(const FixedPoint& p, int32_t t)
{
    g_flat_points[g_flat_point_count++] = {p.x, p.y, t};
}

} // namespace

bool init_bezier_buffer()
{
    if (point_block == nullptr)
        point_block = engine_alloc(kBezierPointBlockBytes);
    if (stack_block == nullptr)
        stack_block = engine_alloc(kBezierStackBlockBytes);
    if (point_block != nullptr && stack_block != nullptr)
        return true;
    free_bezier_buffer();
    return false;
}

void free_bezier_buffer()
{
    engine_free(point_block);
    engine_free(stack_block);
    point_block = stack_block = nullptr;
    g_flat_points = nullptr;
    g_flat_frames = nullptr;
    g_flat_point_count = 0;
}

void prepare_bezier_buffer()
{
    g_flat_points = static_cast<FlattenedPoint*>(point_block);
    g_flat_frames = static_cast<SubdivisionFrame*>(stack_block);
}

void release_bezier_buffer() {}

const FlattenedPoint* bezier_buffer_points()
{
    return static_cast<const FlattenedPoint*>(point_block);
}

int32_t bezier_buffer_count()
{
    return point_block != nullptr ? g_flat_point_count : 0;
}

bool flatten_bezier_with_t(const FixedPoint& start, const FixedPoint& first, const FixedPoint& second,
                           const FixedPoint& end, int32_t tolerance)
{
    // The blocks are made at start; a flattening before that makes them.
    if ((point_block == nullptr || stack_block == nullptr) && !init_bezier_buffer())
        return false;
    prepare_bezier_buffer();
    g_flat_point_count = 0;
    emit(start, 0);
    if (first == start && second == end) {
        emit(end, kFixedOne);
        return true;
    }
    // Each frame is examined (stage 0), then its second half is pushed
    // (stage 1), then it is done (stage 2): the walk of a recursive halving.
    int depth = 0;
    g_flat_frames[0] = SubdivisionFrame{{start, first, second, end}, {}, 0, kFixedOne, 0, {}};
    while (depth >= 0) {
        SubdivisionFrame& frame = g_flat_frames[depth];
        if (frame.stage == 2) {
            --depth;
            continue;
        }
        FixedPoint left[4], right[4];
        split_bezier(frame.curve, left, right);
        const int32_t t_mid = half(frame.t0, frame.t1);
        if (frame.stage == 1) {
            frame.stage = 2;
            g_flat_frames[depth + 1] =
                SubdivisionFrame{{right[0], right[1], right[2], right[3]}, {}, t_mid, frame.t1, 0, {}};
            ++depth;
            continue;
        }
        // The whole segment is always halved once.
        const int32_t flatness =
            depth == 0 ? tolerance : chord_distance(frame.curve[0], frame.curve[3], left[3]);
        if (flatness >= tolerance && depth + 1 < kBezierStackFrames) {
            frame.stage = 1;
            g_flat_frames[depth + 1] =
                SubdivisionFrame{{left[0], left[1], left[2], left[3]}, {}, frame.t0, t_mid, 0, {}};
            ++depth;
            continue;
        }
        emit(left[3], t_mid);
        emit(frame.curve[3], frame.t1);
        --depth;
    }
    return true;
}
