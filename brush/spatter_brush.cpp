#include "brush/spatter_brush.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <span>
#include <utility>

#include "brush/engine_helpers.h"
#include "brush/spatter_brush_drops.h"
#include "brush/variant_record.h"
#include "media/liquid_ink_layer.h"
#include "raster/picture.h"

namespace {

// Beyond this distance from the target's origin a landing point is taken as
// lost: far outside any picture and its wrap-around replicas, and still
// exact enough in a float to be converted to an integer.
constexpr float kSprayFarLimit = 1.0e6f;

bool landing_point_usable(float x, float y)
{
    return std::fabs(x) < kSprayFarLimit && std::fabs(y) < kSprayFarLimit; // false for NaN too
}

// Sets engine_depth_pass for the lifetime of the guard.
class SprayDepthPass {
  public:
    SprayDepthPass() { engine_depth_pass = 1; }
    ~SprayDepthPass() { engine_depth_pass = 0; }
    SprayDepthPass(const SprayDepthPass&) = delete;
    SprayDepthPass& operator=(const SprayDepthPass&) = delete;
};

float spray_unit(float value)
{
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f; // NaN gives 0
}

// The next value of the brush random source in (0, 1).
float spray_next_unit(ParkMillerRandom& random)
{
    return float(random.Next()) * random.scale;
}

// Draws (u, v) on the unit disc until the ray d + u p3 + v p1 falls toward
// the paper; false when kSprayMaxDraws draws found none.
bool draw_drop_ray(ParkMillerRandom& random, const SprayVector& d, const SprayVector& p3,
                   const SprayVector& p1, float* u, float* v, SprayVector* ray)
{
    for (int draw = 0; draw < kSprayMaxDraws; ++draw) {
        *u = 2.0f * spray_next_unit(random) - 1.0f;
        *v = 2.0f * spray_next_unit(random) - 1.0f;
        if (!(*u * *u + *v * *v < 1.0f))
            continue;
        *ray = {d.x + *u * p3.x + *v * p1.x, d.y + *u * p3.y + *v * p1.y, d.z + *u * p3.z + *v * p1.z};
        if (ray->z < 0.0f)
            return true;
    }
    return false;
}

// Draws a jitter pair on the disc of radius 1/2; false (no jitter) when
// kSprayMaxDraws draws found none.
bool draw_jitter_pair(ParkMillerRandom& random, float* j1, float* j2)
{
    for (int draw = 0; draw < kSprayMaxDraws; ++draw) {
        *j1 = spray_next_unit(random) - 0.5f;
        *j2 = spray_next_unit(random) - 0.5f;
        if (*j1 * *j1 + *j2 * *j2 < 0.25f)
            return true;
    }
    return false;
}

bool g_spray_gathers_drops = true;

// spray_drop_weight, inline for the spray's loop.
inline float drop_weight_of(int32_t profile, float s2)
{
    const float s = engine_root(s2);
    const float rest = 1.0f - s;
    switch (profile) {
    case kProfileCusp:
        return rest * rest;
    case kProfileCubic:
        return rest * rest * (3.0f - 2.0f * rest);
    case kProfileLinear:
        return rest;
    case kProfileRounded:
        return 1.0f - s2;
    case kProfileWaterColor:
        return s2;
    default:
        return 1.0f;
    }
}

} // namespace

bool set_spray_gathers_drops(bool gather)
{
    return std::exchange(g_spray_gathers_drops, gather);
}

SprayVector spray_nozzle_direction(float tilt, float bearing, bool flip)
{
    SprayVector d{-std::sin(tilt) * std::cos(bearing), std::sin(tilt) * std::sin(bearing), -std::cos(tilt)};
    if (flip) {
        d.x = -d.x;
        d.y = -d.y;
    }
    return d;
}

