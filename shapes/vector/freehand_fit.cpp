// shapes/vector/freehand_fit.cpp: a hand-drawn line thinned and fitted with
// cubic Bézier segments (freehand_curve.h).
//
// The line is cut into segments where it turns back on itself or passes an
// extremum in x or y, at least 20 pixels apart; each segment gets handles
// along the tangents at its ends, chosen so that its middle passes nearest
// an inner point of the line, and is halved while its inner points turn by
// more than a right angle in all or a handle would reach past its chord.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "layers/channel_list.h"
#include "layers/floater_attribute_commands.h"
#include "layers/shape_floater.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "raster/view_mapping.h"
#include "shapes/vector/freehand_curve.h"
#include "shapes/vector/shape_point_selection.h"
#include "shell/front_document.h"
#include "toolkit/fixed_math.h"

namespace {

constexpr int32_t kThinningNear = 4096; // 1/16 pixel
constexpr double kSegmentLeast = 20.0;  // pixels between segment ends
constexpr double kTurnLimit = 1.5707963267948966;
constexpr double kThird = 0.33333334;
constexpr double kNoError = 327680.0;
constexpr double kNoBest = 1000000.0;
constexpr int32_t kMostShapePoints = 32766;

double to_pixels(int32_t fixed)
{
    return double(fixed) / 65536.0;
}

// x 65536 + 0.5 truncated toward zero, saturating: a handle along a
// nearly parallel tangent may lie very far out.
int32_t to_fixed(double pixels)
{
    return fixed_from_double(pixels);
}

void normalise(double* x, double* y)
{
    const double length = std::hypot(*x, *y);
    if (length != 0.0) {
        *x /= length;
        *y /= length;
    }
}

// Room for at least `entries` points in the shape's handle (grown by half
// again, so a fit of many segments copies its points only a few times).
bool grow_fit_points(ShapeRecord* shape, int32_t entries)
{
    const size_t wanted = size_t(entries) * sizeof(ShapePoint);
    if (shape->points == nullptr) {
        shape->points = OktNewHandle(int32_t(std::max<size_t>(wanted, 2 * sizeof(ShapePoint))));
        return shape->points != nullptr;
    }
    const size_t have = size_t(OktGetHandleSize(shape->points));
    if (have >= wanted)
        return true;
    const size_t grown =
        std::min(std::max(wanted, have + have / 2), size_t(kMostShapePoints + 1) * sizeof(ShapePoint));
    OktSetHandleSize(shape->points, int32_t(grown));
    return OktMemError() == 0;
}

// Appends one point; false when the shape holds all it can or memory is short.
bool append_fit_point(ShapeRecord* shape, const ShapePoint& point)
{
    const int32_t n = shape->points != nullptr ? shape->point_count : 0;
    if (n >= kMostShapePoints || !grow_fit_points(shape, n + 2))
        return false;
    ShapePoint* points = shape_points(shape);
    points[n] = point;
    shape->point_count = int16_t(n + 1);
    points[n + 1] = points[0];
    return true;
}

FixedPoint fixed_of(double x, double y)
{
    return {to_fixed(x), to_fixed(y)};
}

// The turn s and straightness w of each point j towards its successor k.
void turns_and_weights(FitPoint* fit, int32_t n, bool closed)
{
    const int32_t last = closed ? n : n - 1;
    for (int32_t j = 0; j < last; ++j) {
        FitPoint& p = fit[j];
        const FitPoint& next = fit[(j + 1) % n];
        p.s = next.in_y * p.out_x - next.in_x * p.out_y;
        const double c = p.out_x * next.in_x + p.out_y * next.in_y;
        p.w = c >= 0.0 ? std::pow(c, 32) : 0.0;
    }
}

// The 1, 2, 1 smoothing of w and s, from the values before the pass.
void smooth_turns(FitPoint* fit, int32_t n, bool closed)
{
    if (n < 3)
        return;
    std::unique_ptr<double[]> w(new (std::nothrow) double[size_t(n)]);
    std::unique_ptr<double[]> s(new (std::nothrow) double[size_t(n)]);
    if (w == nullptr || s == nullptr)
        return;
    for (int32_t j = 0; j < n; ++j) {
        w[j] = fit[j].w;
        s[j] = fit[j].s;
    }
    const int32_t first = closed ? 0 : 2, end = closed ? n : n - 2;
    for (int32_t j = first; j < end; ++j) {
        const int32_t before = (j + n - 1) % n, after = (j + 1) % n;
        fit[j].w = (w[before] + 2.0 * w[j] + w[after]) / 4.0;
        fit[j].s = (s[before] + 2.0 * s[j] + s[after]) / 4.0;
    }
}

void tangents(FitPoint* fit, int32_t n, bool closed)
{
    for (int32_t j = closed ? 0 : 1; j < n; ++j) {
        FitPoint& previous = fit[j == 0 ? n - 1 : j - 1];
        double ux = fit[j].x - previous.x, uy = fit[j].y - previous.y;
        normalise(&ux, &uy);
        fit[j].in_x = previous.out_x = ux;
        fit[j].in_y = previous.out_y = uy;
    }
    for (int32_t j = closed ? 0 : 1; j < (closed ? n : n - 1); ++j) {
        double mx = fit[j].in_x + fit[j].out_x, my = fit[j].in_y + fit[j].out_y;
        normalise(&mx, &my);
        fit[j].in_x = fit[j].out_x = mx;
        fit[j].in_y = fit[j].out_y = my;
    }
}

bool strictly_monotonic(double before, double at, double after)
{
    return (before < at && at < after) || (before > at && at > after);
}

// Point j ends a segment: a peak of straightness where the turn changes
// sign, or an extremum in exactly one of x and y.
bool segment_ends_at(const FitPoint* fit, int32_t j, int32_t n, bool closed)
{
    const FitPoint &before = fit[j - 1], &at = fit[j], &after = fit[j + 1];
    const bool peak = at.w > before.w && at.w > after.w && (before.s * at.s < 0.0 || after.s * at.s < 0.0);
    if (peak && (closed || (j >= 2 && j < n - 2)))
        return true;
    return strictly_monotonic(before.x, at.x, after.x) != strictly_monotonic(before.y, at.y, after.y);
}

} // namespace

