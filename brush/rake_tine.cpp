// The strokes of one rake tine: its fresh dab, its spacing loop and its dab.
#include "brush/rake.h"

#include <algorithm>
#include <cmath>

#include "brush/dab_builder.h"
#include "brush/dab_deposit.h"
#include "brush/dab_deposit_internal.h"
#include "brush/dabmethods_services.h"
#include "brush/rake_internal.h"
#include "brush/variant_record.h"
#include "color/color_services.h"
#include "platform/okt_fixmath.h"
#include "plugins/host/brush_services.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "toolkit/fixed_math.h"

namespace {

constexpr int32_t kFullTurn = 0x10000; // bearings are fractions of a turn
constexpr int32_t kHalfTurn = 0x8000;
// A spacing of nothing would place dabs without end: never closer than this.
constexpr int32_t kLeastTineSpacing = 0x1000; // 1/16 pixel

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

// A bearing interpolated past either end, back in 0..1.0.
int32_t wrapped_bearing(int32_t bearing)
{
    bearing %= kFullTurn;
    return bearing < 0 ? bearing + kFullTurn : bearing;
}

// g of the spacing rule: the advance times the dab's extent along the unit direction.
int32_t spacing_factor(int32_t ux, int32_t uy)
{
    const int32_t* m = stroke_state.dab_shape;
    const int32_t extent =
        fixed_hypot(OktFixMul(m[0], ux) + OktFixMul(m[2], uy), OktFixMul(m[1], ux) + OktFixMul(m[3], uy));
    return OktFixMul(fixed_of(current_variant.advance), extent);
}

int32_t spacing_for(int32_t g, int32_t dab_size)
{
    const int32_t least = std::max(fixed_of(current_variant.min_advance), kLeastTineSpacing);
    return std::max(OktFixMul(g, dab_size), least);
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
    const int32_t bearing_change = b.bearing - a.bearing;
    if (bearing_change > kHalfTurn)
        from->point.bearing += kFullTurn;
    else if (bearing_change < -kHalfTurn)
        from->point.bearing -= kFullTurn;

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

// The paint colour through the colour expression and the printable gamut.
void tine_dab_color(const DabContext* dab)
{
    uint32_t color = primary_color;
    if (color_expression_proc(kColorProcIsActive, &color, dab) != 0)
        color_expression_proc(kColorProcCompute, &color, dab);
    if (printable_colors_only())
        color = make_color_printable(color);
    set_paint_color(color);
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
    RakeTine& tine = *context.tine;
    TineState& state = *context.state;
    StrokePoint point = state.point;
    point.bearing = wrapped_bearing(point.bearing);
    const DabContext dab{&point, context.velocity, context.direction_x, context.direction_y};
    const DabSet* set = select_dab_for_expressions(&dab);
    if (set == nullptr)
        return;
    state.dab_size = set->size;

    bool colour = true;
    if (stroke_state.replaying) {
        if (dab_replay.playback_offset) {
            point.x += dab_replay.offset.x;
            point.y += dab_replay.offset.y;
        } else {
            colour = false;
        }
    }
    if (colour)
        tine_dab_color(&dab);

    const BrushVariant& variant = current_variant;
    set_dab_grain(std::min(OktFixMul(dab_expression(kGrainAmount, &dab), context.grain), kFixedOne));
    set_dab_opacity(std::min(OktFixMul(dab_expression(kOpacityAmount, &dab), context.opacity), kFixedOne));
    const int32_t depth = OktFixMul(dab_expression(kDepthAmount, &dab), fixed_of(variant.depth));
    dab_paint_record.impasto_depth = depth;
    dab_paint_record.impasto_depth8 = uint16_t(depth >> 8);

    const PickedDabMask picked = pick_dab_mask(point.x, point.y, *set);
    if (picked.mask == nullptr)
        return;
    const OktPoint position{int16_t(picked.y), int16_t(picked.x)};
    const bool well_from_clone = clone_from_source_active();
    if (well_from_clone)
        clone_dab_span(position, picked.mask);
    else
        klwMixColorAtPoint(FixedPoint{point.x, point.y}, state.dab_size, tine.current.pickup_color,
                           fixed_of(variant.resat), &dab);
    // Weighted by the tine count: the rake refreshes per step as often as a
    // single brush per dab.
    deposit_dab_spans(picked.mask, position, int16_t(std::max<int32_t>(rake_tine_count(), 1)));
    if (well_from_clone)
        clone_dab_mask(position, picked.mask);
    else
        tine.current.pickup_color = klwUpdateBleedColor(tine.current.pickup_color, &dab);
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

    int32_t g = spacing_factor(slopes.ux, slopes.uy);
    int32_t spacing = spacing_for(g, from.dab_size);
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
                g = spacing_factor(slopes.ux, slopes.uy);
            if (table.angle_steps > 1 || table.size_steps > 1)
                spacing = spacing_for(g, from.dab_size);
            left -= tine->carry;
            tine->carry = float(spacing);
        } while (left >= float(spacing));
    }
    tine->carry -= left;
}
