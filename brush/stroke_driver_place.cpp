// brush/stroke_driver_place.cpp: the placement core: the first dab of a
// stroke, and dabs at even spacing along each later segment with the pen
// channels interpolated.
#include "brush/stroke_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "brush/brush_tool.h"
#include "brush/dab_builder.h"
#include "brush/dab_deposit.h"
#include "brush/dab_deposit_internal.h"
#include "brush/engine_helpers.h"
#include "brush/rake.h"
#include "brush/saved_strokes.h"
#include "brush/stroke_driver_internal.h"
#include "brush/stroke_driver_services.h"
#include "brush/variant_record.h"
#include "platform/okt_events.h"
#include "platform/okt_fixmath.h"
#include "plugins/host/brush_services.h"
#include "raster/picture.h"
#include "shell/window_object.h"
#include "toolkit/fixed_math.h"

namespace {

// Turns pen points into dabs. stroke_begin_at_point must run first: it resets the per-stroke
// values and starts the stroke, and stroke_continue_to_point then treats each later point as a
// segment from last_dab_point. A segment goes to the rake, to a plug-in procedure, to the static
// dabs laid here, or whole to a CBrush engine. For static dabs, spacing_carry holds the distance
// still to go before the next dab and passes from segment to segment, which keeps the spacing even
// across pen points. Coordinates, distances and bearings are 16.16 fixed point.
constexpr int32_t kFullTurn = 0x10000; // bearings are fractions of a turn
constexpr int32_t kHalfTurn = 0x8000;
constexpr int32_t kCloneOffsetScale = 0xA0000; // 10.0
constexpr double kTwoPi = 6.283185307179586;
constexpr int32_t kDrawColor = 0x01;      // z-drawing-mask bits
constexpr int32_t kLeastSpacing = 0x1000; // 1/16 pixel: dabs are never closer
constexpr uint16_t kKeyEventMask = kOktKeyDownMask | kOktKeyUpMask | kOktAutoKeyMask;

// The slopes of one segment per unit of distance (16.16).
struct SegmentSlopes {
    int32_t pressure = 0, tilt = 0, wheel = 0, bearing = 0, velocity = 0;
    int32_t ux = 0, uy = 0;
};

// Types from 0 up to kFirstEngineDabType are deposited dab by dab here. Negative types fall on the
// engine side along with the higher ones.
bool is_static_dab()
{
    return current_variant.dab_type >= 0 && current_variant.dab_type < kFirstEngineDabType;
}

// The abort: key events go, the stroke stops taking points, and the brush
// tool's release ends a stroke it tracks (which closes the undo step and
// draws what is pending). A stroke no tool tracks (a script, a replay) is
// ended by its own driver.
void abort_stroke()
{
    OktFlushEvents(kKeyEventMask, 0);
    // Set before the release below, so that a point arriving while the stroke is being ended is
    // ignored by stroke_continue_to_point.
    stroke_state.aborted = true;
    if (brush_tracking != 0)
        brush_tool_track_until_release();
    // The document is tested after the release, since a stroke ended there has its target cleared.
    if (stroke_document != nullptr && stroke_document->window_object != nullptr)
        stroke_document->window_object->wants_idle = 0;
}

// The replay position, added to the engines' points while stroke playback is on.
StrokePoint engine_point(const StrokePoint& point)
{
    const FixedPoint shift = replay_point_shift();
    StrokePoint moved = point;
    moved.x += shift.x;
    moved.y += shift.y;
    return moved;
}

// Wraps the bearing on a copy only. The caller's point keeps its unwrapped bearing, which may lie
// below 0 or above 1.0, so interpolation along the segment goes on without a jump.
void deposit_at(const StrokePoint& point, int32_t velocity, int32_t ux, int32_t uy)
{
    StrokePoint dab = point;
    dab.bearing = wrapped_bearing(point.bearing);
    DabContext& context = stroke_state.dab_context;
    context = DabContext{&dab, velocity, ux, uy};
    deposit_dab(&context);
    // The context outlives this call but the copy does not, so it must point at lasting storage
    // again before returning.
    context.point = &stroke_state.last_dab_point;
}

// Resaturation along a tapering stroke: from the variant's down to 0 over
// its taper distance.
void taper_resaturation(int32_t length)
{
    const BrushVariant& variant = current_variant;
    // Saturated: a stroke longer than 16.16 can measure stays past the taper.
    int32_t& travelled = stroke_driver.travelled;
    travelled = int32_t(std::min<int64_t>(int64_t(travelled) + length, INT32_MAX));
    const float taper = variant.resat_taper_dist;
    // With a taper of 200 pixels, a resaturation of 0.5 and 50 pixels travelled, this gives (200 -
    // 50) / 200 x 0.5 = 0.375. One value serves the whole segment. A taper of 0 fails the
    // comparison and yields 0, so it is never divided by.
    stroke_state.resaturation = travelled < fixed_of(taper)
                                    ? fixed_of(float((taper - travelled / 65536.0) / taper * variant.resat))
                                    : 0;
}

// The slopes of the segment from the last dab point to `point`; the last
// bearing moves by a full turn when that is the short way round.
SegmentSlopes segment_slopes(const StrokePoint& point, int32_t length, int32_t dx, int32_t dy)
{
    StrokePoint& last = stroke_state.last_dab_point;
    // Changes the stored last point itself, because the dabs start their interpolation from it.
    bearing_short_way(&last.bearing, point.bearing);
    SegmentSlopes slopes;
    // A timed dab on a resting pen has no length to divide by. All slopes stay 0.
    if (length == 0)
        return slopes;
    slopes.pressure = OktFixDiv(point.pressure - last.pressure, length);
    slopes.tilt = OktFixDiv(point.tilt - last.tilt, length);
    slopes.wheel = OktFixDiv(point.wheel - last.wheel, length);
    slopes.bearing = OktFixDiv(point.bearing - last.bearing, length);
    // Velocity is expressed as segment length, so its slope comes from the difference to the
    // previous segment's length.
    slopes.velocity = OktFixDiv(length - stroke_state.segment_length, length);
    slopes.ux = OktFixDiv(dx, length);
    slopes.uy = OktFixDiv(dy, length);
    return slopes;
}

// The dabs along a segment of `length` from the last dab point; returns
// what is left of the length after the last dab.
int32_t lay_segment_dabs(int32_t length, const SegmentSlopes& slopes, int32_t g, int32_t spacing)
{
    StrokeState& state = stroke_state;
    StrokePoint& last = state.last_dab_point;
    int32_t velocity = state.segment_length;
    const bool angles = current_dab_table.angle_steps > 1;
    const bool steps = angles || current_dab_table.size_steps > 1;
    // With length 10, carry 3 and spacing 4, dabs fall at 3 and 7 and 3 is returned. The caller
    // takes that from the new carry of 4, so the next dab lies 1 into the following segment, again
    // 4 from the last. The loop ends because stroke_spacing never returns less than a sixteenth of
    // a pixel.
    while (length >= state.spacing_carry) {
        const int32_t carry = state.spacing_carry;
        last.x += OktFixMul(carry, slopes.ux);
        last.y += OktFixMul(carry, slopes.uy);
        last.pressure += OktFixMul(carry, slopes.pressure);
        last.tilt += OktFixMul(carry, slopes.tilt);
        last.bearing += OktFixMul(carry, slopes.bearing);
        last.wheel += OktFixMul(carry, slopes.wheel);
        velocity += slopes.velocity;
        deposit_at(last, velocity, slopes.ux, slopes.uy);
        // A table with several angles or sizes can give a different dab each time, so the spacing
        // is measured again after the deposit, from the shape and size then current. Other tables
        // keep the caller's values.
        if (angles)
            g = stroke_spacing_factor(slopes.ux, slopes.uy);
        if (steps)
            spacing = stroke_spacing(g, current_dab_size);
        length -= carry;
        state.spacing_carry = spacing;
    }
    return length;
}

void engine_segment(CBrush* engine, const StrokePoint& point, int32_t length, const SegmentSlopes& slopes)
{
    stroke_driver.engine_current = engine_point(point);
    const StrokeCursor to{&stroke_driver.engine_current, length, slopes.ux, slopes.uy};
    engine->RenderSegment(&stroke_driver.engine_from, &to, 0, 0, stroke_option_bit());
    // The start cursor refers to its point by address. Copying the point into engine_previous lets
    // the next call overwrite engine_current without moving the start of its own segment.
    stroke_driver.engine_previous = stroke_driver.engine_current;
    stroke_driver.engine_from = StrokeCursor{&stroke_driver.engine_previous, length, slopes.ux, slopes.uy};
}

void begin_engine(CBrush* engine, const StrokePoint& point)
{
    const BrushVariant& variant = current_variant;
    FloaterRecord* target = stroke_target_layer;
    // Depth needs both a valid third plane in the target and the variant's depth bit.
    stroke_paints_depth =
        target != nullptr && target->third_plane.valid && (variant.z_drawing_mask & kDrawDepth);
    // Colour is the fallback when depth cannot be painted. A mask of 0x02 paints depth alone on a
    // target with a valid plane, but colour on one without; 0x03 paints both where the plane is
    // valid.
    stroke_paints_color = !stroke_paints_depth || (variant.z_drawing_mask & kDrawColor) ? 1 : 0;
    set_stroke_impasto_depth(&stroke_state.dab_context);
    engine->BeginStroke(target, stroke_document, stroke_selection);
    stroke_driver.engine_previous = engine_point(point);
    // The first segment starts from this cursor, so it must be set even though the call below
    // passes no start of its own.
    stroke_driver.engine_from = StrokeCursor{&stroke_driver.engine_previous, kStartSegmentLength, 0, 0};
    engine->RenderSegment(nullptr, &stroke_driver.engine_from, 1, 0, stroke_option_bit());
}

// The stroke part of the paint record, for the stroke's target and variant.
void fill_stroke_paint_record()
{
    DabPaintRecord& paint = dab_paint_record;
    const BrushVariant& variant = current_variant;
    const DocumentRecord* document = stroke_document;
    const bool mask = channel_is_mask(stroke_selection);
    // 1 means no limit, 2 painting inside the selection and 3 painting outside it.
    paint.mask_mode = 1;
    if (document != nullptr && document->draw_limit_on)
        paint.mask_mode = document->draw_limit_outside ? 3 : 2;
    // A document mask counts as separate too, although its target is the document itself.
    paint.separate_mask = (stroke_target_layer != document || mask) ? 1 : 0;
    // A mask gets the colour bit alone, whatever the variant asks for, so no depth is painted into
    // it.
    paint.impasto_draw_method = mask ? 1 : variant.z_drawing_mask;
    paint.impasto_draw_to = variant.z_drawing_type;
    paint.layer_value = document_plugin_brush_value(document);
    paint.clone_sample = variant.clone_sample;
    paint.random_clone_lookup = (variant.behavior_flags & kBehaviorRandomCloneLookup) != 0 ? 1 : 0;
    paint.impasto_smoothing = fixed_of(variant.smoothing);
    // The same value with 8 fraction bits: 0.5 is 0x8000 above and 0x80 here.
    paint.impasto_smoothing8 = uint16_t(paint.impasto_smoothing >> 8);
}

// The saved stroke's pen channels at the cursor; past its end, no pressure
// and the last point's tilt, bearing and wheel.
void take_saved_channels(StrokePoint* point)
{
    // Needs at least one saved point, which saved_channels_apply checks; with none, the index past
    // the end would be -1. Position stays the pen's own. Entries are used one per point and not by
    // distance, so a longer stroke runs out and goes on at zero pressure.
    const RecordedStroke& saved = recorded_stroke;
    uint16_t& cursor = stroke_state.saved_stroke_cursor;
    const bool past_end = cursor >= saved.count;
    const StrokePoint& from = saved.points[past_end ? saved.count - 1 : cursor];
    point->pressure = past_end ? 0 : from.pressure;
    point->tilt = from.tilt;
    point->bearing = from.bearing;
    point->wheel = from.wheel;
    if (!past_end)
        ++cursor;
}

bool saved_channels_apply()
{
    // A replay keeps the channels its own points carry.
    return use_saved_stroke != 0 && !stroke_state.replaying && recorded_stroke.count > 0;
}

} // namespace

