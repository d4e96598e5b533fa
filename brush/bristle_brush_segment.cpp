// brush/bristle_brush_segment.cpp: one stroke segment of the bristle engine.
//
// Every bristle moves from where it was at the previous stroke point to its
// place around the new one. On the first point the bristles only take up
// their colours; afterwards each bristle mixes its well (sampling the paint
// under its move when it bleeds) and paints the move as one anti-aliased
// line.
//
// Positions are kept as floats. A bristle that lands nowhere on the paper (a
// spray ray that never meets it, or a value that is not a number) is kept far
// outside every layer, and a move is handed to the renderer only when both
// its ends lie within kBristlePaperReach of the origin, so that no position that
// cannot become a 16.16 value ever reaches a conversion.
#include <algorithm>
#include <cmath>

#include "brush/bristle_brush.h"
#include "brush/engine_helpers.h"
#include "brush/engine_helpers_internal.h"
#include "brush/segment_renderer.h"
#include "brush/variant_record.h"
#include "media/liquid_ink_layer.h"
#include "plugins/host/brush_services.h"
#include "raster/layer_stack_sampling.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "shell/front_view_state.h"

namespace {

// Farther than any layer reaches (sides are at most 16382 pixels) and still
// a 16.16 value.
constexpr float kBristlePaperReach = 30000.0f;
// Where a bristle that lands nowhere is kept: far off every layer, finite.
constexpr float kBristleNowhere = 1.0e9f;
// Tilts from a quarter turn's half (pi/4 in single precision) on count as
// this one, just past it.
constexpr float kBristleSprayTiltLimit = 0.7853982f;
constexpr float kBristleSprayTiltAtLimit = 0.78549814f;
constexpr uint32_t kBristleFlatDepth = 0x8000;

float bristle_bounded_position(float v)
{
    if (std::isnan(v))
        return kBristleNowhere;
    return std::clamp(v, -kBristleNowhere, kBristleNowhere);
}

bool bristle_on_paper(float x, float y)
{
    return std::fabs(x) <= kBristlePaperReach && std::fabs(y) <= kBristlePaperReach;
}

// An opacity for the renderer: 0..1, and 0 for a value that is not a
// number (a variant's opacity is read from files and scripts).
float bristle_unit_opacity(float w)
{
    return w > 0 ? std::min(w, 1.0f) : 0.0f;
}

bool bristle_clone_source_present()
{
    FloaterRecord* picture = nullptr;
    int32_t offset_v = 0, offset_h = 0;
    uint8_t composited = 0;
    klwGetCloneSource(&picture, &offset_v, &offset_h, &composited);
    return picture != nullptr;
}

FixedPoint bristle_fixed_point(float x, float y)
{
    return {brush_fixed(x), brush_fixed(y)};
}

// A fraction of the brush random source less one half: jitter is centred.
float bristle_centred_fraction(ParkMillerRandom& random)
{
    return float(random.Next()) * random.scale - 0.5f;
}

// E(parameter, cursor) for the bristles of one segment. Most sources give
// every bristle the same value, so it is evaluated once; the velocity
// source moves with every evaluation and the random source draws a new
// value each time, so those are evaluated for each bristle in turn.
class BristleExpression {
  public:
    BristleExpression(BrushExpression parameter, uint8_t animator, const StrokeCursor* cursor)
        : parameter_(parameter), cursor_(cursor),
          each_bristle_(animator == kExpressionVelocity || animator == kExpressionRandom),
          value_(each_bristle_ ? 0 : brush_expression(parameter, cursor))
    {
    }
    float operator()() const { return each_bristle_ ? brush_expression(parameter_, cursor_) : value_; }

