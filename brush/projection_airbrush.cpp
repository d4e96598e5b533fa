/*
 * Paints an airbrush stroke as a series of cones of paint, each thrown from a nozzle above the
 * canvas and covering the conic where the cone meets it. RenderSegment turns two stroke cursors
 * and the current variant into a nozzle, an axis, an opacity and a colour, and PaintProjection
 * builds the cone and its conic from them. The conic's bounds, clipped to the layer, go tile by
 * tile to projection_tile_raster, which either blends straight into the pixels or works row by row
 * through a coverage buffer. One ProjectionPass serves all tiles and is adjusted for each, and
 * projection_color has to be set before PaintProjection reads it.
 */
#include "brush/projection_airbrush.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>

#include "brush/engine_helpers.h"
#include "brush/spatter_brush_rows.h"
#include "brush/spatter_brush_tiles.h"
#include "brush/variant_record.h"
#include "raster/picture.h"

namespace {

// The two roots of a2 t^2 + a1 t + a0, lower first; false unless the
// discriminant is above 0 and both roots are finite.
[[gnu::always_inline]] inline bool projection_roots(double a2, double a1, double a0, double* low,
                                                    double* high)
{
    // The negated comparison below also turns away a NaN. An a2 of 0 is caught at the end, since
    // the division then gives an infinity or a NaN.
    const double discriminant = a1 * a1 - 4.0 * a2 * a0;
    if (!(discriminant > 0.0))
        return false;
    const double root = std::sqrt(discriminant);
    // With a negative a2 the minus root is the higher one, hence the sorting below: a2 = -1, a1 =
    // 0, a0 = 4 gives r1 = 2 and r2 = -2.
    const double r1 = (-a1 - root) / (2.0 * a2), r2 = (-a1 + root) / (2.0 * a2);
    *low = std::min(r1, r2);
    *high = std::max(r1, r2);
    return std::isfinite(*low) && std::isfinite(*high);
}

int32_t projection_ceil16(double value)
{
    // Clamped while still a double, because converting a value outside the range of int32_t is
    // undefined.
    return int32_t(std::clamp(std::ceil(value), -32768.0, 32767.0));
}

// projection_bounds of the conic `q` about the nozzle at (x, y).
bool projection_conic_bounds(const ProjectionConic& q, float x, float y, IntRect* rect)
{
    // Only a negative discriminant means an ellipse. A cone tilted so far that its conic is a
    // parabola or hyperbola has no finite bounds, and PaintProjection then paints nothing for it.
    const double discriminant = q.b * q.b - 4.0 * q.a * q.c;
    if (!(discriminant < 0.0))
        return false;
    // Where a row (a column) of the conic touches the ellipse.
    double x_low = 0, x_high = 0, y_low = 0, y_high = 0;
    // For a fixed x the conic is a quadratic in y, and its own discriminant is this quadratic in
    // x; its roots are the columns that touch the ellipse in one point. The circle a = c = 1, f =
    // -25 gives -4 x^2 + 100, so x runs from -5 to 5. The second call does the same with x and y
    // exchanged.
    if (!projection_roots(discriminant, 2.0 * q.b * q.e - 4.0 * q.c * q.d, q.e * q.e - 4.0 * q.c * q.f,
                          &x_low, &x_high) ||
        !projection_roots(discriminant, 2.0 * q.b * q.d - 4.0 * q.a * q.e, q.d * q.d - 4.0 * q.a * q.f,
                          &y_low, &y_high))
        return false;
    // The conic is relative to the nozzle, so its position is added here. Rounding both sides up
    // suits a rectangle that excludes its right and bottom edge: 10.2 to 14.6 becomes 11 to 15,
    // which is pixels 11 to 14.
    rect->left = projection_ceil16(x + x_low);
    rect->right = projection_ceil16(x + x_high);
    rect->top = projection_ceil16(y + y_low);
    rect->bottom = projection_ceil16(y + y_high);
    return true;
}

// What the tile raster needs for one replica of the projection. Its fields
// are set before they are read rather than cleared: one is filled for every
// projection.
struct ProjectionPass {
    float x, y;                     // the nozzle of the replica
    SprayVector across_a, across_b; // the colour sources' frame, sin(spread) long, for a varying source
    // The cone and its conic; the tile raster moves its column, row and
    // rectangle into each tile.
    ProjectionArea area;
    int16_t source;
};

float projection_dot(const SprayVector& a, float rx, float ry, float rz)
{
    return (rx * a.x + ry * a.y) + rz * a.z;
}

// The colour of the pixel at ray (rx, ry, rz) by the brush source; with
// PatternWithMask `value` is scaled by the pattern's transparency.
uint32_t projection_source_color(const ProjectionPass& pass, float rx, float ry, float rz, float* value)
{
    // Dividing by the length makes the sample position depend on the ray's direction alone; a ray
    // at right angles to an across vector samples at 0.5.
    const float length = std::sqrt((rx * rx + ry * ry) + rz * rz);
    switch (pass.source) {
    case kBrushSourceGradient:
        return sample_gradation_color(0.5f + projection_dot(pass.across_a, rx, ry, rz) / length);
    case kBrushSourceGradientRepeat:
        return sample_gradation_color(0.5f + projection_dot(pass.across_b, rx, ry, rz) / length);
    case kBrushSourcePattern:
    case kBrushSourcePatternWithMask: {
        const uint32_t pattern =
            sample_source_layer(0.5f + projection_dot(pass.across_b, rx, ry, rz) / length,
                                0.5f + projection_dot(pass.across_a, rx, ry, rz) / length);
        // The top byte of the pattern counts as transparency: 51 scales the value by 204 / 255 =
        // 0.8, and 255 removes the paint.
        if (pass.source == kBrushSourcePatternWithMask)
            *value *= float(255 - int32_t(pattern >> 24)) / 255.0f;
        return pattern;
    }
    default:
        return pass.area.colour;
    }
}

// Tests a range, so the four varying sources must keep neighbouring values. PaintProjection fills
// the across vectors only when this is true, and projection_source_color reads them only for those
// sources.
bool projection_source_varies(int16_t source)
{
    return source >= kBrushSourceGradient && source <= kBrushSourcePatternWithMask;
}

// The rows of `area` through the coverage buffer and deposit_coverage_row
// (the canvas mask, a byte or top-byte view, depth, layer transparency, the
// colours of a varying source).
void projection_rows(const ProjectionPass& pass, const EngineTile& tile, const IntRect& area)
{
    // A copy, because ry changes with each row while the pass stays as it is for the tile.
    ProjectionRow row = pass.area.cone;
    const float y = pass.area.y;
    int32_t coverage[kEngineRowCapacity];
    uint32_t colors[kEngineRowCapacity];
    const bool varies = projection_source_varies(pass.source);
    for (int32_t j = area.top; j < area.bottom; ++j) {
        row.ry = float(j) - y;
        int32_t first = 0, end = 0;
        projection_row_span(pass.area.conic, row.x, row.ry, area.left, area.right, &first, &end);
        const int32_t count = end - first;
        if (count <= 0)
            continue;
        projection_coverage_row(row, first, count, coverage);
        if (varies) {
            for (int32_t i = 0; i < count; ++i) {
                if (coverage[i] == 0)
                    continue;
                // The value is computed anew rather than taken from the coverage, because a masked
                // pattern scales it before it is converted. Pixels without coverage are skipped
                // and their colour is left unset.
                float value = projection_value_at(row, first + i);
                colors[i] = projection_source_color(pass, float(first + i) - row.x, row.ry, row.rz, &value);
                coverage[i] = coverage_of_value(value);
            }
        }
        deposit_coverage_row(tile, j, first, count, coverage, pass.area.colour, varies ? colors : nullptr);
    }
}

// The nozzle is moved into tile coordinates: x = 300.5 in a tile starting at 256 becomes 44.5. It
// is derived from pass.x and pass.y each time, so nothing adds up from tile to tile, but as the
// pass is shared, tiles have to be drawn one after another.
void projection_tile_raster(const EngineTile& tile, const IntRect& area, void* data)
{
    auto& pass = *static_cast<ProjectionPass*>(data);
    pass.area.cone.x = pass.x - float(tile.left);
    pass.area.y = pass.y - float(tile.top);
    // A flat colour into plain pixels with no canvas mask: coverage and blend
    // in one pass straight into the tile.
    if (tile.mask_layer == nullptr && engine_tile_blends_plain(tile) &&
        !projection_source_varies(pass.source)) {
        pass.area.left = area.left;
        pass.area.top = area.top;
        pass.area.right = area.right;
        pass.area.bottom = area.bottom;
        projection_blend_area(pass.area, tile.pixels, stroke_mask_mode);
        return;
    }
    projection_rows(pass, tile, area);
}

} // namespace

