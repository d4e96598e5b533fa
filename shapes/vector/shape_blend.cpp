// shapes/vector/shape_blend.cpp: the geometry and colour of a blend: the
// ramp, the colour and opacity steps, the interpolation of one outline toward
// another, and the two preparations of the outlines (lowest starts, matched
// arc lengths).
#include "shapes/vector/shape_blend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "layers/floater_tree.h"
#include "layers/shape_floater.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_sound.h"
#include "raster/pixel_colour.h"
#include "shapes/vector/segment_reshape.h"
#include "shapes/vector/shape_record.h"
#include "shapes/vector/shape_tree_walk.h"

namespace {

// Both the search for the lowest point and the arc length measure flatten curves to this
// tolerance.
constexpr int32_t kArcTolerance = 4096; // 1/16 pixel
// Without this allowance, two ends that nearly coincide would each be split again, leaving sliver
// segments.
constexpr double kSameEnd = 0.01;       // relative arc lengths this close meet at one point
// In 16.16 this is 1/256 of a segment. A lowest point no further in than this uses the segment's
// own start anchor, and it is also the smallest parameter at which arc matching splits.
constexpr int32_t kLeastSplit = 256;
constexpr int32_t kMostSplitEnd = 65280; // a lowest point past this starts at the next anchor

bool is_blend_shape(const FloaterRecord* layer)
{
    return layer->type == kFloaterShape;
}
bool is_blend_group(const FloaterRecord* layer)
{
    return layer->type == kFloaterGroup;
}

// Calls each(a, b) for the children of both lists in order while both have
// one; false when a call stopped.
template <class Each> bool each_child_pair(const CircularList* a, const CircularList* b, Each&& each)
{
    // A head with no links counts as having no children, and no children means nothing stopped the
    // walk.
    if (a->next == nullptr || b->next == nullptr)
        return true;
    const CircularList* x = a->next;
    const CircularList* y = b->next;
    // Children pair up by position, and the walk ends with the shorter list, so extra children of
    // the longer one are never passed to the call.
    for (; x != a && y != b; x = x->next, y = y->next)
        if (!each(const_cast<FloaterRecord*>(static_cast<const FloaterRecord*>(x)),
                  const_cast<FloaterRecord*>(static_cast<const FloaterRecord*>(y))))
            return false;
    return true;
}

int32_t list_length(const CircularList* head)
{
    return head->next == nullptr ? 0 : list_count(head);
}

// Two trees match when each pair is of one kind, shapes agree on being open or closed, and child
// counts are equal at every level. Point counts are not compared. A tree too deep to check
// completely is refused.
bool structures_match(const FloaterRecord* a, const FloaterRecord* b, int depth)
{
    if (depth >= kShapeTreeDepth)
        return false;
    const bool shapes = is_blend_shape(a) && is_blend_shape(b);
    if (!shapes && !(is_blend_group(a) && is_blend_group(b)))
        return false;
    if (shapes && ((a->flags ^ b->flags) & kShapeOpenPath) != 0)
        return false;
    // The counts have to be compared first, because the pairwise walk stops at the shorter list
    // and would not notice the extra children.
    if (list_length(&a->floaters) != list_length(&b->floaters))
        return false;
    return each_child_pair(&a->floaters, &b->floaters, [depth](FloaterRecord* x, FloaterRecord* y) {
        return structures_match(x, y, depth + 1);
    });
}

// The factor is 16.16 and the product is taken in 64 bits. Adding 0x8000 before the shift rounds
// to nearest with halves going up, so halfway from 10 to 13 and halfway from 13 to 10 both give
// 12.
int32_t lerp8(int32_t u, int32_t v, int32_t c)
{
    return u + int32_t((int64_t(v - u) * c + 0x8000) >> 16);
}

// Hue is a circle of 256 steps held in the top byte. The end hue is moved by a full turn when
// needed, so the path goes the way asked for. Rising from 240 to 16 aims at 272, and halfway gives
// 256, which the mask turns into 0. Falling between the same hues passes through 128 instead.
uint32_t lerp_hls(uint32_t a, uint32_t b, int32_t c, bool rising)
{
    const uint32_t x = rgb_to_hls(a & 0x00FFFFFF), y = rgb_to_hls(b & 0x00FFFFFF);
    const int32_t h1 = int32_t(x >> 24);
    int32_t h2 = int32_t(y >> 24);
    if (rising && h2 < h1)
        h2 += 256;
    if (!rising && h2 > h1)
        h2 -= 256;
    const int32_t hue = lerp8(h1, h2, c) & 0xFF;
    const int32_t saturation = lerp8(int32_t((x >> 16) & 0xFF), int32_t((y >> 16) & 0xFF), c);
    const int32_t lightness = lerp8(int32_t((x >> 8) & 0xFF), int32_t((y >> 8) & 0xFF), c);
    return hls_to_rgb(uint32_t(hue) << 24 | uint32_t(saturation) << 16 | uint32_t(lightness) << 8) &
           0x00FFFFFF;
}

// Weighting each end separately avoids the difference to - from, which could overflow for
// coordinates far apart.
FixedPoint step_point(const FixedPoint& from, const FixedPoint& to, int32_t a)
{
    const int32_t rest = kFixedOne - a;
    return FixedPoint{OktFixMul(to.x, a) + OktFixMul(from.x, rest),
                      OktFixMul(to.y, a) + OktFixMul(from.y, rest)};
}

// Changes c in place toward t, which is only read. The factor a moves points and stroke width,
// while b moves colours and opacities, so the two can run at different paces.
void interpolate_outline(ShapeRecord* c, ShapeRecord* t, int32_t a, int32_t b, int16_t color_space, int depth)
{
    c->fill_color = lerp_color(c->fill_color, t->fill_color, b, color_space);
    c->stroke_color = lerp_color(c->stroke_color, t->stroke_color, b, color_space);
    c->stroke_width = OktFixMul(c->stroke_width, kFixedOne - a) + OktFixMul(t->stroke_width, a);
    c->fill_opacity = lerp_opacity(c->fill_opacity, t->fill_opacity, b);
    c->stroke_opacity = lerp_opacity(c->stroke_opacity, t->stroke_opacity, b);
    int32_t nc = 0, nt = 0;
    ShapePoint* from = outline_points(c, &nc);
    const ShapePoint* to = outline_points(t, &nt);
    if (from != nullptr && to != nullptr) {
        // Only the points both outlines have: the structure check leaves the counts free.
        for (int32_t i = 0, n = std::min(nc, nt); i < n; ++i) {
            from[i].anchor = step_point(from[i].anchor, to[i].anchor, a);
            from[i].first_control = step_point(from[i].first_control, to[i].first_control, a);
            from[i].second_control = step_point(from[i].second_control, to[i].second_control, a);
        }
        // The slot after the last point repeats point 0, and closed outlines read it as the end of
        // their last segment. It is set at c's own count, even when t has fewer points and the
        // rest of c stayed put.
        from[nc] = from[0];
    }
    if (depth + 1 < kShapeTreeDepth)
        each_child_pair(&c->floaters, &t->floaters, [&](FloaterRecord* x, FloaterRecord* y) {
            // A pair that is not two shapes is left as it is, and the walk goes on to the next
            // siblings.
            if (is_blend_shape(x) && is_blend_shape(y))
                interpolate_outline(static_cast<ShapeRecord*>(x), static_cast<ShapeRecord*>(y), a, b,
                                    color_space, depth + 1);
            return true;
        });
    // Bounds come last, after the points, stroke width and child shapes have their new values.
    compute_shape_bounds(c);
}

// Sends shape pairs to the outline step and walks down group pairs. A shape paired with a group
// stays unchanged.
void interpolate_layer(FloaterRecord* c, FloaterRecord* t, int32_t a, int32_t b, int16_t color_space,
                       int depth)
{
    if (is_blend_shape(c) && is_blend_shape(t)) {
        interpolate_outline(static_cast<ShapeRecord*>(c), static_cast<ShapeRecord*>(t), a, b, color_space,
                            depth);
        return;
    }
    if (!is_blend_group(c) || !is_blend_group(t) || depth >= kShapeTreeDepth)
        return;
    each_child_pair(&c->floaters, &t->floaters, [&](FloaterRecord* x, FloaterRecord* y) {
        interpolate_layer(x, y, a, b, color_space, depth + 1);
        return true;
    });
    // The children have finished by now, so the group's bounds are taken from their new positions.
    compute_group_bounds(c);
}

// ---- lowest starts

struct LowestPoint {
    // The array the walk started on. It turns a point's address into an index, and later shows
    // whether the result belongs to the outline being ended.
    ShapePoint* points = nullptr;
    FixedPoint lowest;
    int32_t segment = 0;
    // 16.16 position within the segment, where 0 stands for its starting anchor.
    int32_t t = 0;
};

LowestPoint& lowest_of(ShapeVisitor& visitor)
{
    return *static_cast<LowestPoint*>(visitor.context);
}

int32_t lowest_move_to(const FlattenedPoint& flattened, ShapePoint* point, ShapeVisitor& visitor)
{
    LowestPoint& low = lowest_of(visitor);
    // Each new outline starts over with its first point as the lowest so far, so nothing carries
    // over from an earlier one.
    low = LowestPoint{point, FixedPoint{flattened.x, flattened.y}, 0, 0};
    return 0;
}

int32_t lowest_line_to(const FlattenedPoint& flattened, ShapePoint* point, ShapeVisitor& visitor)
{
    LowestPoint& low = lowest_of(visitor);
    // Y grows downward, so the lowest point has the largest y. The strict comparison keeps the
    // first of several equally low points.
    if (flattened.y > low.lowest.y) {
        low.lowest = FixedPoint{flattened.x, flattened.y};
        low.segment = int32_t(point - low.points);
        low.t = flattened.t;
    }
    return 0;
}

bool straight_and_flat(const ShapePoint& point, const ShapePoint& next)
{
    return point.first_control == point.anchor && point.second_control == next.anchor &&
           point.anchor.y == next.anchor.y;
}

// Point `start` becomes point 0, the points before it moving in order to the
// end; a beep, and the outline as it was, when no room can be had.
void rotate_points(ShapeRecord* shape, int32_t start)
{
    int32_t n = 0;
    ShapePoint* points = outline_points(shape, &n);
    // Start 0 is already in place, and an index outside the outline is ignored.
    if (points == nullptr || start <= 0 || start >= n)
        return;
    std::unique_ptr<ShapePoint[]> moved(new (std::nothrow) ShapePoint[size_t(start)]);
    if (moved == nullptr) {
        OktSysBeep(1);
        return;
    }
    // The leading points are saved before the shift overwrites them. With start 2, A B C D E
    // becomes C D E A B. The closing copy after the last point is left to the caller.
    std::copy(points, points + start, moved.get());
    std::copy(points + start, points + n, points);
    std::copy(moved.get(), moved.get() + start, points + (n - start));
}

// Runs once the outline has been walked: it picks the lowest place, splits there if it lies inside
// a segment, rotates that point to the front and renews the closing copy.
int32_t align_outline_end(ShapeRecord* shape, ShapeVisitor& visitor)
{
    LowestPoint& low = lowest_of(visitor);
    int32_t n = 0;
    ShapePoint* points = outline_points(shape, &n);
    // An open path has a fixed start, and a recorded index means nothing for a different point
    // array.
    if (points == nullptr || (shape->flags & kShapeOpenPath) != 0 || low.points != points)
        return 0;
    int32_t i = low.segment, t = low.t;
    // When the lowest place is an anchor touching a level straight edge, the middle of that edge
    // is used. A box then starts at the centre of its bottom side, whichever corner was met first.
    // The segment before point 0 is the last one, n - 1.
    if (t == 0) {
        const int32_t before = i > 0 ? i - 1 : n - 1;
        if (straight_and_flat(points[i], points[i + 1])) {
            t = 0x8000;
        } else if (straight_and_flat(points[before], points[before + 1])) {
            i = before;
            t = 0x8000;
        }
    }
    // Near either end an existing anchor serves. In between, the split puts a new point at i + 1,
    // and if it fails the outline starts at anchor i.
    int32_t start = i;
    if (t > kMostSplitEnd)
        start = i + 1;
    else if (t > kLeastSplit && split_shape_segment(shape, i, t))
        start = i + 1;
    // The count is read afresh because a split changes it. An index at the count is the closing
    // copy, which is point 0.
    if (start >= shape->point_count)
        start = 0;
    rotate_points(shape, start);
    // The array is fetched again, since the split may have replaced it.
    if (ShapePoint* now = outline_points(shape, &n))
        now[n] = now[0];
    return 0;
}

void align_layer(FloaterRecord* layer, int depth)
{
    if (is_blend_group(layer)) {
        if (depth + 1 < kShapeTreeDepth && layer->floaters.next != nullptr)
            for (CircularList* node = layer->floaters.next; node != &layer->floaters; node = node->next)
                align_layer(static_cast<FloaterRecord*>(node), depth + 1);
        return;
    }
    // Open paths keep their starts. Groups have been dealt with above by visiting their members.
    if (!is_blend_shape(layer) || (layer->flags & kShapeOpenPath) != 0)
        return;
    LowestPoint low;
    ShapeVisitor visitor;
    visitor.Init(kVisitFlatten | kVisitRaw);
    visitor.tolerance = kArcTolerance;
    visitor.context = &low;
    visitor.on_move_to = &lowest_move_to;
    visitor.on_line_to = &lowest_line_to;
    visitor.on_shape_end = &align_outline_end;
    (void)visitor.Visit(static_cast<ShapeRecord*>(layer));
}

// ---- matched arc lengths

// One outline's walk by relative arc length: its current segment, where
// that segment starts and ends (0 to 1), and its total length.
struct ArcWalk {
    ShapeRecord* shape;
    int32_t segment = 0;
    double start = 0, end = 0, total = 0;