  private:
    BrushExpression parameter_;
    const StrokeCursor* cursor_;
    bool each_bristle_;
    float value_;
};

// The spray nozzle for one stroke point: the cone's axis D, the two vectors
// P3 and P1 across it at tan(spread), and the height H above the paper.
struct BristleSprayCone {
    float dx = 0, dy = 0, dz = 0;
    float p3x = 0, p3y = 0, p3z = 0;
    float p1x = 0, p1y = 0, p1z = 0;
    float k = 0;           // tan(spread)
    float reach = 0;       // q x radius: the spray's radius on the paper
    bool vertical = false; // the axis has no x and y
};

BristleSprayCone bristle_spray_cone(const StrokeSample& sample, float reach, uint8_t flip)
{
    BristleSprayCone cone;
    float tilt = sample.tilt;
    if (tilt >= kBristleSprayTiltLimit)
        tilt = kBristleSprayTiltAtLimit;
    const float sin_tilt = std::sin(tilt), cos_tilt = std::cos(tilt);
    cone.dx = -sin_tilt * std::cos(sample.bearing);
    cone.dy = sin_tilt * std::sin(sample.bearing);
    cone.dz = -cos_tilt;
    if (flip != 0) {
        cone.dx = -cone.dx;
        cone.dy = -cone.dy;
    }
    cone.k = std::tan(current_variant.spread);
    cone.reach = reach;
    const float ux = -cone.dy, uy = cone.dx;
    cone.vertical = ux == 0 && uy == 0;
    if (cone.vertical) {
        cone.p1y = cone.k;
        cone.p3x = cone.k;
        return cone;
    }
    const float length = std::sqrt(ux * ux + uy * uy);
    const float nx = ux / length, ny = uy / length;
    cone.p3x = cone.k * nx;
    cone.p3y = cone.k * ny;
    // D x u, with u = (nx, ny, 0).
    cone.p1x = cone.k * (-cone.dz * ny);
    cone.p1y = cone.k * (cone.dz * nx);
    cone.p1z = cone.k * (cone.dx * ny - cone.dy * nx);
    return cone;
}

// Where the ray through the bristle's point of the unit disc meets the paper.
// A cone of no width (spread 0) is a bundle of parallel rays at the spray's
// reach from the axis: straight down it lands around the pen; tilted it
// meets the paper nowhere.
void bristle_spray_landing(const BristleSprayCone& cone, const StrokeSample& sample, float ox, float oy,
                           float* x, float* y)
{
    if (cone.k == 0) {
        if (!cone.vertical) {
            *x = *y = kBristleNowhere;
            return;
        }
        *x = sample.x - ox * cone.reach / cone.dz;
        *y = sample.y - oy * cone.reach / cone.dz;
        return;
    }
    const float height = cone.reach / cone.k;
    const float rx = cone.dx + ox * cone.p3x + oy * cone.p1x;
    const float ry = cone.dy + ox * cone.p3y + oy * cone.p1y;
    const float rz = cone.dz + ox * cone.p3z + oy * cone.p1z;
    *x = sample.x - rx * height / rz;
    *y = sample.y - ry * height / rz;
}

} // namespace

void CBristleBrush::PlaceBristles(const StrokeSample& sample, float q, uint8_t flip)
{
    const BrushVariant& v = current_variant;
    const float b = sample.bearing;
    const float cos_b = std::cos(b), sin_b = std::sin(b);
    if (bristle_engine_is_knife(engine_index)) {
        const float step = bristle_feature_size(v);
        for (int32_t i = 0; i < bristle_count_; ++i) {
            BristleState& bristle = states_[size_t(i)];
            bristle.x = sample.x - float(i) * step * cos_b;
            bristle.y = sample.y - float(i) * step * -sin_b;
        }
    } else if (bristle_engine_is_spray(engine_index)) {
        const BristleSprayCone cone = bristle_spray_cone(sample, q * v.radius, flip);
        for (int32_t i = 0; i < bristle_count_; ++i) {
            BristleState& bristle = states_[size_t(i)];
            bristle_spray_landing(cone, sample, bristle.offset_x, bristle.offset_y, &bristle.x, &bristle.y);
        }
    } else {
        const bool flat = bristle_engine_is_flat(engine_index);
        for (int32_t i = 0; i < bristle_count_; ++i) {
            BristleState& bristle = states_[size_t(i)];
            const float x = flat ? bristle.offset_x * v.min_radius_fraction : q * bristle.offset_x;
            const float y = q * bristle.offset_y;
            if (flat) {
                bristle.x = sample.x + (x * cos_b - y * sin_b);
                bristle.y = sample.y + (-x * sin_b - y * cos_b);
            } else {
                bristle.x = sample.x + x;
                bristle.y = sample.y + y;
            }
        }
    }
    for (int32_t i = 0; i < bristle_count_; ++i) {
        BristleState& bristle = states_[size_t(i)];
        bristle.x = bristle_bounded_position(bristle.x);
        bristle.y = bristle_bounded_position(bristle.y);
    }
}

void CBristleBrush::RenderSegment(const StrokeCursor* from, const StrokeCursor* to, uint8_t first,
                                  int32_t tile_pass, uint8_t flip)
{
    assert_stroke_thread();
    const bool has_table = table_points_ != nullptr || bristle_engine_is_knife(engine_index);
    if (!has_table || states_ == nullptr || ink_records_ == nullptr || to == nullptr || to->point == nullptr)
        return;
    // Outside a stroke there is no target to take paint from or lay it on.
    const bool ink = bristle_engine_is_liquid_ink(engine_index);
    if (!ink && renderer_ == nullptr)
        return;
    StrokeSample sample;
    stroke_cursor_to_sample(to, &sample);
    const BrushVariant& v = current_variant;
    const float q =
        v.min_radius_fraction + (1 - v.min_radius_fraction) * brush_expression(BrushExpression::Size, to);
    PlaceBristles(sample, q, flip);
    IntRect touched;
    touched.SetEmpty();
    if (first != 0)
        StartStroke(sample, to, q);
    else if (from != nullptr)
        PaintBristles(from, to, q, tile_pass, &touched);
    for (int32_t i = 0; i < bristle_count_; ++i) {
        BristleState& bristle = states_[size_t(i)];
        bristle.previous_x = bristle.x;
        bristle.previous_y = bristle.y;
    }
    FlushTouchedRect(touched);
}