int32_t stroke_spacing_factor(int32_t ux, int32_t uy)
{
    const int32_t* m = stroke_state.dab_shape;
    const int32_t extent =
        fixed_hypot(OktFixMul(m[0], ux) + OktFixMul(m[2], uy), OktFixMul(m[1], ux) + OktFixMul(m[3], uy));
    return OktFixMul(fixed_of(current_variant.advance), extent);
}

int32_t stroke_spacing(int32_t g, int32_t dab_size)
{
    const int32_t least = std::max(fixed_of(current_variant.min_advance), kLeastSpacing);
    return std::max(OktFixMul(g, dab_size), least);
}

// From 0.9 to 0.1 the difference is -0.8, so the start becomes -0.1 and the bearing rises through
// 0 instead of falling through 0.5. A difference of exactly half a turn is left alone.
void bearing_short_way(int32_t* from, int32_t to)
{
    if (to - *from > kHalfTurn)
        *from += kFullTurn;
    else if (to - *from < -kHalfTurn)
        *from -= kFullTurn;
}

// Corrects by a single turn: -0.05 becomes 0.95 and 1.05 becomes 0.05, while exactly 1.0 stays.
int32_t wrapped_bearing(int32_t bearing)
{
    if (bearing < 0)
        return bearing + kFullTurn;
    return bearing > kFullTurn ? bearing - kFullTurn : bearing;
}

