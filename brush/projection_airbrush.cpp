#include "brush/projection_airbrush.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "brush/engine_helpers.h"
#include "brush/spatter_brush_rows.h"
#include "brush/spatter_brush_tiles.h"
#include "brush/spatter_services.h"
#include "brush/variant_record.h"
#include "raster/picture.h"

namespace {

// The two roots of a2 t^2 + a1 t + a0, lower first; false unless the
// discriminant is above 0 and both roots are finite.
bool projection_roots(double a2, double a1, double a0, double* low, double* high)
{
    const double discriminant = a1 * a1 - 4.0 * a2 * a0;
    if (!(discriminant > 0.0))
        return false;
    const double root = std::sqrt(discriminant);
    const double r1 = (-a1 - root) / (2.0 * a2), r2 = (-a1 + root) / (2.0 * a2);
    *low = std::min(r1, r2);
    *high = std::max(r1, r2);
    return std::isfinite(*low) && std::isfinite(*high);
}

// The cone dot(P - N, D) = c |P - N| on the paper, squared, as
// a px^2 + b px py + c py^2 + d px + e py + f = 0 with p = P - N; inside the
// cone's section the left side is above 0.
struct ProjectionConic {
    double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
};

ProjectionConic projection_conic(const ProjectionNozzle& nozzle, const SprayVector& axis, float cos_a)
{
    const double dx = axis.x, dy = axis.y, dz = axis.z, c = cos_a, h = nozzle.height;
    return {dx * dx - c * c,    2.0 * dx * dy,      dy * dy - c * c,
            -2.0 * dz * h * dx, -2.0 * dz * h * dy, h * h * (dz * dz - c * c)};
}

int32_t projection_ceil16(double value)
{
    return int32_t(std::clamp(std::ceil(value), -32768.0, 32767.0));
}

// What the tile raster needs for one replica of the projection.
struct ProjectionPass {
    ProjectionNozzle nozzle;
    SprayVector axis;
    SprayVector across_a, across_b; // the colour sources' frame, sin(spread) long
    ProjectionConic conic;
    float cos_a = 1;
    float opacity = 0;
    int32_t profile = 6;
    int16_t source = kBrushSourceColor;
    uint32_t color = 0;
};

// The columns of row `py` (relative to the nozzle) that can lie inside the
// ellipse, relative to the nozzle: between the roots of the conic on that
// row, with two pixels of margin so that rounding never drops a pixel the
// per-pixel test accepts. A row the ellipse only grazes keeps a few pixels
// around the vertex. False when the roots are not numbers: then the whole
// row is tested.
bool ellipse_row_span(const ProjectionConic& q, double py, double* low, double* high)
{
    const double a1 = q.b * py + q.d, a0 = (q.c * py + q.e) * py + q.f;
    const double root = std::sqrt(std::max(a1 * a1 - 4.0 * q.a * a0, 0.0));
    const double r1 = (-a1 - root) / (2.0 * q.a), r2 = (-a1 + root) / (2.0 * q.a);
    *low = std::min(r1, r2) - 2.0;
    *high = std::max(r1, r2) + 2.0;
    return std::isfinite(*low) && std::isfinite(*high);
}

float projection_dot(const SprayVector& a, float rx, float ry, float rz)
{
    return (rx * a.x + ry * a.y) + rz * a.z;
}

// The colour of the pixel at ray (rx, ry, rz) by the brush source; with
// PatternWithMask `value` is scaled by the pattern's transparency.
uint32_t projection_source_color(const ProjectionPass& pass, float rx, float ry, float rz, float* value)
{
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
        if (pass.source == kBrushSourcePatternWithMask)
            *value *= float(255 - int32_t(pattern >> 24)) / 255.0f;
        return pattern;
    }
    default:
        return pass.color;
    }
}

bool projection_source_varies(int16_t source)
{
    return source >= kBrushSourceGradient && source <= kBrushSourcePatternWithMask;
}