    int32_t segments() const
    {
        // Read on each call, because splitting adds points during the walk.
        const int32_t n = shape->point_count;
        return (shape->flags & kShapeOpenPath) != 0 ? n - 1 : n;
    }
    // Only a segment with a further one after it is current; the last ends at 1.
    bool current() const { return segment < segments() - 1; }
    double fraction(int32_t index) const
    {
        // The points are looked up on each call, since a split can move the array. The total stays
        // as measured before any split.
        int32_t n = 0;
        const ShapePoint* points = outline_points(shape, &n);
        if (points == nullptr || index >= n)
            return 0;
        // An outline of no length counts its segments alike.
        return total > 0 ? segment_arc_length(points[index], points[index + 1]) / total : 1.0 / segments();
    }
    void set_end() { end = current() ? start + fraction(segment) : 1.0; }
    void advance()
    {
        ++segment;
        // The start must move up first, because set_end adds the new segment's length to it.
        start = end;
        set_end();
    }
    // The current segment split where the other walk's segment ends; this
    // walk's segment becomes the remainder. False when it cannot split.
    bool split_at(double other_end)
    {
        // The share of the segment's length is used directly as the split parameter: a segment
        // from 0.25 to 0.75 cut at 0.5 gives 32768. An empty span has no share and takes the least
        // split.
        const double span = end - start;
        int32_t t = span > 0 ? int32_t(65536.0 * (other_end - start) / span) : kLeastSplit;
        // Neither limit is an end of the segment, so the split never falls on an existing anchor.
        t = std::clamp(t, kLeastSplit, kFixedOne - 1);
        if (!split_shape_segment(shape, segment, t))
            return false;
        // The end stays where it was, and since the index and the segment count both grow by one,
        // current() answers as before.
        ++segment;
        start = other_end;
        return true;
    }
};

// Walks both outlines together and splits whichever has the later end, until each has an anchor
// wherever the other does. With inner ends at 0.5 in a and 0.25 in b, a is split at 0.25, then b's
// last segment at 0.5, and both finish with three segments.
void match_outlines(ShapeRecord* s, ShapeRecord* t)
{
    ArcWalk a{s}, b{t};
    a.total = shape_arc_length(s);
    b.total = shape_arc_length(t);
    // A lone open point has no segments, and going on would divide by zero for an outline of no
    // length.
    if (a.segments() <= 0 || b.segments() <= 0)
        return;
    a.set_end();
    b.set_end();
    for (;;) {
        if (a.current() && b.current() && std::fabs(a.end - b.end) <= kSameEnd) {
            a.advance();
            b.advance();
        } else if (a.current() && (!b.current() || b.end > a.end)) {
            // A failed split ends the matching, and the splits already made stay.
            if (!b.split_at(a.end))
                return;
            a.advance();
        } else if (b.current()) {
            if (!a.split_at(b.end))
                return;
            b.advance();
        } else {
            // Both walks are on their last segments, which end together at 1.
            return;
        }
    }
}

void match_layers(FloaterRecord* s, FloaterRecord* t, int depth)
{
    // Levels beyond the limit are left unmatched, without reporting it.
    if (depth >= kShapeTreeDepth)
        return;
    if (is_blend_shape(s) && is_blend_shape(t))
        match_outlines(static_cast<ShapeRecord*>(s), static_cast<ShapeRecord*>(t));
    else if (!is_blend_group(s) || !is_blend_group(t))
        return;
    each_child_pair(&s->floaters, &t->floaters, [depth](FloaterRecord* x, FloaterRecord* y) {
        match_layers(x, y, depth + 1);
        return true;
    });
}

} // namespace

