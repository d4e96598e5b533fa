// brush/recorded_stroke.cpp: the recorded stroke's centring, moves and bounds,
// and its replay (timed or whole) and the Multi strokes painted from it.
#include "brush/recorded_stroke.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "brush/brush_tool.h"
#include "brush/dab_deposit.h"
#include "brush/dab_deposit_internal.h"
#include "brush/stroke_driver.h"
#include "brush/stroke_driver_internal.h"
#include "brush/stroke_driver_services.h"
#include "brush/variant_record.h"
#include "color/current_colors.h"
#include "fileio/separations.h"
#include "mosaic/clone_source.h"
#include "mosaic/clone_stroke.h"
#include "platform/okt_cursors.h"
#include "platform/okt_fixmath.h"
#include "plugins/host/brush_services.h"
#include "raster/pixel_colour.h"
#include "shell/alerts.h"
#include "shell/input_services.h"
#include "toolkit/random.h"

namespace {

constexpr int32_t kJitterFullTurn = 411776; // 2 pi in 16.16, as the jitter angle takes it

// Every point and the bounds moved by (dx, dy).
void move_recorded_stroke(int32_t dx, int32_t dy)
{
    // The centre and first-point offset are left alone, so moving by the negated offset later
    // restores the stroke exactly.
    RecordedStroke& stroke = recorded_stroke;
    for (int32_t i = 0; i < stroke.count; ++i) {
        stroke.points[i].x += dx;
        stroke.points[i].y += dy;
    }
    stroke.min_x += dx;
    stroke.max_x += dx;
    stroke.min_y += dy;
    stroke.max_y += dy;
}

// A 16.16 value rounded to whole pixels, half up.
int16_t whole_pixels(int32_t value)
{
    // The sum is 64-bit so that adding the half cannot overflow. 1.5 gives 2 and -1.5 gives -1.
    return int16_t((int64_t(value) + 0x8000) >> 16);
}

// A view of the recorded points, not a copy: it sees any shift applied to them and must not
// outlive them.
StrokePointSpan recorded_points()
{
    return StrokePointSpan{recorded_stroke.points, recorded_stroke.count};
}

// Rounds down, unlike whole_pixels, so -0.5 becomes -1. The vertical coordinate comes first.
OktPoint whole_point(const StrokePoint& point)
{
    return OktPoint{int16_t(point.y >> 16), int16_t(point.x >> 16)};
}

// The replay loop over `span` with dab_replay set for it (a Multi stroke's
// pass takes its colour and offset from there).
bool replay_points(StrokePointSpan span, int32_t x, int32_t y, int32_t pass_x, int32_t pass_y, uint32_t color,
                   bool escape_check, int32_t step, int32_t time_budget)
{
    // The points are replayed with their recorded coordinates; the place and the pass offset
    // travel separately in dab_replay.
    DabReplayState& replay = dab_replay;
    replay.position = FixedPoint{x, y};
    replay.pass_offset = FixedPoint{pass_x, pass_y};
    replay.color = color;
    const int32_t n = span.count;
    if (n <= 0 || span.points == nullptr)
        return false;
    const BrushVariant& variant = current_variant;
    const bool multi = variant.stroke_type == kStrokeMulti;
    // A Multi stroke passes this check because its clone colour was sampled before the passes
    // began.
    if (variant.clone_sample != 0 && !multi && g_clone_source == nullptr)
        return false;
    const StrokePoint& first = span.points[0];
    StrokeState& state = stroke_state;
    state.pickup_color = klwGetSourceColor(FixedPoint{first.x, first.y}, primary_slot.rgb,
                                           variant.clone_sample != 0 && !multi ? 1 : 0);
    clone_stroke_begin(whole_point(first));
    clone_dab_prepare(whole_point(first));

    // Both flags must be set before the first point is painted, since deposits such as
    // deposit_tine_dab read them. From here on the loop breaks instead of returning, so they are
    // cleared on every path.
    state.replaying = true;
    replay.at_position = stroke_playback_mode != 0;
    stroke_begin_at_point(first);
    // The clock starts after the first point, so the time that point takes does not count against
    // the budget.
    const uint32_t start = stroke_ticks();

    // A step below one would never move on.
    const int32_t pace_step = std::max(step, 1);
    int32_t advance = pace_step;
    bool result = true;
    // The last point is kept out of the loop, so the stroke reaches its end whatever the step.
    // With 20 points and a step of 4 the loop paints 1, 5, 9, 13 and 17, then 19 follows. A single
    // point is painted by the start alone.
    bool paint_last = n > 1;
    for (int32_t i = 1; i < n - 1 && !state.aborted; i += advance) {
        stroke_continue_to_point(span.points[i], escape_check);
        const auto elapsed = int32_t(stroke_ticks() - start);
        const ReplayPace pace = pace_replay(i, n, pace_step, elapsed, time_budget, &advance);
        if (pace == ReplayPace::kStopEarly)
            break;
        // Giving up leaves the end unpainted and reports failure, while stopping early still
        // paints the last point and counts as success.
        if (pace == ReplayPace::kGiveUp) {
            result = false;
            paint_last = false;
            break;
        }
    }
    if (paint_last)
        stroke_continue_to_point(span.points[n - 1], escape_check);

    state.replaying = false;
    replay.at_position = false;
    if (stroke_playback_mode != 0 && state.refresh_enabled)
        stroke_update_display();
    // An Escape stopped the replay: the caller hears of it.
    return result && !state.aborted;
}

// The base colour of a Multi stroke's passes and whether the colour
// procedure varies it (on its packed HLS form when `hls`).
struct MultiColors {
    bool active = false;
    bool hls = false;
    uint32_t base = 0;
};

MultiColors multi_colors()
{
    MultiColors colors;
    const ColorProcedure procedure = stroke_state.color_procedure;
    uint32_t probe = 0;
    // The colour procedure is only asked whether it is active and which form it works on. The
    // varying itself is done in pass_color by the variability procedure, so the base has to be in
    // the form reported here.
    colors.active = procedure != nullptr && procedure(kColorProcIsActive, &probe, nullptr) != 0;
    colors.hls = colors.active && procedure(kColorProcWorksOnHls, &probe, nullptr) != 0;
    const bool clones = current_variant.clone_sample != 0;
    if (colors.hls)
        colors.base = clones ? rgb_to_hls(stroke_driver.clone_color) : primary_slot.hls;
    else
        colors.base = clones ? stroke_driver.clone_color : primary_slot.rgb;
    return colors;
}

uint32_t pass_color(const MultiColors& colors)
{
    const bool clones = current_variant.clone_sample != 0;
    if (!colors.active)
        return clones ? stroke_driver.clone_color : primary_slot.rgb;
    // Every pass varies a fresh copy of the base, so the colours spread around it and do not
    // wander further with each pass. Cloned colours are not made printable.
    uint32_t color = colors.base;
    if (stroke_state.variability_procedure != nullptr)
        stroke_state.variability_procedure(kColorProcCompute, &color, nullptr);
    if (colors.hls)
        color = hls_to_rgb(color) & 0x00FFFFFF;
    if (!clones && printable_colors_only())
        color = make_color_printable(color);
    return color;
}

} // namespace