void spray_cross_frame(const SprayVector& d, float length, SprayVector* first, SprayVector* second)
{
    const float ux = -d.y, uy = d.x;
    if (ux == 0.0f && uy == 0.0f) {
        *first = {length, 0, 0};
        *second = {0, length, 0};
        return;
    }
    const float norm = std::sqrt(ux * ux + uy * uy);
    const float nx = ux / norm, ny = uy / norm;
    *first = {length * nx, length * ny, 0};
    *second = {length * (-d.z * ny), length * (d.z * nx), length * (d.x * ny - d.y * nx)};
}

int32_t spray_drop_count(float q, float flow)
{
    const float drops = spray_unit(q) * std::clamp(std::isnan(flow) ? 0.0f : flow, 0.0f, kSprayMaxFlow);
    return int32_t(std::nearbyint(drops)); // the default rounding: ties to even
}

float spray_drop_weight(int32_t profile, float s2)
{
    return drop_weight_of(profile, s2);
}

CSpatterBrush::CSpatterBrush(int16_t index, BrushEngineContext* engine_context)
    : CBrush(index, engine_context)
{
}

CBrush* new_spatter_brush(int16_t index, BrushEngineContext* engine_context)
{
    return new (std::nothrow) CSpatterBrush(index, engine_context);
}

uint32_t* CSpatterBrush::GetColor(uint32_t* out)
{
    *out = context->engine_color;
    return out;
}

void CSpatterBrush::RenderSegment(const StrokeCursor* from, const StrokeCursor* to, uint8_t first, int32_t,
                                  uint8_t flip)
{
    assert_stroke_thread();
    IntRect touched;
    touched.SetEmpty();
    if (!first)
        Spray(from, to, flip != 0, &touched);
    FlushTouchedRect(touched);
}