void CBristleBrush::StartStroke(const StrokeSample& sample, const StrokeCursor* to, float q)
{
    const BrushVariant& v = current_variant;
    const bool ink = bristle_engine_is_liquid_ink(engine_index);
    for (int32_t i = 0; i < bristle_count_; ++i) {
        BristleState& bristle = states_[size_t(i)];
        if (ink) {
            const StrokePoint& p = *to->point;
            ink_records_[size_t(i)] = {bristle.x,
                                       bristle.y,
                                       float(p.pressure) / 65536,
                                       float(p.tilt) / 65536,
                                       float(p.bearing) / 65536,
                                       float(p.wheel) / 65536,
                                       q * v.radius * bristle.size_factor * v.advance};
            continue;
        }
        const bool paper = bristle_on_paper(bristle.x, bristle.y);
        bristle.current_color =
            paper ? PickUpColor(bristle_fixed_point(bristle.x, bristle.y), bristle.base_color,
                                v.clone_sample != 0, false, sample.x, sample.y)
                  : bristle.base_color;
        if (v.clone_sample != 0) {
            bristle.current_color = vary_paint_color(bristle.current_color);
            bristle.base_color = bristle.current_color;
        }
        bristle.well_color = bristle.current_color;
        if (stroke_paints_depth != 0)
            bristle.depth = paper ? layer_sample_plane4_bicubic(target_layer, brush_fixed(bristle.x),
                                                                brush_fixed(bristle.y))
                                  : kBristleFlatDepth;
        bristle.has_previous_segment = 0;
    }
}

void CBristleBrush::PaintBristles(const StrokeCursor* from, const StrokeCursor* to, float q,
                                  int32_t tile_pass, IntRect* touched)
{
    const BrushVariant& v = current_variant;
    const bool ink = bristle_engine_is_liquid_ink(engine_index);
    // Liquid ink is laid only onto a liquid-ink layer.
    if (ink && liquid_ink_layer == nullptr)
        return;
    const BristleExpression jitter(BrushExpression::Jitter, v.jitter_animator, to);
    const BristleExpression opacity_from(BrushExpression::Opacity, v.opacity_animator, from);
    const BristleExpression opacity_to(BrushExpression::Opacity, v.opacity_animator, to);
    const bool damped = brush_draw_style_is_1();
    const float damping = v.damping == 1 ? 0.99f : v.damping;
    // Bristles that take nothing from the paper (no bleed, no clone colour,
    // no depth) paint lines that do not depend on each other's pixels: the
    // renderer queues them and draws the segment tile by tile.
    const bool queue = !ink && tile_pass == 0 && stroke_paints_color != 0 && stroke_paints_depth == 0 &&
                       v.bleed == 0 && !(v.clone_sample != 0 && bristle_clone_source_present());
    for (int32_t i = 0; i < bristle_count_; ++i) {
        BristleState& bristle = states_[size_t(i)];
        if (damped) {
            bristle.x += damping * (bristle.previous_x - bristle.x);
            bristle.y += damping * (bristle.previous_y - bristle.y);
        }
        if (v.jitter > 0) {
            const float amount = jitter() * (q * v.radius) * v.jitter;
            bristle.x =
                bristle_bounded_position(bristle.x + bristle_centred_fraction(*context->random) * amount);
            bristle.y =
                bristle_bounded_position(bristle.y + bristle_centred_fraction(*context->random) * amount);
        }
        if (ink) {
            StrokePoint point = *to->point;
            StrokeCursor cursor = *to;
            if (bristle_on_paper(bristle.x, bristle.y)) {
                point.x = brush_fixed(bristle.x);
                point.y = brush_fixed(bristle.y);
                cursor.point = &point;
                IntRect area;
                area.SetEmpty();
                liquid_ink_deposit_bristles(liquid_ink_layer, &ink_records_[size_t(i)], &cursor, &bristle,
                                            bristle.base_color, &area);
                touched->Union(area);
            }
            continue;
        }
        if (!bristle_on_paper(bristle.previous_x, bristle.previous_y) ||
            !bristle_on_paper(bristle.x, bristle.y)) {
            bristle.has_previous_segment = 0;
            continue;
        }
        const float w = v.opacity * bristle.load;
        const float w0 = bristle_unit_opacity(opacity_from() * w);
        const float w1 = bristle_unit_opacity(opacity_to() * w);
        PaintBristle(bristle, w0, w1, to, tile_pass, queue, touched);
    }
    if (queue) {
        IntRect area;
        renderer_->FlushSegments(&area);
        touched->Union(area);
    }
}

