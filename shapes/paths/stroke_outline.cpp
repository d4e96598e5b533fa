/*
 * Turns the stroke of a shape into outline edges, and tests points against strokes and fills. A
 * ShapeVisitor feeds flattened points to next_point, which builds two rails, A and B, half the
 * stroke width to either side of the line, with joins at corners and caps at open ends. Rail
 * points go through emit, which counts crossings for a hit test, hands edges to the scan converter
 * or stores points for a new path. This state sits in g_outliner, so one stroke must be finished
 * before another starts. The fill tests share only crossing_sign.
 */
#include "shapes/paths/stroke_outline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/okt_fixmath.h"
#include "platform/okt_memory.h"
#include "platform/okt_sound.h"
#include "raster/tile_store.h"
#include "shapes/paths/path_alerts.h"
#include "shapes/paths/path_record.h"
#include "shapes/raster/scan_converter.h"
#include "shapes/vector/shape_record.h"
#include "toolkit/origin_affine.h"

namespace stroke_outline {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr int32_t kSideBlockPoints = 50;
constexpr int32_t kBigDifference = 0xAA0000; // 170 pixels: products leave FixMul's range

enum class Mode : uint8_t { HitTest = 1, Scan = 2, Build = 3 };

// The cast cuts toward zero, so half a unit is added away from zero to round: -1.5 units becomes
// -2.
int32_t to_fixed(double v)
{
    return int32_t(v * 65536.0 + (v < 0 ? -0.5 : 0.5));
}

struct Side {
    FixedPoint first_given; // the first point as given (before scan mode maps it)
    FixedPoint first, last;
    int32_t count = 0;
    OktHandle block = nullptr; // build mode: 8 bytes a point
    int32_t capacity = 0;
};

// The program-wide outliner state (one use at a time).
struct StrokeOutliner {
    Mode mode = Mode::HitTest;
    ShapeRecord* shape = nullptr;
    double half_width = 0;
    double angle_step = 0;
    uint8_t cap = 0, join = 0;
    bool closed = false;
    FixedPoint current, previous;
    // Counts the distinct consecutive points of the current outline; 2 means its first segment has
    // just been completed.
    int32_t counter = 0;
    FixedPoint direction, previous_direction; // 16.16
    double length = 0, previous_length = 0;   // pixels
    FixedPoint offset, previous_offset;       // 16.16
    double angle = 0, previous_angle = 0;
    FixedPoint first_segment_end;
    Side a, b;
    FixedPoint hit;
    int32_t crossing_sum = 0;
    bool even_odd = false;
    OriginAffine transform;
    PathRecord* result = nullptr;
    bool failed = false;
};

StrokeOutliner g_outliner;

// The offset turned by a quarter: for o = (5, 0) side A lies at y - 5 and side B at y + 5.
FixedPoint side_a(FixedPoint p, FixedPoint o)
{
    return {p.x + o.y, p.y - o.x};
}
FixedPoint side_b(FixedPoint p, FixedPoint o)
{
    return {p.x - o.y, p.y + o.x};
}

void free_side(Side& side)
{
    OktDisposeHandle(side.block);
    side = Side{};
}

// The size is read back to learn whether the memory was really obtained; capacity changes only
// then.
bool grow_side(Side& side, int32_t capacity)
{
    const int32_t bytes = capacity * 8;
    tile_cache_make_room(bytes);
    if (!side.block)
        side.block = OktNewHandle(bytes);
    else
        OktSetHandleSize(side.block, bytes);
    if (!side.block || OktGetHandleSize(side.block) < bytes)
        return false;
    side.capacity = capacity;
    return true;
}

FixedPoint* side_points(Side& side)
{
    return reinterpret_cast<FixedPoint*>(*side.block);
}

// The even-odd rule needs only the number of crossings, so their direction is dropped; otherwise
// opposite crossings cancel.
void add_hit_edge(StrokeOutliner& s, FixedPoint e0, FixedPoint e1)
{
    const int c = crossing_sign(e0, e1, s.hit);
    s.crossing_sum += s.even_odd ? std::abs(c) : c;
}

// Adds one point to side A (is_a) or B.
void emit(StrokeOutliner& s, bool is_a, FixedPoint p)
{
    if (s.failed)
        return;
    Side& side = is_a ? s.a : s.b;
    if (side.count == 0)
        side.first_given = p;
    if (s.mode == Mode::Scan)
        s.transform.MapPoint(&p);
    if (side.count == 0) {
        side.first = side.last = p;
        side.count = 1;
        if (s.mode == Mode::Build) {
            if (!grow_side(side, kSideBlockPoints)) {
                path_stop_alert("Out of memory on pe_left_handle, lr_np");
                s.failed = true;
                return;
            }
            side_points(side)[0] = p;
        }
        return;
    }
    // Side B's edges are reversed, so that A forward and B backward run round the stroke in one
    // direction.
    const FixedPoint from = is_a ? side.last : p, to = is_a ? p : side.last;
    switch (s.mode) {
    case Mode::HitTest:
        add_hit_edge(s, from, to);
        break;
    case Mode::Scan:
        if (g_scan_converter)
            (void)g_scan_converter->AddEdge(from.x, from.y, to.x, to.y);
        break;
    case Mode::Build:
        if (side.count >= side.capacity && !grow_side(side, side.capacity + kSideBlockPoints)) {
            s.failed = true;
            return;
        }
        side_points(side)[side.count] = p;
        break;
    }
    side.last = p;
    ++side.count;
}

// The arc around p of radius half width, from the previous offset to the
// new one, on side B (walking down the angles) or side A (walking up).
void arc(StrokeOutliner& s, bool is_a, FixedPoint p, FixedPoint from, FixedPoint to, double a0, double a1)
{
    emit(s, is_a, is_a ? side_a(p, from) : side_b(p, from));
    // Brings the start angle to within one turn of a1, on the side the walk comes from. On side A,
    // a0 = 3 and a1 = -3 give f = -3.28 and a span of 0.28 instead of 6.
    double f = 0;
    if (is_a) {
        f = a0 + kTwoPi;
        while (f > a1)
            f -= kTwoPi;
    } else {
        f = a0 - kTwoPi;
        while (f < a1)
            f += kTwoPi;
    }
    const double span = std::abs(f - a1);
    const int steps = std::max(1, int(span / s.angle_step + 0.5));
    const double r = s.half_width * 65536.0;
    // Inner points only: both ends are emitted from the offsets themselves, so the arc meets its
    // neighbours exactly.
    for (int k = 1; k < steps; ++k) {
        const double theta =
            is_a ? f - std::numbers::pi / 2 + k * span / steps : f + std::numbers::pi / 2 - k * span / steps;
        emit(s, is_a,
             FixedPoint{int32_t(p.x + r * std::cos(theta) + 0.5), int32_t(p.y + r * std::sin(theta) + 0.5)});
    }
    emit(s, is_a, is_a ? side_a(p, to) : side_b(p, to));
}

bool keeps_angles(const StrokeOutliner& s)
{
    return s.cap == 1 || s.join == 1;
}

// Direction, length and offset of the segment from `from` to `to`.
void measure(StrokeOutliner& s, FixedPoint from, FixedPoint to)
{
    s.direction = FixedPoint{to.x - from.x, to.y - from.y};
    const double dx = s.direction.x / 65536.0, dy = s.direction.y / 65536.0;
    // Not zero, because next_point, the one caller, drops repeated points; the divisions below
    // depend on it.
    s.length = std::hypot(dx, dy);
    s.offset = FixedPoint{to_fixed(s.half_width * dx / s.length), to_fixed(s.half_width * dy / s.length)};
    if (keeps_angles(s))
        s.angle = std::atan2(dy, dx);
}

// Places both rails at corner p between the previous and the new segment. j is (cos - 1) / sin of
// the turn. For a step of (10, 0) followed by (0, 10) it is -1, and with a half width of 5 the
// shifted edges meet at (5, -5) for A and (-5, 5) for B, relative to p.
void join(StrokeOutliner& s, FixedPoint p)
{
    const double pdx = s.previous_direction.x / 65536.0, pdy = s.previous_direction.y / 65536.0;
    const double dx = s.direction.x / 65536.0, dy = s.direction.y / 65536.0;
    const double cross = pdx * dy - pdy * dx;
    // The segments run straight on or straight back, so there is no turn to divide by and each
    // side gets one point.
    if (cross == 0) {
        emit(s, false, side_b(p, s.offset));
        emit(s, true, side_a(p, s.offset));
        return;
    }
    const double j = (pdx * dx + pdy * dy - std::hypot(pdx, pdy) * std::hypot(dx, dy)) / cross;
    const double pox = s.previous_offset.x, poy = s.previous_offset.y;
    const FixedPoint m{to_fixed((j * pox - poy) / 65536.0), to_fixed((j * poy + pox) / 65536.0)};
    // Each is where one side's two shifted edges meet, whichever side is outside; inner_a is also
    // the mitre tip when A is the outer side.
    const FixedPoint inner_a{p.x - m.x, p.y - m.y}, outer_b{p.x + m.x, p.y + m.y};
    const bool b_outer = j > 0;
    switch (s.join) {
    case 1:
        if (b_outer) {
            emit(s, true, inner_a);
            arc(s, false, p, s.previous_offset, s.offset, s.previous_angle, s.angle);
        } else {
            emit(s, false, outer_b);
            arc(s, true, p, s.previous_offset, s.offset, s.previous_angle, s.angle);
        }
        return;
    case 2:
        if (b_outer) {
            emit(s, false, side_b(p, s.previous_offset));
            emit(s, false, side_b(p, s.offset));
            emit(s, true, inner_a);
        } else {
            emit(s, true, side_a(p, s.previous_offset));
            emit(s, true, side_a(p, s.offset));
            emit(s, false, outer_b);
        }
        return;
    default: {
        // Mitre length over stroke width, in 16.16 like the limit: a right angle gives 1.414, or
        // 92682. Beyond the limit the corner is cut off as in case 2.
        const int64_t ratio = to_fixed(std::sqrt(j * j + 1));
        const bool sharp = ratio <= s.shape->miter_limit;
        if (b_outer) {
            if (sharp)
                emit(s, false, outer_b);
            else {
                emit(s, false, side_b(p, s.previous_offset));
                emit(s, false, side_b(p, s.offset));
            }
            emit(s, true, inner_a);
        } else {
            if (sharp)
                emit(s, true, inner_a);
            else {
                emit(s, true, side_a(p, s.previous_offset));
                emit(s, true, side_a(p, s.offset));
            }
            emit(s, false, outer_b);
        }
        return;
    }
    }
}

// Runs one segment behind: the corner at p can be placed only when the segment leaving it is
// known, so p is joined when q arrives. Repeated points are skipped, as they have no direction.
void next_point(StrokeOutliner& s, FixedPoint q)
{
    const FixedPoint p = s.current;
    if (q.x == p.x && q.y == p.y)
        return;
    s.previous = p;
    s.current = q;
    ++s.counter;
    if (s.counter == 2) {
        measure(s, p, q);
        // A closed outline has no start cap; the end of its first segment is kept so that
        // end_outline can replay it and join the starting corner.
        if (s.closed) {
            s.first_segment_end = q;
            return;
        }
        FixedPoint start = p;
        if (s.cap == 2)
            start = FixedPoint{p.x - s.offset.x, p.y - s.offset.y};
        emit(s, true, side_a(start, s.offset));
        if (s.cap == 1) {
            // Side B of the reversed offset is side A of the plain one, so the arc begins at A's
            // first point.
            const FixedPoint back{-s.offset.x, -s.offset.y};
            arc(s, false, start, back, s.offset, s.angle + std::numbers::pi, s.angle);
        } else {
            emit(s, false, side_a(start, s.offset));
            emit(s, false, side_b(start, s.offset));
        }
        return;
    }
    s.previous_direction = s.direction;
    s.previous_length = s.length;
    s.previous_offset = s.offset;
    s.previous_angle = s.angle;
    measure(s, p, q);
    join(s, p);
}

// Moves the block from the side to the path, so free_side will not dispose of it. If no path can
// be made, the side keeps it. The count leaves out the closing copy.
PathRecord* path_from_side(Side& side, const char* failure)
{
    PathRecord* path = new_path_record();
    if (!path) {
        path_stop_alert(failure);
        return nullptr;
    }
    path->points = side.block;
    path->point_count = int16_t(side.count - 1);
    side.block = nullptr;
    return path;
}

// Joins B and the reversed A into one ring. A ends on B's last point, so the two overlap by one,
// and A's first point, where B also began, becomes the closing copy. A single segment with flat
// caps has 3 points a side, 5 in total and a point_count of 4.
void finish_open(StrokeOutliner& s)
{
    const int32_t total = s.a.count + s.b.count - 1;
    if (total < 3 || total > 32767 || !grow_side(s.b, total)) {
        s.failed = true;
        return;
    }
    FixedPoint* a = side_points(s.a);
    std::reverse(a, a + s.a.count);
    std::memcpy(side_points(s.b) + s.b.count - 1, a, size_t(s.a.count) * 8);
    s.b.count = total;
    PathRecord* path = new_path_record();
    if (!path) {
        OktSysBeep(1);
        return;
    }
    path->points = s.b.block;
    s.b.block = nullptr;
    path->point_count = int16_t(total - 1);
    path->flags = 0x2802;
    set_path_name(path, s.shape->name);
    path->opacity = 65535;
    s.result = path;
}

void finish_closed(StrokeOutliner& s)
{
    if (s.a.count < 3 || s.b.count < 3 || s.a.count > 32767 || s.b.count > 32767) {
        s.failed = true;
        return;
    }
    OktSetHandleSize(s.b.block, s.b.count * 8);
    OktSetHandleSize(s.a.block, s.a.count * 8);
    if (OktMemError() != 0) {
        path_stop_alert("Can't resize right handle");
        s.failed = true;
        return;
    }
    PathRecord* from_b = path_from_side(s.b, "Can't allocate frisket in pe_last");
    if (!from_b) {
        s.failed = true;
        return;
    }
    PathRecord* from_a = path_from_side(s.a, "f2 cannot be allocated in pe_last");
    if (!from_a) {
        // from_b already owns its block, so it must be freed here; A's block still belongs to the
        // side.
        free_path(from_b);
        s.failed = true;
        return;
    }
    // Either rail can be the outer one, depending on which way the shape runs, so a point of B is
    // tested against A to find the hole.
    const bool b_inside = path_contains_point(path_points(from_b)[0], from_a);
    PathRecord* outer = b_inside ? from_a : from_b;
    PathRecord* hole = b_inside ? from_b : from_a;
    hole->flags = 0x2800;
    list_insert_after(&outer->children, hole);
    orient_path_tree(outer, 0);
    set_path_name(outer, s.shape->name);
    outer->opacity = 65535;
    outer->flags = 0x2802;
    compute_path_bounds(outer);
    s.result = outer;
}

// The end step of one outline; in hit-test mode nonzero when the point is outside.
int32_t end_outline(StrokeOutliner& s)
{
    if (s.counter >= 2 && !s.closed) {
        const FixedPoint p = s.current;
        if (s.cap == 1) {
            emit(s, true, side_a(p, s.offset));
            const FixedPoint back{-s.offset.x, -s.offset.y};
            arc(s, false, p, s.offset, back, s.angle, s.angle - std::numbers::pi);
        } else {
            FixedPoint end = p;
            if (s.cap == 2)
                end = FixedPoint{p.x + s.offset.x, p.y + s.offset.y};
            emit(s, true, side_a(end, s.offset));
            emit(s, true, side_b(end, s.offset));
            emit(s, false, side_b(end, s.offset));
        }
    } else if (s.counter >= 2) {
        // Replays the first segment to place the join at the starting corner, which needs the
        // outline to have come back to its start. The rails are then closed with first_given,
        // because emit maps each point itself and first would be mapped twice in scan mode.
        next_point(s, s.first_segment_end);
        emit(s, true, s.a.first_given);
        emit(s, false, s.b.first_given);
    }
    if (s.mode == Mode::Build && s.counter >= 2 && !s.failed) {
        // One result is held at a time, so the path of an earlier outline is freed first.
        if (s.result) {
            free_path(s.result);
            s.result = nullptr;
        }
        if (s.closed)
            finish_closed(s);
        else
            finish_open(s);
    }
    free_side(s.a);
    free_side(s.b);
    if (s.mode != Mode::HitTest)
        return 0;
    return (s.crossing_sum == 0 || (s.even_odd && (s.crossing_sum & 1) == 0)) ? 1 : 0;
}

StrokeOutliner& outliner_of(ShapeVisitor& v)
{
    return *static_cast<StrokeOutliner*>(v.context);
}

// The move-to point is itself the first point, hence a counter of 1. The crossing sum also
// restarts, so each outline is tested on its own.
int32_t on_move_to(const FlattenedPoint& f, ShapePoint*, ShapeVisitor& v)
{
    StrokeOutliner& s = outliner_of(v);
    free_side(s.a);
    free_side(s.b);
    s.current = FixedPoint{f.x, f.y};
    s.counter = 1;
    s.crossing_sum = 0;
    s.failed = false;
    return 0;
}

int32_t on_line_to(const FlattenedPoint& f, ShapePoint*, ShapeVisitor& v)
{
    next_point(outliner_of(v), FixedPoint{f.x, f.y});
    return 0;
}

void on_shape_begin(ShapeRecord* shape, ShapeVisitor& v)
{
    StrokeOutliner& s = outliner_of(v);
    s.closed = (shape->flags & kShapeOpenPath) == 0;
    s.even_odd = (shape->flags & kShapeEvenOddFill) != 0;
}

int32_t on_shape_end(ShapeRecord*, ShapeVisitor& v)
{
    return end_outline(outliner_of(v));
}

// Sets up the outliner for one use and runs the visitor.
int32_t run(Mode mode, ShapeRecord* shape, FixedPoint hit, const OriginAffine* transform)
{
    StrokeOutliner& s = g_outliner;
    // Drops any result without freeing it, so stroke_to_path must have taken it out after the last
    // build.
    s = StrokeOutliner{};
    s.mode = mode;
    s.shape = shape;
    s.half_width = (shape->stroke_width / 2) / 65536.0;
    // Hit tests use the coarser tolerance, 1.0 against 0.25, both here and for the flattening
    // below.
    const int n = segment_count(s.half_width, mode == Mode::HitTest ? 1.0 : 0.25);
    s.angle_step = kTwoPi / n;
    // The low four bits hold the cap and the high four the join: 0x21 is a round cap with a bevel
    // join.
    s.cap = shape->stroke_ends & 0x0F;
    s.join = uint8_t(shape->stroke_ends >> 4);
    s.hit = hit;
    if (transform)
        s.transform = *transform;
    ShapeVisitor visitor;
    visitor.Init(mode == Mode::HitTest ? int16_t(0x1B) : int16_t(0x18));
    visitor.tolerance = mode == Mode::HitTest ? 0x10000 : 0x4000;
    visitor.context = &s;
    visitor.on_shape_begin = on_shape_begin;
    visitor.on_move_to = on_move_to;
    visitor.on_line_to = on_line_to;
    visitor.on_shape_end = on_shape_end;
    const int32_t answer = visitor.Visit(shape);
    free_side(s.a);
    free_side(s.b);
    return answer;
}

} // namespace