// Adjusts how many points the replay skips, through `advance`, and decides whether it is still
// worth going on. A budget of 0 or less leaves the skip unchanged.
ReplayPace pace_replay(int32_t i, int32_t n, int32_t step, int32_t elapsed, int32_t budget, int32_t* advance)
{
    int32_t& e = *advance;
    if (budget > 0) {
        // r is the share of the recording reached after the next move. The whole-number division
        // keeps the skip from growing until a full budget has passed. With a budget of 60, 100
        // points, i = 49 and a skip of 1, r is 0.5: at 59 nothing grows, at 60 the skip grows by
        // 30 to 31.
        const double r = double(i + e) / double(n);
        if (double(elapsed / budget) > r)
            e += int32_t((int64_t(elapsed) - int64_t(std::floor(double(budget) * r))) * step);
        else if (e > step)
            e -= 1;
    }
    // A skip of more than a third of the points is too coarse to go on with. Of 100 points, a skip
    // of 34 ends the replay: early from point 10 on, as a failure before that. Without a budget, a
    // step of 1 always goes on, because the loop needs at least three points.
    if (int64_t(3) * e <= n)
        return ReplayPace::kGoOn;
    return int64_t(10) * i >= n ? ReplayPace::kStopEarly : ReplayPace::kGiveUp;
}