void CSpatterBrush::Spray(const StrokeCursor* from, const StrokeCursor* to, bool flip, IntRect* touched)
{
    touched->SetEmpty();
    const BrushVariant& variant = current_variant;
    StrokeSample s0, s1;
    stroke_cursor_to_sample(from, &s0);
    stroke_cursor_to_sample(to, &s1);

    const SprayVector d = spray_nozzle_direction(s1.tilt, s1.bearing, flip);
    const float q =
        brush_expression(BrushExpression::Flow, from) * (1.0f - variant.min_flow) + variant.min_flow;
    const int32_t drops = spray_drop_count(q, variant.flow);
    if (drops == 0)
        return;
    const float f = 1.0f / float(drops + 1);

    float cx = s0.x, cy = s0.y;
    const float step_x = (s1.x - s0.x) * f, step_y = (s1.y - s0.y) * f;
    float opacity = brush_expression(BrushExpression::Opacity, from) * variant.opacity;
    const float step_opacity =
        (brush_expression(BrushExpression::Opacity, to) * variant.opacity - opacity) * f;
    const float k = std::tan(variant.spread);
    const float min_fraction = variant.min_radius_fraction;
    const auto nozzle_height = [&](const StrokeCursor* cursor) {
        const float size =
            brush_expression(BrushExpression::Size, cursor) * (1.0f - min_fraction) + min_fraction;
        const float height = size * variant.radius / k;
        return is_line_airbrush() ? height / 2.0f : height;
    };
    float height = nozzle_height(from);
    const float step_height = (nozzle_height(to) - height) * f;
    const float jitter = brush_expression(BrushExpression::Jitter, from) * variant.jitter;
    const float feature = variant.feature_size != 0.0f ? variant.feature_size : 0.1f;
    const float drop_size = feature * (variant.feature_size_animator == kExpressionNone
                                           ? 1.0f
                                           : brush_expression(BrushExpression::FeatureSize, from));

    SprayVector p3, p1;
    spray_cross_frame(d, k, &p3, &p1);

    // Soft drops that only paint colour are gathered and laid tile by tile;
    // a drop whose colour comes from the clone source, which may be the
    // target itself, or that is followed by a depth pass, is laid on its own.
    const bool soft = engine_index == kAirbrushEngine ? stroke_paints_color != 0
                                                      : engine_index == kWaterColorAirbrushEngine;
    const bool gather = g_spray_gathers_drops && soft && !stroke_paints_depth && variant.clone_sample == 0;
    SprayDropBatch batch(target_layer, drop_size, 2);

    // The drops land a chunk at a time, then take their colours and are laid
    // in the same order. Only the landing draws from the brush random source;
    // colours and deposits draw from the program's generator or read the
    // target, so neither sequence nor any pixel read changes by the split.
    struct Landing {
        float x, y, cx, cy, opacity;
        float last_u, last_v; // the last pair drawn (the line airbrush's clone offset)
    };
    constexpr int32_t kChunk = 64;
    Landing landed[kChunk];
    int32_t count = 0;
    const auto lay = [&] {
        for (const Landing& drop : std::span(landed, size_t(count))) {
            uint32_t color = context->engine_color;
            if (variant.clone_sample != 0) {
                const float sx = is_line_airbrush() ? drop.x + drop.last_u / 2.0f : drop.x;
                const float sy = is_line_airbrush() ? drop.y + drop.last_v / 2.0f : drop.y;
                clone_source_color_at(target_layer, FixedPoint{brush_fixed(sx), brush_fixed(sy)}, &color);
            }
            color = vary_paint_color(color);
            if (gather) {
                batch.Add(drop.x, drop.y, color, drop.opacity);
                continue;
            }
            if (stroke_paints_depth)
                set_stroke_impasto_depth(to);
            touched->Union(DepositDrop(drop.x, drop.y, drop.cx, drop.cy, color, drop.opacity, drop_size));
        }
        count = 0;
    };

    ParkMillerRandom& random = *context->random;
    for (int32_t drop = 0; drop < drops; ++drop) {
        float u = 0, v = 0;
        SprayVector ray;
        if (draw_drop_ray(random, d, p3, p1, &u, &v, &ray)) {
            const float weight = drop_weight_of(variant.profile, u * u + v * v);
            const float reach = -height / ray.z;
            float x = cx + ray.x * reach, y = cy + ray.y * reach;
            float last_u = u, last_v = v;
            float j1 = 0, j2 = 0;
            if (jitter > 0.0f && draw_jitter_pair(random, &j1, &j2)) {
                x += j1 * jitter * variant.radius;
                y += j2 * jitter * variant.radius;
                last_u = j1;
                last_v = j2;
            }
            if (landing_point_usable(x, y)) {
                landed[count++] = {x, y, cx, cy, weight * opacity, last_u, last_v};
                if (count == kChunk)
                    lay();
            }
        }
        cx += step_x;
        cy += step_y;
        height += step_height;
        opacity += step_opacity;
    }
    lay();
    touched->Union(batch.Finish());
}

IntRect CSpatterBrush::DepositDrop(float x, float y, float cx, float cy, uint32_t color, float opacity,
                                   float size)
{
    IntRect area;
    area.SetEmpty();
    switch (engine_index) {
    case kAirbrushEngine:
        if (stroke_paints_color)
            area.Union(PaintDrop(x, y, color, size, opacity, 2));
        if (stroke_paints_depth) {
            const SprayDepthPass pass;
            area.Union(PaintDrop(x, y, color, size, opacity, 2));
        }
        break;
    case kPixelAirbrushEngine:
        if (stroke_paints_color)
            area.Union(PaintPixel(x, y, color, opacity));
        if (stroke_paints_depth) {
            const SprayDepthPass pass;
            area.Union(PaintPixel(x, y, color, opacity));
        }
        break;
    case kLineAirbrushEngine:
        area = PaintStreak(x, y, cx, cy, color, opacity);
        break;
    case kLiquidInkAirbrushEngine:
        if (liquid_ink_layer != nullptr)
            liquid_ink_deposit_dab(liquid_ink_layer, x, y, size, color, opacity, &area);
        break;
    case kWaterColorAirbrushEngine:
        area = PaintDrop(x, y, color, size, opacity, 2);
        break;
    default:
        break;
    }
    return area;
}
