/*
 * Works out, for each step of a rake stroke, where the tines stand across the direction of travel
 * and how firmly each one touches, then passes the touching ones to tine_begin and tine_continue
 * to be painted. alloc_angle_table has to succeed first, because the tine count is zero without
 * the table. rake_begin sets the tines in use to the pen's first point and gives them their
 * colours, and rake_continue moves them on from there. Both work on the tine table and g_rake,
 * whose last point, direction and ring rotation carry over between steps.
 */
#include "brush/rake.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "brush/dab_builder.h"
#include "brush/dab_deposit.h"
#include "brush/dab_deposit_internal.h"
#include "brush/rake_internal.h"
#include "brush/stroke_driver.h"
#include "brush/variant_record.h"
#include "color/current_colors.h"
#include "fileio/separations.h"
#include "platform/okt_fixmath.h"
#include "plugins/host/brush_services.h"
#include "raster/pixel_colour.h"
#include "raster/raster_sampling.h"
#include "toolkit/fixed_math.h"

namespace {

std::unique_ptr<uint8_t[]> g_rake_angle_table;
RakeState g_rake;

// x wrapped by whole turns into (-pi, pi]: (pi - 2 pi, pi] in 16.16, so
// that the interval holds exactly one turn of values.
int32_t wrap_half_turn(int32_t x)
{
    // At the ends of the interval, 205888 becomes -205887 and -205888 becomes 205887.
    int64_t a = x;
    while (a > kRakePi)
        a -= kRakeTwoPi;
    while (a <= kRakePi - kRakeTwoPi)
        a += kRakeTwoPi;
    return int32_t(a);
}

// The clone source's colour under the point, read with the footprint; false
// without a clone source.
bool clone_base_color(const StrokePoint& point, int32_t footprint, uint32_t* color)
{
    FloaterRecord* source = nullptr;
    int32_t offset_v = 0, offset_h = 0;
    uint8_t composited = 0;
    // The colour is written only on success, so a failure leaves the caller's colour as it was.
    if (klwGetCloneSource(&source, &offset_v, &offset_h, &composited) != kKlwNoError || source == nullptr)
        return false;
    const FixedPoint shift = replay_point_shift();
    const int32_t x = point.x + shift.x, y = point.y + shift.y;
    *color = layer_sample_footprint(source, int16_t((x >> 16) + offset_h), int16_t((y >> 16) + offset_v),
                                    footprint) &
             0x00FFFFFF;
    return true;
}

// The colour every tine starts from, and whether it was cloned.
uint32_t rake_base_color(const StrokePoint& point, int32_t footprint, bool* cloned)
{
    // A missing clone source does not stop the stroke: the tines then start from the resaturated
    // primary colour, as when the variant does not clone.
    uint32_t color = primary_color;
    *cloned = current_variant.clone_sample != 0 && clone_base_color(point, footprint, &color);
    if (*cloned)
        return color;
    return rake_resaturated_color(point, primary_color);
}

// A tine's colour: the base, or a jittered copy of it in HLS form.
uint32_t tine_color(uint32_t base, uint32_t base_hls, bool cloned)
{
    if (!g_rake.hsv_jitter)
        return base;
    // Each tine jitters its own copy, so the tines scatter around one base instead of drifting
    // from one to the next.
    uint32_t hls = base_hls;
    color_variability_hsv(kColorProcCompute, &hls, nullptr);
    uint32_t color = hls_to_rgb(hls) & 0x00FFFFFF;
    if (!cloned && printable_colors_only())
        color = make_color_printable(color);
    return color;
}

// Grain and opacity factors of a tine in contact at contact position v.
void contact_factors(TineState* state, int32_t v)
{
    const BrushVariant& variant = current_variant;
    const int32_t grain = fixed_of(variant.grain);
    const int32_t opacity = fixed_of(variant.opacity);
    // Without the flag a touching tine has its full factors right up to the edge. With it they
    // follow the cosine of v: whole at 0, half at pi/3, nothing at pi/2.
    if ((variant.behavior_flags & kBehaviorFullEdge) == 0) {
        state->grain = grain;
        state->opacity = opacity;
        return;
    }
    // Near the edge of the contact angle the tine only grazes the paper.
    const OktFract cosine = OktFracCos(v);
    state->grain = OktFracMul(grain, cosine);
    state->opacity = OktFracMul(opacity, cosine);
}

// The factors go to zero with the contact, so a tine that lifts fades out over the step, because
// tine_continue slopes from the old factors to these.
void lose_contact(TineState* state)
{
    state->in_contact = 0;
    state->grain = 0;
    state->opacity = 0;
}

// Turns the ring by the variant's turn times the change of direction.
void turn_ring(int32_t angle)
{
    if (current_variant.turn == 0)
        return;
    // The change of direction the short way round: a stroke that winds on
    // keeps turning the ring smoothly however many turns it makes.
    const int32_t change = wrap_half_turn(angle - g_rake.previous_direction);
    // Going from 3.0 to -3.0 radians counts as a change of about 0.28, so a turn of 0.5 moves the
    // ring by about 0.14. The first step is measured from direction 0, where rake_begin leaves it.
    g_rake.ring_rotation =
        wrap_half_turn(g_rake.ring_rotation + OktFixMul(fixed_of(current_variant.turn), change));
    g_rake.previous_direction = angle;
}

} // namespace