void center_recorded_stroke()
{
    RecordedStroke& stroke = recorded_stroke;
    // An empty recording gets zero bounds and offsets, so nothing is left over from an earlier
    // stroke.
    if (stroke.count == 0 || stroke.points == nullptr) {
        stroke.min_x = stroke.max_x = stroke.min_y = stroke.max_y = 0;
        stroke.centre = FixedPoint{};
        stroke.first_point_offset = FixedPoint{};
        return;
    }
    int32_t min_x = stroke.points[0].x, max_x = min_x, min_y = stroke.points[0].y, max_y = min_y;
    for (int32_t i = 1; i < stroke.count; ++i) {
        min_x = std::min(min_x, stroke.points[i].x);
        max_x = std::max(max_x, stroke.points[i].x);
        min_y = std::min(min_y, stroke.points[i].y);
        max_y = std::max(max_y, stroke.points[i].y);
    }
    // The centre is the middle of the bounding box, not the average of the points. The sum is
    // 64-bit because two large coordinates could overflow. In raw units, 10 to 31 gives 20, and
    // the bounds become -10 to 11.
    const auto cx = int32_t((int64_t(min_x) + max_x) / 2), cy = int32_t((int64_t(min_y) + max_y) / 2);
    for (int32_t i = 0; i < stroke.count; ++i) {
        stroke.points[i].x -= cx;
        stroke.points[i].y -= cy;
    }
    stroke.min_x = min_x - cx;
    stroke.max_x = max_x - cx;
    stroke.min_y = min_y - cy;
    stroke.max_y = max_y - cy;
    // Kept so that offset_stroke_points can put the stroke back where it was recorded. Centring a
    // second time would replace it with a value near zero and lose that place.
    stroke.centre = FixedPoint{cx, cy};
    // Taken after the points are centred: adding it brings the first point to (0, 0).
    stroke.first_point_offset = FixedPoint{-stroke.points[0].x, -stroke.points[0].y};
}

// Forward puts the first point at the origin and backward returns to the centred form. The calls
// have to come in pairs, as the shift changes the shared recording.
void shift_recorded_stroke_to_first_point(bool forward)
{
    const FixedPoint offset = recorded_stroke.first_point_offset;
    if (forward)
        move_recorded_stroke(offset.x, offset.y);
    else
        move_recorded_stroke(-offset.x, -offset.y);
}

// Forward moves a centred stroke to its recorded coordinates, and backward centres it again.
void offset_stroke_points(bool forward)
{
    const FixedPoint centre = recorded_stroke.centre;
    if (forward)
        move_recorded_stroke(centre.x, centre.y);
    else
        move_recorded_stroke(-centre.x, -centre.y);
}

OktRect recorded_stroke_bounds()
{
    const RecordedStroke& stroke = recorded_stroke;
    // The order is top, left, bottom, right, with a pixel of margin on each side: an x range of
    // -2.5 to 2.5 gives -3 to 4. The box covers the points, not the width of the dabs.
    return OktRect{int16_t(whole_pixels(stroke.min_y) - 1), int16_t(whole_pixels(stroke.min_x) - 1),
                   int16_t(whole_pixels(stroke.max_y) + 1), int16_t(whole_pixels(stroke.max_x) + 1)};
}

