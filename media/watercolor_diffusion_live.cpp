// media/watercolor_diffusion_live.cpp: the callers' side of the step: the wet
// area a dab adds, and the step the event loop runs on idle.
#include "media/watercolor_diffusion.h"

#include <algorithm>

#include "media/watercolor_layer.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/recording.h"
#include "shell/cursor_feedback.h"
#include "shell/front_document.h"

namespace {

// Feeds wet areas into a layer and keeps the diffusion running while the program is idle. A dab
// marks its clipped rectangle wet; later each idle call checks through live_diffusion_layer that
// the layer still qualifies, runs one step and redraws what changed. The layer's dry flag and wet
// rectangle link the two sides.
constexpr int16_t kUndoPixelStep = 1;

} // namespace

void watercolor_add_pending_wet_area(FloaterRecord* floater, const OktRect& rect)
{
    WaterColorLayer* layer = as_watercolor_layer(floater);
    if (layer == nullptr)
        return;
    const OktRect inside{0, 0, layer->height, layer->width};
    OktRect dab;
    // A dab wholly outside returns before the dry flag is touched, so it cannot wet the layer.
    if (!OktSectRect(&rect, &inside, &dab))
        return;
    if (layer->water_color_dry) {
        // Replaced, not united: drying leaves the former rectangle in place, and it no longer
        // means anything.
        layer->water_color_wet_rect = dab;
        layer->water_color_dry = 0;
        return;
    }
    OktRect& wet = layer->water_color_wet_rect;
    if (wet.bottom <= wet.top || wet.right <= wet.left)
        wet = dab;
    else
        OktUnionRect(&wet, &dab, &wet);
}

WaterColorLayer* live_diffusion_layer(DocumentRecord* document)
{
    // A played session steps where its recording did (token 324), never on
    // its own.
    if (document == nullptr || document != front_document() || recording_state().playback_running)
        return nullptr;
    WaterColorLayer* layer = as_watercolor_layer(document->current_floater);
    if (layer == nullptr || layer->water_color_dry)
        return nullptr;
    const UndoRecord* newest = undo_newest_record();
    // Any newer undo step, or one on another layer, ends the live diffusion.
    if (newest == nullptr || newest->kind != kUndoPixelStep || newest->target != layer)
        return nullptr;
    return newest->label == kLiveDiffusionLabelStroke || newest->label == kLiveDiffusionLabelWet ? layer
                                                                                                 : nullptr;
}

bool watercolor_idle_step(DocumentRecord* document)
{
    WaterColorLayer* layer = live_diffusion_layer(document);
    if (layer == nullptr)
        return false;
    OktRect changed;
    if (!watercolor_diffuse_step(layer, &changed))
        return false;
    // The step did run, so the result is true even with nothing to redraw.
    if (changed.bottom <= changed.top || changed.right <= changed.left)
        return true;
    (void)watercolor_render_rect(layer, &changed, 1);
    // Rendering takes layer coordinates and the invalidation document ones, so the shift must come
    // between them.
    OktOffsetRect(&changed, layer->h, layer->v);
    if (brush_cursor_overlay_shown())
        erase_brush_cursor_overlay();
    picture_invalidate_rect(document, changed);
    return true;
}