// Only looks at the queue and removes nothing, so other events remain for their usual readers. A
// cancel key found here is flushed by abort_stroke.
bool stroke_cancel_key_queued()
{
    for (const OktEventQueueElement* e = OktGetEvQHdr()->head; e != nullptr; e = e->next) {
        OktEventRecord event;
        event.what = e->what;
        event.message = e->message;
        event.modifiers = e->modifiers;
        if (OktIsCancelKey(event))
            return true;
    }
    return false;
}

void stroke_begin_at_point(const StrokePoint& point)
{
    StrokeState& state = stroke_state;
    StrokePoint first = point;
    state.aborted = false;
    if (saved_channels_apply()) {
        // The first point takes entry 0 and leaves the cursor at 1 for the first segment.
        state.saved_stroke_cursor = 0;
        take_saved_channels(&first);
    }
    state.direction = kNoStrokeDirection;
    state.direction_float = kNoStrokeDirectionFloat;
    state.current_pressure = first.pressure;
    fill_stroke_paint_record();
    // Before the rake takes over: its tines mix at the stroke's resaturation too.
    state.resaturation = fixed_of(current_variant.resat);
    if (current_variant.tapering_resat)
        stroke_driver.travelled = 0;
    if (current_variant.stroke_type == kStrokeRake) {
        rake_begin(first);
        state.last_dab_point = first;
        return;
    }
    // Must come before the first dab changes any pixels. Multi strokes and suspended undo skip it.
    if (current_variant.stroke_type != kStrokeMulti && !stroke_undo_suspended)
        prepare_stroke_undo(1);
    klwResetStrokeValue();
    state.segment_length = kStartSegmentLength;
    state.last_dab_point = first;
    state.dab_context = DabContext{&state.last_dab_point, kStartSegmentLength, 0, 0};
    if (state.plugin_begin != nullptr) {
        state.plugin_begin(&state.dab_context);
    } else if (is_static_dab()) {
        deposit_at(first, kStartSegmentLength, 0, 0);
    } else if (CBrush* engine = stroke_engine(); engine != nullptr) {
        begin_engine(engine, first);
    }
    state.last_dab_point = first;
    // The spacing of the segments that follow is measured on this shape.
    std::copy_n(dab_rotation + 4, 4, state.dab_shape);
    state.first_segment = false;
    state.spacing_carry = 0;
}