void CBristleBrush::PaintBristle(BristleState& bristle, float w0, float w1, const StrokeCursor* to,
                                 int32_t tile_pass, bool queue, IntRect* touched)
{
    const BrushVariant& v = current_variant;
    SegmentRenderer& renderer = *renderer_;
    const float x0 = bristle.previous_x, y0 = bristle.previous_y, x1 = bristle.x, y1 = bristle.y;
    IntRect area;

    // What lies under the move: the paint it crosses, else the paint under
    // its end. Only the bleed reads it, so without bleed nothing is sampled.
    uint32_t picked = 0;
    renderer.previous_segment = nullptr;
    if (v.bleed != 0) {
        renderer.result_color = &picked;
        if (!renderer.RenderSegment(x0, y0, w0, 0, x1, y1, w1, 0, &area, true))
            picked = TargetColorAt(x1, y1);
    }
    uint32_t picked_depth = kBristleFlatDepth;
    if (stroke_paints_depth != 0) {
        set_stroke_impasto_depth(to);
        engine_depth_pass = 1;
        renderer.result_color = &picked_depth;
        renderer.RenderSegment(x0, y0, w0, 0, x1, y1, w1, 0, &area, true);
        engine_depth_pass = 0;
    }
    renderer.result_color = nullptr;

    // The bristle's own paint, or with clone-sample the clone source's
    // colour under its end.
    uint32_t source = bristle.base_color;
    if (v.clone_sample != 0 && bristle_clone_source_present())
        source = vary_paint_color(PickUpColor(bristle_fixed_point(x1, y1), source, true, true, x1, y1));
    const uint32_t start_color = bristle.current_color;
    bristle.current_color = resaturate_color(source, bristle.well_color, v.resat, to);

    if (stroke_paints_color != 0 || stroke_paints_depth != 0) {
        const bool tile_pick = tile_pass != 0;
        renderer.previous_segment = bristle.has_previous_segment != 0 ? bristle.previous_segment : nullptr;
        if (queue) {
            renderer.QueueSegment(x0, y0, w0, start_color, x1, y1, w1, bristle.current_color);
        } else if (stroke_paints_color != 0) {
            renderer.RenderSegment(x0, y0, w0, start_color, x1, y1, w1, bristle.current_color, &area,
                                   tile_pick);
            touched->Union(area);
        }
        if (stroke_paints_depth != 0) {
            set_stroke_impasto_depth(to);
            engine_depth_pass = 1;
            renderer.RenderSegment(x0, y0, w0, bristle.depth, x1, y1, w1, picked_depth, &area, tile_pick);
            engine_depth_pass = 0;
            touched->Union(area);
        }
        renderer.previous_segment = nullptr;
        bristle.has_previous_segment = 1;
        bristle.previous_segment[0] = x0;
        bristle.previous_segment[1] = y0;
        bristle.previous_segment[2] = x1;
        bristle.previous_segment[3] = y1;
    }
    bristle.well_color = bleed_color(bristle.current_color, picked, to);
    if (stroke_paints_depth != 0)
        bristle.depth = picked_depth;
}

uint32_t CBristleBrush::TargetColorAt(float x, float y) const
{
    const int32_t fx = brush_fixed(x), fy = brush_fixed(y);
    const uint32_t sample = layer_sample_color_bicubic(target_layer, fx, fy);
    const auto transparency = int32_t(sample >> 24);
    if (stroke_pick_up_underlying != 0 && transparency != 0 && document != nullptr) {
        auto h = int16_t(fx >> 16), v = int16_t(fy >> 16);
        if (target_layer != document) {
            h = int16_t(h + target_layer->h);
            v = int16_t(v + target_layer->v);
        }
        uint32_t under = composite_pixel_wrapped(document, target_layer, h, v);
        blend_pixel(target_layer, &under, sample);
        return under & 0x00FFFFFFu;
    }
    if (stroke_floater_transparency != 0 && transparency != 0) {
        uint32_t result = 0;
        for (int shift = 0; shift <= 16; shift += 8)
            result |= uint32_t(byte_over_white(int32_t((sample >> shift) & 0xFF), 255 - transparency))
                      << shift;
        return result;
    }
    return sample & 0x00FFFFFFu;
}