bool alloc_angle_table()
{
    if (g_rake_angle_table != nullptr)
        return true;
    g_rake_angle_table.reset(new (std::nothrow) uint8_t[kRakeAngleTableBytes]());
    if (g_rake_angle_table == nullptr)
        return false;
    for (int32_t i = 0; i < kMaxRakeTines; ++i) {
        // Placement new starts a real record in each 136-byte slot of the byte block. The links
        // close into a circle: tine 29 leads to tine 0.
        auto* tine = new (g_rake_angle_table.get() + i * kRakeTineBytes) RakeTine;
        tine->next_link = int16_t((i + 1) % kMaxRakeTines);
        tine->previous_link = int16_t((i + kMaxRakeTines - 1) % kMaxRakeTines);
    }
    return true;
}

uint8_t* rake_angle_table()
{
    return g_rake_angle_table.get();
}

RakeTine* rake_tine(int32_t index)
{
    if (g_rake_angle_table == nullptr || index < 0 || index >= kMaxRakeTines)
        return nullptr;
    return std::launder(reinterpret_cast<RakeTine*>(g_rake_angle_table.get() + index * kRakeTineBytes));
}

// An njitter of 45 gives 30 and a negative one gives 0. Loops bounded by this count can
// dereference rake_tine without a null check.
int32_t rake_tine_count()
{
    if (g_rake_angle_table == nullptr)
        return 0;
    return std::clamp<int32_t>(current_variant.njitter, 0, kMaxRakeTines);
}

RakeState& rake_state()
{
    return g_rake;
}

uint32_t rake_target_color(const StrokePoint& point, uint32_t fallback)
{
    if (stroke_target_layer == nullptr)
        return fallback;
    return layer_get_pixel(stroke_target_layer, kPlaneColor, int16_t(point.x >> 16), int16_t(point.y >> 16)) &
           0x00FFFFFF;
}

uint32_t rake_resaturated_color(const StrokePoint& point, uint32_t color)
{
    // The two exact comparisons skip work: at 1.0 the target is not read, and at 0 nothing is
    // mixed or dithered.
    const float resat = current_variant.resat;
    if (resat == 1.0f)
        return color;
    const uint32_t under = rake_target_color(point, color);
    return resat == 0.0f ? under : mix_colors_dithered_float(under, color, resat);
}

void build_tine_ring()
{
    const int32_t n = rake_tine_count();
    for (int32_t i = 0; i < n; ++i) {
        // Four tines stand at 0, pi/2, pi and 3 pi/2. The angles depend on the count, so
        // rake_begin rebuilds them for each stroke.
        int32_t angle = OktFracMul(kRakeTwoPi, OktFracDiv(i, n));
        if (angle >= kRakeTwoPi)
            angle -= kRakeTwoPi;
        rake_tine(i)->ring_angle = float(angle) / 65536.0f;
    }
}

