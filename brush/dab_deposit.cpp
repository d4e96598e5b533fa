/*
 * Lays single dabs of the current brush on the stroke's target layer. A live or replayed dab
 * enters through deposit_dab, which evaluates the size and angle expressions to pick a dab set,
 * settles the paint colour, then the grain, opacity and depth, and paints either a mask or an
 * image-hose item. deposit_dab_with_values takes those amounts from its caller instead and
 * collects the painted area in the caller's rectangle. Both paths share the current variant, dab
 * table, dab size and paint record, so the set must be chosen and the amounts stored before
 * anything is painted. Masks reach the paint procedures through clip_dab_span, and painted
 * rectangles leave through report_rect.
 */
#include "brush/dab_deposit.h"

#include <algorithm>
#include <cmath>

#include "brush/brush_state.h"
#include "brush/dab_builder.h"
#include "brush/dab_deposit_internal.h"
#include "brush/dab_methods.h"
#include "brush/dabmethods_services.h"
#include "brush/stroke_driver.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "color/current_colors.h"
#include "fileio/separations.h"
#include "media/image_hose.h"
#include "media/impasto_deposit.h"
#include "media/nozzle.h"
#include "mosaic/clone_stroke.h"
#include "platform/okt_fixmath.h"
#include "plugins/host/brush_services.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "shell/general_prefs.h"
#include "toolkit/fixed_point.h"

// Read only while stroke_state.replaying is set: the position shifts a replayed dab, and the pass
// offset and colour serve multi strokes.
DabReplayState dab_replay;

namespace {

// Counts the colour spans clip_dab_span had to drop because paint_procs.dab was null.
int32_t g_dabs_without_procedure = 0;

// round(e x (steps - 1)) clamped to 0 .. steps - 1; 0 with one step.
int16_t step_for(int32_t e, int16_t steps)
{
    if (steps <= 1)
        return 0;
    // The product is formed in 64 bits and rounded half up: with 5 steps, e = 0x8000 gives
    // (0x20000 + 0x8000) >> 16 = 2, the middle step.
    const int64_t step = (int64_t(e) * (steps - 1) + 0x8000) >> 16;
    // An expression value below 0 or above 1.0 lands on the first or last step, so the result is
    // always a valid index.
    return int16_t(std::clamp<int64_t>(step, 0, steps - 1));
}

// The continuous size of an image-hose dab (or a dab without a table).
int32_t continuous_size(int32_t e)
{
    // Runs linearly from the smallest radius to the full one, in 16.16: a fraction of 0.25, a
    // radius of 20 and e = 0x8000 give 0.625 x 20 = 12.5 pixels, or 819200.
    const double fraction = current_variant.min_radius_fraction;
    return int32_t(
        std::lround((fraction + e / 65536.0 * (1.0 - fraction)) * current_variant.radius * 65536.0));
}

// The dab set for size and angle values; null without a table or with a
// direction-driven angle and no direction. Sets the current dab size.
const DabSet* choose_dab_set(int32_t size, int32_t angle, bool has_direction)
{
    const DabTable& table = current_dab_table;
    if (table.sets == nullptr || table.size_steps <= 0 || table.angle_steps <= 0)
        return nullptr;
    const int16_t s = step_for(size, table.size_steps);
    int16_t a = 0;
    if (table.angle_steps > 1) {
        // A null return here leaves the current dab size and shape as they were, since both are
        // written only once a set is found.
        if (current_variant.angle_animator == kExpressionAngle && !has_direction)
            return nullptr;
        a = step_for(angle, table.angle_steps);
    }
    const DabSet* set = table.set(s, a);
    if (set == nullptr)
        return nullptr;
    // With a single angle step stroke_state.dab_shape is left alone; otherwise it takes the first
    // four rotation factors of the chosen set.
    if (table.angle_steps > 1)
        std::copy_n(set->rotation, 4, stroke_state.dab_shape);
    current_dab_size = set->size;
    return set;
}

// Carries the clipped rectangle from clip_dab_span back to deposit_dab_spans. When no span touches
// the target, any stays false and nothing is reported.
struct SpanSink {
    OktRect rect;
    bool any = false;
};

// Where deposit_dab_spans reports: the stroke, or a caller's rectangle.
OktRect* g_caller_rect = nullptr;
// True while the caller's rectangle holds no area yet; it goes to unite_rect with each report.
bool g_caller_rect_first = false;

// Sends the reports of its lifetime to a caller's rectangle, with the dabs
// marked as not the live stroke's, and puts both back however it ends.
class CallerRectScope {
  public:
    // The rectangle is read at once, so it must not be null and must hold either a valid area or
    // an empty one. It must also outlive the scope.
    explicit CallerRectScope(OktRect* rect) : replaying_(stroke_state.replaying)
    {
        g_caller_rect = rect;
        g_caller_rect_first = rect->bottom <= rect->top || rect->right <= rect->left;
        stroke_state.replaying = true;
    }
    ~CallerRectScope()
    {
        // The pointer is cleared, not put back to an earlier value, so these scopes must not be
        // nested: after an inner one ended, the outer one's reports would go to the stroke.
        g_caller_rect = nullptr;
        stroke_state.replaying = replaying_;
    }
    CallerRectScope(const CallerRectScope&) = delete;
    CallerRectScope& operator=(const CallerRectScope&) = delete;