PenSample smooth_pen_sample(const PenSample& a, const PenSample& b, const PenSample& c)
{
    const int32_t dx = c.x - a.x, dy = c.y - a.y;
    const int32_t length = fixed_hypot(dx, dy);
    int32_t distance = 0;
    if (length != 0)
        distance = std::abs(OktFixMul(OktFixDiv(dx, length), b.y - a.y) -
                            OktFixMul(OktFixDiv(dy, length), b.x - a.x));
    else
        distance = fixed_hypot(b.x - a.x, b.y - a.y);
    const auto average = [](int32_t p, int32_t q, int32_t r) {
        return int32_t((int64_t(p) + 2 * int64_t(q) + r) >> 2);
    };
    PenSample out = b;
    if (distance < kCornerDistance) {
        out.x = average(a.x, b.x, c.x);
        out.y = average(a.y, b.y, c.y);
    }
    out.pressure = average(a.pressure, b.pressure, c.pressure);
    return out;
}

int32_t thin_freehand_points(FixedPoint* points, int32_t* pressures, int32_t count)
{
    if (count < 2)
        return std::max(count, 0);
    // A point whose successor lies within 1/16 pixel on both axes goes.
    int32_t kept = 0;
    for (int32_t j = 0; j < count; ++j) {
        if (j + 1 < count && std::abs(int64_t(points[j + 1].x) - points[j].x) < kThinningNear &&
            std::abs(int64_t(points[j + 1].y) - points[j].y) < kThinningNear)
            continue;
        points[kept] = points[j];
        pressures[kept++] = pressures[j];
    }
    count = kept;
    if (count < 3)
        return count;
    // The middle one of three collinear points goes; the test is made again
    // with the next point in its place.
    kept = 1;
    FixedPoint middle = points[1];
    int32_t middle_pressure = pressures[1];
    for (int32_t j = 2; j < count; ++j) {
        const FixedPoint& first = points[kept - 1];
        if (OktFixMul(middle.x - first.x, points[j].y - middle.y) !=
            OktFixMul(points[j].x - middle.x, middle.y - first.y)) {
            points[kept] = middle;
            pressures[kept++] = middle_pressure;
        }
        middle = points[j];
        middle_pressure = pressures[j];
    }
    points[kept] = middle;
    pressures[kept++] = middle_pressure;
    return kept;
}

ShapeRecord* fit_freehand_curve(FixedPoint* points, int32_t* pressures, int32_t count)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || points == nullptr || pressures == nullptr)
        return nullptr;
    int32_t n = thin_freehand_points(points, pressures, std::min(count, kFreehandMaxPoints));
    if (n < 2)
        return nullptr;
    const int32_t block = (n + 1) * int32_t(sizeof(FitPoint));
    if (!tile_cache_make_room(block))
        return nullptr;
    std::unique_ptr<FitPoint[]> fit(new (std::nothrow) FitPoint[size_t(n) + 1]());
    if (fit == nullptr)
        return nullptr;
    for (int32_t j = 0; j < n; ++j) {
        fit[j].x = to_pixels(points[j].x);
        fit[j].y = to_pixels(points[j].y);
        fit[j].pressure = to_pixels(pressures[j]);
        if (j > 0)
            fit[j].w = std::hypot(fit[j].x - fit[j - 1].x, fit[j].y - fit[j - 1].y);
    }
    const int64_t closing = int64_t(kFreehandClosingPixels) * picture_inverse_zoom(*document);
    const bool closed = n > 2 && std::abs(int64_t(points[n - 1].x) - points[0].x) < closing &&
                        std::abs(int64_t(points[n - 1].y) - points[0].y) < closing;
    if (closed) {
        --n;
        fit[n].x = fit[0].x;
        fit[n].y = fit[0].y;
        fit[n].pressure = fit[0].pressure;
    }
    return fit_bezier_segments(fit.get(), n, closed);
}

