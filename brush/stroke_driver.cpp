// brush/stroke_driver.cpp: whole strokes: their start, their points and their
// end, and the helpers the driver's files share.
#include "brush/stroke_driver.h"

#include "brush/brush_tool.h"
#include "brush/dab_builder.h"
#include "brush/recorded_stroke.h"
#include "brush/stroke_driver_internal.h"
#include "brush/stroke_driver_services.h"
#include "brush/stroke_tokens.h"
#include "brush/variant_record.h"
#include "color/current_colors.h"
#include "layers/mask_records.h"
#include "mosaic/clone_mapping.h"
#include "mosaic/clone_source.h"
#include "mosaic/clone_stroke.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "plugins/host/brush_services.h"
#include "raster/layer_stack_sampling.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/raster_sampling.h"
#include "raster/view_mapping.h"
#include "script/player.h"
#include "shell/general_prefs.h"
#include "shell/input_services.h"

uint16_t stroke_click_modifiers = 0;
bool stroke_undo_suspended = false;
uint8_t brush_caution = 0;
StrokeTickSource stroke_tick_source = &OktTickCount;
StrokeDriverState stroke_driver;

namespace {

constexpr int16_t kFeedbackMargin = 15; // no dot within this of the port's right and bottom

bool cloning_hooks_on()
{
    return (general_prefs().flags & kPrefsFlagCloningHooks) != 0;
}

// A Multi stroke's feedback dot at the picture point, widening the marker bounds.
void feedback_dot(const StrokePoint& picture_point)
{
    DocumentRecord* document = stroke_document;
    if (document == nullptr || document->window == nullptr || script_playing())
        return;
    const OktPoint at =
        picture_fixed_to_window_point(*document, FixedPoint{picture_point.x, picture_point.y});
    const OktRect& port = document->window->portRect;
    if (at.h < port.left || at.v < port.top || at.h >= port.right - kFeedbackMargin ||
        at.v >= port.bottom - kFeedbackMargin)
        return;
    {
        const WindowPortScope scope(document->window);
        OktMoveTo(at.h, at.v);
        OktLineTo(at.h, at.v);
    }
    unite_rect(&stroke_state.marker_bounds, OktRect{at.v, at.h, at.v, at.h}, &stroke_driver.marker_first);
}

// Starts a Multi stroke: only its points are collected until it ends.
void start_multi(const StrokePoint& picture_point, const StrokePoint& point)
{
    StrokeState& state = stroke_state;
    if (current_variant.clone_sample != 0 && !sample_multi_clone_color(FixedPoint{point.x, point.y})) {
        state.aborted = true; // no clone source: the stroke paints nothing
        return;
    }
    stroke_driver.marker_first = true;
    feedback_dot(picture_point);
    state.keep_points = true;
    state.collect_only = true;
    if (cloning_hooks_on())
        clone_stroke_start_hook();
    recorded_stroke.clear();
    stroke_driver.collected.clear();
    stroke_driver.collected.push_back(point);
}

void start_single(const StrokePoint& point)
{
    StrokeState& state = stroke_state;
    state.refresh_enabled = true;
    state.collect_only = false;
    state.keep_points = record_next_stroke_pending != 0;
    if (current_variant.clone_sample != 0 && g_clone_source == nullptr) {
        state.aborted = true; // a cloning brush without a clone source paints nothing
        return;
    }
    state.pickup_color =
        klwGetSourceColor(FixedPoint{point.x, point.y}, primary_slot.rgb, current_variant.clone_sample);
    const OktPoint whole{int16_t(point.y >> 16), int16_t(point.x >> 16)};
    clone_stroke_begin(whole);
    clone_dab_prepare(whole);
    if (cloning_hooks_on())
        clone_stroke_start_hook();
    if (state.keep_points) {
        recorded_stroke.clear();
        stroke_buffer_append_point(point);
    }
    // Not replaying, the areas empty and the dab counter 0 since the reset.
    if (stroke_target_layer != stroke_document)
        set_picture_changed(&stroke_target_layer->changed, &kPictureChanged);
    state.last_refresh_tick = stroke_ticks();
    stroke_driver.placing = true;
    stroke_begin_at_point(point);
}

} // namespace

// ---- shared helpers

WindowPortScope::WindowPortScope(OktWindowRecord* window)
{
    OktGetPort(&saved_);
    OktSetPort(window);
}