void rake_begin(const StrokePoint& point)
{
    const BrushVariant& variant = current_variant;
    uint32_t probe = primary_color;
    // Settled before the tine loop, because tine_color and the HLS base both depend on it.
    g_rake.hsv_jitter = color_variability_hsv(kColorProcIsActive, &probe, nullptr) != 0;
    g_rake.previous_direction = 0;
    g_rake.ring_rotation = 0;
    if (variant.stroke_type != kStrokeMulti && !stroke_undo_suspended)
        prepare_stroke_undo(1);

    int32_t footprint = fixed_of(variant.radius * variant.bristle_scale);
    if (variant.pressure_radius != 0)
        footprint = OktFixMul(footprint, point.pressure);
    build_tine_ring();

    bool cloned = false;
    const uint32_t base = rake_base_color(point, footprint, &cloned);
    const uint32_t base_hls = g_rake.hsv_jitter ? rgb_to_hls(base) : 0;
    const int32_t n = rake_tine_count();
    for (int32_t i = 0; i < n; ++i) {
        RakeTine& tine = *rake_tine(i);
        tine.drawn = 0;
        tine.color = tine_color(base, base_hls, cloned);
        // A tine starts at the pen point, out of contact and with zero factors, so its first touch
        // runs tine_begin and fades in.
        tine.current = TineState{};
        tine.current.point = point;
        tine.current.dab_size = footprint;
        tine.current.pickup_color = tine.color;
        tine.previous = tine.current;
    }
    std::copy_n(dab_rotation + 4, 4, stroke_state.dab_shape);
    g_rake.last_point = point;
}

void rake_continue(const StrokePoint& point, int32_t angle)
{
    const BrushVariant& variant = current_variant;
    const int64_t travelled = fixed_hypot(point.x - g_rake.last_point.x, point.y - g_rake.last_point.y);
    // The ring has to turn before the loop, which measures every tine's angle against its
    // rotation.
    turn_ring(angle);

    const int32_t reach = fixed_of(variant.radius * variant.bristle_scale);
    const int32_t contact_angle = fixed_of(variant.contact_angle);
    const bool by_radius = variant.pressure_radius != 0;
    // A light pen narrows the rake itself, or else its contact angle.
    const int32_t spread = by_radius ? OktFixMul(reach, point.pressure) : reach;
    const int32_t contact = by_radius ? contact_angle : OktFixMul(contact_angle, point.pressure);
    // Scales angles so that the contact angle lands on pi/2. With a contact angle of 2.0 radians,
    // a tine at 2.0 gets v = pi/2, just touching, and one at 1.0 gets pi/4.
    const OktFract to_contact = OktFracDiv(kRakeHalfPi, contact);
    const OktFract sine = OktFracSin(angle);
    const OktFract cosine = OktFracCos(angle);

    const int32_t n = rake_tine_count();
    for (int32_t i = 0; i < n; ++i) {
        RakeTine& tine = *rake_tine(i);
        TineState& now = tine.current;
        TineState& before = tine.previous;
        const int32_t off = wrap_half_turn(fixed_of(tine.ring_angle) - g_rake.ring_rotation);
        const int32_t v = OktFracMul(off, to_contact);

        now.dab_size = kFixedOne;
        now.in_contact = std::abs(v) <= kRakeHalfPi ? 1 : 0;
        if (now.in_contact != 0)
            contact_factors(&now, v);
        else
            lose_contact(&now);
        // A tine coming down starts from nothing, so its grain and opacity rise over the step.
        if (before.in_contact == 0) {
            before.grain = 0;
            before.opacity = 0;
        }

        // When pressure narrows the contact angle, v grows as the pen lightens and would push the
        // tines apart, so the plain angle places them. They keep their places and fewer of them
        // touch.
        const int32_t lateral = OktFixMul(spread, by_radius ? v : off);
        // (-sine, cosine) is the direction of travel turned a quarter, so at angle 0 the tines
        // spread along y alone.
        now.point.x = point.x + OktFracMul(lateral, -sine);
        now.point.y = point.y + OktFracMul(lateral, cosine);
        // A tine swinging across the rake would streak: it lifts for the step.
        const int64_t jump = fixed_hypot(now.point.x - before.point.x, now.point.y - before.point.y);
        // With 5 pixels travelled, a tine that moves more than 10 lifts. This often catches the
        // outer tines on the first step, as they leave the shared starting point.
        if (jump > 2 * travelled)
            lose_contact(&now);
        now.point.time = point.time;
        now.point.pressure = point.pressure;
        now.point.tilt = point.tilt;
        now.point.bearing = point.bearing;
        now.point.wheel = point.wheel;

        // A tine that has just lifted is still painted for this step, to fade out. It needs a
        // second step off the paper before drawn clears and the next touch lays a fresh dab.
        if (now.in_contact != 0 || before.in_contact != 0) {
            if (tine.drawn == 0)
                tine_begin(&tine);
            tine_continue(&tine);
            tine.drawn = 1;
        } else {
            tine.drawn = 0;
        }
        // tine_continue leaves the previous state at its last dab. It has to move to the end of
        // the step, because carry already accounts for the distance in between.
        before = now;
    }
    g_rake.last_point = point;
}