bool projection_bounds(const ProjectionNozzle& nozzle, const SprayVector& axis, float cos_a, IntRect* rect)
{
    return projection_conic_bounds(projection_conic(projection_cone(nozzle.height, axis, cos_a)), nozzle.x,
                                   nozzle.y, rect);
}

// Sets the geometry only. Opacity and profile are the caller's to add, x comes with the tile and
// ry with the row. cos_a must be below 1, or inv_span has no finite value; 0.8 gives 5.
ProjectionRow projection_cone(float height, const SprayVector& axis, float cos_a)
{
    ProjectionRow cone;
    cone.rz = -height;
    cone.axis[0] = axis.x;
    cone.axis[1] = axis.y;
    cone.axis[2] = axis.z;
    cone.cos_a = cos_a;
    cone.inv_span = 1.0f / (1.0f - cos_a);
    return cone;
}

// Null when there is no memory, since the allocation does not throw.
CBrush* new_pure_airbrush(int16_t index, BrushEngineContext* engine_context)
{
    return new (std::nothrow) CPureAirbrush(index, engine_context);
}

void CPureAirbrush::BeginStroke(FloaterRecord* target, DocumentRecord* stroke_doc,
                                StrokeSelection* stroke_sel)
{
    assert_stroke_thread();
    target_layer = target;
    document = stroke_doc;
    selection = stroke_sel;
}