WindowPortScope::~WindowPortScope()
{
    OktSetPort(saved_);
}

bool sample_multi_clone_color(FixedPoint point)
{
    FloaterRecord* source = nullptr;
    int32_t offset_v = 0, offset_h = 0;
    uint8_t composited = 0;
    klwGetCloneSource(&source, &offset_v, &offset_h, &composited);
    if (source == nullptr)
        return false;
    FixedPoint mapped;
    map_clone_point(point, &mapped);
    const auto x = int16_t(mapped.x >> 16), y = int16_t(mapped.y >> 16);
    stroke_driver.clone_color =
        composited && source->is_document
            ? composite_sample_footprint(static_cast<DocumentRecord*>(source), x, y, 0)
            : layer_sample_footprint(source, x, y, 0);
    return true;
}

FixedPoint target_origin(const FloaterRecord* target)
{
    if (target == nullptr || target->is_document)
        return FixedPoint{};
    // A stroke into a layer mask paints in the mask's own coordinates.
    return FixedPoint{int32_t(target_origin_x(target)) << 16, int32_t(target_origin_y(target)) << 16};
}

StrokePoint to_target_point(const StrokePoint& point)
{
    const FixedPoint origin = target_origin(stroke_target_layer);
    StrokePoint moved = point;
    moved.x -= origin.x;
    moved.y -= origin.y;
    return moved;
}

uint32_t stroke_ticks()
{
    return stroke_tick_source();
}

bool script_playing()
{
    return playback_state().playing != 0;
}

uint8_t stroke_option_bit()
{
    return (stroke_click_modifiers & kOptionKeyBit) != 0 ? 1 : 0;
}

void reset_stroke_for_start()
{
    StrokeState kept = stroke_state;
    reset_stroke_state();
    StrokeState& state = stroke_state;
    state.color_procedure = kept.color_procedure;
    state.variability_procedure = kept.variability_procedure;
    state.jitter_procedure = kept.jitter_procedure;
    state.refresh_procedure = kept.refresh_procedure;
    state.plugin_begin = kept.plugin_begin;
    state.plugin_segment = kept.plugin_segment;
    state.plugin_end = kept.plugin_end;
    stroke_driver.collected.clear();
    stroke_driver.marker_first = true;
    stroke_driver.placing = false;
}

// ---- whole strokes

bool stroke_in_progress()
{
    return stroke_driver.active;
}

void stroke_forget_picture(const FloaterRecord* record)
{
    // The selection's node is not asked: its owner is the target or the
    // document (a group's layer mask paints the group's rendered copy, which
    // goes with the group).
    if (record == nullptr || (record != stroke_document && record != stroke_target_layer))
        return;
    // A played script can free what an open stroke paints: the stroke ends
    // where it is, without touching the record again (the dab engine's end
    // and the undo close would both reach it).
    if (stroke_driver.active) {
        stroke_driver.active = false;
        stroke_driver.placing = false;
        stroke_state.aborted = true;
        stroke_undo_snapshot = 0;
    }
    clear_stroke_target();
}

bool stroke_start(const StrokePoint& point)
{
    if (!setup_stroke_target())
        return false;
    reset_stroke_for_start();
    stroke_driver.active = true;
    const StrokePoint target_point = to_target_point(point);
    record_stroke_begin();
    record_stroke_point(point);
    if (current_variant.stroke_type == kStrokeMulti)
        start_multi(point, target_point);
    else
        start_single(target_point);
    return true;
}

void stroke_add_point(const StrokePoint& point)
{
    if (!stroke_driver.active)
        return;
    StrokeState& state = stroke_state;
    const StrokePoint target_point = to_target_point(point);
    record_stroke_point(point);
    if (state.collect_only) {
        if (state.aborted)
            return;
        stroke_driver.collected.push_back(target_point);
        feedback_dot(point);
        if (cloning_hooks_on() && current_variant.clone_sample != 0)
            clone_jitter_source(FixedPoint{target_point.x, target_point.y});
        return;
    }
    if (state.keep_points)
        stroke_buffer_append_point(target_point);
    stroke_continue_to_point(target_point, true);
}

void stroke_buffer_append_point(const StrokePoint& point)
{
    recorded_stroke.append(point);
}