void projection_tile_raster(const EngineTile& tile, const IntRect& area, void* data)
{
    const auto& pass = *static_cast<const ProjectionPass*>(data);
    ProjectionRow row;
    row.x = pass.nozzle.x - float(tile.left);
    row.rz = -pass.nozzle.height;
    row.axis[0] = pass.axis.x;
    row.axis[1] = pass.axis.y;
    row.axis[2] = pass.axis.z;
    row.cos_a = pass.cos_a;
    row.inv_span = 1.0f / (1.0f - pass.cos_a);
    row.opacity = pass.opacity;
    row.profile = pass.profile;
    const float y = pass.nozzle.y - float(tile.top);
    int32_t coverage[kEngineRowCapacity];
    uint32_t colors[kEngineRowCapacity];
    const bool varies = projection_source_varies(pass.source);
    for (int32_t j = area.top; j < area.bottom; ++j) {
        row.ry = float(j) - y;
        double low = 0, high = 0;
        int32_t first = area.left, end = area.right;
        if (ellipse_row_span(pass.conic, double(row.ry), &low, &high)) {
            first =
                int32_t(std::clamp(std::floor(double(row.x) + low), double(area.left), double(area.right)));
            end = int32_t(std::clamp(std::ceil(double(row.x) + high), double(area.left), double(area.right)));
        }
        const int32_t count = end - first;
        if (count <= 0)
            continue;
        projection_coverage_row(row, first, count, coverage);
        if (varies) {
            for (int32_t i = 0; i < count; ++i) {
                if (coverage[i] == 0)
                    continue;
                float value = projection_value_at(row, first + i);
                colors[i] = projection_source_color(pass, float(first + i) - row.x, row.ry, row.rz, &value);
                coverage[i] = coverage_of_value(value);
            }
        }
        deposit_coverage_row(tile, j, first, count, coverage, pass.color, varies ? colors : nullptr);
    }
}

} // namespace

bool projection_bounds(const ProjectionNozzle& nozzle, const SprayVector& axis, float cos_a, IntRect* rect)
{
    const ProjectionConic q = projection_conic(nozzle, axis, cos_a);
    const double discriminant = q.b * q.b - 4.0 * q.a * q.c;
    if (!(discriminant < 0.0))
        return false;
    // Where a row (a column) of the conic touches the ellipse.
    double x_low = 0, x_high = 0, y_low = 0, y_high = 0;
    if (!projection_roots(discriminant, 2.0 * q.b * q.e - 4.0 * q.c * q.d, q.e * q.e - 4.0 * q.c * q.f,
                          &x_low, &x_high) ||
        !projection_roots(discriminant, 2.0 * q.b * q.d - 4.0 * q.a * q.e, q.d * q.d - 4.0 * q.a * q.f,
                          &y_low, &y_high))
        return false;
    rect->left = projection_ceil16(nozzle.x + x_low);
    rect->right = projection_ceil16(nozzle.x + x_high);
    rect->top = projection_ceil16(nozzle.y + y_low);
    rect->bottom = projection_ceil16(nozzle.y + y_high);
    return true;
}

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

void CPureAirbrush::EndStroke(IntRect* touched)
{
    touched->SetEmpty();
}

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
    const SprayVector axis = spray_nozzle_direction(s1.tilt, s1.bearing, flip != 0);
    ProjectionNozzle nozzle{s0.x, s0.y, variant.radius};
    float opacity = variant.opacity;
    if (variant.opacity_animator == kExpressionPressure)
        opacity *= s0.pressure;
    if (variant.radius_animator == kExpressionPressure) {
        const float fraction = variant.min_radius_fraction;
        const float p = (variant.behavior_flags & kBehaviorSizeInvert) ? 1.0f - s0.pressure : s0.pressure;
        nozzle.height = (fraction + p * (1.0f - fraction)) * variant.radius;
    }
    projection_color = context->engine_color;
    if (variant.clone_sample != 0)
        clone_source_color_at(target_layer, FixedPoint{brush_fixed(nozzle.x), brush_fixed(nozzle.y)},
                              &projection_color);

    IntRect touched;
    touched.SetEmpty();
    if (stroke_paints_color)
        touched.Union(PaintProjection(target_layer, nozzle, axis, variant.spread, opacity));
    if (stroke_paints_depth) {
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
    ProjectionPass pass;
    pass.nozzle = nozzle;
    pass.axis = axis;
    pass.cos_a = std::cos(spread);
    pass.conic = projection_conic(nozzle, axis, pass.cos_a);
    pass.opacity = opacity > 0.0f ? std::min(opacity, 1.0f) : 0.0f; // NaN gives 0
    pass.profile = variant.profile;
    pass.source = variant.brush_source;
    pass.color = projection_color;
    spray_cross_frame(axis, std::sin(spread), &pass.across_a, &pass.across_b);
    const int16_t mode = engine_plane_mode(target, false);
    const IntRect layer{0, 0, target->width, target->height};
    int16_t step = 0;
    do {
        IntRect rect;
        if (projection_bounds(pass.nozzle, axis, pass.cos_a, &rect)) {
            rect.Intersect(layer);
            if (rect.left < rect.right && rect.top < rect.bottom) {
                for_each_engine_tile(target, mode, rect, projection_tile_raster, &pass);
                painted.Union(rect);
            }
        }
    } while (wrap_around_point(&step, &pass.nozzle.x, &pass.nozzle.y, stroke_document));
    return painted;
}