BlendSettings& blend_settings()
{
    // One instance is made on first use and shared by all callers, so a change through the
    // reference is seen by everyone.
    static BlendSettings settings;
    return settings;
}

int32_t blend_ramp(double x, const BlendSettings& settings)
{
    const double p = settings.perspective;
    // The logarithm bends the ramp but keeps 0 at 0 and 1 at 1. With p = 4, x = 1/3 gives log 2 /
    // log 4 = 0.5. A perspective of 1 needs its own case, because log 1 is 0 and would be the
    // divisor. The formula needs p above 0.
    const double d = p == 1.0 ? x : std::log(1.0 + x * (p - 1.0)) / std::log(p);
    double value = x;
    // At d = 0.5 the four kinds give 0.5, 0.25, 0.75 and 0.5.
    switch (settings.ramp_kind) {
    case kRampLinear:
        value = d;
        break;
    case kRampEaseIn:
        value = d * d;
        break;
    case kRampEaseOut:
        value = 1.0 - (1.0 - d) * (1.0 - d);
        break;
    case kRampEaseInOut:
        value = 3.0 * d * d - 2.0 * d * d * d;
        break;
    // An unknown kind returns x itself, without the perspective.
    default:
        break;
    }
    // Rounded to 16.16, so a value of 1 gives exactly 65536.
    return int32_t(65536.0 * value + 0.5);
}