  private:
    bool replaying_;
};

// The weight matters only to the stroke's dirty area; a caller's rectangle takes the bounds alone.
void report_rect(const OktRect& rect, int16_t weight)
{
    if (g_caller_rect != nullptr) {
        unite_rect(g_caller_rect, rect, &g_caller_rect_first);
        return;
    }
    stroke_add_dirty_rect(rect, weight);
}

// Callback of klwForDabPoints, whose untyped user pointer must be a HoseDabValues. An item that
// hose_paint_dab does not paint reports no rectangle.
void place_hose_item(FloaterRecord* target, FixedPoint point, const void* values)
{
    const auto& hose = *static_cast<const HoseDabValues*>(values);
    OktRect rect;
    if (hose_paint_dab(target, point, hose.rank[0], hose.rank[1], hose.rank[2], hose.angle, hose.scale, &rect,
                       1))
        report_rect(rect, 1);
}

void lay_hose_dab(const DabContext* context, const StrokePoint& point)
{
    // The values are worked out once, before the walk, so the dab looks the same at every point
    // klwForDabPoints visits.
    HoseDabValues values;
    if (hose_dab_values(context, &values))
        klwForDabPoints(stroke_target_layer, FixedPoint{point.x, point.y}, &values, place_hose_item);
}

// A dab without a pen sample of its own: the point, full pressure, wheel and
// tilt, bearing 0.
StrokePoint neutral_stroke_point(FixedPoint where)
{
    StrokePoint point;
    point.x = where.x;
    point.y = where.y;
    point.time = -1;
    point.pressure = kFixedOne;
    point.tilt = kFixedOne;
    point.wheel = kFixedOne;
    return point;
}

// The paint record's per-stroke fields for the stroke's target, as a stroke
// start sets them.
void fill_paint_record_for_stroke()
{
    DabPaintRecord& paint = dab_paint_record;
    const DocumentRecord* document = stroke_document;
    const FloaterRecord* target = stroke_target_layer;
    const bool on_layer = document != nullptr && target != document;
    // Without a selection the kind counts as 0, which falls outside the 2 to 4 range tested below.
    const int32_t channel = stroke_selection != nullptr ? stroke_selection->kind : 0;
    // 1 means no draw limit, 2 limits painting to the inside and 3 to the outside.
    paint.mask_mode = 1;
    if (document != nullptr && document->draw_limit_on)
        paint.mask_mode = document->draw_limit_outside ? 3 : 2;
    paint.separate_mask = on_layer || (channel >= 2 && channel <= 4) ? 1 : 0;
    paint.layer_transparency = on_layer && get_preserve_transparency() == 0 ? 1 : 0;
    paint.impasto_draw_to = current_variant.z_drawing_type;
    // A selection of kind 2 to 4 overrides the variant's own drawing mask with method 1.
    paint.impasto_draw_method = channel >= 2 && channel <= 4 ? 1 : current_variant.z_drawing_mask;
    paint.impasto_smoothing = fixed_of(current_variant.smoothing);
    // The same amount with 8 fraction bits: 1.5 is 0x18000 in 16.16 and 0x180 here.
    paint.impasto_smoothing8 = uint16_t(paint.impasto_smoothing >> 8);
    paint.clone_sample = current_variant.clone_sample;
    paint.random_clone_lookup = (current_variant.behavior_flags & kBehaviorRandomCloneLookup) != 0 ? 1 : 0;
}

void set_dab_amounts(int32_t grain, int32_t opacity, int32_t depth)
{
    // Grain and opacity are scaled by the variant's settings here; depth is passed on unscaled
    // because set_dab_depth applies its own factor.
    set_dab_grain(OktFixMul(grain, fixed_of(current_variant.grain)));
    set_dab_opacity(OktFixMul(opacity, fixed_of(current_variant.opacity)));
    set_dab_depth(depth);
}

} // namespace