int segment_count(double half_width, double k)
{
    if (!(half_width > 0))
        return 8;
    const double n = std::trunc(kTwoPi / std::sqrt(2 * k / half_width));
    return int(std::clamp(n, 8.0, 100.0));
}

// Crosses the ray from h toward greater x with the edge: 1 when y rises from e0 to e1, -1 when it
// falls, 0 for a miss. For h = (5, 5) the edge from (10, 0) to (10, 10) gives 1.
int crossing_sign(FixedPoint e0, FixedPoint e1, FixedPoint h)
{
    if (e0.y == e1.y)
        return 0;
    const bool up = e1.y > e0.y;
    const FixedPoint lo = up ? e0 : e1, hi = up ? e1 : e0;
    const int s = up ? 1 : -1;
    // The end with the smaller y is left out and the other one counted, so a vertex shared by two
    // rising edges is not counted twice.
    if (!(lo.y < h.y && h.y <= hi.y) || h.x > std::max(lo.x, hi.x))
        return 0;
    if (h.x < lo.x && h.x < hi.x)
        return s;
    // The sign of the cross product tells on which side of a slanted edge h lies. With lo = (0,
    // 0), hi = (10, 10) and h = (4, 5) it is 60 - 50, so the edge counts; a point exactly on the
    // edge gives 0.
    const int64_t d1 = int64_t(h.x) - hi.x, d2 = int64_t(lo.y) - hi.y, d3 = int64_t(h.y) - hi.y,
                  d4 = int64_t(lo.x) - hi.x;
    const bool big = std::max({std::abs(d1), std::abs(d2), std::abs(d3), std::abs(d4)}) > kBigDifference;
    const double product =
        big ? (double(d1) * double(d2) - double(d3) * double(d4)) / 65536.0
            : double(int64_t(OktFixMul(int32_t(d1), int32_t(d2))) - OktFixMul(int32_t(d3), int32_t(d4)));
    return product > 0 ? s : 0;
}

} // namespace stroke_outline