uint32_t lerp_color(uint32_t a, uint32_t b, int32_t factor, int16_t color_space)
{
    switch (color_space) {
    case kBlendRgb: {
        uint32_t out = 0;
        // The three low bytes are stepped separately, and the top byte of the result stays 0.
        for (int shift = 0; shift <= 16; shift += 8)
            out |= uint32_t(lerp8(int32_t((a >> shift) & 0xFF), int32_t((b >> shift) & 0xFF), factor) & 0xFF)
                   << shift;
        return out;
    }
    case kBlendHueUp:
        return lerp_hls(a, b, factor, true);
    case kBlendHueDown:
        return lerp_hls(a, b, factor, false);
    // An unknown colour space gives 0, not either of the two colours.
    default:
        return 0;
    }
}

uint16_t lerp_opacity(uint16_t a, uint16_t b, int32_t factor)
{
    const int32_t value = OktFixMul(a, kFixedOne - factor) + OktFixMul(b, factor);
    // The clamp keeps a sum just past 16 bits from wrapping in the cast, where 65536 would become
    // 0.
    return uint16_t(std::clamp(value, 0, 0xFFFF));
}

// Changes c in place and pairs children by position, so both trees should first pass
// blend_structures_match. Mismatched parts are skipped without any sign to the caller.
void interpolate_shape(FloaterRecord* c, FloaterRecord* target, int32_t geometry, int32_t linear,
                       int16_t color_space)
{
    interpolate_layer(c, target, geometry, linear, color_space, 0);
}