ShapeRecord* fit_bezier_segments(FitPoint* fit, int32_t n, bool closed)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || fit == nullptr || n < 2)
        return nullptr;
    ShapeRecord* shape = new_shape_floater(document, nullptr, kShapeKindDefault, 0, -1);
    if (shape == nullptr)
        return nullptr;
    OktDisposeHandle(shape->points);
    shape->points = nullptr;
    shape->point_count = 0;
    list_insert_after(document->floaters.previous, shape);

    tangents(fit, n, closed);
    turns_and_weights(fit, n, closed);
    smooth_turns(fit, n, closed);
    if (closed)
        fit[n] = fit[0];

    int32_t a = 0;
    for (int32_t j = 1; j < n - 1; ++j) {
        if (std::hypot(fit[j].x - fit[a].x, fit[j].y - fit[a].y) < kSegmentLeast)
            continue;
        if (segment_ends_at(fit, j, n, closed)) {
            fit_bezier_segment(shape, fit, a, j);
            a = j;
        }
    }
    if (closed) {
        fit_bezier_segment(shape, fit, a, n);
        shape->flags &= ~kShapeOpenPath;
        (void)set_shape_tree_orientation(shape, 1);
    } else {
        fit_bezier_segment(shape, fit, a, n - 1);
        append_curve_end_point(shape, fit[n - 1]);
        shape->flags |= kShapeOpenPath;
    }
    ShapePoint* points = shape_points(shape);
    if (points != nullptr) {
        OktSetHandleSize(shape->points, int32_t(shape_points_bytes(shape->point_count)));
        points = shape_points(shape);
        points[shape->point_count] = points[0];
    }
    compute_shape_bounds(shape);
    invalidate_shape(shape);
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    return shape;
}

void fit_bezier_segment(ShapeRecord* shape, const FitPoint* fit, int32_t a, int32_t b)
{
    // Neighbours have no inner point to fit and are never split, so the
    // halving always ends.
    const bool may_split = b - a >= 2;
    const FitPoint &start = fit[a], &end = fit[b];
    const double tax = start.out_x, tay = start.out_y, tbx = end.in_x, tby = end.in_y;
    const double chord_x = end.x - start.x, chord_y = end.y - start.y;
    const double length = std::hypot(chord_x, chord_y);
    double turn = 0.0;
    for (int32_t k = a + 1; k < b; ++k)
        turn += std::fabs(fit[k].s);
    bool split = may_split && turn > kTurnLimit;
    double alpha = length * kThird, beta = length * kThird;
    if (!split) {
        double best = kNoBest, error = kNoError;
        for (int32_t k = a + 1; k < b; ++k) {
            const FitPoint& p = fit[k];
            double alpha_k = ((start.x - p.x) * p.in_y - (start.y - p.y) * p.in_x) * 4.0 / 3.0;
            const double alpha_d = p.in_x * tay - p.in_y * tax;
            if (alpha_d != 0.0)
                alpha_k /= alpha_d;
            double beta_k = ((end.x - p.x) * p.in_y - (end.y - p.y) * p.in_x) * 4.0 / 3.0;
            const double beta_d = p.in_y * tbx - p.in_x * tby;
            if (beta_d != 0.0)
                beta_k /= beta_d;
            double mx = chord_x - (alpha_k * tax + beta_k * tbx) / 2.0;
            double my = chord_y - (alpha_k * tay + beta_k * tby) / 2.0;
            normalise(&mx, &my);
            const double dx = p.x - ((start.x + end.x) / 2.0 + 0.375 * (alpha_k * tax - beta_k * tbx));
            const double dy = p.y - ((start.y + end.y) / 2.0 + 0.375 * (alpha_k * tay - beta_k * tby));
            const double perpendicular = std::fabs(my * dx - mx * dy);
            const double along = std::fabs(mx * dx + my * dy);
            if (perpendicular + along < best && alpha_k >= 0.0 && beta_k >= 0.0) {
                alpha = alpha_k;
                beta = beta_k;
                error = perpendicular;
                best = perpendicular + along;
            }
        }
        split = may_split && error > kNoError;
    }
    if (!split) {
        // No handle may reach past the chord.
        const double ux = length != 0.0 ? chord_x / length : chord_x;
        const double uy = length != 0.0 ? chord_y / length : chord_y;
        const bool within = (ux * tax + uy * tay) * alpha <= length && (ux * tbx + uy * tby) * beta <= length;
        split = may_split && !within;
    }
    if (split) {
        const int32_t middle = (a + b) / 2;
        fit_bezier_segment(shape, fit, a, middle);
        fit_bezier_segment(shape, fit, middle, b);
        return;
    }
    ShapePoint point;
    point.flags = kShapePointCubic;
    point.anchor = fixed_of(start.x, start.y);
    point.first_control = fixed_of(start.x + alpha * tax, start.y + alpha * tay);
    point.second_control = fixed_of(end.x - beta * tbx, end.y - beta * tby);
    (void)append_fit_point(shape, point);
}

void append_curve_end_point(ShapeRecord* shape, const FitPoint& end)
{
    ShapePoint point;
    point.anchor = point.first_control = point.second_control = fixed_of(end.x, end.y);
    (void)append_fit_point(shape, point);
}