using stroke_outline::Mode;

// Takes the path out of the shared state, so the caller owns it. Null when no outline could be
// built.
PathRecord* stroke_to_path(ShapeRecord* shape)
{
    (void)stroke_outline::run(Mode::Build, shape, FixedPoint{}, nullptr);
    PathRecord* path = stroke_outline::g_outliner.result;
    stroke_outline::g_outliner.result = nullptr;
    return path;
}

void scan_shape_stroke(ShapeRecord* shape, const OriginAffine& transform, FixedPoint origin)
{
    // The origin is subtracted after the transform, so edges reach the scan converter relative to
    // it.
    OriginAffine moved = transform;
    moved.OffsetOutput(FixedPoint{-origin.x, -origin.y});
    (void)stroke_outline::run(Mode::Scan, shape, FixedPoint{}, &moved);
}

bool point_in_shape_stroke(FixedPoint point, ShapeRecord* shape)
{
    return stroke_outline::run(Mode::HitTest, shape, point, nullptr) != 0;
}

namespace {

struct FillTest {
    FixedPoint point, previous;
    int32_t sum = 0;
    bool even_odd = false;
};

int32_t fill_move_to(const FlattenedPoint& f, ShapePoint*, ShapeVisitor& v)
{
    auto* t = static_cast<FillTest*>(v.context);
    t->sum = 0;
    t->previous = FixedPoint{f.x, f.y};
    return 0;
}

int32_t fill_line_to(const FlattenedPoint& f, ShapePoint*, ShapeVisitor& v)
{
    auto* t = static_cast<FillTest*>(v.context);
    const FixedPoint p{f.x, f.y};
    const int c = stroke_outline::crossing_sign(t->previous, p, t->point);
    t->sum += t->even_odd ? std::abs(c) : c;
    t->previous = p;
    return 0;
}

int32_t fill_shape_end(ShapeRecord*, ShapeVisitor& v)
{
    const auto* t = static_cast<FillTest*>(v.context);
    return (t->sum == 0 || (t->even_odd && (t->sum & 1) == 0)) ? 1 : 0;
}

// Read again for each shape that begins, as the shapes of a compound may differ in fill rule.
void fill_shape_begin(ShapeRecord* shape, ShapeVisitor& v)
{
    static_cast<FillTest*>(v.context)->even_odd = (shape->flags & kShapeEvenOddFill) != 0;
}

// Shares the visitor set-up between a single shape and a compound; walk decides only how the
// shapes are visited.
template <class Walk> bool fill_test(FixedPoint point, ShapeRecord* shape, Walk walk)
{
    FillTest test{point, {}, 0, (shape->flags & kShapeEvenOddFill) != 0};
    ShapeVisitor visitor;
    visitor.Init(0x5B);
    visitor.tolerance = 0x10000;
    visitor.context = &test;
    visitor.on_shape_begin = fill_shape_begin;
    visitor.on_move_to = fill_move_to;
    visitor.on_line_to = fill_line_to;
    visitor.on_shape_end = fill_shape_end;
    return walk(shape, visitor) != 0;
}

} // namespace

bool point_in_shape_fill(FixedPoint point, ShapeRecord* shape)
{
    return fill_test(point, shape, [](ShapeRecord* s, ShapeVisitor& v) { return v.Visit(s); });
}

bool point_in_compound_fill(FixedPoint point, ShapeRecord* shape)
{
    return fill_test(point, shape,
                     [](ShapeRecord* s, ShapeVisitor& v) { return visit_compound_inside(s, v); });
}