void stroke_continue_to_point(const StrokePoint& point, bool escape_check)
{
    StrokeState& state = stroke_state;
    if (state.aborted)
        return;
    if (escape_check && stroke_cancel_key_queued()) {
        abort_stroke();
        return;
    }
    StrokePoint p = point;
    if (saved_channels_apply())
        take_saved_channels(&p);
    const bool timed = current_variant.continuous_time_deposition != 0;
    const int32_t dx = p.x - state.last_dab_point.x, dy = p.y - state.last_dab_point.y;
    // A resting pen lays nothing unless the variant deposits over time, but paint still pending is
    // shown once more than 5 ticks have passed since the last refresh.
    if (dx == 0 && dy == 0 && !timed) {
        if (stroke_ticks() - state.last_refresh_tick > 5)
            stroke_update_display();
        return;
    }
    state.direction = OktFixATan2(dx, dy);
    const double angle = std::atan2(double(dy), double(dx));
    // atan2 gives negative angles for half of the circle; a turn is added to bring them into 0 to
    // 2 pi, so -pi/2 becomes 3 pi/2.
    state.direction_float = float(angle < 0 ? angle + kTwoPi : angle);
    state.current_pressure = p.pressure;
    if (pressure_offset_cloning_on())
        stroke_driver.clone_offset_radius = OktFixMul(p.pressure, kCloneOffsetScale);
    if (current_variant.stroke_type == kStrokeRake) {
        rake_continue(p, state.direction);
        state.last_dab_point = p;
        return;
    }
    int32_t length = fixed_hypot(dx, dy);
    if (length == 0 && !timed)
        return;
    if (current_variant.tapering_resat)
        taper_resaturation(length);
    const SegmentSlopes slopes = segment_slopes(p, length, dx, dy);
    int32_t g = stroke_spacing_factor(slopes.ux, slopes.uy);
    int32_t spacing = stroke_spacing(g, current_dab_size);
    // The first spacing depends on a direction, which a single point lacks, so it waits for the
    // first segment. The flag is false until then and true for the rest of the stroke.
    if (!state.first_segment) {
        state.spacing_carry = spacing;
        state.first_segment = true;
    }

    // Laying dabs uses up length, while the next segment's velocity slope needs the whole of it.
    const int32_t full_length = length;
    if (state.plugin_segment != nullptr) {
        state.dab_context = DabContext{&p, length, slopes.ux, slopes.uy};
        state.plugin_segment(&state.dab_context);
        // p is local to this call, so the context must not go on pointing at it.
        state.dab_context.point = &state.last_dab_point;
    } else if (!is_static_dab()) {
        if (CBrush* engine = stroke_engine(); engine != nullptr)
            engine_segment(engine, p, length, slopes);
    } else if (length == 0) {
        // Only timed deposition gets here with no length. A dab has just been laid, so the
        // distance to the next one starts over at a full spacing.
        deposit_at(state.last_dab_point, state.segment_length, 0, 0);
        state.spacing_carry = spacing;
    } else if (length >= state.spacing_carry) {
        length = lay_segment_dabs(length, slopes, g, spacing);
    }
    // Takes off what lies beyond the last dab, or the whole segment when none was laid: a carry of
    // 4 and a length of 1.5 leave 2.5 to go.
    state.spacing_carry -= length;
    state.last_dab_point = p;
    state.segment_length = full_length;
}