FixedPoint replay_point_shift()
{
    // Live dabs, and replays that keep their recorded place, get a zero shift, so callers can add
    // the result unconditionally.
    if (!stroke_state.replaying || !dab_replay.at_position)
        return FixedPoint{};
    return dab_replay.position;
}

void vary_paint_color(ColorProcedure procedure, const DabContext* context, bool cloned)
{
    uint32_t color = primary_color;
    if (procedure != nullptr && procedure(kColorProcIsActive, &color, context) != 0) {
        // The procedure says which colour space it works in. For HLS the result is converted back
        // and cut to 24 bits, and if the compute call returns 0 the primary colour stays.
        if (procedure(kColorProcWorksOnHls, &color, context) != 0) {
            // The primary slot already holds its HLS form, so the conversion is needed only when
            // the primary colour differs from the slot's.
            uint32_t hls = color == primary_slot.rgb ? primary_slot.hls : rgb_to_hls(color);
            if (procedure(kColorProcCompute, &hls, context) != 0)
                color = hls_to_rgb(hls) & 0x00FFFFFF;
        } else {
            procedure(kColorProcCompute, &color, context);
        }
    }
    // The printable limit comes after the variation, so a varied colour is limited too; dabs that
    // take cloned colour skip it.
    if (!cloned && printable_colors_only())
        color = make_color_printable(color);
    set_paint_color(color);
}

void set_dab_depth(int32_t depth)
{
    const int32_t impasto = OktFixMul(depth, fixed_of(current_variant.depth));
    dab_paint_record.impasto_depth = impasto;
    dab_paint_record.impasto_depth8 = uint16_t(impasto >> 8);
}

void lay_static_dab(const DabSet& set, const DabContext* context, const StrokePoint& point,
                    const StaticDabLaying& laying)
{
    // The mask depends on the point's position as well as the set; a null mask ends the dab before
    // the well or the pickup colour changes.
    const PickedDabMask picked = pick_dab_mask(point.x, point.y, set);
    if (picked.mask == nullptr)
        return;
    // OktPoint holds the vertical coordinate first, hence y before x.
    const OktPoint position{int16_t(picked.y), int16_t(picked.x)};
    // Asked once and kept, so that the steps before and after the deposit take the same branch.
    const bool well_from_clone = clone_from_source_active();
    if (well_from_clone)
        clone_dab_span(position, picked.mask);
    else
        klwMixColorAtPoint(FixedPoint{point.x, point.y}, set.size, *laying.pickup_color,
                           stroke_state.resaturation, context);
    // The clone layer is rendered before the deposit and finished by clone_dab_render_point after
    // it, both under the same flag.
    if (laying.clone_layer)
        clone_dab_render(position, picked.mask);
    if (paint_procs.impasto == impasto_dab_depth_plow)
        impasto_plow_dab(position, picked.mask); // the plough routine draws toward this block
    // The pickup colour is mixed in before this deposit and updated after it, so the updated value
    // first acts on the next dab.
    deposit_dab_spans(picked.mask, position, laying.weight);
    if (well_from_clone)
        clone_dab_mask(position, picked.mask);
    else
        *laying.pickup_color = klwUpdateBleedColor(*laying.pickup_color, context);
    if (laying.clone_layer)
        clone_dab_render_point(position, picked.mask);
}

int32_t dab_expression(const DabExpressionAmount& amount, const DabContext* context)
{
    const BrushVariant& variant = current_variant;
    // The amount names its fields as member pointers, so one routine serves size, angle, grain,
    // opacity and depth, each with its own invert bit.
    const int32_t invert = (variant.behavior_flags & amount.invert_bit) != 0 ? 1 : 0;
    return klwExpressionValue(variant.*amount.source, invert, fixed_of(variant.*amount.direction),
                              amount.kind, context);
}

int32_t dabs_without_procedure()
{
    return g_dabs_without_procedure;
}

const DabSet* select_dab_for_expressions(const DabContext* context)
{
    const int32_t size = dab_expression(kSizeAmount, context);
    // A hose has no dab set, so null is its normal result: the size is continuous and the shape
    // comes from the second half of dab_rotation. Callers must tell this null from a failed
    // choice.
    if (current_variant.stroke_type == kStrokeImageHose) {
        current_dab_size = continuous_size(size);
        std::copy_n(dab_rotation + 4, 4, stroke_state.dab_shape);
        return nullptr;
    }
    const bool has_direction = context != nullptr && (context->direction_x != 0 || context->direction_y != 0);
    // With one angle step the angle expression is not evaluated at all.
    const int32_t angle = current_dab_table.angle_steps > 1 ? dab_expression(kAngleAmount, context) : 0;
    return choose_dab_set(size, angle, has_direction);
}

