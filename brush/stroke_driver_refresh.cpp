// brush/stroke_driver_refresh.cpp: the stroke's changed and refresh areas and
// the batched window refresh.
#include "brush/stroke_driver.h"

#include <algorithm>

#include "brush/stroke_driver_internal.h"
#include "brush/stroke_driver_services.h"
#include "brush/variant_record.h"
#include "media/digital_wet.h"
#include "media/liquid_ink_layer.h"
#include "media/watercolor_diffusion.h"
#include "media/watercolor_layer.h"
#include "platform/okt_geometry.h"
#include "plugins/host/floater_host_services.h"
#include "raster/picture.h"
#include "script/recording.h"
#include "shell/loop_services.h"

namespace {

constexpr uint32_t kRefreshTicks = 5;        // at most one refresh per this many ticks ...
constexpr int32_t kRefreshDabsPerWeight = 7; // ... unless more dabs than this x weight came

// The dab types of the water-colour engine.
constexpr int32_t kFirstWaterColorDab = 18;
constexpr int32_t kLastWaterColorDab = 22;

bool wet_brush()
{
    const int32_t dab = current_variant.dab_type;
    return current_variant.wet != 0 || (dab >= kFirstWaterColorDab && dab <= kLastWaterColorDab);
}

// Grows a layer target's bounds (picture coordinates) by the refresh area
// clipped to the layer.
void grow_layer_bounds(FloaterRecord* layer, const OktRect& area)
{
    const OktRect clipped{std::max<int16_t>(area.top, 0), std::max<int16_t>(area.left, 0),
                          std::min(area.bottom, layer->height), std::min(area.right, layer->width)};
    if (clipped.bottom <= clipped.top || clipped.right <= clipped.left)
        return;
    OktRect in_picture = clipped;
    OktOffsetRect(&in_picture, layer->h, layer->v);
    const bool empty = layer->bounds.bottom <= layer->bounds.top || layer->bounds.right <= layer->bounds.left;
    if (empty)
        layer->bounds = in_picture;
    else
        OktUnionRect(&layer->bounds, &in_picture, &layer->bounds);
    layer->bounds_dirty = 1;
}

void refresh_now()
{
    StrokeState& state = stroke_state;
    DocumentRecord* document = stroke_document;
    FloaterRecord* target = stroke_target_layer;
    OktRect area = state.refresh_area;
    const bool on_layer = target != nullptr && target != document;
    // A stroke into a mask channel changes none of the layer's pixels, so
    // the layer is neither rendered nor grown: its area lies in the mask's
    // coordinates, and bounds grown by it would refit a layer mask the
    // stroke's own undo step keeps tiles of.
    if (on_layer && !channel_is_mask(stroke_selection)) {
        if (WaterColorLayer* layer = as_watercolor_layer(target)) {
            // The water flows while the stroke is painted: what a step
            // changed joins the stroke's areas and is drawn with them. A
            // played session steps where its recording did (token 324).
            OktRect diffused;
            if (!recording_state().playback_running && watercolor_diffuse_step(layer, &diffused) &&
                diffused.bottom > diffused.top && diffused.right > diffused.left) {
                OktUnionRect(&area, &diffused, &area);
                unite_rect(&state.changed_area, diffused, &state.changed_first);
            }
            (void)watercolor_render_rect(target, &area, 1);
        } else if (target->type == kFloaterLiquidInk) {
            (void)liquid_ink_render(target, &area);
        }
        grow_layer_bounds(target, area);
    }
    if (document != nullptr) {
        OktRect in_picture = area;
        if (on_layer) {
            const FixedPoint origin = target_origin(target);
            OktOffsetRect(&in_picture, int16_t(origin.x >> 16), int16_t(origin.y >> 16));
        }
        update_plugin_floaters_in_rect(document, on_layer ? target : nullptr, in_picture, 0, 1);
        if (state.refresh_procedure != nullptr)
            state.refresh_procedure(document, &in_picture, nullptr);
    }
    unite_rect(&state.refreshed_area, state.refresh_area, &state.refreshed_first);
    state.refresh_first = true;
    state.last_refresh_tick = stroke_ticks();
    state.refresh_dab_count = 0;
}

} // namespace

void stroke_add_dirty_rect(const OktRect& rect, int16_t weight)
{
    StrokeState& state = stroke_state;
    FloaterRecord* target = stroke_target_layer;
    if (target != nullptr && target->type == kFloaterWaterColor && wet_brush())
        watercolor_add_pending_wet_area(target, rect);
    unite_rect(&state.changed_area, rect, &state.changed_first);
    unite_rect(&state.refresh_area, rect, &state.refresh_first);
    if (!state.refresh_enabled)
        return;
    ++state.refresh_dab_count;
    const bool many = int32_t(state.refresh_dab_count) > kRefreshDabsPerWeight * weight;
    if (!many && stroke_ticks() - state.last_refresh_tick <= kRefreshTicks)
        return;
    refresh_now();
}

void stroke_update_display()
{
    if (!stroke_state.refresh_first)
        refresh_now();
    // Fresh digital-wet paint gets its fringe and bleeds, within what was
    // painted since the last display.
    if (DigitalWet* wet = layer_digital_wet(stroke_target_layer); wet != nullptr && wet->pending != 0)
        digital_wet_run(stroke_target_layer, stroke_document, true, true, true);
}
