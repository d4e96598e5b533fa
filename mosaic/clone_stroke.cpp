// mosaic/clone_stroke.cpp: the two questions of every stroke, and a cloning
// stroke's offset and jitter from its first dab to its end.
#include "mosaic/clone_stroke.h"

#include <algorithm>

#include "brush/method_categories.h"
#include "brush/stroke_driver.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "mosaic/clone_points.h"
#include "mosaic/clone_source.h"
#include "raster/picture.h"
#include "toolkit/circular_list.h"
#include "toolkit/random.h"

namespace {

// The jitter of the stroke's source point and the dabs since it was drawn.
struct CloneJitter {
    int16_t h = 0, v = 0;
    int32_t dabs_since = 0;
    bool due = true; // the next jitter call draws a new offset
};
CloneJitter g_jitter;

int16_t saturate16(int32_t value)
{
    return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

// Pair 1 follows pair 0 moved by the jitter.
void apply_jitter()
{
    clone_offsets[1].h = saturate16(int32_t(clone_offsets[0].h) + g_jitter.h);
    clone_offsets[1].v = saturate16(int32_t(clone_offsets[0].v) + g_jitter.v);
}

void restart_jitter()
{
    g_jitter = CloneJitter{};
    apply_jitter();
}

// A whole number of pixels in -amount .. amount from the brush random source.
int16_t jitter_draw(int32_t amount)
{
    return int16_t(((int64_t(random_word()) * (2 * amount + 1)) >> 16) - amount);
}

// The stroke paints from the clone source: a cloning method or the clone colour.
bool stroke_clones()
{
    return current_brush_method() == kMethodCategoryCloning || current_variant.clone_sample != 0;
}

} // namespace

bool clone_from_source_active()
{
    const BrushVariant& variant = current_variant;
    const bool well = current_brush_method() == kMethodCategoryCloning ||
                      (variant.behavior_flags & kBehaviorTwoDimensionalWell) != 0;
    return well && variant.resat != 1.0f;
}

bool impasto_plow_active()
{
    const FloaterRecord* target = painted_target_layer();
    return target != nullptr && target->third_plane.valid != 0 && current_variant.plow != 0.0f;
}

void clone_stroke_begin(OktPoint point)
{
    restart_jitter();
    if (!stroke_clones())
        return; // the offset waits for a stroke that clones
    // The offset is between image points: a layer's points lie at its origin.
    int32_t h = point.h, v = point.v;
    if (stroke_target_layer != nullptr && stroke_target_layer != stroke_document) {
        h += stroke_target_layer->h;
        v += stroke_target_layer->v;
    }
    take_pending_clone_offset(saturate16(h), saturate16(v));
    apply_jitter();
}

void clone_jitter_source(FixedPoint)
{
    const int32_t amount = std::clamp<int32_t>(current_variant.clone_jitter_amount, 0, INT16_MAX / 2);
    if (amount == 0) {
        g_jitter.h = g_jitter.v = 0;
    } else if (g_jitter.due || g_jitter.dabs_since > current_variant.clone_jitter_time_threshold) {
        g_jitter.h = jitter_draw(amount);
        g_jitter.v = jitter_draw(amount);
        g_jitter.dabs_since = 0;
        g_jitter.due = false;
    }
    apply_jitter();
}

void clone_stroke_start_hook()
{
    restart_jitter();
}

void clone_stroke_end()
{
    restart_jitter();
}

void clone_advance_dab(OktPoint, int16_t)
{
    if (g_jitter.dabs_since < INT32_MAX)
        ++g_jitter.dabs_since;
    // The stroke's offset may have moved (a dragged source point): pair 1 follows it.
    apply_jitter();
}

bool clone_source_composites_layers()
{
    const DocumentRecord* source = clone_source_document();
    return source != nullptr && !list_is_empty(&source->floaters);
}

void clone_source_offset(int32_t* offset_v, int32_t* offset_h)
{
    *offset_v = clone_offsets[1].v;
    *offset_h = clone_offsets[1].h;
}