void clip_dab_span(const DabMask* mask, OktPoint position, const OktRect* span, FloaterRecord* target,
                   void* user)
{
    // Right and bottom are exclusive, so a span ending at 0 covers no pixel of the target.
    if (span->left >= target->width || span->right < 1 || span->top >= target->height || span->bottom < 1)
        return;
    const OktRect clipped{std::max<int16_t>(span->top, 0), std::max<int16_t>(span->left, 0),
                          std::min(span->bottom, target->height), std::min(span->right, target->width)};
    // Recorded before any procedure runs, so the area is reported even when no colour procedure is
    // set.
    auto& sink = *static_cast<SpanSink*>(user);
    sink.rect = clipped;
    sink.any = true;
    DabPaintRecord* paint = &dab_paint_record;
    // The paint record gets the unclipped span, while the procedures receive the clipped one as an
    // argument.
    paint->dab_rect = *span;
    const bool depth = paint_procs.depth_dab != nullptr && target->third_plane.valid &&
                       (current_variant.z_drawing_mask & 0x02) != 0;
    // Bit 0x01 of the drawing mask asks for colour and 0x02 for depth. Colour can be left out only
    // when depth is really laid; a mask of 2 on a target without a valid third plane still paints
    // colour.
    const bool colour = !depth || (current_variant.z_drawing_mask & 0x01) != 0;
    if (depth)
        paint_procs.depth_dab(mask, position, &clipped, target, paint);
    if (!colour)
        return;
    if (paint_procs.dab == nullptr) {
        ++g_dabs_without_procedure;
        return;
    }
    paint_procs.dab(mask, position, &clipped, target, paint);
}

void deposit_dab_spans(const DabMask* mask, OktPoint position, int16_t weight)
{
    SpanSink sink;
    klwForDabSpans(stroke_target_layer, mask, position, &sink, clip_dab_span);
    if (sink.any)
        report_rect(sink.rect, weight);
}

void deposit_dab(const DabContext* context)
{
    // Works on a copy, so the replay shift, the jitter and the pass offset never reach the
    // caller's point. A null point stands for a default one.
    StrokePoint point = context->point != nullptr ? *context->point : StrokePoint{};
    const FixedPoint shift = replay_point_shift();
    point.x += shift.x;
    point.y += shift.y;
    DabContext dab = *context;
    dab.point = &point;

    const PaintColorGuard colours;
    const bool hose = current_variant.stroke_type == kStrokeImageHose;
    // Comes before the colour and offset steps because it also sets current_dab_size, which the
    // pass offset below is measured in.
    const DabSet* set = select_dab_for_expressions(&dab);
    if (set == nullptr && !hose)
        return;

    // Replayed passes of a multi stroke take their offset and colour from dab_replay, so sampling,
    // jitter and colour variation are skipped for them.
    const bool multi_pass = stroke_state.replaying && current_variant.stroke_type == kStrokeMulti;
    if (!multi_pass) {
        if (current_variant.clone_sample != 0 && !klwSampleCloneColor(FixedPoint{point.x, point.y}))
            return;
        if (stroke_state.jitter_procedure != nullptr)
            stroke_state.jitter_procedure(&point, &dab);
        vary_paint_color(stroke_state.color_procedure, &dab, current_variant.clone_sample != 0);
    } else {
        // The offset is a fraction of the dab size: 0.5 with a size of 10 pixels moves the pass by
        // 5.
        point.x += OktFixMul(current_dab_size, dab_replay.pass_offset.x);
        point.y += OktFixMul(current_dab_size, dab_replay.pass_offset.y);
        const ColorProcedure procedure = stroke_state.color_procedure;
        // Only fills the colour argument of the is-active query; its value is not used afterwards.
        uint32_t unused = 0;
        if ((procedure != nullptr && procedure(kColorProcIsActive, &unused, &dab) != 0) ||
            current_variant.clone_sample != 0)
            set_paint_color(dab_replay.color);
    }

    set_dab_amounts(dab_expression(kGrainAmount, &dab), dab_expression(kOpacityAmount, &dab),
                    dab_expression(kDepthAmount, &dab));
    if (hose)
        lay_hose_dab(&dab, point);
    else
        lay_static_dab(*set, &dab, point, StaticDabLaying{&stroke_state.pickup_color, 1, true});
}