namespace {

// replay_stroke once the target is set up.
bool replay_on_target(int32_t x, int32_t y, bool centred, bool escape_check, int32_t step,
                      int32_t time_budget)
{
    const FixedPoint origin = target_origin(stroke_target_layer);
    const int32_t tx = x - origin.x, ty = y - origin.y;
    const bool multi = current_variant.stroke_type == kStrokeMulti;
    // One clone colour serves all the passes, so it is sampled once here, and without it the
    // replay fails before anything is moved.
    if (multi && current_variant.clone_sample != 0 && !sample_multi_clone_color(FixedPoint{tx, ty}))
        return false;
    if (!multi)
        stroke_state.refresh_enabled = true;
    // Decides what lands on (x, y): the middle of the stroke when centred, otherwise its first
    // point. No return comes between this shift and its undoing below, so the recording is left
    // centred.
    if (!centred)
        shift_recorded_stroke_to_first_point(true);
    // A Multi stroke takes neither step nor time budget. For it, escape_check only chooses the
    // watch cursor, as its passes check for Escape regardless.
    const bool result =
        multi ? replay_multi_stroke(tx, ty, escape_check)
              : replay_recorded_points(tx, ty, 0, 0, primary_slot.rgb, escape_check, step, time_budget);
    if (!centred)
        shift_recorded_stroke_to_first_point(false);
    return result;
}

} // namespace

bool replay_stroke(int32_t x, int32_t y, bool centred, bool escape_check, int32_t step, int32_t time_budget)
{
    if (!setup_stroke_target()) {
        alert_message(kStrokeTargetMessage);
        return false;
    }
    const bool result = replay_on_target(x, y, centred, escape_check, step, time_budget);
    // The replayed stroke has no end of its own: its records go here.
    clear_stroke_target();
    return result;
}

bool replay_recorded_points(int32_t x, int32_t y, int32_t pass_x, int32_t pass_y, uint32_t color,
                            bool escape_check, int32_t step, int32_t time_budget)
{
    return replay_points(recorded_points(), x, y, pass_x, pass_y, color, escape_check, step, time_budget);
}

bool replay_multi_stroke(int32_t x, int32_t y, bool busy_cursor)
{
    return replay_multi_points(recorded_points(), x, y, busy_cursor);
}

bool replay_multi_points(StrokePointSpan points, int32_t x, int32_t y, bool busy_cursor)
{
    if (points.count <= 0 || points.points == nullptr)
        return false;
    if (busy_cursor)
        if (const OktCursor* watch = OktGetCursor(kOktWatchCursor))
            OktSetCursor(watch);
    // Undo is prepared once, before the first pass, not again for each one.
    prepare_stroke_undo(1);
    const MultiColors colors = multi_colors();
    const int32_t jitter = fixed_of(current_variant.jitter);
    StrokeState& state = stroke_state;
    // The passes paint without refreshing, and the display is updated once after the last of them.
    state.refresh_enabled = false;
    bool result = true;
    // With njitter at 0 or below there are no passes, and the call still succeeds.
    for (int16_t pass = 0; pass < current_variant.njitter; ++pass) {
        const int32_t angle = OktFixMul(random_word(), kJitterFullTurn);
        const int32_t distance = OktFixMul(random_triangular(), jitter);
        const uint32_t color = pass_color(colors);
        // The sine and cosine have 30 fraction bits; shifting by 14 leaves 16, so 1.0 becomes
        // 0x10000 and the product stays in 16.16 pixels.
        const int32_t pass_x = OktFixMul(distance, OktFracCos(angle) >> 14);
        const int32_t pass_y = OktFixMul(distance, OktFracSin(angle) >> 14);
        // Step 1 without a budget paints every point and never gives up on pacing, so false here
        // means the stroke was aborted. The remaining passes are dropped, but the display, refresh
        // flag and cursor are still dealt with below.
        if (!replay_points(points, x, y, pass_x, pass_y, color, true, 1, 0)) {
            result = false;
            break;
        }
    }
    stroke_update_display();
    state.refresh_enabled = true;
    if (busy_cursor)
        OktInitCursor();
    return result;
}