bool blend_structures_match(const FloaterRecord* a, const FloaterRecord* b)
{
    return structures_match(a, b, 0);
}

// Length in pixels of the flattened curve. A curve that cannot be flattened counts as 0.
double segment_arc_length(const ShapePoint& point, const ShapePoint& next)
{
    prepare_bezier_buffer();
    if (!flatten_bezier_with_t(point.anchor, point.first_control, point.second_control, next.anchor,
                               kArcTolerance))
        return 0;
    const FlattenedPoint* flat = bezier_buffer_points();
    double length = 0;
    // The chords are summed before the buffer is released, as the points belong to it. Fewer than
    // two points give 0.
    for (int32_t k = 1, n = bezier_buffer_count(); k < n; ++k)
        length += std::hypot((flat[k].x - flat[k - 1].x) / 65536.0, (flat[k].y - flat[k - 1].y) / 65536.0);
    release_bezier_buffer();
    return length;
}

double shape_arc_length(ShapeRecord* shape)
{
    int32_t n = 0;
    const ShapePoint* points = outline_points(shape, &n);
    if (points == nullptr)
        return 0;
    // A closed outline has one more segment, from the last point to the closing copy at index n,
    // so that copy must be current.
    const int32_t segments = (shape->flags & kShapeOpenPath) != 0 ? n - 1 : n;
    double total = 0;
    for (int32_t i = 0; i < segments; ++i)
        total += segment_arc_length(points[i], points[i + 1]);
    return total;
}

// Call this before match_arc_length: it may add a point to one outline alone and renumbers the
// points, which would undo matched anchors.
void align_path_starts(FloaterRecord* layer)
{
    align_layer(layer, 0);
}

// Both layers may gain points. Lengths are measured from point 0 of each outline, so where the
// outlines start decides which parts are paired.
void match_arc_length(FloaterRecord* first, FloaterRecord* second)
{
    match_layers(first, second, 0);
}