void deposit_dab_with_values(FixedPoint where, OktRect* rect, int32_t size, int32_t angle, int32_t grain,
                             int32_t opacity, int32_t rank1, int32_t rank2, int32_t rank3, bool keep_angle)
{
    if (stroke_target_layer == nullptr)
        return;
    int32_t ranks[3] = {rank1, rank2, rank3};
    // The colour expression has no dab of its own here: it reads a neutral
    // one, with full pressure and no motion.
    StrokePoint point = neutral_stroke_point(where);
    DabContext neutral;
    neutral.point = &point;

    const BrushVariant& variant = current_variant;
    FloaterRecord* source = nullptr;
    int32_t offset_v = 0, offset_h = 0;
    uint8_t composited = 0;
    klwGetCloneSource(&source, &offset_v, &offset_h, &composited);
    if (source != nullptr) {
        // Capped at 1.0, so scaling by the luminance can lower the caller's amounts but not raise
        // them.
        const int32_t luminance =
            std::min(klwExpressionValue(kExpressionClone, 0, 0, 0, &neutral), kFixedOne);
        // For size and angle the luminance replaces the caller's value, while grain, opacity and
        // the ranks are multiplied by it.
        if (variant.radius_animator == kExpressionClone && current_dab_table.size_steps > 1)
            size = luminance;
        if (variant.angle_animator == kExpressionClone && current_dab_table.angle_steps > 1 && !keep_angle)
            angle = luminance;
        if (variant.grain_animator == kExpressionClone)
            grain = OktFixMul(grain, luminance);
        if (variant.opacity_animator == kExpressionClone)
            opacity = OktFixMul(opacity, luminance);
        for (int i = 0; i < 3; ++i)
            if (variant.*kRankAmounts[i].source == kExpressionClone)
                ranks[i] = OktFixMul(ranks[i], luminance);
    }

    const PaintColorGuard colours;
    const bool hose = variant.stroke_type == kStrokeImageHose;
    // Passing true for the direction keeps a direction-driven angle from refusing the dab, since
    // the angle is already given here.
    const DabSet* set = hose ? nullptr : choose_dab_set(size, angle, true);
    // When a table exists, choose_dab_set has already stored the size of the set it found.
    if (hose || current_dab_table.sets == nullptr)
        current_dab_size = continuous_size(size);
    if (variant.clone_sample != 0 && !klwSampleCloneColor(where))
        return;
    vary_paint_color(stroke_state.color_procedure, &neutral, variant.clone_sample != 0);
    fill_paint_record_for_stroke();
    set_dab_grain(OktFixMul(grain, fixed_of(variant.grain)));
    set_dab_opacity(OktFixMul(opacity, fixed_of(variant.opacity)));

    // Opened after the colour steps, so they still see the stroke's own replaying flag; from here
    // on each report goes to the caller's rectangle.
    const CallerRectScope report(rect);
    if (hose) {
        HoseDabValues values;
        // A sequential rank is left unset; the others are capped at 0xFFFF, so a full 0x10000
        // still fits in 16 bits.
        for (int i = 0; i < 3; ++i)
            values.rank[i] = variant.*kRankAmounts[i].source == kExpressionSequential
                                 ? kHoseRankUnset
                                 : std::min(ranks[i], 0xFFFF);
        values.angle = hose_dab_angle(&neutral);
        // Only the scale is taken from the computed values; the ranks stay those given by the
        // caller.
        HoseDabValues computed;
        if (hose_dab_values(&neutral, &computed))
            values.scale = computed.scale;
        else
            values.scale = kFixedOne;
        klwForDabPoints(stroke_target_layer, where, &values, place_hose_item);
        return;
    }
    if (set == nullptr)
        return;
    const PickedDabMask picked = pick_dab_mask(where.x, where.y, *set);
    if (picked.mask != nullptr)
        deposit_dab_spans(picked.mask, OktPoint{int16_t(picked.y), int16_t(picked.x)}, 1);
}

void current_dab_extent(OktPoint* low, OktPoint* high)
{
    // A hose has no mask bounds, so its extent is one nozzle cell measured from zero; other
    // brushes use the union rectangle of the dab table.
    if (current_variant.stroke_type == kStrokeImageHose) {
        *low = OktPoint{};
        int16_t height = 0, width = 0;
        current_nozzle_cell(&height, &width);
        *high = OktPoint{height, width};
        return;
    }
    const OktRect& bounds = current_dab_table.union_rect;
    *low = OktPoint{bounds.top, bounds.left};
    *high = OktPoint{bounds.bottom, bounds.right};
}