// Nothing is left to report, because RenderSegment flushes its own rectangle each time.
void CPureAirbrush::EndStroke(IntRect* touched)
{
    touched->SetEmpty();
}

// Gives the context's colour, not projection_color, which a clone source may have replaced.
uint32_t* CPureAirbrush::GetColor(uint32_t* out)
{
    *out = context->engine_color;
    return out;
}

void CPureAirbrush::RenderSegment(const StrokeCursor* from, const StrokeCursor* to, uint8_t first, int32_t,
                                  uint8_t flip)
{
    assert_stroke_thread();
    StrokeSample s0, s1;
    stroke_cursor_to_sample(from, &s0);
    stroke_cursor_to_sample(to, &s1);
    if (first)
        return;
    const BrushVariant& variant = current_variant;
    // The direction comes from the segment's end, while position and pressure are taken from its
    // start.
    const SprayVector axis = spray_nozzle_direction(s1.tilt, s1.bearing, flip != 0);
    ProjectionNozzle nozzle{s0.x, s0.y, variant.radius};
    float opacity = variant.opacity;
    if (variant.opacity_animator == kExpressionPressure)
        opacity *= s0.pressure;
    if (variant.radius_animator == kExpressionPressure) {
        const float fraction = variant.min_radius_fraction;
        const float p = (variant.behavior_flags & kBehaviorSizeInvert) ? 1.0f - s0.pressure : s0.pressure;
        // Pressure moves the nozzle up or down, and the footprint grows with the height at an
        // unchanged spread. A radius of 40, a fraction of 0.25 and a pressure of 0.5 give (0.25 +
        // 0.5 x 0.75) x 40 = 25.
        nozzle.height = (fraction + p * (1.0f - fraction)) * variant.radius;
    }
    // Set afresh for each segment, so a colour cloned for the one before does not linger.
    projection_color = context->engine_color;
    if (variant.clone_sample != 0)
        clone_source_color_at(target_layer, FixedPoint{brush_fixed(nozzle.x), brush_fixed(nozzle.y)},
                              &projection_color);

    IntRect touched;
    touched.SetEmpty();
    if (stroke_paints_color)
        touched.Union(PaintProjection(target_layer, nozzle, axis, variant.spread, opacity));
    if (stroke_paints_depth) {
        // The flag is global, so it must be back at 0 before anything else paints.
        engine_depth_pass = 1;
        touched.Union(PaintProjection(target_layer, nozzle, axis, variant.spread, opacity));
        engine_depth_pass = 0;
    }
    FlushTouchedRect(touched);
}

IntRect CPureAirbrush::PaintProjection(FloaterRecord* target, const ProjectionNozzle& nozzle,
                                       const SprayVector& axis, float spread, float opacity)
{
    IntRect painted;
    painted.SetEmpty();
    if (target == nullptr)
        return painted;
    const BrushVariant& variant = current_variant;
    // Sine and cosine are kept between calls and computed again only when the spread changes.
    // Comparing the bits lets even a NaN count as unchanged.
    if (std::bit_cast<uint32_t>(spread) != std::bit_cast<uint32_t>(spread_)) {
        spread_ = spread;
        cos_spread_ = std::cos(spread);
        sin_spread_ = std::sin(spread);
    }
    ProjectionPass pass;
    pass.x = nozzle.x;
    pass.y = nozzle.y;
    ProjectionRow& cone = pass.area.cone;
    cone = projection_cone(nozzle.height, axis, cos_spread_);
    cone.opacity = spray_unit_opacity(opacity);
    cone.profile = variant.profile;
    pass.area.conic = projection_conic(cone);
    pass.area.colour = projection_color;
    pass.source = variant.brush_source;
    if (projection_source_varies(pass.source))
        spray_cross_frame(axis, sin_spread_, &pass.across_a, &pass.across_b);
    const int16_t mode = engine_plane_mode(target, false);
    const IntRect layer{0, 0, target->width, target->height};
    int16_t step = 0;
    // Runs at least once, then again for each further position wrap_around_point puts into pass.x
    // and pass.y. The conic is relative to the nozzle and serves every replica; only the bounds
    // are computed anew.
    do {
        IntRect rect;
        if (projection_conic_bounds(pass.area.conic, pass.x, pass.y, &rect)) {
            rect.Intersect(layer);
            if (rect.left < rect.right && rect.top < rect.bottom) {
                for_each_engine_tile(target, mode, rect, projection_tile_raster, &pass);
                painted.Union(rect);
            }
        }
    } while (wrap_around_point(&step, &pass.x, &pass.y, stroke_document));
    return painted;
}
