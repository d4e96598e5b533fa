// The strokes of one rake tine: its fresh dab, its spacing loop and its dab.
#include "brush/rake.h"

#include <algorithm>
#include <cmath>

#include "brush/dab_builder.h"
#include "brush/dab_deposit.h"
#include "brush/dab_deposit_internal.h"
#include "brush/rake_internal.h"
#include "brush/stroke_driver_internal.h"
#include "brush/variant_record.h"
#include "platform/okt_fixmath.h"
#include "plugins/host/brush_services.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "toolkit/fixed_math.h"

namespace {

// The slopes of a tine's step per unit of distance (16.16).
struct TineSlopes {
    int32_t ux = 0, uy = 0;
    int32_t pressure = 0, tilt = 0, wheel = 0, bearing = 0;
    int32_t dab_size = 0, grain = 0, opacity = 0, speed = 0;
};

int32_t saturated(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t per_unit(int64_t change, int32_t distance)
{
    return OktFixDiv(saturated(change), distance);
}

// value + carry x slope, rounded half up.
int32_t advanced(int32_t value, float carry, int32_t slope)
{
    return saturated(int64_t(value) + int64_t(std::floor(double(carry) * slope / 65536.0 + 0.5)));
}

// The slopes from `from` to `to` over `distance`; the speed of the step is
// stored in `to`, and `from`'s bearing moves by a turn when that is the
// short way round.
TineSlopes tine_slopes(TineState* from, TineState* to, int32_t distance)
{
    const StrokePoint& a = from->point;
    const StrokePoint& b = to->point;
    const int64_t elapsed = (int64_t(b.time) - a.time) * kFixedOne;
    to->speed = OktFixDiv(distance, saturated(elapsed));
    bearing_short_way(&from->point.bearing, b.bearing);

    TineSlopes s;
    s.ux = per_unit(int64_t(b.x) - a.x, distance);
    s.uy = per_unit(int64_t(b.y) - a.y, distance);
    s.pressure = per_unit(int64_t(b.pressure) - a.pressure, distance);
    s.tilt = per_unit(int64_t(b.tilt) - a.tilt, distance);
    s.wheel = per_unit(int64_t(b.wheel) - a.wheel, distance);
    s.bearing = per_unit(int64_t(b.bearing) - from->point.bearing, distance);
    s.dab_size = per_unit(int64_t(to->dab_size) - from->dab_size, distance);
    s.grain = per_unit(int64_t(to->grain) - from->grain, distance);
    s.opacity = per_unit(int64_t(to->opacity) - from->opacity, distance);
    s.speed = per_unit(int64_t(to->speed) - from->speed, distance);
    return s;
}

void advance_state(TineState* state, float carry, const TineSlopes& s)
{
    StrokePoint& p = state->point;
    p.x = advanced(p.x, carry, s.ux);
    p.y = advanced(p.y, carry, s.uy);
    p.pressure = advanced(p.pressure, carry, s.pressure);
    p.tilt = advanced(p.tilt, carry, s.tilt);
    p.wheel = advanced(p.wheel, carry, s.wheel);
    p.bearing = advanced(p.bearing, carry, s.bearing);
    state->dab_size = advanced(state->dab_size, carry, s.dab_size);
    state->grain = advanced(state->grain, carry, s.grain);
    state->opacity = advanced(state->opacity, carry, s.opacity);
    // The speed moves by its slope once per dab, as a stroke's velocity does.
    state->speed = saturated(int64_t(state->speed) + s.speed);
}

// The clone source's pixel under the tine's point (in document
// coordinates); false without a clone source.
bool clone_pixel_at(const StrokePoint& point, uint32_t* pixel)
{
    FloaterRecord* source = nullptr;
    int32_t offset_v = 0, offset_h = 0;
    uint8_t composited = 0;
    if (klwGetCloneSource(&source, &offset_v, &offset_h, &composited) != kKlwNoError || source == nullptr)
        return false;
    int32_t x = point.x >> 16, y = point.y >> 16;
    const FloaterRecord* target = stroke_target_layer;
    if (target != nullptr && target != stroke_document) {
        x += target->h;
        y += target->v;
    }
    *pixel = layer_get_color_pixel(source, int16_t(x), int16_t(y)) & 0x00FFFFFF;
    return true;
}

} // namespace

void deposit_tine_dab(const TineDabContext& context)
{
    TineState& state = *context.state;
    StrokePoint point = state.point;
    point.bearing = wrapped_bearing(point.bearing);
    const DabContext dab{&point, context.velocity, context.direction_x, context.direction_y};
    const DabSet* set = select_dab_for_expressions(&dab);
    if (set == nullptr)
        return;
    state.dab_size = set->size;

    // A rake stroke is never a Multi one: a replay in stroke playback mode
    // moves the dab and finds its colour as live, any other keeps the colour.
    const FixedPoint shift = replay_point_shift();
    point.x += shift.x;
    point.y += shift.y;
    if (!stroke_state.replaying || dab_replay.at_position)
        vary_paint_color(color_expression_proc, &dab, false);

    set_dab_grain(std::min(OktFixMul(dab_expression(kGrainAmount, &dab), context.grain), kFixedOne));
    set_dab_opacity(std::min(OktFixMul(dab_expression(kOpacityAmount, &dab), context.opacity), kFixedOne));
    set_dab_depth(dab_expression(kDepthAmount, &dab));
    // Weighted by the tine count: the rake refreshes per step as often as a
    // single brush per dab.
    const auto weight = int16_t(std::max<int32_t>(rake_tine_count(), 1));
    lay_static_dab(*set, &dab, point, StaticDabLaying{&context.tine->current.pickup_color, weight, false});
}

void tine_begin(RakeTine* tine)
{
    TineState& at = tine->previous;
    const RakePaintGuard paint;
    set_paint_color(tine->color);
    uint32_t start = tine->color;
    if (current_variant.clone_sample != 0) {
        // Without a clone source there is no colour to pick up: no dab.
        if (!clone_pixel_at(at.point, &start))
            return;
    } else {
        start = rake_resaturated_color(at.point, tine->color);
    }
    tine->current.pickup_color = start;
    set_paint_color(start);
    const TineDabContext context{
        tine, &at, kStartSegmentLength, 0, 0, tine_fraction(at.grain), tine_fraction(at.opacity)};
    deposit_tine_dab(context);
    tine->first_segment = 0;
    tine->carry = 0;
}

void tine_continue(RakeTine* tine)
{
    TineState& from = tine->previous;
    TineState& to = tine->current;
    const int32_t distance = fixed_hypot(to.point.x - from.point.x, to.point.y - from.point.y);
    if (distance == 0)
        return;
    const RakePaintGuard paint;
    const TineSlopes slopes = tine_slopes(&from, &to, distance);
    const DabTable& table = current_dab_table;

    int32_t g = stroke_spacing_factor(slopes.ux, slopes.uy);
    int32_t spacing = stroke_spacing(g, from.dab_size);
    if (tine->first_segment == 0) {
        tine->carry = float(spacing);
        tine->first_segment = 1;
    }
    float left = float(distance);
    if (left >= tine->carry) {
        do {
            advance_state(&from, tine->carry, slopes);
            set_paint_color(tine->color);
            const TineDabContext context{tine,
                                         &from,
                                         from.speed,
                                         slopes.ux,
                                         slopes.uy,
                                         tine_fraction(from.grain),
                                         tine_fraction(from.opacity)};
            deposit_tine_dab(context);
            if (table.angle_steps > 1)
                g = stroke_spacing_factor(slopes.ux, slopes.uy);
            if (table.angle_steps > 1 || table.size_steps > 1)
                spacing = stroke_spacing(g, from.dab_size);
            left -= tine->carry;
            tine->carry = float(spacing);
        } while (left >= float(spacing));
    }
    tine->carry -= left;
}
